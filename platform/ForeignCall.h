// The one way into code that the library does not own: the lower driver, the marking-check library, the
// host's callback and the database client. Such code has a run time of its own, and when an error escapes
// it, that run time raises an OS exception (a structured exception on Windows), which the library's C++
// handlers never see: left alone it ends the host's process.
//
// `RunGuarded` runs a body that calls the foreign code, inside a frame that takes an OS exception escaping
// the callee: the callee's own unwind handlers run (what it raises and catches itself stays its own
// affair), and the call ends with the fault described, on the caller's side. A C++ exception from a callee
// in the same run time (the tests' in-process fakes) passes through unchanged. On POSIX the body is a
// plain call. The bridge reaches this through support/ForeignCall.h, which makes the fault an `Exception`.
#pragma once

#include <cstdint>
#include <string>

namespace zplat {

struct ForeignFault {
  uint32_t code = 0;           // the exception code, 0x0EEDFADE for a host-language run time's own
  uintptr_t at = 0;            // the instruction that raised it
  bool accessViolation = false;
  bool write = false;          // access violation: a write, else a read
  uintptr_t address = 0;       // access violation: the address that could not be reached
};

// True when the body returned; false, with fault filled in, when an OS exception escaped it. The body must
// hold nothing that needs destroying: when the fault ends the call, its frame is left without unwinding.
bool RunGuarded(void (*body)(void*), void* context, ForeignFault* fault);

// "OS exception 0EEDFADE at address 6A1B2C3D", or for an access violation
// "OS exception C0000005 (access violation) at address 6A1B2C3D: write of address 00000000".
std::string DescribeForeignFault(const ForeignFault& fault);

}  // namespace zplat
