// The private memory of the calling process in bytes (Windows: the committed memory that only it uses),
// for the load-cycle measurement of the bridge library (tests/load_cycles.cpp); 0 where it is not known.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#endif

namespace simfr {

inline uint64_t PrivateBytes() {
#if defined(_WIN32)
  // The commit charge, which is the private memory (Wine leaves `PrivateUsage` at 0).
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PagefileUsage;
#else
  return 0;
#endif
}

}  // namespace simfr
