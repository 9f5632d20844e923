// The load and unload hooks of zolvane.so. A constructor cannot make dlopen fail, so a library whose
// start-up fails runs on without what failed (the log).
//
// A host that returns from main or calls exit without unloading the library would have the shut-down run
// by the destructor only after the run time's exit handlers, which have destroyed the statics of the lower
// drivers loaded since. Exit handlers run last registered first, so one is registered at load and again
// after each library the bridge loads: the shut-down then runs while everything it calls is still whole.
// Whichever comes first, that handler or the destructor at an unload, shuts down; the others find it done.
#include <cstdlib>

#include "platform/Library.h"

namespace {

bool g_shutDown = false;

void ShutDownOnce() {
  if (g_shutDown) return;
  g_shutDown = true;
  zplat::LibraryUnloading();
}

void AddExitHandler() { std::atexit(&ShutDownOnce); }

__attribute__((constructor)) void ZolvaneLoaded() {
  (void)zplat::LibraryLoaded();
  zplat::SetShutDownOrdering(&AddExitHandler);
  AddExitHandler();
}

__attribute__((destructor)) void ZolvaneUnloading() { ShutDownOnce(); }

}  // namespace
