// What the library does when the host loads and unloads it: every part's start-up in a fixed order, and at
// unload the shut-down in reverse. The platform's entry point (platform/entry_*.cpp) calls these two.
#include "bridge/BridgeState.h"
#include "bridge/Lifecycle.h"
#include "bridge/driver/Zolvane.h"
#include "database/uIxDB.h"
#include "logging/QELlog.h"
#include "platform/Dialogs.h"
#include "platform/Library.h"
#include "platform/SharedHeap.h"
#include "support/QELFiles.h"

namespace zplat {

bool LibraryLoaded() {
  // Strings handed to the host come from the heap that host and library share.
  BindSharedHeap();

  // The support library: its conversions of floating-point numbers to and from text never consult the
  // process locale, so there is no decimal separator to fix for the library's life.

  // The log. Its error must not leave the entry point, which would end the host process. Without a log
  // file the remaining parts still start, so that a platform that cannot refuse the load (a constructor
  // cannot fail dlopen) runs on without a log; the false answer makes Windows refuse the load, and the
  // unload that follows undoes what started.
  bool logStarted = true;
  try {
    StartUp();
  } catch (...) {
    logStarted = false;
  }

  DatabaseStartUp();
  BridgeStart();
  return logStarted;
}

void LibraryUnloading(Unloading How) {
  try {
    BridgeState().ProcessEnding = How == Unloading::ProcessExitAfterLoadedLibraries;
    // The fiscal bridge's detach runs Done, which still logs.
    LibDllProc(0);
    // The log is freed before the bridge's exit step would close it, so that its closing banner reaches
    // the file; the exit step then finds no log left to close.
    FreeGlobalLog();
    LibExitProc();
    DatabaseShutDown();
    SetDefaultIniFileName("");
    // The host may load the library again: nothing of this load stays behind, but for a connection of the
    // library's own that only a detach could end, which may not run under the loader lock. At the process
    // end the memory and the connection go with the process, a handler that runs later may still reach the
    // state, and the client library may be finalised already: the database object is not touched.
    if (How == Unloading::Outlived || How == Unloading::OutlivedUnderLoaderLock) {
      FreeBridgeState(How == Unloading::Outlived);
      ReleaseDialogOperator();
    }
  } catch (...) {
    // Nothing may leave the entry point.
  }
}

}  // namespace zplat
