// The load and unload notifications of the library itself.
//
// The platform's entry point (DllMain on Windows, a constructor and destructor on Linux) calls these two,
// which the portable code defines: they run the start-up of every part in order and the shut-down in
// reverse. Only the shared library links the entry point; test programs call the hooks themselves.
#pragma once

namespace zplat {

// Answers false when the library cannot start; on Windows the load then fails.
bool LibraryLoaded();
// ProcessEnding: the process ends without having unloaded the library, and the platform has already shut
// down the libraries loaded after it (Windows), so nothing of theirs may be called or released.
void LibraryUnloading(bool ProcessEnding = false);

// Called by the portable code right after it has loaded a library of its own (a lower driver). A host that
// ends its process without unloading this library leaves the order of the shut-downs to the platform; on
// Linux the library's shut-down is then made to run before that library is finalised, while it can still
// be called. Nothing happens on Windows, whose entry point learns of the process end, and in test programs.
void KeepShutDownBeforeLoadedLibraries();
// The entry point's side of it: the step that the call above runs (nullptr: nothing).
void SetShutDownOrdering(void (*Step)());

}  // namespace zplat
