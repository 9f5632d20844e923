// The head of the thread's chain of structured-exception frames (fs:[0] on 32-bit Windows), read and set
// directly: for the guard of foreign calls (foreigncall_windows.cpp), its tests, and the stand-ins that
// play a foreign run time's own frames.
#pragma once

#include <windows.h>

namespace zplat {

inline EXCEPTION_REGISTRATION_RECORD* TopExceptionFrame() {
  EXCEPTION_REGISTRATION_RECORD* frame;
  asm volatile("movl %%fs:0, %0" : "=r"(frame));
  return frame;
}

inline void SetTopExceptionFrame(EXCEPTION_REGISTRATION_RECORD* frame) {
  asm volatile("movl %0, %%fs:0" : : "r"(frame) : "memory");
}

}  // namespace zplat
