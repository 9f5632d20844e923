#include "bridge/receipt/Money.h"

#include <cmath>
#include <string>

#include "platform/FpuScope.h"
#include "support/QELstr.h"

namespace {

// Nearest integer, halves to even (the rounding mode is to-nearest under the scope). A value beyond
// the 64-bit range (or not a number) is refused as the platform's rounding refuses it.
int64_t RoundHalfEven(long double X) {
  volatile long double r = std::nearbyintl(X);
  const long double kLimit = 9223372036854775808.0L;  // 2^63
  if (!(r >= -kLimit && r < kLimit)) throw Exception("Invalid floating point operation");
  return static_cast<int64_t>(r);
}

}  // namespace

int64_t RoundProduct(long double Value, long double Multiplier) {
  zplat::FpuScope fpu;
  volatile long double product = Value * Multiplier;
  return RoundHalfEven(product);
}

int64_t RoundQuotient(long double Numerator, long double Denominator, long double Multiplier) {
  zplat::FpuScope fpu;
  volatile long double quotient = Numerator / Denominator;
  volatile long double product = quotient * Multiplier;
  return RoundHalfEven(product);
}

int64_t FitMoney(const TInt128& Value, const char* Step) {
  if (!Value.FitsInt64())
    throw Exception(std::string("Сумма вне 64-разрядного диапазона: ") + Step + " = " + Value.ToString());
  return Value.ToInt64();
}
