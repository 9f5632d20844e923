// The entry point of Zolvane.dll. Runs under the loader lock: it only hands over to the library's own
// start-up and shut-down.
#include <windows.h>

#include "platform/Library.h"

// The C++ runtime linked into the library keeps a reserve for exceptions thrown when memory runs out, made
// at load and never freed by the runtime itself; this frees it.
namespace __gnu_cxx {
void __freeres() noexcept;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      // A start-up that fails makes LoadLibrary fail; the run time then calls the detach, which cleans up.
      return zplat::LibraryLoaded() ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
      // A reserved pointer means that the process ends: the libraries loaded after this one are gone.
      // Otherwise the host frees the library, and this runs under the loader lock.
      zplat::LibraryUnloading(reserved ? zplat::Unloading::ProcessExitAfterLoadedLibraries
                                       : zplat::Unloading::OutlivedUnderLoaderLock);
      // Only when the host frees the library and may load it again: at process exit the memory goes with
      // the process.
      if (!reserved) __gnu_cxx::__freeres();
      return TRUE;
    default:
      return TRUE;
  }
}
