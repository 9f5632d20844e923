// The heap that host and library share, and the host's counted 8-bit strings allocated in it.
//
// `GetLastErrorMessage` hands the host a string that the host later releases with its own run time, so the
// string must come from the host's shared heap manager and have the host's string layout:
//
//   address - 8: 32-bit reference count     address - 4: 32-bit length     address: characters, then a zero
//
// A string variable holds that address, or 0 for the empty text. On Windows the heap is the host's shared
// memory manager (borlndmm.dll) when the host has it loaded, else the process heap; on Linux malloc/free.
// A reference count of 0 or below marks a string that is never freed (the host's constants).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zplat {

// Binds the shared heap manager once; later calls change nothing. Allocation binds on first use too, but
// the library binds at load, so that every string of its life comes from one heap.
void BindSharedHeap();
// Whether the bound heap is the host's shared memory manager (false: the process heap or malloc).
bool SharedHeapIsHost();

// Raw blocks of the shared heap. SharedGetMem answers nullptr when the heap is exhausted.
void* SharedGetMem(size_t size);
void SharedFreeMem(void* block);

// A new counted string holding `text` with reference count 1, or nullptr for the empty text.
char* NewHostString(const std::string& text);
// Stores a new string of `text` (count 1) in *var, then releases the string that *var held before.
void AssignHostString(char** var, const std::string& text);
// Releases the string in *var (if any) and sets *var to 0.
void ReleaseHostString(char** var);
// One more holder of `s` (nothing for nullptr or a constant).
void HostStringAddRef(char* s);
// The string's count and length fields; 0 for nullptr.
int32_t HostStringRefCount(const char* s);
int32_t HostStringLength(const char* s);

namespace detail {
// The backend: binds the heap manager, or the process heap when the host has none.
struct SharedHeapBackend {
  void* (*GetMem)(size_t);
  void (*FreeMem)(void*);
  bool Host;
};
SharedHeapBackend BindHeapBackend();
}  // namespace detail

// For tests, while no string of the heap in use lives: use `backend`, or with nullptr bind the real heap
// afresh (after a test has loaded a heap manager).
void UseSharedHeapForTests(const detail::SharedHeapBackend* backend);

}  // namespace zplat
