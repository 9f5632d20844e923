#include "bridge/receipt/Money.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/QELstr.h"
#include "tests/kit/HostFpu.h"

namespace {

struct ProductCase {
  double Value;
  int32_t Multiplier;
  int64_t Want;
};

TEST(MoneyTest, ProductsRoundToNearestWithHalvesToEven) {
  const ProductCase cases[] = {
      {2.5, 1, 2},          {3.5, 1, 4},         {-2.5, 1, -2},      {-3.5, 1, -4},
      {0.125, 100, 12},     {0.375, 100, 38},    // exact halves in binary
      {0.005, 100, 1},      // the 64-bit float nearest to 0.005 lies just above it
      {0.0005, 1000, 1},    {0.0004, 1000, 0},   {1.5, 1000, 1500},
      {0.33, 100, 33},      {0.67, 100, 67},     {1.01, 100, 101},   {-150.0, 100, -15000},
      {700.0, 100, 70000},  {1e15, 100, 100000000000000000LL},
  };
  for (const ProductCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Value << " x " << c.Multiplier);
    EXPECT_EQ(RoundProduct(c.Value, c.Multiplier), c.Want);
  }
}

TEST(MoneyTest, AmountsBeyondTheIntegerRangeAreRefused) {
  EXPECT_THROW(RoundProduct(1e20, 100), Exception);
  EXPECT_THROW(RoundProduct(-1e17, 100), Exception);
  EXPECT_THROW(RoundProduct(__builtin_nan(""), 100), Exception);
  EXPECT_EQ(RoundProduct(-9.2e16, 100), -9200000000000000000LL);
}

TEST(MoneyTest, QuotientsRoundTheSameWay) {
  EXPECT_EQ(RoundQuotient(1500.0L * 67, 1000, 1), 100);  // 100.5
  EXPECT_EQ(RoundQuotient(1500.0L * 69, 1000, 1), 104);  // 103.5
  EXPECT_EQ(RoundQuotient(333.0L * 100, 1000, 1), 33);   // 33.3
  EXPECT_EQ(RoundQuotient(100, 3000, 1000), 33);
  EXPECT_EQ(RoundQuotient(2100, 2000, 1000), 1050);
}

#if defined(__i386__)
// A host that cut the x87 precision to 53 bits (as many run-times do) or chose another rounding would
// round 0.005 x 100 to 0 and halves the wrong way; the rule keeps its own control word and restores the
// host's.
TEST(MoneyTest, HostPrecisionAndRoundingDoNotChangeTheResult) {
  for (uint16_t host : {uint16_t(0x027F), uint16_t(0x0E7F), uint16_t(0x067F)}) {  // 53 bits; chop; down
    SCOPED_TRACE(host);
    int64_t small = 0, half = 0, negativeHalf = 0;
    uint16_t after = 0;
    {
      zvtest::HostFpuWord word(host);
      small = RoundProduct(0.005, 100);
      half = RoundProduct(0.125, 100);
      negativeHalf = RoundProduct(-2.5, 1);
      after = zvtest::FpuControlWord();
    }
    EXPECT_EQ(small, 1);
    EXPECT_EQ(half, 12);
    EXPECT_EQ(negativeHalf, -2);
    EXPECT_EQ(after, host);
  }
}
#endif

}  // namespace
