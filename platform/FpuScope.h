// The library's own floating-point environment for the span of one call from the host.
//
// The host's process owns the x87 unit: its run time may have cut the precision to 53 bits, chosen
// another rounding or unmasked exceptions (the common host default $1332 unmasks invalid operation,
// division by zero and overflow). The money rule reads texts and forms products in extended precision
// rounded to nearest, and answers 999 for an amount that no integer holds rather than letting the unit
// trap. So every export runs its body under an FpuScope (`RunExport` in bridge/exports.cpp holds it):
//
//     zplat::FpuScope fpu;   // 64-bit precision, to nearest, all masked, until the end of the scope
//
// On entry it saves the host's environment and starts with no exception flag set, so the host's pending
// flags neither trap in the library nor mix with its own. On exit it clears every flag that the library's
// arithmetic raised and gives the host back its control word and its own flags, as they were. Scopes nest:
// an inner one hands back the outer one's environment.
//
// Both targets are i686 and compute float and double on the x87 unit (no SSE math), so one backend
// serves both; a build that computes with SSE gets the same treatment of the SSE control register.
#pragma once

#include <cstdint>

namespace zplat {

class FpuScope {
 public:
  FpuScope();
  ~FpuScope();
  FpuScope(const FpuScope&) = delete;
  FpuScope& operator=(const FpuScope&) = delete;

  // The x87 control word inside every scope.
  static constexpr uint16_t kLibraryWord = 0x037F;

 private:
  uint32_t Saved_[7] = {};  // the x87 environment as FNSTENV stores it in 32-bit mode
  uint32_t SavedSse_ = 0;
};

}  // namespace zplat
