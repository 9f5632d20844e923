// The entry point of a stand-in library on Windows: when a host frees the library, it frees the static C++
// run time's reserve for exceptions, as the bridge library frees its own (platform/entry_windows.cpp), so
// that load cycles measure the bridge library alone. Included by one source file of each such library
// (the simulated register, the trivial library of the load-cycle floor).
#pragma once

#if defined(_WIN32)
namespace __gnu_cxx {
void __freeres() noexcept;
}

extern "C" int __stdcall DllMain(void*, unsigned long reason, void* reserved) {
  if (reason == 0 /* DLL_PROCESS_DETACH */ && !reserved) __gnu_cxx::__freeres();
  return 1;
}
#endif
