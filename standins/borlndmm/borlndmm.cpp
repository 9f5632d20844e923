// Stand-in for the host's shared memory manager (borlndmm.dll), Windows only: the two entries of the
// manager with its register calling convention over the process heap, and the counts that tests read.
#include <windows.h>

#include <cstdint>

namespace {
volatile LONG g_gets = 0, g_frees = 0, g_lastSize = 0;
}

extern "C" {

__attribute__((regparm(3))) void* StandinSysGetMem(int32_t size) {
  InterlockedIncrement(&g_gets);
  InterlockedExchange(&g_lastSize, size);
  return HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(size));
}

__attribute__((regparm(3))) int32_t StandinSysFreeMem(void* p) {
  InterlockedIncrement(&g_frees);
  return HeapFree(GetProcessHeap(), 0, p) ? 0 : 1;
}

__declspec(dllexport) void __stdcall StandinCounts(int32_t* gets, int32_t* frees, int32_t* lastSize) {
  *gets = g_gets;
  *frees = g_frees;
  *lastSize = g_lastSize;
}
}
