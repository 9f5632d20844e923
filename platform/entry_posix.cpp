// The load and unload hooks of zolvane.so. A constructor cannot make dlopen fail, so a library whose
// start-up fails runs on without what failed (the log).
//
// A host that returns from main or calls exit without unloading the library would have the shut-down run
// by the destructor only after the run time's exit handlers, which have destroyed the statics of the lower
// drivers loaded since. Exit handlers run last registered first, so one is registered at load and again
// after each library the bridge loads: the shut-down then runs while everything it calls is still whole.
// Whichever comes first shuts down; the others find it done. At an unload (dlclose) the destructor comes
// before the handlers registered here; at the process end the handler comes first, and then the libraries
// loaded later without such a handler (the database client) may be finalised already.
#include <cstdlib>

#include "platform/Library.h"

namespace {

bool g_shutDown = false;

void ShutDownOnce(zplat::Unloading how) {
  if (g_shutDown) return;
  g_shutDown = true;
  zplat::LibraryUnloading(how);
}

void ShutDownAtExit() { ShutDownOnce(zplat::Unloading::ProcessExit); }

void AddExitHandler() { std::atexit(&ShutDownAtExit); }

__attribute__((constructor)) void ZolvaneLoaded() {
  (void)zplat::LibraryLoaded();
  zplat::SetShutDownOrdering(&AddExitHandler);
  AddExitHandler();
}

__attribute__((destructor)) void ZolvaneUnloading() { ShutDownOnce(zplat::Unloading::Outlived); }

}  // namespace
