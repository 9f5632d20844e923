// The load and unload hooks of zolvane.so. A constructor cannot make dlopen fail, so a library whose
// start-up fails runs on without what failed (the log).
#include "platform/Library.h"

namespace {

__attribute__((constructor)) void ZolvaneLoaded() { (void)zplat::LibraryLoaded(); }

__attribute__((destructor)) void ZolvaneUnloading() { zplat::LibraryUnloading(); }

}  // namespace
