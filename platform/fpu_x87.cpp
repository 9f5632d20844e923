#include "platform/FpuScope.h"

namespace zplat {

#if defined(__i386__) || defined(__x86_64__)

namespace {

// Slots and bits of the 28-byte environment: control word, status word, tag word, then the last
// instruction's and operand's addresses.
constexpr int kControl = 0;
constexpr int kStatus = 1;
// The status word's exception flags, stack fault, error summary and busy bit: the host's to keep. The
// stack top and the condition codes describe the registers as they are now and stay.
constexpr uint32_t kHostStatusBits = 0x80FF;
// The SSE register: every exception masked, rounding to nearest, denormals kept.
constexpr uint32_t kLibrarySse = 0x1F80;

}  // namespace

FpuScope::FpuScope() {
  // FNSTENV never waits, so a flag that the host left pending does not trap here; FNCLEX drops it before
  // the new word could unmask it.
  const uint16_t word = kLibraryWord;
  __asm__ __volatile__("fnstenv %0\n\tfnclex\n\tfldcw %1" : "=m"(Saved_) : "m"(word) : "memory");
#if defined(__SSE_MATH__)
  __asm__ __volatile__("stmxcsr %0" : "=m"(SavedSse_) : : "memory");
  const uint32_t sse = kLibrarySse;
  __asm__ __volatile__("ldmxcsr %0" : : "m"(sse) : "memory");
#endif
}

FpuScope::~FpuScope() {
  // The environment as it is now, with the host's control word and flags put in: reloading the one saved
  // on entry would also bring back the register tags of then.
  uint32_t now[7];
  __asm__ __volatile__("fnstenv %0" : "=m"(now) : : "memory");
  now[kControl] = (now[kControl] & 0xFFFF0000u) | (Saved_[kControl] & 0xFFFFu);
  now[kStatus] = (now[kStatus] & ~kHostStatusBits) | (Saved_[kStatus] & kHostStatusBits);
  __asm__ __volatile__("fldenv %0" : : "m"(now) : "memory");
#if defined(__SSE_MATH__)
  const uint32_t sse = SavedSse_;
  __asm__ __volatile__("ldmxcsr %0" : : "m"(sse) : "memory");
#endif
}

#else

FpuScope::FpuScope() { (void)Saved_; (void)SavedSse_; }
FpuScope::~FpuScope() {}

#endif

}  // namespace zplat
