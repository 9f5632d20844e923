// The money rule against an exact reference: an amount or quantity times 100 or 1000 (a double is m x 2^e
// exactly, so the product is a rational that 64-bit integers hold for restaurant ranges), and the price per
// unit from whole minor units and thousandths, each rounded half to even. Then the integer steps of an item
// over the whole 64-bit range, where quantity times price passes 64 bits: the 128-bit arithmetic and the
// price and discount correction against clang's own 128-bit integers.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>

#include <limits>

#include "bridge/receipt/Money.h"
#include "bridge/receipt/ReceiptItem.h"
#include "fuzz/Check.h"
#include "support/Int128.h"
#include "support/QELstr.h"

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

// The reference: clang's 128-bit integer, of which i686 offers products and sums but no division.
using TWide = _BitInt(128);
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

bool Fits(TWide V) { return V >= kMin && V <= kMax; }

// T is Round(N / 1000) with halves to even: checked by multiplication alone.
bool IsRoundedThousandth(TWide N, TWide T) {
  TWide r = N - T * 1000;
  if (r < -500 || r > 500) return false;
  return (r != 500 && r != -500) || (T & 1) == 0;
}

// T is N / 1000 truncated toward zero.
bool IsTruncatedThousandth(TWide N, TWide T) {
  TWide r = N - T * 1000;
  return r > -1000 && r < 1000 && (r == 0 || (r < 0) == (N < 0));
}

// A 64-bit number of any size: the magnitude's bit length is drawn first, so small and huge values both come.
int64_t AnySize(FuzzedDataProvider& in, bool Positive) {
  const int bits = in.ConsumeIntegralInRange<int>(0, 63);
  if (!Positive && bits == 63 && in.ConsumeBool()) return kMin;
  const uint64_t top = (uint64_t{1} << bits) - 1;
  const int64_t v = static_cast<int64_t>(in.ConsumeIntegralInRange<uint64_t>(0, top));
  if (Positive) return v == 0 ? 1 : v;
  return in.ConsumeBool() ? -v : v;
}

void CheckWide(FuzzedDataProvider& in) {
  const int64_t a = AnySize(in, false), b = AnySize(in, false), c = AnySize(in, false);
  const TWide ref = TWide(a) * b;
  const TInt128 p = TInt128::Product(a, b);
  ZV_CHECK(p.FitsInt64() == Fits(ref));
  if (p.FitsInt64()) ZV_CHECK(p.ToInt64() == static_cast<int64_t>(ref));
  ZV_CHECK((p < TInt128(c)) == (ref < c));
  ZV_CHECK((p == TInt128(c)) == (ref == c));
  const TInt128 sum = p + c, difference = p - c;
  ZV_CHECK(sum.FitsInt64() == Fits(ref + c));
  if (sum.FitsInt64()) ZV_CHECK(sum.ToInt64() == static_cast<int64_t>(ref + c));
  ZV_CHECK(difference.FitsInt64() == Fits(ref - c));
  if (difference.FitsInt64()) ZV_CHECK(difference.ToInt64() == static_cast<int64_t>(ref - c));
  // The quotients: where they fit, checked by multiplication; where not, the product is that large.
  const TInt128 truncated = p.DivideTruncating(1000), rounded = p.DivideRounding(1000);
  ZV_CHECK(truncated.FitsInt64() == !(ref >= (TWide(kMax) + 1) * 1000 || ref <= (TWide(kMin) - 1) * 1000));
  if (truncated.FitsInt64()) ZV_CHECK(IsTruncatedThousandth(ref, truncated.ToInt64()));
  // Halves go to the even neighbour: kMax + 1 is even, kMin is even.
  ZV_CHECK(rounded.FitsInt64() == !(ref >= TWide(kMax) * 1000 + 500 || ref < TWide(kMin) * 1000 - 500));
  if (rounded.FitsInt64()) ZV_CHECK(IsRoundedThousandth(ref, rounded.ToInt64()));
}

// The price and discount correction of an item with any quantity and line: the price ends as the smallest
// at or above its start whose product with the quantity covers the line, the discount takes up the
// rounding; a refusal only where one of them does not fit.
void CheckCorrection(FuzzedDataProvider& in) {
  const int64_t quantity = AnySize(in, true), raw = AnySize(in, false);
  const int64_t discount = AnySize(in, false);
  const TWide value = (discount < 0 ? -TWide(discount) : TWide(discount)) + raw;
  int64_t price = 0;
  try {
    if (!Fits(value)) throw Exception("the line does not fit");
    price = RoundQuotient(static_cast<long double>(static_cast<int64_t>(value)), static_cast<long double>(quantity),
                          1000);
  } catch (const Exception&) {
    return;  // the item fails before the correction
  }
  // The correction raises the price one step at a time: keep the steps few, as the item's start does.
  const TWide line = value * 1000;
  if (TWide(quantity) * price < line && (line - TWide(quantity) * price) > TWide(quantity) * 4096) return;
  const int64_t startPrice = price;
  int64_t newDiscount = discount;
  bool refused = false;
  try {
    recalcPriceAndDiscountCost(price, newDiscount, raw, quantity);
  } catch (const Exception&) {
    refused = true;
  }
  // The reference, in 128 bits throughout.
  TWide wantPrice = startPrice;
  while (TWide(quantity) * wantPrice < line) ++wantPrice;
  const TWide product = TWide(quantity) * wantPrice;
  bool fits = Fits(wantPrice);
  TWide wantDiscount = discount;
  if (product != line && fits) {
    // Round(product / 1000), from the long double estimate corrected by multiplication alone. Beyond 2^66
    // no 64-bit discount can take it up.
    const long double estimate =
        static_cast<long double>(quantity) * static_cast<long double>(static_cast<int64_t>(wantPrice)) / 1000;
    if (std::fabs(estimate) > 0x1p66L) {
      fits = false;
    } else {
      int e = 0;
      const long double f = std::frexp(estimate, &e);
      TWide t = static_cast<int64_t>(e <= 63 ? estimate : std::ldexp(f, 63));
      for (int i = 63; i < e; ++i) t = t * 2;
      while (t * 1000 - product > 500) --t;
      while (product - t * 1000 > 500) ++t;
      if (!IsRoundedThousandth(product, t)) t += (product - t * 1000 > 0) ? 1 : -1;
      ZV_CHECK(IsRoundedThousandth(product, t));
      wantDiscount = TWide(discount) + raw - t;
      fits = Fits(wantDiscount);
    }
  }
  ZV_CHECK(refused == !fits);
  if (!refused) {
    ZV_CHECK(price == wantPrice);
    ZV_CHECK(newDiscount == wantDiscount);
  }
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

  CheckWide(in);
  CheckCorrection(in);
  return 0;
}
