#include "support/Int128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

TEST(Int128Test, ProductsBeyond64BitsAreExact) {
  struct Case {
    int64_t A, B;
    const char* Want;
  };
  const Case cases[] = {
      {4600000000000000, 5000, "23000000000000000000"},
      {1000000000, 10000000000, "10000000000000000000"},
      {kMax, kMax, "85070591730234615847396907784232501249"},
      {kMin, kMin, "85070591730234615865843651857942052864"},
      {kMin, kMax, "-85070591730234615856620279821087277056"},
      {kMin, 1, "-9223372036854775808"},
      {-3, 7, "-21"},
      {-3, -7, "21"},
      {0, kMin, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.A << " x " << c.B);
    EXPECT_EQ(TInt128::Product(c.A, c.B).ToString(), c.Want);
  }
}

TEST(Int128Test, AgreesWith64BitArithmeticWhereThatIsExact) {
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>(seed);
  };
  for (int i = 0; i < 10000; ++i) {
    const int64_t a = next(), b = next(), c = next();
    const int64_t p = a * b;
    SCOPED_TRACE(testing::Message() << a << " x " << b << " + " << c);
    const TInt128 wide = TInt128::Product(a, b);
    ASSERT_TRUE(wide.FitsInt64());
    ASSERT_EQ(wide.ToInt64(), p);
    ASSERT_EQ((wide + c).ToInt64(), p + c);
    ASSERT_EQ((wide - c).ToInt64(), p - c);
    ASSERT_EQ(wide.DivideTruncating(1000).ToInt64(), p / 1000);
    ASSERT_EQ(wide < TInt128(c), p < c);
    ASSERT_EQ(wide.ToString(), std::to_string(p));
  }
}

TEST(Int128Test, QuotientsRoundHalvesToEven) {
  struct Case {
    int64_t Value;
    int64_t Want;
  };
  const Case cases[] = {
      {100500, 100}, {103500, 104}, {-100500, -100}, {-103500, -104},
      {100501, 101}, {-100501, -101}, {33300, 33},   {-499, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(TInt128(c.Value).DivideRounding(1000).ToInt64(), c.Want);
  }
  // 2^126 / 1000 is not whole; rounded it lies beyond 64 bits still.
  EXPECT_FALSE(TInt128::Product(kMin, kMin).DivideRounding(1000).FitsInt64());
  EXPECT_EQ(TInt128::Product(4600000000000000, 5000).DivideTruncating(1000).ToInt64(), 23000000000000000);
}

TEST(Int128Test, The64BitRangeIsTheBoundOfFitting) {
  EXPECT_TRUE(TInt128(kMax).FitsInt64());
  EXPECT_TRUE(TInt128(kMin).FitsInt64());
  EXPECT_FALSE((TInt128(kMax) + 1).FitsInt64());
  EXPECT_FALSE((TInt128(kMin) - 1).FitsInt64());
  EXPECT_EQ((TInt128(kMax) + 1).ToString(), "9223372036854775808");
  EXPECT_EQ(TInt128(kMin).Abs().ToString(), "9223372036854775808");
  EXPECT_TRUE(TInt128(kMin) < TInt128(kMax));
  EXPECT_TRUE(TInt128(-1) < TInt128(0));
  EXPECT_TRUE(TInt128::Product(kMax, kMax) > TInt128(kMax));
}

}  // namespace
