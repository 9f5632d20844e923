// The host's side of the counted strings that the library hands out, for the end-to-end tests: a host
// frees a string's block where the library took it (the process heap on Windows, malloc elsewhere) and
// reads its reference count and length in the 8 bytes before the characters.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace simfr {

// The host's side of the shared heap: the block of a counted string is freed where the library took it.
inline void FreeHostBlock(char* s) {
#if defined(_WIN32)
  HeapFree(GetProcessHeap(), 0, s - 8);
#else
  std::free(s - 8);
#endif
}
inline char* NewHostBlock(const std::string& text, int32_t count) {
#if defined(_WIN32)
  char* block = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, 8 + text.size() + 1));
#else
  char* block = static_cast<char*>(std::malloc(8 + text.size() + 1));
#endif
  int32_t length = static_cast<int32_t>(text.size());
  std::memcpy(block, &count, 4);
  std::memcpy(block + 4, &length, 4);
  std::memcpy(block + 8, text.c_str(), text.size() + 1);
  return block + 8;
}
inline int32_t CountOf(const char* s) {
  int32_t v;
  std::memcpy(&v, s - 8, 4);
  return v;
}
inline int32_t LengthOf(const char* s) {
  int32_t v;
  std::memcpy(&v, s - 4, 4);
  return v;
}

}  // namespace simfr
