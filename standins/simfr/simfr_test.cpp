// The simulated register itself: its exports per variant, its scenario and its journal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "bridge/driver/uKolfa_types.h"
#include "standins/simfr/Module.h"
#include "tests/kit/HostLibrary.h"
#include "tests/kit/Journal.h"
#include "tests/kit/TestFolder.h"

namespace {

using zvtest::JournalEntry;
using simfr::Module;
using zvtest::TestFolder;

// Turns a u8 literal into the bytes a scenario file or an XML argument needs. The copy stops at
// the first zero byte. Plain Cyrillic literals below stand for the windows-1251 side, so
// comparisons hold only when the build encodes them that way.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The variant test looks up just these names, so a new entry point goes unchecked until it is
// added here and to the `missing` list of each variant built without it.
const char* const kEntries[] = {"ZFKInit",          "ZFKInitXML",    "ZFKStarted",   "ZFKUnfiscalPrint",
                                "ZFKFiscalDocument", "ZFKGetLastLogicError", "ZFKMenuOperation", "ZFKOpenDrawer",
                                "ZFKGetStatus",     "ZFKDone",       "ZFKPosInit"};

TEST(Simfr, EachVariantExportsExactlyItsEntryPoints) {
  struct Case {
    const char* built;
    std::vector<std::string> missing;
  } cases[] = {
      {ZV_SIMFR_PATH, {}},
      {ZV_SIMFR_NOINITXML_PATH, {"ZFKInitXML"}},
      {ZV_SIMFR_NOSTATUS_PATH, {"ZFKGetStatus"}},
      {ZV_SIMFR_NOLOGICERROR_PATH, {"ZFKGetLastLogicError"}},
      {ZV_SIMFR_NODRAWER_PATH, {"ZFKOpenDrawer"}},
      {ZV_SIMFR_INITONLY_PATH,
       {"ZFKInitXML", "ZFKStarted", "ZFKUnfiscalPrint", "ZFKFiscalDocument", "ZFKGetLastLogicError",
        "ZFKMenuOperation", "ZFKOpenDrawer", "ZFKGetStatus", "ZFKDone", "ZFKPosInit"}},
  };
  for (const Case& c : cases) {
    Module m(zvtest::NativePath(c.built));
    ASSERT_TRUE(m.Loaded()) << c.built;
    for (const char* e : kEntries) {
      // Comparing the two flags catches both errors: an entry point that is absent, and one that a
      // variant should not export but does.
      bool wantMissing = std::find(c.missing.begin(), c.missing.end(), e) != c.missing.end();
      EXPECT_EQ(m.Find(e) == nullptr, wantMissing) << c.built << " " << e;
      // Undecorated names only: no stdcall "@n" forms beside them.
      EXPECT_EQ(m.Find((std::string("_") + e).c_str()), nullptr) << e;
    }
  }
}

// Gives each test its own folder and its own copy of the register, so counters start at zero.
// `folder_` is declared before `module_` and is therefore destroyed after it: the library is
// unloaded before its folder is deleted, which Windows requires for a loaded DLL.
class SimfrTest : public ::testing::Test {
 protected:
  SimfrTest() : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  // The copy is named "reg", so the register looks for reg.scenario and reg.journal beside itself.
  // It rereads the scenario at every call, so tests may rewrite that file later without loading
  // again.
  void Load(const std::string& scenario) {
    folder_.Write("reg.scenario", scenario);
    module_ = std::make_unique<Module>(folder_.Install(ZV_SIMFR_PATH, std::string("reg") + zvtest::kLibSuffix));
    ASSERT_TRUE(module_->Loaded());
  }
  std::vector<JournalEntry> Journal() const { return folder_.Journal("reg"); }

  TestFolder folder_;
  std::unique_ptr<Module> module_;
};

// The list "3, 0" serves three calls as 3, 0, 0: the blank is trimmed and the last value repeats.
TEST_F(SimfrTest, InitXmlAnswersByListAndJournalsTheDecodedText) {
  Load(U8(u8"ZFKInitXML.Result=3, 0\nInitXML.Answer=<Answer>DeleteReceipt Чек</Answer>\n# comment\n"));
  auto initXml = module_->Get<TZFKInitXML>("ZFKInitXML");
  std::string params = U8(u8"<xmlConfig><Name>Касса №1</Name></xmlConfig>\r\n");
  // The register reads and may fill all 524,288 bytes whatever the answer's length, so a smaller
  // buffer would be overrun.
  std::vector<char> answer(524288, 0);
  std::vector<int32_t> results;
  for (int i = 0; i < 3; ++i) results.push_back(initXml(1, params.c_str(), nullptr, 0, answer.data()));
  EXPECT_EQ(results, (std::vector<int32_t>{3, 0, 0}));
  EXPECT_STREQ(answer.data(), U8(u8"<Answer>DeleteReceipt Чек</Answer>").c_str());
  auto j = Journal();
  ASSERT_EQ(j.size(), 3u);
  EXPECT_EQ(j[0].Call, "ZFKInitXML");
  EXPECT_EQ(j[0].Field("Number"), "1");
  EXPECT_EQ(j[0].Field("AnswerBuffer"), "offered");
  EXPECT_EQ(j[0].Field("AnswerBufferZero"), "True");
  EXPECT_EQ(j[1].Field("AnswerBufferZero"), "False");  // the buffer still held the first answer
  // windows-1251, byte for byte, line end included.
  EXPECT_EQ(j[0].Text("ParamsXml"), "<xmlConfig><Name>Касса №1</Name></xmlConfig>\r\n");
}

TEST_F(SimfrTest, StatusFieldsBusyPollsAndLengthBeyondField) {
  Load(U8(u8"Status.BusyPolls=2\nStatus.LastDocNum=41\nStatus.LastReceiptNum=17\nStatus.SerialNum=ФН-0001\n"
          u8"Status.PaperStatus=3\nStatus.OFDUnsentCount=5\nStatus.OFDOldestUnsent=0x0000B000\nStatus.ShiftState=2\n"));
  auto getStatus = module_->Get<TZFKGetStatus>("ZFKGetStatus");
  std::vector<int> busy;
  // Two busy polls are budgeted. Calls 0 and 1 ask with bit 0x0002 and use them up, call 2 asks
  // and finds none left, and call 3 does not ask for Busy at all. The other fields are filled
  // whatever the mask.
  for (int i = 0; i < 4; ++i) {
    ZFKStatus st{};
    // Without the size the register would leave the record untouched.
    st.Size = sizeof st;
    getStatus(1, &st, i == 3 ? 0x0800 : 0x0002);
    busy.push_back(st.Busy);
    // Unary plus passes a value instead of a reference to the record's field, and makes byte-sized
    // fields print as numbers.
    EXPECT_EQ(+st.LastDocNum, 41);
    EXPECT_EQ(+st.LastReceiptNum, 17);
    EXPECT_EQ(std::string(st.SerialNum.Chars, ShortStringLength(st.SerialNum)), "ФН-0001");
    EXPECT_EQ(+st.PaperStatus, 3);
    EXPECT_EQ(+st.OFDUnsentCount, 5);
    EXPECT_EQ(+st.OFDOldestUnsent, 0xB000);
    EXPECT_EQ(+st.ShiftState, 2);
  }
  EXPECT_EQ(busy, (std::vector<int>{1, 1, 0, 0}));
  auto j = Journal();
  ASSERT_EQ(j.size(), 4u);
  EXPECT_EQ(j[0].Field("Fields"), "0x0002");
  EXPECT_EQ(j[3].Field("Fields"), "0x0800");
  EXPECT_EQ(j[0].Field("Size"), "108");

  // Takes effect at the next call, with the library still loaded. Three characters are stored but
  // the length byte claims 200; the reader's helper must limit that to the field's 35.
  folder_.Write("reg.scenario", "Status.SerialNum=ABC\nStatus.SerialNumLength=200\n");
  ZFKStatus st{};
  st.Size = sizeof st;
  getStatus(1, &st, 0x4200);
  EXPECT_EQ(+st.SerialNum.Length, 200);
  EXPECT_EQ(ShortStringLength(st.SerialNum), 35u);

  // A record that claims to be smaller is not written.
  ZFKStatus small{};
  small.Size = 50;
  getStatus(1, &small, 0x0800);
  EXPECT_EQ(+small.LastDocNum, 0);
}

// Lengths count bytes, not letters: the ANSI text takes 10 bytes for 10 characters, the UTF-8 one
// 12 bytes for 6 letters.
TEST_F(SimfrTest, LogicErrorRecord) {
  Load(U8(u8"LogicError.Code=12\nLogicError.AnsiText=Нет бумаги\nLogicError.Utf8Text=Бумага\n"));
  ZFKLastLogicError e{};
  e.Size = sizeof e;
  module_->Get<TZFKGetLastLogicError>("ZFKGetLastLogicError")(1, &e);
  EXPECT_EQ(+e.LogicError, 12);
  EXPECT_EQ(std::string(e.AnsiText.Chars, e.AnsiText.Length), "Нет бумаги");
  EXPECT_EQ(std::string(e.Utf8Text.Chars, e.Utf8Text.Length), U8(u8"Бумага"));
}

// A caller's buffer keeps its size of 64. In the register's own memory the five characters of the
// answer give 6 with the zero byte, or 5 without it.
TEST_F(SimfrTest, DocumentAnswerInCallersBufferOrOwnMemory) {
  struct Case {
    std::string scenario;
    bool offer;
    std::string wantIn;
    int32_t wantSize;  // XMLBufferSize after the call
    bool terminated;
  } cases[] = {
      {"Document.Answer=<Ok/>\n", true, "caller", 64, true},
      {"Document.Answer=<Ok/>\n", false, "own", 6, true},
      {"Document.Answer=<Ok/>\nDocument.AnswerUnterminated=1\n", false, "own-unterminated", 5, false},
  };
  Load("");
  auto doc = module_->Get<TZFKFiscalDocument>("ZFKFiscalDocument");
  for (const Case& c : cases) {
    // The register appends to its journal, so without this the second case would find two entries.
    folder_.ClearJournal("reg");
    folder_.Write("reg.scenario", c.scenario);
    // Blanks are what the register expects in an offered buffer, and they make the zero byte
    // checked below one that the register wrote.
    std::vector<char> mine(64, ' ');
    ZFKStatus st{};
    st.Size = sizeof st;
    if (c.offer) {
      // The record holds addresses in 32 bits, so the pointer survives the round trip only where
      // addresses fit in them.
      st.XMLBuffer = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(mine.data()));
      st.XMLBufferSize = 64;
    }
    int32_t filled = 32;
    EXPECT_EQ(doc(1, U8(u8"<FiscalDocument DocType=\"Receipt\">Товар</FiscalDocument>").c_str(), &st, &filled), 0);
    ASSERT_NE(+st.XMLBuffer, 0u);
    const char* answer = reinterpret_cast<const char*>(static_cast<uintptr_t>(st.XMLBuffer));
    EXPECT_EQ(+st.XMLBufferSize, c.wantSize);
    EXPECT_EQ(std::string(answer, 5), "<Ok/>");
    // In the unterminated case index 5 lies past the register's memory and must not be read.
    if (c.terminated) {
      EXPECT_EQ(answer[5], '\0');
    }
    if (c.offer) {
      EXPECT_EQ(answer, mine.data());
    }
    auto j = Journal();
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0].Field("AnswerIn"), c.wantIn);
    EXPECT_EQ(j[0].Field("FieldsFilled"), "32");
    EXPECT_EQ(j[0].Text("Document"), "<FiscalDocument DocType=\"Receipt\">Товар</FiscalDocument>");
  }
}

// The callback that a test hands the register: it answers like an operator pressing "No".
struct SeenCall {
  int32_t module, number, funcId, protocol;
  bool params;
  std::string text;
};
// The callback type carries no context pointer, so calls are collected in a global that a test
// clears before use.
std::vector<SeenCall> g_seen;

// Texts are copied at once, since the records belong to the register and last only for the call.
void ZFK_STDCALL RecordingCallback(int32_t ModuleHandle, int32_t Number, int32_t FuncID, int32_t ProtocolVersion,
                                   void* FuncParams) {
  SeenCall c{ModuleHandle, Number, FuncID, ProtocolVersion, FuncParams != nullptr, ""};
  if (FuncID == 1 && FuncParams) {
    auto* info = static_cast<DlgInfo*>(FuncParams);
    c.text = std::string(info->Message.Chars, info->Message.Length) + "|" +
             std::string(info->Header.Chars, info->Header.Length) + "|" + std::to_string(info->Buttons);
    info->Result = 7;
  } else if (FuncID == 5 && FuncParams) {
    auto* n = static_cast<DlgNotice*>(FuncParams);
    c.text = n->Text ? reinterpret_cast<const char*>(static_cast<uintptr_t>(n->Text)) : "(null)";
  }
  g_seen.push_back(c);
}

// Dialogs are numbered without gaps because the register stops at the first number lacking a
// FuncID.
TEST_F(SimfrTest, DialogsRaisedDuringInitAreJournalledWithTheirAnswers) {
  Load(U8(u8"Dialog.1.FuncID=1\nDialog.1.Message=Продолжить?\nDialog.1.Header=Вопрос\nDialog.1.Buttons=3\n"
          u8"Dialog.1.Timeout=30\nDialog.2.FuncID=5\nDialog.2.Text=Смена открыта\nDialog.3.FuncID=7\n"
          u8"Dialog.4.FuncID=5\nDialog.4.NullText=1\nDialog.5.FuncID=1\nDialog.5.NullParams=1\n"));
  g_seen.clear();
  std::vector<char> answer(524288, 0);
  EXPECT_EQ(module_->Get<TZFKInitXML>("ZFKInitXML")(1, "<xmlConfig/>", RecordingCallback, 0, answer.data()), 0);
  ASSERT_EQ(g_seen.size(), 5u);
  EXPECT_EQ(g_seen[0].text, "Продолжить?|Вопрос|3");
  // 12345 and, below, 46 are the register's defaults, as the scenario sets neither.
  EXPECT_EQ(g_seen[0].module, 12345);
  EXPECT_EQ(g_seen[0].number, 1);
  EXPECT_EQ(g_seen[0].protocol, 46);
  EXPECT_EQ(g_seen[1].text, "Смена открыта");
  EXPECT_EQ(g_seen[2].funcId, 7);
  EXPECT_EQ(g_seen[3].text, "(null)");
  EXPECT_FALSE(g_seen[4].params);
  auto j = Journal();
  // One entry for ZFKInitXML, written before the callbacks start, then one for each of the five
  // dialogs.
  ASSERT_EQ(j.size(), 6u);
  EXPECT_EQ(j[1].Call, "Callback");
  // The record went out with -1, so 7 can only come from the callback. Result counts as an answer
  // field and is left out of OtherBytesChanged.
  EXPECT_EQ(j[1].Field("Result"), "7");
  EXPECT_EQ(j[1].Field("ShowHere"), "False");
  EXPECT_EQ(j[1].Field("Timeout"), "30");
  EXPECT_EQ(j[1].Field("OtherBytesChanged"), "none");
  EXPECT_EQ(j[2].Field("BlockChanged"), "none");
  EXPECT_EQ(j[3].Field("FuncID"), "7");
}

}  // namespace
