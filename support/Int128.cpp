#include "support/Int128.h"

#include <algorithm>

namespace {

// |V| as an unsigned number, also for the most negative value.
uint64_t Magnitude(int64_t V) { return V < 0 ? 0 - static_cast<uint64_t>(V) : static_cast<uint64_t>(V); }

}  // namespace

TInt128::TInt128(int64_t Value)
    : Hi_(Value < 0 ? ~uint64_t{0} : 0), Lo_(static_cast<uint64_t>(Value)) {}

TInt128 TInt128::Product(int64_t A, int64_t B) {
  const uint64_t a = Magnitude(A), b = Magnitude(B);
  const uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const uint64_t low = a0 * b0, mid1 = a1 * b0, mid2 = a0 * b1, high = a1 * b1;
  // The middle column: its carry goes to the high half.
  const uint64_t middle = (low >> 32) + (mid1 & 0xFFFFFFFFu) + (mid2 & 0xFFFFFFFFu);
  TInt128 r;
  r.Lo_ = (middle << 32) | (low & 0xFFFFFFFFu);
  r.Hi_ = high + (mid1 >> 32) + (mid2 >> 32) + (middle >> 32);
  return (A < 0) != (B < 0) ? -r : r;
}

TInt128 TInt128::operator+(const TInt128& B) const {
  TInt128 r;
  r.Lo_ = Lo_ + B.Lo_;
  r.Hi_ = Hi_ + B.Hi_ + (r.Lo_ < Lo_ ? 1 : 0);
  return r;
}

TInt128 TInt128::operator-() const {
  TInt128 r;
  r.Lo_ = ~Lo_ + 1;
  r.Hi_ = ~Hi_ + (r.Lo_ == 0 ? 1 : 0);
  return r;
}

TInt128 TInt128::operator-(const TInt128& B) const { return *this + -B; }

bool TInt128::operator<(const TInt128& B) const {
  if (Hi_ != B.Hi_) return static_cast<int64_t>(Hi_) < static_cast<int64_t>(B.Hi_);
  return Lo_ < B.Lo_;
}

TInt128 TInt128::DivideMagnitude(uint32_t Divisor, uint32_t& Remainder) const {
  const TInt128 m = Abs();
  const uint64_t limbs[4] = {m.Hi_ >> 32, m.Hi_ & 0xFFFFFFFFu, m.Lo_ >> 32, m.Lo_ & 0xFFFFFFFFu};
  uint64_t q[4];
  uint64_t rest = 0;
  for (int i = 0; i < 4; ++i) {
    const uint64_t part = (rest << 32) | limbs[i];  // rest < Divisor < 2^32: no bit is lost
    q[i] = part / Divisor;
    rest = part % Divisor;
  }
  Remainder = static_cast<uint32_t>(rest);
  TInt128 r;
  r.Hi_ = (q[0] << 32) | q[1];
  r.Lo_ = (q[2] << 32) | q[3];
  return r;
}

TInt128 TInt128::DivideTruncating(uint32_t Divisor) const {
  uint32_t rest = 0;
  const TInt128 q = DivideMagnitude(Divisor, rest);
  return IsNegative() ? -q : q;
}

TInt128 TInt128::DivideRounding(uint32_t Divisor) const {
  uint32_t rest = 0;
  TInt128 q = DivideMagnitude(Divisor, rest);
  const uint64_t twice = uint64_t{rest} * 2;
  if (twice > Divisor || (twice == Divisor && (q.Lo_ & 1) != 0)) q = q + 1;
  // Halves to even is symmetric, so the sign can follow the rounding of the magnitude.
  return IsNegative() ? -q : q;
}

bool TInt128::FitsInt64() const { return Hi_ == (static_cast<int64_t>(Lo_) < 0 ? ~uint64_t{0} : 0); }

std::string TInt128::ToString() const {
  if (*this == TInt128()) return "0";
  std::string digits;
  TInt128 m = *this;
  while (!(m == TInt128())) {
    uint32_t rest = 0;
    m = m.DivideMagnitude(10, rest);
    digits += static_cast<char>('0' + rest);
  }
  if (IsNegative()) digits += '-';
  std::reverse(digits.begin(), digits.end());
  return digits;
}
