// The guard of calls into foreign code on 32-bit Windows: a structured-exception frame of our own on the
// thread's handler chain (fs:[0]) around the call.
//
// MinGW's i686 compiler unwinds C++ exceptions with DWARF tables and gives C++ no __try, so the frame is
// made by hand, as Wine's own exception macros make theirs: the frame record with a resume point saved by
// __builtin_setjmp. The system calls our handler only for an exception that no handler of the callee took,
// in its search from the innermost frame outward; a foreign run time that raises and catches its own
// exceptions inside the call never reaches us. Our handler then unwinds the callee's frames with
// RtlUnwind, so that their own finally and unwind handlers run, and resumes at the saved point with the
// fault described.
#include <windows.h>

#include "platform/ForeignCall.h"
#include "platform/seh_windows.h"

namespace zplat {

namespace {

// The flags of an exception record that mark an unwind pass, and the call of a handler while another
// handler runs.
constexpr DWORD kUnwinding = 0x2 | 0x4;
constexpr DWORD kNestedCall = 0x10;

struct GuardFrame {
  EXCEPTION_REGISTRATION_RECORD record;  // first: the chain points at it
  void* resume[5];                       // __builtin_setjmp's buffer
  ForeignFault* fault;
};

EXCEPTION_DISPOSITION NTAPI TakeEscapedException(EXCEPTION_RECORD* record, void* establisher, CONTEXT*, void*) {
  if (record->ExceptionFlags & (kUnwinding | kNestedCall)) return ExceptionContinueSearch;
  GuardFrame* frame = static_cast<GuardFrame*>(establisher);
  ForeignFault& fault = *frame->fault;
  fault.code = record->ExceptionCode;
  fault.at = reinterpret_cast<uintptr_t>(record->ExceptionAddress);
  fault.accessViolation = record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2;
  if (fault.accessViolation) {
    fault.write = record->ExceptionInformation[0] == 1;
    fault.address = record->ExceptionInformation[1];
  }
  // The record lies deeper on the stack than the frame we return to: everything needed is copied.
  RtlUnwind(establisher, nullptr, record, nullptr);
  __builtin_longjmp(frame->resume, 1);
}

// Kept apart from RunGuarded, so that the function holding the resume point has no C++ handler of its own.
__attribute__((noinline)) bool CallInFrame(void (*body)(void*), void* context, ForeignFault* fault) {
  GuardFrame frame;
  frame.record.Next = zplat::TopExceptionFrame();
  frame.record.Handler = TakeEscapedException;
  frame.fault = fault;
  if (__builtin_setjmp(frame.resume)) {
    // RtlUnwind left our record on top of the chain.
    zplat::SetTopExceptionFrame(frame.record.Next);
    return false;
  }
  zplat::SetTopExceptionFrame(&frame.record);
  body(context);
  zplat::SetTopExceptionFrame(frame.record.Next);
  return true;
}

}  // namespace

bool RunGuarded(void (*body)(void*), void* context, ForeignFault* fault) {
  EXCEPTION_REGISTRATION_RECORD* outer = zplat::TopExceptionFrame();
  try {
    return CallInFrame(body, context, fault);
  } catch (...) {
    // A C++ error unwinds past the frame without taking its record off the chain.
    zplat::SetTopExceptionFrame(outer);
    throw;
  }
}

}  // namespace zplat
