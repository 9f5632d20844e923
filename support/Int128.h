// A 128-bit signed integer for the few products of two 64-bit amounts whose result, after a division,
// fits 64 bits again (a quantity in thousandths times a price in minor units, per thousand). GCC offers
// no 128-bit type on i686, and the 64-bit product would overflow silently (and undefined): each step
// here is exact, and the caller asks whether the result fits before it uses it.
//
// Used by the money rule (bridge/receipt/Money.h).
#pragma once

#include <cstdint>
#include <string>

class TInt128 {
 public:
  TInt128() = default;
  TInt128(int64_t Value);  // NOLINT: widening is exact, as for the built-in types

  // The exact product of two 64-bit integers.
  static TInt128 Product(int64_t A, int64_t B);

  TInt128 operator+(const TInt128& B) const;
  TInt128 operator-(const TInt128& B) const;
  TInt128 operator-() const;
  bool operator==(const TInt128& B) const { return Hi_ == B.Hi_ && Lo_ == B.Lo_; }
  bool operator<(const TInt128& B) const;
  bool operator>(const TInt128& B) const { return B < *this; }
  bool IsNegative() const { return (Hi_ >> 63) != 0; }
  TInt128 Abs() const { return IsNegative() ? -*this : *this; }

  // The quotient by a positive divisor, truncated toward zero.
  TInt128 DivideTruncating(uint32_t Divisor) const;
  // The quotient by a positive divisor, to the nearest integer with halves to the even neighbour.
  TInt128 DivideRounding(uint32_t Divisor) const;

  bool FitsInt64() const;
  // Only when FitsInt64().
  int64_t ToInt64() const { return static_cast<int64_t>(Lo_); }
  // Decimal, "-" for negative numbers.
  std::string ToString() const;

 private:
  // Two's complement in two unsigned halves, so that no step overflows a signed type.
  uint64_t Hi_ = 0;
  uint64_t Lo_ = 0;

  // The magnitude divided by Divisor: the quotient's magnitude and the remainder.
  TInt128 DivideMagnitude(uint32_t Divisor, uint32_t& Remainder) const;
};
