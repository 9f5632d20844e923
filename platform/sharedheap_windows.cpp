// The Win32 backend of the shared heap: the host's shared memory manager when the host has loaded it, so
// that the host can free what the library allocates, else the process heap.
#include <windows.h>

#include "platform/SharedHeap.h"

namespace zplat::detail {
namespace {

// The manager's entries use the Delphi register convention: arguments in EAX, EDX, ECX.
using SysGetMemFn = void*(__attribute__((regparm(3))) *)(int32_t size);
using SysFreeMemFn = int32_t(__attribute__((regparm(3))) *)(void* p);

SysGetMemFn g_getMem = nullptr;
SysFreeMemFn g_freeMem = nullptr;

void* HostGetMem(size_t size) { return size > 0x7FFFFFFF ? nullptr : g_getMem(static_cast<int32_t>(size)); }
void HostFreeMem(void* p) { g_freeMem(p); }
void* ProcessGetMem(size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }
void ProcessFreeMem(void* p) { HeapFree(GetProcessHeap(), 0, p); }

}  // namespace

SharedHeapBackend BindHeapBackend() {
  HMODULE mm = GetModuleHandleA("borlndmm.dll");
  if (mm) {
    static const char* const kNames[][2] = {
        {"@Borlndmm@SysGetMem$qqri", "@Borlndmm@SysFreeMem$qqrpv"},
        {"GetMemory", "FreeMemory"},
    };
    for (const auto& names : kNames) {
      FARPROC get = GetProcAddress(mm, names[0]);
      FARPROC free = GetProcAddress(mm, names[1]);
      if (get && free) {
        g_getMem = reinterpret_cast<SysGetMemFn>(reinterpret_cast<void*>(get));
        g_freeMem = reinterpret_cast<SysFreeMemFn>(reinterpret_cast<void*>(free));
        return {HostGetMem, HostFreeMem, true};
      }
    }
  }
  return {ProcessGetMem, ProcessFreeMem, false};
}

}  // namespace zplat::detail
