/*
 * Exercises the fake driver through the environment's symbol lookup. SetUp clears the process-wide
 * records, registers driver 1 as "fr1" and checks that loading that name gives the same handle.
 * The tests then fetch entry points with Entry, call them through typed pointers, and compare both
 * the answers and what was recorded in fr_. The type given to Entry must match the entry point's
 * real signature, since the cast checks nothing.
 */
#include "tests/kit/FakeDriver.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class FakeDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zvtest::ResetFakeDrivers();
    handle_ = zvtest::AddFakeDriver(env_, "fr1", 1);
    // Goes through GetEnv rather than env_, which also shows that env_ is the environment in
    // force.
    ASSERT_EQ(zplat::GetEnv()->LoadModule("fr1"), handle_);
  }
  template <typename F>
  F Entry(const std::string& name) {
    return reinterpret_cast<F>(zplat::GetEnv()->FindSymbol(handle_, name));
  }
  zvtest::TestEnv env_;
  void* handle_ = nullptr;
  zvtest::FakeDriver& fr_ = zvtest::FakeDrivers[1];
};

TEST_F(FakeDriverTest, OffersTheElevenEntriesOrTheChosenOnes) {
  for (const std::string& name : zvtest::kAllEntries) EXPECT_NE(Entry<void*>(name), nullptr) << name;
  EXPECT_EQ(Entry<void*>("ZFKOther"), nullptr);
  void* partial = zvtest::AddFakeDriver(env_, "fr2", 2, {"ZFKInit"});
  EXPECT_NE(zplat::GetEnv()->FindSymbol(partial, "ZFKInit"), nullptr);
  EXPECT_EQ(zplat::GetEnv()->FindSymbol(partial, "ZFKGetStatus"), nullptr);
  // Each fake driver has entry points of its own.
  EXPECT_NE(zplat::GetEnv()->FindSymbol(partial, "ZFKInit"), Entry<void*>("ZFKInit"));
}

TEST_F(FakeDriverTest, FiscalDocumentFillsTheOfferedBufferOrItsOwn) {
  auto send = Entry<TZFKFiscalDocument>("ZFKFiscalDocument");
  // Assigning sets the standing answer and drops the queue, so Then has to come after it.
  fr_.Document = {.Result = 0, .Answer = "<Answer A=\"1\"/>", .FieldsFilled = 7};
  fr_.Document.Then({.Result = 200, .Answer = "abcdef"});

  // std::string keeps a zero after its last character, which is the byte the fake reads behind the
  // 512000 blanks.
  std::string buffer(512000, ' ');
  ZFKStatus status;
  std::memset(&status, 0, sizeof status);
  status.Size = 108;
  status.XMLBuffer = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buffer.data()));
  status.XMLBufferSize = 512000;
  int32_t fields = 32;
  // The queued reply comes first; the buffer is written no further than the answer and its zero.
  EXPECT_EQ(send(1, "<FiscalDocument/>", &status, &fields), 200);
  EXPECT_EQ(std::string(buffer.c_str()), "abcdef");
  // The answer takes bytes 0 to 5 and its zero byte 6, so byte 7 is the first that must still be
  // blank.
  EXPECT_EQ(buffer[7], ' ');
  // The queued reply names no FieldsFilled, so its default 0 replaces the 32 passed in.
  EXPECT_EQ(fields, 0);

  // Zeroing the record withdraws the buffer, so the second call must answer with a copy of the
  // driver's own.
  std::memset(&status, 0, sizeof status);
  status.Size = 108;
  fields = 0;
  EXPECT_EQ(send(1, "<Second/>", &status, &fields), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(static_cast<uintptr_t>(status.XMLBuffer))),
            "<Answer A=\"1\"/>");
  EXPECT_EQ(int32_t{status.XMLBufferSize}, 15);  // a copy: the packed field cannot bind to a reference
  EXPECT_EQ(fields, 7);

  ASSERT_EQ(fr_.Documents.size(), 2u);
  EXPECT_EQ(fr_.Documents[0].Text, "<FiscalDocument/>");
  EXPECT_TRUE(fr_.Documents[0].StatusFresh);
  EXPECT_TRUE(fr_.Documents[0].BufferBlank);
  EXPECT_EQ(fr_.Documents[0].BufferSize, 512000);
  EXPECT_EQ(fr_.Documents[0].FieldsFilled, 32);
  EXPECT_EQ(fr_.Documents[1].BufferSize, 0);
  EXPECT_EQ(fr_.Calls, (std::vector<std::string>{"ZFKFiscalDocument", "ZFKFiscalDocument"}));
  EXPECT_EQ(fr_.Numbers, std::set<int32_t>{1});
}

TEST_F(FakeDriverTest, RecordsPrintsMenuOperationsAndPosInit) {
  fr_.UnfiscalResult = 5;
  fr_.Menu = {.Result = 3, .Param = 42};
  // Only queues a value: Always stays 0, so the first call answers 9 and the second 0.
  fr_.PosInitResult.Then(9);
  EXPECT_EQ(Entry<TZFKUnfiscalPrint>("ZFKUnfiscalPrint")(1, "<Unfiscal/>", 0), 5);
  int32_t param = 0;
  EXPECT_EQ(Entry<TZFKMenuOperation>("ZFKMenuOperation")(1, "<Menu/>", &param), 3);
  EXPECT_EQ(param, 42);
  auto posInit = Entry<TZFKPosInit>("ZFKPosInit");
  EXPECT_EQ(posInit("POS=1"), 9);
  EXPECT_EQ(posInit("POS=2"), 0);
  ASSERT_EQ(fr_.Prints.size(), 1u);
  EXPECT_EQ(fr_.Prints[0].Block, "<Unfiscal/>");
  ASSERT_EQ(fr_.MenuOperations.size(), 1u);
  EXPECT_EQ(fr_.MenuOperations[0].Operation, "<Menu/>");
  EXPECT_TRUE(fr_.MenuOperations[0].HasParam);
  EXPECT_EQ(fr_.PosInits, (std::vector<std::string>{"POS=1", "POS=2"}));
  EXPECT_EQ(fr_.CallsOf("ZFKPosInit"), 2);
  // The calls went to driver 1, so anything recorded under driver 0 would mean the two share
  // state.
  EXPECT_TRUE(zvtest::FakeDrivers[0].Calls.empty());
}

}  // namespace
