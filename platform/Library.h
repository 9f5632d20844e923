// The load and unload notifications of the library itself.
//
// The platform's entry point (DllMain on Windows, a constructor and destructor on Linux) calls these two,
// which the portable code defines: they run the start-up of every part in order and the shut-down in
// reverse. Only the shared library links the entry point; test programs call the hooks themselves.
#pragma once

namespace zplat {

// How the library's shut-down is reached.
enum class Unloading {
  // The host unloads the library and the process goes on (it may load the library again); every other
  // library may still be called (Linux: dlclose).
  Outlived,
  // The same under the system's loader lock (Windows: FreeLibrary), where a call that waits for another
  // thread of the client library (a database detach) could wait for ever.
  OutlivedUnderLoaderLock,
  // The process ends with the library loaded, while the libraries it loaded are still whole but the run
  // time's exit handlers may have finalised them in part already (Linux: the exit handler).
  ProcessExit,
  // The process ends and the platform has already shut down the libraries loaded after this one (Windows),
  // so nothing of theirs may be called or released.
  ProcessExitAfterLoadedLibraries,
};

// Answers false when the library cannot start; on Windows the load then fails.
bool LibraryLoaded();
void LibraryUnloading(Unloading How = Unloading::Outlived);

// Called by the portable code right after it has loaded a library of its own (a lower driver). A host that
// ends its process without unloading this library leaves the order of the shut-downs to the platform; on
// Linux the library's shut-down is then made to run before that library is finalised, while it can still
// be called. Nothing happens on Windows, whose entry point learns of the process end, and in test programs.
void KeepShutDownBeforeLoadedLibraries();
// The entry point's side of it: the step that the call above runs (nullptr: nothing).
void SetShutDownOrdering(void (*Step)());

}  // namespace zplat
