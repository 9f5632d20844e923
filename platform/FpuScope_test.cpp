#include "platform/FpuScope.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/kit/HostFpu.h"

namespace {

#if defined(__i386__) || defined(__x86_64__)

using zvtest::FpuControlWord;
using zvtest::FpuFlags;
using zvtest::HostFpuWord;

constexpr uint16_t kInvalid = 0x01, kZeroDivide = 0x04, kOverflow = 0x08, kPrecision = 0x20;

// 1 + 2^-60 differs from 1 only at full precision.
bool FullPrecisionInside() {
  volatile long double one = 1.0L, tiny = 0x1p-60L;
  volatile long double sum = one + tiny;
  return sum != one;
}

// Raises invalid operation, division by zero and overflow, all masked inside the scope.
void RaiseEveryFault() {
  volatile long double zero = 0.0L, big = 1e4000L;
  volatile long double nan = zero / zero;
  volatile long double inf = 1.0L / zero;
  volatile double narrowed = static_cast<double>(big);
  (void)nan;
  (void)inf;
  (void)narrowed;
}

TEST(FpuScopeTest, InsideRunsAtFullPrecisionWhateverTheHostChose) {
  for (uint16_t host : {zvtest::kDefaultWord, zvtest::kDoubleWord, uint16_t(0x0E7F), zvtest::kUnmaskedHostWord}) {
    SCOPED_TRACE(host);
    HostFpuWord word(host);
    uint16_t inside = 0;
    bool full = false;
    {
      zplat::FpuScope fpu;
      inside = FpuControlWord();
      full = FullPrecisionInside();
    }
    EXPECT_EQ(inside, zplat::FpuScope::kLibraryWord);
    EXPECT_TRUE(full);
    EXPECT_EQ(FpuControlWord(), word.Word());
  }
}

TEST(FpuScopeTest, FaultsInsideLeaveNothingPendingForAHostThatUnmasksThem) {
  HostFpuWord word(zvtest::kUnmaskedHostWord);
  uint16_t inside = 0;
  {
    zplat::FpuScope fpu;
    RaiseEveryFault();
    inside = FpuFlags();
  }
  EXPECT_EQ(inside & (kInvalid | kZeroDivide | kOverflow), kInvalid | kZeroDivide | kOverflow);
  EXPECT_EQ(FpuFlags(), 0);
  EXPECT_EQ(FpuControlWord(), word.Word());
  volatile double a = 1.0, b = 4.0;  // would trap on a pending flag
  EXPECT_EQ(a / b, 0.25);
}

TEST(FpuScopeTest, TheHostsOwnFlagsAreNeitherSeenInsideNorLost) {
  HostFpuWord word(zvtest::kDefaultWord);
  volatile double one = 1.0, three = 3.0;
  volatile double third = one / three;  // inexact: the host's precision flag
  (void)third;
  ASSERT_EQ(FpuFlags(), kPrecision);
  uint16_t inside = 0xFFFF;
  {
    zplat::FpuScope fpu;
    inside = FpuFlags();
    RaiseEveryFault();
  }
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(FpuFlags(), kPrecision);
}

TEST(FpuScopeTest, NestedScopesHandBackTheOuterEnvironment) {
  HostFpuWord word(zvtest::kDoubleWord);
  uint16_t between = 0, flagsBetween = 0xFFFF;
  {
    zplat::FpuScope outer;
    {
      zplat::FpuScope inner;
      RaiseEveryFault();
    }
    between = FpuControlWord();
    flagsBetween = FpuFlags();
  }
  EXPECT_EQ(between, zplat::FpuScope::kLibraryWord);
  EXPECT_EQ(flagsBetween, 0);
  EXPECT_EQ(FpuControlWord(), word.Word());
  EXPECT_EQ(FpuFlags(), 0);
}

#endif

}  // namespace
