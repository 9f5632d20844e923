// The money rule against an exact reference: an amount or quantity times 100 or 1000 (a double is m x 2^e
// exactly, so the product is a rational that 64-bit integers hold for restaurant ranges), and the price per
// unit from whole minor units and thousandths, each rounded half to even.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>

#include "bridge/Money.h"
#include "fuzz/Check.h"

namespace {

// Round(N / D) with halves to the even neighbour, D > 0, exactly.
int64_t RoundedQuotient(int64_t N, int64_t D) {
  int64_t q = N / D, r = N % D;  // truncated towards zero
  if (r < 0) {
    r += D;
    q -= 1;
  }  // now N = q x D + r with 0 <= r < D
  if (2 * r > D || (2 * r == D && (q & 1) != 0)) ++q;
  return q;
}

// Round(V x M) exactly for |V x M| < 2^62.
int64_t ExactProduct(double V, int64_t M) {
  int e = 0;
  double f = std::frexp(V, &e);                        // V = f x 2^e, 0.5 <= |f| < 1
  int64_t m = static_cast<int64_t>(std::ldexp(f, 53));  // V = m x 2^(e - 53), exactly
  int shift = e - 53;
  int64_t mm = m * M;  // |m| < 2^53, M <= 1000 < 2^10, so |mm| < 2^63
  if (shift >= 0) return mm << shift;
  if (shift <= -64) return 0;  // |mm| < 2^63 <= one half of 2^-shift
  // |mm| / 2^-shift rounded half to even, in unsigned arithmetic (2^63 fits), then the sign.
  uint64_t a = static_cast<uint64_t>(mm < 0 ? -mm : mm);
  uint64_t d = uint64_t{1} << -shift;
  uint64_t q = a / d, r = a % d, half = d / 2;
  if (r > half || (r == half && (q & 1) != 0)) ++q;
  return mm < 0 ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // Amounts up to ten million and quantities up to a hundred thousand, as decimals a host would send or as
  // any double of that size.
  const int64_t multiplier = in.ConsumeBool() ? 100 : 1000;
  // Stored as a double, as a host passes it: clang keeps the quotient below in x87 precision otherwise.
  volatile double stored = in.ConsumeBool() ? static_cast<double>(in.ConsumeIntegralInRange<int64_t>(-1000000000, 1000000000)) /
                                        (in.ConsumeBool() ? 100.0 : 1000.0)
                                  : in.ConsumeFloatingPointInRange<double>(-1e7, 1e7);
  const double value = stored;
  ZV_CHECK(RoundProduct(value, multiplier) == ExactProduct(value, multiplier));

  // The price per unit: whole minor units of the item's value over thousandths of its quantity, x 1000.
  int64_t itemValue = in.ConsumeIntegralInRange<int64_t>(-1000000000, 1000000000);
  int64_t quantity = in.ConsumeIntegralInRange<int64_t>(1, 100000000);
  int64_t library = RoundQuotient(static_cast<long double>(itemValue), static_cast<long double>(quantity), 1000);
  int64_t exact = RoundedQuotient(itemValue * 1000, quantity);
  // The quotient is rounded to 64 bits before the product, as the rule says: an exact half whose quotient
  // has no exact binary form may come out on its other side (63 / 2000 x 1000 = 31.5 gives 31), nothing else.
  int64_t twice = itemValue * 2000;
  bool tie = twice % quantity == 0 && (twice / quantity) % 2 != 0;
  ZV_CHECK(library == exact || (tie && (library == exact + 1 || library == exact - 1)));
  return 0;
}
