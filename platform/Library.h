// The load and unload notifications of the library itself.
//
// The platform's entry point (DllMain on Windows, a constructor and destructor on Linux) calls these two,
// which the portable code defines: they run the start-up of every part in order and the shut-down in
// reverse. Only the shared library links the entry point; test programs call the hooks themselves.
#pragma once

namespace zplat {

// Answers false when the library cannot start; on Windows the load then fails.
bool LibraryLoaded();
void LibraryUnloading();

}  // namespace zplat
