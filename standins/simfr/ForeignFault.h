// The faults of a foreign run time, for the stand-ins of the lower driver and the marking-check library and
// for the test hosts' callbacks: an OS exception that escapes the call, as a host-language run time raises
// for an error it does not handle (RaiseException with code 0x0EEDFADE), a write through a null pointer,
// or one that the callee raises and takes itself before it returns normally.
//
// A fault that escapes first passes a frame of the callee's own whose unwind handler journals
// "== Unwound Entry=<name>", as the callee's finally code would run; the test reads it back to see that
// the caller's guard let the callee unwind. Named in a scenario as "raise", "nullwrite" or "caught".
// Windows only: on Linux a fault is a signal that nothing turns into an error, and `Fail` does nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <windows.h>

#include "platform/ForeignCall.h"
#include "platform/seh_windows.h"
#endif

namespace simfr {

enum class FaultKind { None, Raise, NullWrite, Caught };

inline FaultKind ParseFaultKind(const std::string& text) {
  if (text == "raise") return FaultKind::Raise;
  if (text == "nullwrite") return FaultKind::NullWrite;
  if (text == "caught") return FaultKind::Caught;
  return FaultKind::None;
}

#if defined(_WIN32)

inline void RaiseRunTimeException(void* = nullptr) {
  RaiseException(0x0EEDFADE, EXCEPTION_NONCONTINUABLE, 0, nullptr);
}

inline void WriteThroughNull() {
  volatile int* volatile target = nullptr;
  *target = 1;
}

// The callee's own frame on the thread's handler chain; fixed texts, since nothing of it is destroyed.
struct UnwindNote {
  EXCEPTION_REGISTRATION_RECORD record;
  char journal[MAX_PATH];
  char entry[64];
};

inline EXCEPTION_DISPOSITION NTAPI JournalUnwind(EXCEPTION_RECORD* record, void* frame, CONTEXT*, void*) {
  if (record->ExceptionFlags & 0x2) {
    const UnwindNote* note = static_cast<const UnwindNote*>(frame);
    if (std::FILE* f = std::fopen(note->journal, "ab")) {
      std::fprintf(f, "== Unwound Entry=%s\n", note->entry);
      std::fclose(f);
    }
  }
  return ExceptionContinueSearch;
}

// Fails as Kind says; returns only for None and Caught. JournalPath: the file of the unwind's note, empty
// for none.
inline void Fail(FaultKind kind, const std::string& journalPath, const char* entry) {
  if (kind == FaultKind::None) return;
  if (kind == FaultKind::Caught) {
    // The run time's own try/except around an error of its own: nothing leaves the call.
    zplat::ForeignFault own;
    zplat::RunGuarded(RaiseRunTimeException, nullptr, &own);
    return;
  }
  UnwindNote note{};
  note.record.Next = zplat::TopExceptionFrame();
  note.record.Handler = journalPath.empty() ? nullptr : JournalUnwind;
  std::snprintf(note.journal, sizeof note.journal, "%s", journalPath.c_str());
  std::snprintf(note.entry, sizeof note.entry, "%s", entry);
  if (note.record.Handler) zplat::SetTopExceptionFrame(&note.record);
  if (kind == FaultKind::Raise)
    RaiseRunTimeException();
  else
    WriteThroughNull();
  zplat::SetTopExceptionFrame(note.record.Next);
}

// A host's callback (the one a host gives to PosInit) that fails as `g_hostCallbackFault` says before it
// answers 0, and counts its calls.
inline FaultKind g_hostCallbackFault = FaultKind::None;
inline int g_hostCallbackCalls = 0;

inline intptr_t __stdcall FailingHostCallback(const char*, int32_t) {
  ++g_hostCallbackCalls;
  Fail(g_hostCallbackFault, std::string(), "HostCallback");
  return 0;
}

#else

inline void Fail(FaultKind, const std::string&, const char*) {}

#endif

}  // namespace simfr
