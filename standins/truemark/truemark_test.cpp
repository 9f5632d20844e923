// The stand-in marking-check library itself: its exports, its scenario and its journal.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bridge/driver/uKolfa_types.h"
#include "standins/simfr/Module.h"
#include "tests/kit/HostLibrary.h"
#include "tests/kit/TestFolder.h"

namespace {

using simfr::Module;
using zvtest::TestFolder;

using TCheck = int32_t(ZFK_STDCALL*)(int32_t, const char*, const char**);

// char8_t text does not convert to std::string by itself; the cast keeps its UTF-8 bytes as they
// are, whatever character set the ordinary literals use.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

const std::string kName = std::string("TrueMarkCheckAccessMode") + zvtest::kLibSuffix;

TEST(TrueMarkStandIn, ExportsTheEntryUndecoratedAndTheVariantDoesNot) {
  Module full(zvtest::NativePath(ZV_TRUEMARK_PATH));
  Module bare(zvtest::NativePath(ZV_TRUEMARK_NOENTRY_PATH));
  ASSERT_TRUE(full.Loaded());
  ASSERT_TRUE(bare.Loaded());
  EXPECT_NE(full.Find("CheckAccessModeXMLCall"), nullptr);
  for (const char* decorated : {"_CheckAccessModeXMLCall@12", "CheckAccessModeXMLCall@12", "_CheckAccessModeXMLCall"})
    EXPECT_EQ(full.Find(decorated), nullptr) << decorated;
  EXPECT_EQ(bare.Find("CheckAccessModeXMLCall"), nullptr);
}

class TrueMarkStandInTest : public ::testing::Test {
 protected:
  // The running test's name goes to the folder, so the tests of this fixture do not share a
  // scenario or a journal.
  TrueMarkStandInTest() : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  void Load(const std::string& scenario) {
    folder_.Write("TrueMarkCheckAccessMode.scenario", scenario);
    module_ = std::make_unique<Module>(folder_.Install(ZV_TRUEMARK_PATH, kName));
    ASSERT_TRUE(module_->Loaded());
    check_ = module_->Get<TCheck>("CheckAccessModeXMLCall");
    ASSERT_NE(check_, nullptr);
  }

  // Declared before module_, so it is destroyed after it: the module goes first, while its folder
  // object still exists.
  TestFolder folder_;
  std::unique_ptr<Module> module_;
  TCheck check_ = nullptr;
};

TEST_F(TrueMarkStandInTest, AnswersTheScenarioInWindows1251AndJournalsTheRequestAsReceived) {
  Load(U8(u8"# refusal\nAnswer=<R ErrorCode=\"5\" ErrorMsg=\"Код запрещён\"/>\nResult=7\n"));
  std::string request = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><CheckCodesRequest Description=\"Молоко\"/>";
  const char* answer = nullptr;
  EXPECT_EQ(check_(0, request.c_str(), &answer), 7);
  ASSERT_NE(answer, nullptr);
  EXPECT_STREQ(answer, "<R ErrorCode=\"5\" ErrorMsg=\"Код запрещён\"/>");  // windows-1251 here

  // A non-null pointer goes in this time, so the second journal entry must say "set" where the
  // first said "empty".
  const char* again = "stale";
  check_(3, "second", &again);
  auto j = folder_.Journal("TrueMarkCheckAccessMode");
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j[0].Call, "CheckAccessModeXMLCall");
  EXPECT_EQ(j[0].Field("Number"), "0");
  EXPECT_EQ(j[0].Field("AnswerPointer"), "empty");
  EXPECT_EQ(j[0].Text("Request"), request);
  EXPECT_EQ(j[1].Field("Number"), "3");
  EXPECT_EQ(j[1].Field("AnswerPointer"), "set");
  EXPECT_EQ(j[1].Text("Request"), "second");
}

TEST_F(TrueMarkStandInTest, WithoutAnAnswerLeavesThePointerAlone) {
  Load("Result=0\n");
  const char* answer = nullptr;
  EXPECT_EQ(check_(0, "<x/>", &answer), 0);
  EXPECT_EQ(answer, nullptr);
  // The scenario is read afresh at every call.
  folder_.Write("TrueMarkCheckAccessMode.scenario", "Answer=\n");
  // "Answer=" with nothing after it is still an answer: the pointer now leads to an empty string,
  // while the scenario without that line left it null.
  check_(0, "<x/>", &answer);
  ASSERT_NE(answer, nullptr);
  EXPECT_STREQ(answer, "");
}

}  // namespace
