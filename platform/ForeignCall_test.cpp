#include "platform/ForeignCall.h"

#include <gtest/gtest.h>

#include <stdexcept>

#if defined(_WIN32)
#include "platform/seh_windows.h"
#endif

namespace {

using zplat::ForeignFault;
using zplat::RunGuarded;

TEST(ForeignCall, BodyThatReturnsRunsOnce) {
  int runs = 0;
  ForeignFault fault;
  EXPECT_TRUE(RunGuarded([](void* c) { ++*static_cast<int*>(c); }, &runs, &fault));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(fault.code, 0u);
}

TEST(ForeignCall, CppErrorOfTheBodyPassesThrough) {
  ForeignFault fault;
  EXPECT_THROW(RunGuarded([](void*) { throw std::runtime_error("fake"); }, nullptr, &fault), std::runtime_error);
  // And the next call is guarded as before.
  int runs = 0;
  EXPECT_TRUE(RunGuarded([](void* c) { ++*static_cast<int*>(c); }, &runs, &fault));
  EXPECT_EQ(runs, 1);
}

TEST(ForeignCall, FaultTexts) {
  ForeignFault raised;
  raised.code = 0x0EEDFADE;
  raised.at = 0x6A1B2C3D;
  EXPECT_EQ(zplat::DescribeForeignFault(raised), "OS exception 0EEDFADE at address 6A1B2C3D");
  ForeignFault access;
  access.code = 0xC0000005;
  access.at = 0x00401000;
  access.accessViolation = true;
  access.write = true;
  access.address = 0;
  EXPECT_EQ(zplat::DescribeForeignFault(access),
            "OS exception C0000005 (access violation) at address 00401000: write of address 00000000");
  access.write = false;
  access.address = 0x10;
  EXPECT_EQ(zplat::DescribeForeignFault(access),
            "OS exception C0000005 (access violation) at address 00401000: read of address 00000010");
}

#if defined(_WIN32)

void RaiseRunTimeException(void*) { RaiseException(0x0EEDFADE, EXCEPTION_NONCONTINUABLE, 0, nullptr); }

TEST(ForeignCall, RaisedExceptionEndsTheCallAndNotTheProcess) {
  EXCEPTION_REGISTRATION_RECORD* before = zplat::TopExceptionFrame();
  ForeignFault fault;
  EXPECT_FALSE(RunGuarded(RaiseRunTimeException, nullptr, &fault));
  EXPECT_EQ(fault.code, 0x0EEDFADEu);
  EXPECT_FALSE(fault.accessViolation);
  EXPECT_EQ(zplat::TopExceptionFrame(), before);
}

TEST(ForeignCall, NullPointerWriteIsAnAccessViolationAtAddressZero) {
  ForeignFault fault;
  EXPECT_FALSE(RunGuarded([](void* c) { *static_cast<volatile int*>(c) = 1; }, nullptr, &fault));
  EXPECT_EQ(fault.code, 0xC0000005u);
  EXPECT_TRUE(fault.accessViolation);
  EXPECT_TRUE(fault.write);
  EXPECT_EQ(fault.address, 0u);
  EXPECT_NE(fault.at, 0u);
}

// A callee that catches what it raises itself: here with a guard of its own, as a foreign run time has its
// own try/except frames. The outer guard sees nothing and the call returns.
TEST(ForeignCall, ExceptionThatTheCalleeTakesItselfStaysItsOwn) {
  struct TInner {
    bool innerReturned = true;
    bool after = false;
  } inner;
  ForeignFault fault;
  EXPECT_TRUE(RunGuarded(
      [](void* c) {
        auto* in = static_cast<TInner*>(c);
        ForeignFault own;
        in->innerReturned = RunGuarded(RaiseRunTimeException, nullptr, &own);
        in->after = true;
      },
      &inner, &fault));
  EXPECT_FALSE(inner.innerReturned);
  EXPECT_TRUE(inner.after);
  EXPECT_EQ(fault.code, 0u);
}

// The callee's own frame: it takes nothing, and counts the unwind passes, in which its finally code runs.
int g_calleeUnwinds = 0;

EXCEPTION_DISPOSITION NTAPI CountUnwinds(EXCEPTION_RECORD* record, void*, CONTEXT*, void*) {
  if (record->ExceptionFlags & 0x2) ++g_calleeUnwinds;
  return ExceptionContinueSearch;
}

TEST(ForeignCall, CalleesUnwindHandlersRunBeforeTheCallEnds) {
  g_calleeUnwinds = 0;
  EXCEPTION_REGISTRATION_RECORD* before = zplat::TopExceptionFrame();
  ForeignFault fault;
  EXPECT_FALSE(RunGuarded(
      [](void*) {
        EXCEPTION_REGISTRATION_RECORD own{zplat::TopExceptionFrame(), CountUnwinds};
        zplat::SetTopExceptionFrame(&own);
        RaiseRunTimeException(nullptr);
      },
      nullptr, &fault));
  EXPECT_EQ(g_calleeUnwinds, 1);
  EXPECT_EQ(fault.code, 0x0EEDFADEu);
  EXPECT_EQ(zplat::TopExceptionFrame(), before);
}

#endif

}  // namespace
