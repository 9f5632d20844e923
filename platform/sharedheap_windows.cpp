// The Win32 backend of the shared heap: the host's shared memory manager when the host has loaded it, so
// that the host can free what the library allocates, else the process heap.
#include <windows.h>

#include "platform/ForeignCall.h"
#include "platform/SharedHeap.h"

namespace zplat::detail {
namespace {

// The manager's entries use the register calling convention of its own language: arguments in EAX, EDX, ECX.
using SysGetMemFn = void*(__attribute__((regparm(3))) *)(int32_t size);
using SysFreeMemFn = int32_t(__attribute__((regparm(3))) *)(void* p);

SysGetMemFn g_getMem = nullptr;
SysFreeMemFn g_freeMem = nullptr;

// The manager is the host's code: guarded as every foreign call (ForeignCall.h). A fault inside it reads as
// memory that it could not give, or a block that stays with it.
struct HeapCall {
  int32_t size;
  void* block;
};

void* HostGetMem(size_t size) {
  if (size > 0x7FFFFFFF) return nullptr;
  HeapCall call{static_cast<int32_t>(size), nullptr};
  ForeignFault fault;
  auto get = [](void* c) {
    HeapCall* k = static_cast<HeapCall*>(c);
    k->block = g_getMem(k->size);
  };
  return RunGuarded(get, &call, &fault) ? call.block : nullptr;
}

void HostFreeMem(void* p) {
  HeapCall call{0, p};
  ForeignFault fault;
  RunGuarded([](void* c) { g_freeMem(static_cast<HeapCall*>(c)->block); }, &call, &fault);
}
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
