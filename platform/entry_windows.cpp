// The entry point of Zolvane.dll. Runs under the loader lock: it only hands over to the library's own
// start-up and shut-down.
#include <windows.h>

#include "platform/Library.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      // A start-up that fails makes LoadLibrary fail; the run time then calls the detach, which cleans up.
      return zplat::LibraryLoaded() ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
      // A reserved pointer means that the process ends: the libraries loaded after this one are gone.
      zplat::LibraryUnloading(reserved != nullptr);
      return TRUE;
    default:
      return TRUE;
  }
}
