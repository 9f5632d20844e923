#include "bridge/Money.h"

#include <cmath>

#include "support/QELstr.h"

namespace {

#if defined(__i386__) || defined(__x86_64__)
// The x87 control word for the span of one computation: precision 64 bits, rounding to nearest, every
// exception masked; the caller's word is put back afterwards.
class FullPrecision {
 public:
  FullPrecision() {
    __asm__ __volatile__("fnstcw %0" : "=m"(saved_) : : "memory");
    uint16_t word = static_cast<uint16_t>((saved_ & ~0x0F00u) | 0x0300u | 0x003Fu);
    __asm__ __volatile__("fldcw %0" : : "m"(word) : "memory");
  }
  ~FullPrecision() { __asm__ __volatile__("fldcw %0" : : "m"(saved_) : "memory"); }
  FullPrecision(const FullPrecision&) = delete;
  FullPrecision& operator=(const FullPrecision&) = delete;

 private:
  uint16_t saved_ = 0;
};
#else
struct FullPrecision {};
#endif

// Nearest integer, halves to even (the rounding mode is to-nearest under FullPrecision). A value beyond
// the 64-bit range (or not a number) is refused as the platform's rounding refuses it.
int64_t RoundHalfEven(long double X) {
  volatile long double r = std::nearbyintl(X);
  const long double kLimit = 9223372036854775808.0L;  // 2^63
  if (!(r >= -kLimit && r < kLimit)) throw Exception("Invalid floating point operation");
  return static_cast<int64_t>(r);
}

}  // namespace

int64_t RoundProduct(long double Value, long double Multiplier) {
  FullPrecision hold;
  volatile long double product = Value * Multiplier;
  return RoundHalfEven(product);
}

int64_t RoundQuotient(long double Numerator, long double Denominator, long double Multiplier) {
  FullPrecision hold;
  volatile long double quotient = Numerator / Denominator;
  volatile long double product = quotient * Multiplier;
  return RoundHalfEven(product);
}
