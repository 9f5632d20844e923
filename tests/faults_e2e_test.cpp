// Faults of the lower driver through the built library, as a host meets them: the register's library
// missing at Init and installed later, and each of its calls failing in the middle of a shift (the
// simulated register reads its scenario afresh at every call). Every export keeps answering through its
// wrapper, the host reads the register's error text, and the next receipt goes through.
//
// On Windows also the faults of a foreign run time (standins/simfr/ForeignFault.h): an OS exception or a
// write through a null pointer that escapes an entry point of the register, of the marking-check library
// or the host's own callback. The host survives, the export answers its failure value and logs the error,
// and the library goes on as before.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "standins/simfr/ForeignFault.h"
#include "standins/simfr/Module.h"
#include "tests/kit/HostFolder.h"
#include "tests/kit/HostLibrary.h"
#include "tests/kit/Journal.h"
#include "zolvane/Zolvane.h"

namespace {

using simfr::Module;
using zvtest::HostFolder;

const char kNotInitialised[] = "ФР не инициализирован";
#if defined(_WIN32)
const char kTrueMarkName[] = "TrueMarkCheckAccessMode.dll";
#endif

class FaultsE2E : public ::testing::Test {
 public:
  void Load(bool InstallRegister) {
    if (InstallRegister) InstallFr();
    folder_.WriteDriverFile("fr.ini", "fr" + std::string(zvtest::kLibSuffix),
                            "FRSleep=0\r\n[userInterface]\r\nshowMessage=0\r\n");
    WithDatabase(false);
    folder_.Write("paramxml.xml", zvtest::kEmptyParamXml);
    library_ = folder_.LoadBridgeLibrary(ZV_ZOLVANE_PATH);
    ASSERT_TRUE(library_->Loaded());
  }
  void InstallFr() { folder_.InstallRegister(ZV_SIMFR_PATH); }
  // The library reads its database switch at call time.
  void WithDatabase(bool On) {
    folder_.Write("zolvane.ini", std::string("[Merge]\r\nfr=fr.ini\r\n[Dravel]\r\nDravelWithOutDB=") + (On ? "0" : "1") +
                                     "\r\n[LOG]\r\nname=e2e.log\r\nByMonthes=0\r\nByDays=0\r\nByHours=0\r\nLevel=5\r\n");
  }
  // How many lines of the library's log hold Text.
  size_t LogLinesWith(const std::string& Text) {
    std::string log = folder_.Read("e2e.log");
    size_t n = 0;
    for (size_t pos = log.find(Text); pos != std::string::npos; pos = log.find(Text, pos + Text.size())) ++n;
    return n;
  }
  void Scenario(const std::string& Lines) { folder_.Write("fr.scenario", Lines); }

  template <typename Fn>
  Fn Api(const char* Name) {
    Fn f = library_->Get<Fn>(Name);
    EXPECT_NE(f, nullptr) << Name;
    return f;
  }
  bool Init() { return Api<decltype(&::Init)>("Init")(); }
  void Done() { Api<decltype(&::Done)>("Done")(); }
  int32_t Begin(const std::string& Guid) {
    return Api<decltype(&::BeginFiscalReceipt)>("BeginFiscalReceipt")(("&ReceiptInstanceGUID=" + Guid).c_str());
  }
  int32_t Item(const std::string& Guid) {
    return Api<decltype(&::PrintReceiptItem)>("PrintReceiptItem")("Блюдо", 1.0, 10.0, 1, "шт", 1,
                                                                   ("&ReceiptInstanceGUID=" + Guid).c_str());
  }
  int32_t End(const std::string& Guid) {
    return Api<decltype(&::EndFiscalReceipt)>("EndFiscalReceipt")(10.0, 0, 0, 0, 0,
                                                                   ("&ReceiptInstanceGUID=" + Guid).c_str());
  }
  int32_t Receipt(const std::string& Guid) {
    EXPECT_EQ(Begin(Guid), 0);
    EXPECT_EQ(Item(Guid), 0);
    return End(Guid);
  }
  int32_t PrintLine() { return Api<decltype(&::PrintLine)>("PrintLine")("строка", ""); }
  int32_t OpenDrawer() { return Api<decltype(&::OpenDrawer)>("OpenDrawer")(1); }
  int32_t PassThrough() {
    ZFKStatus status{};
    status.Size = sizeof status;
    return Api<decltype(&::GetZFKStatus)>("GetZFKStatus")(1, &status, 0);
  }
  std::string ErrorText() {
    auto ex = Api<decltype(&::GetLastErrorMessageEx)>("GetLastErrorMessageEx");
    int32_t n = ex(nullptr);
    std::vector<char> buf(n > 0 ? n + 1 : 1, '\0');
    EXPECT_EQ(ex(buf.data()), n);
    return std::string(buf.data());
  }
  // The status, number, warning, drawer, printing and report exports all answer, whatever the register
  // does; the error text is there to be read.
  void EveryExportAnswers() {
    char buf[4096] = {};
    Api<decltype(&::GetPaperStatus)>("GetPaperStatus")();
    EXPECT_GE(Api<decltype(&::GetLastDocNumberFromDrv)>("GetLastDocNumberFromDrv")(), 0);
    Api<decltype(&::GetLastWarningMessage)>("GetLastWarningMessage")(buf);
    PassThrough();
    OpenDrawer();
    EXPECT_GT(Api<decltype(&::GetErrorMessage)>("GetErrorMessage")(0, buf), 0);
    PrintLine();
    Api<decltype(&::PrintText)>("PrintText")("текст", "");
    Api<decltype(&::PrintXReport)>("PrintXReport")("");
    Api<decltype(&::PrintCorrectionReceipt)>("PrintCorrectionReceipt")("");
    EXPECT_TRUE(Api<decltype(&::PosInit)>("PosInit")(""));
    EXPECT_EQ(Api<decltype(&::SetInstance)>("SetInstance")("&x=1"), 0);
    Command("&CMD=GETSERIALNUMBER");
  }
  int32_t Command(const std::string& Text) {
    std::vector<char> buf(Text.begin(), Text.end());
    buf.resize(Text.size() + 1024, '\0');
    return Api<decltype(&::Command)>("Command")(buf.data());
  }
  size_t Receipts() {
    size_t n = 0;
    for (const zvtest::JournalEntry& e : folder_.Journal("fr"))
      n += e.Call == "ZFKFiscalDocument" && e.Text("Document").find("DocType=\"Receipt\"") != std::string::npos;
    return n;
  }

  HostFolder folder_;
  std::unique_ptr<Module> library_;
};

TEST_F(FaultsE2E, RegisterMissingAtInitAndInstalledLater) {
  Load(false);
  EXPECT_FALSE(Init());
  EXPECT_EQ(ErrorText(), kNotInitialised);
  EveryExportAnswers();
  EXPECT_EQ(Begin("r"), 999);
  EXPECT_EQ(Item("r"), 0);
  EXPECT_EQ(End("r"), 999);
  EXPECT_EQ(PassThrough(), 999);

  // The library stays loaded: a second Init in the same process must pick up the newly installed
  // file.
  InstallFr();
  ASSERT_TRUE(Init());
  EXPECT_EQ(Receipt("r"), 0);
  // Exactly one, so the attempt under the same GUID before the register was installed left no
  // receipt behind.
  EXPECT_EQ(Receipts(), 1u);
  Done();
}

TEST_F(FaultsE2E, EachCallFailingMidShift) {
  struct Case {
    const char* Scenario;
    std::function<int32_t(FaultsE2E&)> Call;
    int32_t Want;
  } cases[] = {
      {"ZFKFiscalDocument.Result=13\n", [](FaultsE2E& t) { return t.Receipt("r"); }, 13},
      {"ZFKGetStatus.Result=13\n", [](FaultsE2E& t) { return t.Receipt("r"); }, 0},
      {"ZFKUnfiscalPrint.Result=13\n", [](FaultsE2E& t) { return t.PrintLine(); }, 13},
      {"ZFKOpenDrawer.Result=13\n", [](FaultsE2E& t) { return t.OpenDrawer(); }, 13},
      {"ZFKGetStatus.Result=13\n", [](FaultsE2E& t) { return t.PassThrough(); }, 13},
      {"ZFKMenuOperation.Result=13\n", [](FaultsE2E& t) { return t.Command("&CMD=PRINTCONTROLTAPE"); }, 13},
      {"ZFKPosInit.Result=13\n",
       [](FaultsE2E& t) { return static_cast<int32_t>(t.Api<decltype(&::PosInit)>("PosInit")("&a=1")); }, 1},
      {"ZFKDone.Result=13\n", [](FaultsE2E& t) { t.Done(); return static_cast<int32_t>(t.Init()); }, 1},
  };
  Load(true);
  const std::string paperOut = "LogicError.Code=13\nLogicError.Utf8Text=No paper\n";
  Scenario(paperOut);
  ASSERT_TRUE(Init());
  size_t receipts = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Scenario);
    Scenario(paperOut + c.Scenario);
    EXPECT_EQ(c.Call(*this), c.Want);
    EXPECT_EQ(ErrorText(), "No paper [13]");
    EveryExportAnswers();
    // The register answers again.
    Scenario(paperOut);
    receipts = Receipts();
    EXPECT_EQ(Receipt("next"), 0);
    EXPECT_EQ(Receipts(), receipts + 1);
  }
  Done();
}

#if defined(_WIN32)

// What a fault of each kind leaves in the message of the error it becomes.
struct FaultKindCase {
  const char* Kind;
  const char* Message;  // the start of the error's message
};
const FaultKindCase kEscapingFaults[] = {
    {"raise", "OS exception 0EEDFADE at address "},
    {"nullwrite", "OS exception C0000005 (access violation) at address "},
};

const char kMarkCode[] = "010460043993125621AbCdEf";

class ForeignFaultsE2E : public FaultsE2E {
 public:
  // A receipt with one item, left open while the fault happens and closed afterwards.
  void OpenKept() {
    EXPECT_EQ(Begin("kept"), 0);
    EXPECT_EQ(Item("kept"), 0);
  }
  void CloseKept() {
    size_t before = Receipts();
    EXPECT_EQ(End("kept"), 0);
    EXPECT_EQ(Receipts(), before + 1);
  }
  size_t Unwinds(const std::string& Entry) {
    size_t n = 0;
    for (const zvtest::JournalEntry& e : folder_.Journal("fr")) n += e.Call == "Unwound" && e.Field("Entry") == Entry;
    return n;
  }
  int32_t MarkedItem(const std::string& Guid) {
    return Api<decltype(&::PrintReceiptItem)>("PrintReceiptItem")("Сыр", 1.0, 10.0, 1, "шт", 1,
                            ("&ReceiptInstanceGUID=" + Guid + "&FFD_TRUEMARK_CODE=" + kMarkCode +
                             "&trueMarkData=" + kMarkCode)
                                .c_str());
  }
};

// Each entry point that an export reaches, failing inside the register: the host goes on, the export
// answers its failure value with the error in the log, the register's callee unwound, and once the
// register behaves the same call goes through, the driver still initialised and the open receipt intact.
TEST_F(ForeignFaultsE2E, FaultEscapingEachEntryPointEndsOnlyThatCall) {
  struct Case {
    const char* Entry;
    std::function<int32_t(ForeignFaultsE2E&)> Call;
    int32_t Failure;   // the export's answer to the fault
    const char* Line;  // the start of the error's log line, the message follows it
    int32_t Next;      // the answer once the register behaves
    bool KeepsReceipts;
  } cases[] = {
      {"ZFKGetStatus", [](ForeignFaultsE2E& t) { return t.Api<decltype(&::GetPaperStatus)>("GetPaperStatus")(); }, 0,
       "[GetPaperStatus]: ", 3, true},
      {"ZFKGetStatus", [](ForeignFaultsE2E& t) { return t.PassThrough(); }, 999, "[GetZFKStatus]: ", 0, true},
      {"ZFKOpenDrawer", [](ForeignFaultsE2E& t) { return t.OpenDrawer(); }, 999, "[OpenDrawer]: ", 0, true},
      // A receipt of its own: the driver builds one receipt at a time.
      {"ZFKFiscalDocument", [](ForeignFaultsE2E& t) { return t.Receipt("r"); }, 999, "[EndFiscalReceipt] : Error = ",
       0, false},
      {"ZFKFiscalDocument",
       [](ForeignFaultsE2E& t) { return t.Api<decltype(&::PrintXReport)>("PrintXReport")(""); }, 999,
       "[PrintUniReport X]: ", 0, true},
      {"ZFKUnfiscalPrint", [](ForeignFaultsE2E& t) { return t.PrintLine(); }, 999, "[UnfiscalPrint]: ", 0, true},
      {"ZFKMenuOperation", [](ForeignFaultsE2E& t) { return t.Command("&CMD=PRINTCONTROLTAPE"); }, 999,
       "[Command]: ", 0, true},
      // The error becomes the text itself: 1 when the host reads the fault's message, 2 the register's text.
      {"ZFKGetLastLogicError",
       [](ForeignFaultsE2E& t) {
         std::string text = t.ErrorText();
         return text.rfind("OS exception ", 0) == 0 ? 1 : text == "No paper [13]" ? 2 : 0;
       },
       1, "[GetLastErrorMessage]: ", 2, true},
      {"ZFKPosInit",
       [](ForeignFaultsE2E& t) { return static_cast<int32_t>(t.Api<decltype(&::PosInit)>("PosInit")("&a=1")); },
       1, "[PosInit]: ", 1, true},
      {"ZFKDone", [](ForeignFaultsE2E& t) { t.Done(); return static_cast<int32_t>(t.Init()); }, 1,
       "[Done]: ZFKDone: ", 1, false},
  };
  Load(true);
  const std::string behaving = "LogicError.Code=13\nLogicError.Utf8Text=No paper\nStatus.PaperStatus=3\n";
  Scenario(behaving);
  ASSERT_TRUE(Init());
  for (const FaultKindCase& k : kEscapingFaults) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Entry) + " " + k.Kind + " via " + c.Line);
      if (c.KeepsReceipts) OpenKept();
      const std::string line = std::string(c.Line) + k.Message;
      const size_t lines = LogLinesWith(line);
      const size_t unwinds = Unwinds(c.Entry);
      Scenario(behaving + c.Entry + ".Fault=" + k.Kind + "\n");
      EXPECT_EQ(c.Call(*this), c.Failure);
      EXPECT_EQ(LogLinesWith(line), lines + 1);
      EXPECT_EQ(Unwinds(c.Entry), unwinds + 1);
      EveryExportAnswers();

      Scenario(behaving);
      EXPECT_EQ(c.Call(*this), c.Next);
      EXPECT_EQ(ErrorText(), "No paper [13]");  // still initialised
      if (c.KeepsReceipts) CloseKept();
      size_t receipts = Receipts();
      EXPECT_EQ(Receipt("next"), 0);
      EXPECT_EQ(Receipts(), receipts + 1);
    }
  }
  Done();
}

// A run time that raises and takes its own exceptions inside the call keeps doing so: the library's guard
// sees only what escapes the callee.
TEST_F(ForeignFaultsE2E, FaultThatTheRegisterTakesItselfStaysInside) {
  Load(true);
  const std::string behaving = "LogicError.Code=13\nLogicError.Utf8Text=No paper\n";
  Scenario(behaving + "ZFKInitXML.Fault=caught\nZFKOpenDrawer.Fault=caught\nZFKFiscalDocument.Fault=caught\n"
                      "ZFKGetStatus.Fault=caught\nZFKUnfiscalPrint.Fault=caught\n");
  ASSERT_TRUE(Init());
  EXPECT_EQ(OpenDrawer(), 0);
  EXPECT_EQ(PrintLine(), 0);
  EXPECT_EQ(Receipt("r"), 0);
  EXPECT_EQ(Receipts(), 1u);
  EXPECT_EQ(LogLinesWith("OS exception"), 0u);
  size_t faults = 0;
  for (const zvtest::JournalEntry& e : folder_.Journal("fr")) faults += e.Call == "Fault";
  EXPECT_GE(faults, 5u);  // each of them raised inside
  Done();
}

// The marking-check library's entry failing while an item is checked: the item answers 999 with the error
// logged and pending for the host, and once the library behaves the same item and its receipt go through.
TEST_F(ForeignFaultsE2E, FaultEscapingTheMarkingCheckEndsOnlyThatItem) {
  Load(true);
  folder_.Install(ZV_TRUEMARK_PATH, kTrueMarkName);
  Scenario("LogicError.Code=13\nLogicError.Utf8Text=No paper\n");
  ASSERT_TRUE(Init());
  const std::string passes =
      "Answer=<CheckCodesResponse ErrorCode=\"0\"><Codes><Item><RawItemTag></RawItemTag></Item></Codes>"
      "</CheckCodesResponse>\n";
  for (const FaultKindCase& k : kEscapingFaults) {
    SCOPED_TRACE(k.Kind);
    EXPECT_EQ(Begin("m"), 0);
    const std::string line = std::string("[PrintReceiptItem]: ") + k.Message;
    const size_t lines = LogLinesWith(line);
    folder_.Write("TrueMarkCheckAccessMode.scenario", passes + "Fault=" + k.Kind + "\n");
    EXPECT_EQ(MarkedItem("m"), 999);
    EXPECT_EQ(LogLinesWith(line), lines + 1);
    EXPECT_EQ(ErrorText().rfind(std::string("Не фискальная ошибка (Zolvane.dll): \r\n") + k.Message, 0), 0u);
    EXPECT_EQ(ErrorText(), "No paper [13]");  // reported once; the driver is still initialised

    folder_.Write("TrueMarkCheckAccessMode.scenario", passes);
    EXPECT_EQ(MarkedItem("m"), 0);
    size_t receipts = Receipts();
    EXPECT_EQ(End("m"), 0);
    EXPECT_EQ(Receipts(), receipts + 1);
  }
  Done();
}

// The host's own callback failing when the library asks it for the database handle: the lookup fails as
// for a database that cannot be read, the receipt answers 999, and the host's next calls go through.
TEST_F(ForeignFaultsE2E, FaultEscapingTheHostCallbackEndsOnlyThatLookup) {
  Load(true);
  Scenario("");
  ASSERT_TRUE(Init());
  WithDatabase(true);
  const std::string callback = std::to_string(
      static_cast<int32_t>(reinterpret_cast<uintptr_t>(&simfr::FailingHostCallback)));
  EXPECT_TRUE(Api<decltype(&::PosInit)>("PosInit")(("&callback=" + callback).c_str()));
  for (const FaultKindCase& k : kEscapingFaults) {
    SCOPED_TRACE(k.Kind);
    const size_t lines = LogLinesWith(k.Message);
    simfr::g_hostCallbackFault = simfr::ParseFaultKind(k.Kind);
    const int calls = simfr::g_hostCallbackCalls;
    EXPECT_EQ(Begin("h"), 999);
    EXPECT_EQ(simfr::g_hostCallbackCalls, calls + 1);
    EXPECT_EQ(LogLinesWith(k.Message), lines + 1);

    // The callback behaves: it is asked again (there is no database under Wine, so the receipt still cannot
    // look its data up), and without the database the receipt goes through.
    simfr::g_hostCallbackFault = simfr::FaultKind::None;
    EXPECT_EQ(Begin("h"), 999);
    EXPECT_EQ(simfr::g_hostCallbackCalls, calls + 2);
    WithDatabase(false);
    EXPECT_EQ(Receipt("h"), 0);
    WithDatabase(true);
  }
  Done();
}

#endif

}  // namespace
