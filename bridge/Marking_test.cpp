// The permit-mode check against the stand-in marking-check library, loaded through the real loader from a
// folder that stands for this library's own.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bridge/BridgeFixture_test.h"
#include "bridge/ErrorText.h"
#include "bridge/Marking.h"
#include "bridge/Zolvane.h"
#include "platform/Env.h"
#include "standins/simfr/TestFolder.h"
#include "tests/kit/CaptureLog.h"
#include "tests/kit/TestEnv.h"

namespace {

using simfr::TestFolder;

#if defined(_WIN32)
const char kOwnName[] = "Zolvane.dll";
#else
const char kOwnName[] = "zolvane.so";
#endif

std::string BareName(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

// How many of the libraries named were of that file name, whatever their folder.
size_t CountOf(const std::vector<std::string>& names, const std::string& file) {
  return std::count_if(names.begin(), names.end(), [&](const std::string& n) { return BareName(n) == file; });
}

class MarkingTest : public ::testing::Test {
 protected:
  MarkingTest() : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  void SetUp() override {
    env_.ModuleFile = folder_.File(kOwnName);
    env_.ForwardModules = true;  // the real loader
    ResetBridgeState();
    BridgeStart();
  }
  void TearDown() override {
    DoDone();
    FreeTrueMarkCheckLibrary();  // a test without a driver leaves nothing for Done to free it with
  }

  // The stand-in beside this library, answering `answer` (UTF-8), or leaving the pointer empty.
  void PlaceStandIn(const char* built = ZV_TRUEMARK_PATH) { folder_.Install(built, kTrueMarkLibraryName); }
  void Answer(const std::string& answer) { folder_.Write("TrueMarkCheckAccessMode.scenario", "Answer=" + answer + "\n"); }
  void NoAnswer() { folder_.Write("TrueMarkCheckAccessMode.scenario", "# no answer\n"); }
  std::vector<simfr::JournalEntry> Requests() const { return folder_.Journal("TrueMarkCheckAccessMode"); }

  // A real lower driver (the simulated register) initialised from the folder. Its library is copied once:
  // a library may stay mapped after it is freed, and must not be overwritten then.
  void InitRegister() {
    if (folder_.Read("reg.ini").empty()) folder_.Install(ZV_SIMFR_PATH, std::string("reg") + simfr::kLibSuffix);
    folder_.Write("reg.ini", std::string("[Main]\r\nDriverName=") + folder_.File(std::string("reg") + simfr::kLibSuffix) +
                                 "\r\nParamXMLFile=" + folder_.File("paramxml.xml") + "\r\n");
    folder_.Write("paramxml.xml", "<xmlConfig></xmlConfig>");
    ASSERT_TRUE(InitFisc("reg.ini"));  // looked for beside this library
  }

  TestFolder folder_;
  zvtest::TestEnv env_;
  // Level 10 lets the detail lines through, which the CHECKMARKING tests compare word for word.
  zvtest::GlobalCaptureLog log_{10};
};

TEST_F(MarkingTest, EveryAnswerOfTheLibrary) {
  const std::string desc = "Молоко 1л";
  struct Case {
    const char* name;
    std::string answer;  // UTF-8; "-" for no answer at all
    bool fails;
    std::string fragmentOrMessage;  // windows-1251
    int32_t code;                   // MarkingErrorCode afterwards
  } cases[] = {
      {"approval with two TLV elements",
       U8(u8"<A ErrorCode=\"0\" ErrorMsg=\"\"><Codes><Item><RawItemTag>"
          u8"<TLV Tag=\"1262\" Value=\"030\"/><TLV Tag=\"1263\" Value=\"26.03.2022\"/></RawItemTag></Item></Codes></A>"),
       false, "<TLV Tag=\"1262\" Value=\"030\"/>", 0},
      {"approval with a nested fragment",
       "<A ErrorCode=\"0\"><Codes><Item><RawItemTag> <T a=\"1\"><U>x&amp;y</U></T> </RawItemTag></Item></Codes></A>", false,
       "<T a=\"1\"><U>x&amp;y</U></T>", 0},
      {"approval without RawItemTag", "<A ErrorCode=\"0\"><Codes><Item/></Codes></A>", false, "", 0},
      {"approval with an empty RawItemTag", "<A ErrorCode=\"0\"><Codes><Item><RawItemTag/></Item></Codes></A>", false, "",
       0},
      {"refusal with code and message", U8(u8"<A ErrorCode=\"5\" ErrorMsg=\"Код выбыл из оборота\"/>"), true,
       "Код выбыл из оборота", 5},
      {"refusal without ErrorCode", U8(u8"<A ErrorMsg=\"Нет связи\"/>"), true, "Нет связи", -1},
      {"answer without ErrorMsg", "<A ErrorCode=\"12\"/>", true, desc + ": " + kAccessModeRefusedText, 12},
      {"a code that is no number is a refusal", "<A ErrorCode=\"ok\" ErrorMsg=\"m\"/>", true, "m", -1},
      {"answer that is not XML", "not xml at all", true, "No document element found", 0},
      {"answer cut short", "<A ErrorCode=\"0\"", true, "Error parsing start element tag", 0},
      {"no answer at all", "-", true, "No document element found", 0},
  };
  PlaceStandIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BridgeState().MarkingErrorCode = 0;
    BridgeState().NonFiscalErrorPending = false;
    BridgeState().NonFiscalErrorText.clear();
    if (c.answer == "-")
      NoAnswer();
    else
      Answer(c.answer);
    std::string fragment = "unset", message;
    try {
      fragment = CheckMarkingAccessMode("0104600439931256215Zx", desc);
    } catch (const Exception& e) {
      message = e.Message();
    }
    if (c.fails) {
      EXPECT_EQ(message, c.fragmentOrMessage);
      EXPECT_TRUE(BridgeState().NonFiscalErrorPending);
      EXPECT_EQ(BridgeState().NonFiscalErrorText, c.fragmentOrMessage);
    } else {
      EXPECT_EQ(message, "");
      EXPECT_EQ(fragment, c.fragmentOrMessage);
      EXPECT_FALSE(BridgeState().NonFiscalErrorPending);
    }
    EXPECT_EQ(BridgeState().MarkingErrorCode, c.code);
  }
  // One library for all of them.
  EXPECT_EQ(CountOf(env_.Loads, kTrueMarkLibraryName), 1u);
  EXPECT_EQ(Requests().size(), std::size(cases));
}

TEST_F(MarkingTest, TheRequestAsTheLibraryReceivedIt) {
  PlaceStandIn();
  Answer("<A ErrorCode=\"0\"/>");
  // The literal is split after \x1D because a hex escape takes in all the hex digits that follow,
  // and 91EE06 would become part of it. The control character and the markup characters show that
  // Base64 carries any byte.
  const std::string mark = "0104600439931256215Zx<&\x1D" "91EE06";
  const std::string desc = " Сыр \"Гауда\" & <вес> ";
  EXPECT_EQ(CheckMarkingAccessMode(mark, desc), "");
  auto j = Requests();
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0].Field("Number"), "0");
  EXPECT_EQ(j[0].Field("AnswerPointer"), "empty");
  std::string request = j[0].Text("Request");
  // Quotes, the ampersand and the opening bracket are escaped, while the closing bracket may stand
  // as it is. The blanks at both ends of the description are kept.
  EXPECT_EQ(request,
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?><CheckCodesRequest><Codes><Item "
            "MarkingData=\"MDEwNDYwMDQzOTkzMTI1NjIxNVp4PCYdOTFFRTA2\" "
            "Description=\" Сыр &quot;Гауда&quot; &amp; &lt;вес> \"/></Codes></CheckCodesRequest>");
  // Well-formed, and the description reads back as the host gave it.
  pugi::xml_document doc;
  // Naming UTF-8 makes the parser pass the bytes through unconverted, so the windows-1251
  // description can be compared directly with the original.
  ASSERT_TRUE(doc.load_buffer(request.data(), request.size(), pugi::parse_default, pugi::encoding_utf8));
  EXPECT_EQ(std::string(doc.child("CheckCodesRequest").child("Codes").child("Item").attribute("Description").value()),
            desc);
}

TEST_F(MarkingTest, NoCheckWithoutMarkingDataOrWithoutTheEntry) {
  PlaceStandIn();
  Answer("<A ErrorCode=\"7\"/>");
  EXPECT_EQ(CheckMarkingAccessMode("", "item"), "");
  EXPECT_TRUE(env_.Loads.empty());  // not even loaded
  EXPECT_TRUE(Requests().empty());

  TestFolder other("NoCheckWithoutTheEntry");
  env_.ModuleFile = other.File(kOwnName);
  other.Install(ZV_TRUEMARK_NOENTRY_PATH, kTrueMarkLibraryName);
  FreeTrueMarkCheckLibrary();
  EXPECT_EQ(CheckMarkingAccessMode("code", "item"), "");
  EXPECT_EQ(CheckMarkingAccessMode("code", "item"), "");
  // Kept loaded, and so not tried again.
  EXPECT_EQ(CountOf(env_.Loads, kTrueMarkLibraryName), 1u);
  EXPECT_TRUE(env_.Unloads.empty());
  EXPECT_FALSE(BridgeState().NonFiscalErrorPending);
}

TEST_F(MarkingTest, LookedForBesideThisLibraryOnlyAndTriedAgainAfterAFailedLoad) {
  // In the current folder but not beside this library: not found.
  TestFolder current("LookedForBesideThisLibraryOnly_cwd");
  current.Install(ZV_TRUEMARK_PATH, kTrueMarkLibraryName);
  current.Write("TrueMarkCheckAccessMode.scenario", "Answer=<A ErrorCode=\"9\"/>\n");
  std::string oldDir = env_.GetCurrentDir();
  ASSERT_TRUE(env_.ChangeDirectory(current.Path()));
  EXPECT_EQ(CheckMarkingAccessMode("code", "item"), "");
  ASSERT_EQ(env_.Loads.size(), 1u);
  EXPECT_EQ(BareName(env_.Loads[0]), kTrueMarkLibraryName);
  EXPECT_TRUE(current.Journal("TrueMarkCheckAccessMode").empty());
  env_.ChangeDirectory(oldDir);

  // Placed after the failed load: the next check uses it.
  PlaceStandIn();
  Answer("<A ErrorCode=\"9\" ErrorMsg=\"refused\"/>");
  EXPECT_THROW(CheckMarkingAccessMode("code", "item"), Exception);
  EXPECT_EQ(BridgeState().MarkingErrorCode, 9);
  EXPECT_EQ(CountOf(env_.Loads, kTrueMarkLibraryName), 2u);
  EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(MarkingTest, FreedByDoneAndLoadedAgainAfterTheNextInit) {
  PlaceStandIn();
  Answer(U8(u8"<A ErrorCode=\"5\" ErrorMsg=\"Отказ\"/>"));
  InitRegister();
  for (int i = 0; i < 3; ++i) EXPECT_THROW(CheckMarkingAccessMode("code", "item"), Exception);
  EXPECT_EQ(CountOf(env_.Loads, kTrueMarkLibraryName), 1u);
  // The host learns the refusal once, from the next error text.
  EXPECT_EQ(GetLastErrorText(BridgeState().CurrentDriver), std::string(kNonFiscalErrorPrefix) + "\r\n" + "Отказ");
  EXPECT_NE(GetLastErrorText(BridgeState().CurrentDriver), std::string(kNonFiscalErrorPrefix) + "\r\n" + "Отказ");

  DoDone();
  EXPECT_EQ(CountOf(env_.Unloads, kTrueMarkLibraryName), 1u);
  InitRegister();
  EXPECT_THROW(CheckMarkingAccessMode("code", "item"), Exception);
  EXPECT_EQ(CountOf(env_.Loads, kTrueMarkLibraryName), 2u);
  EXPECT_EQ(Requests().size(), 4u);
}

}  // namespace
