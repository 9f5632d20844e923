// Faults of the lower driver through the built library, as a host meets them: the register's library
// missing at Init and installed later, and each of its calls failing in the middle of a shift (the
// simulated register reads its scenario afresh at every call). Every export keeps answering through its
// wrapper, the host reads the register's error text, and the next receipt goes through.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/uKolfa_types.h"
#include "standins/simfr/TestFolder.h"

namespace {

using simfr::Module;
using simfr::TestFolder;

#if defined(_WIN32)
const char kLibraryName[] = "Zolvane.dll";
#else
const char kLibraryName[] = "zolvane.so";
#endif

// ErrorText() is compared with this for exact equality, so the bytes of the literal matter, not
// just its wording.
const char kNotInitialised[] = "ФР не инициализирован";

// Load has to run before any helper that calls an export, since it fills library_. The members are
// public because the lambdas in the case table reach them through a FaultsE2E&, which protected
// access from a derived test class would not allow.
class FaultsE2E : public ::testing::Test {
 public:
  FaultsE2E() : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

  // Lays out the whole folder before the library is loaded from it. With InstallRegister false,
  // fr.ini still names the register's library, but no such file is there until InstallFr() runs.
  // The return type stays void because ASSERT_TRUE requires it.
  void Load(bool InstallRegister) {
    if (InstallRegister) InstallFr();
    folder_.Write("fr.ini", "[Main]\r\nDriverName=fr" + std::string(simfr::kLibSuffix) +
                                "\r\nParamXMLFile=paramxml.xml\r\nFRSleep=0\r\n[userInterface]\r\nshowMessage=0\r\n");
    // The lookup goes in two steps: this entry leads to fr.ini, whose DriverName leads to the
    // register's library.
    folder_.Write("zolvane.ini", "[Merge]\r\nfr=fr.ini\r\n[Dravel]\r\nDravelWithOutDB=1\r\n");
    folder_.Write("paramxml.xml", "<xmlConfig></xmlConfig>");
    folder_.Install(ZV_ZOLVANE_PATH, kLibraryName);
    library_ = std::make_unique<Module>(folder_.File(kLibraryName));
    ASSERT_TRUE(library_->Loaded());
  }
  void InstallFr() { folder_.Install(ZV_SIMFR_PATH, std::string("fr") + simfr::kLibSuffix); }
  void Scenario(const std::string& Lines) { folder_.Write("fr.scenario", Lines); }

  // The lookup goes by name alone, so the caller must spell out the export's exact signature,
  // ZFK_STDCALL included.
  template <typename Fn>
  Fn Api(const char* Name) {
    Fn f = library_->Get<Fn>(Name);
    EXPECT_NE(f, nullptr) << Name;
    return f;
  }
  bool Init() { return Api<bool(ZFK_STDCALL*)()>("Init")(); }
  void Done() { Api<void(ZFK_STDCALL*)()>("Done")(); }
  int32_t Begin(const std::string& Guid) {
    return Api<int32_t(ZFK_STDCALL*)(const char*)>("BeginFiscalReceipt")(("&ReceiptInstanceGUID=" + Guid).c_str());
  }
  int32_t Item(const std::string& Guid) {
    return Api<int32_t(ZFK_STDCALL*)(const char*, double, double, int32_t, const char*, int32_t, const char*)>(
        "PrintReceiptItem")("Блюдо", 1.0, 10.0, 1, "шт", 1, ("&ReceiptInstanceGUID=" + Guid).c_str());
  }
  int32_t End(const std::string& Guid) {
    return Api<int32_t(ZFK_STDCALL*)(double, double, double, double, double, const char*)>("EndFiscalReceipt")(
        10.0, 0, 0, 0, 0, ("&ReceiptInstanceGUID=" + Guid).c_str());
  }
  // Begin and Item must succeed here, while the code of End is left to the caller. A register that
  // refuses the fiscal document therefore shows up in the returned value.
  int32_t Receipt(const std::string& Guid) {
    EXPECT_EQ(Begin(Guid), 0);
    EXPECT_EQ(Item(Guid), 0);
    return End(Guid);
  }
  int32_t PrintLine() { return Api<int32_t(ZFK_STDCALL*)(const char*, const char*)>("PrintLine")("строка", ""); }
  int32_t OpenDrawer() { return Api<int32_t(ZFK_STDCALL*)(int32_t)>("OpenDrawer")(1); }
  int32_t PassThrough() {
    ZFKStatus status{};
    status.Size = sizeof status;
    return Api<int32_t(ZFK_STDCALL*)(int32_t, ZFKStatus*, int32_t)>("GetZFKStatus")(1, &status, 0);
  }
  // Asks for the length with a null buffer, then fetches the text, and both calls must report the
  // same length. A length of 13 gives a 14-byte buffer; zero or less still gives one zero byte, so
  // the result is then read as an empty string.
  std::string ErrorText() {
    auto ex = Api<int32_t(ZFK_STDCALL*)(char*)>("GetLastErrorMessageEx");
    int32_t n = ex(nullptr);
    std::vector<char> buf(n > 0 ? n + 1 : 1, '\0');
    EXPECT_EQ(ex(buf.data()), n);
    return std::string(buf.data());
  }
  // The status, number, warning, drawer, printing and report exports all answer, whatever the register
  // does; the error text is there to be read.
  void EveryExportAnswers() {
    // Where no expectation is attached, returning at all is the check, because the code depends on
    // the fault in force.
    char buf[4096] = {};
    Api<int32_t(ZFK_STDCALL*)()>("GetPaperStatus")();
    EXPECT_GE(Api<int32_t(ZFK_STDCALL*)()>("GetLastDocNumberFromDrv")(), 0);
    Api<int32_t(ZFK_STDCALL*)(char*)>("GetLastWarningMessage")(buf);
    PassThrough();
    OpenDrawer();
    EXPECT_GT(Api<int32_t(ZFK_STDCALL*)(int32_t, char*)>("GetErrorMessage")(0, buf), 0);
    PrintLine();
    Api<int32_t(ZFK_STDCALL*)(const char*, const char*)>("PrintText")("текст", "");
    Api<int32_t(ZFK_STDCALL*)(const char*)>("PrintXReport")("");
    Api<int32_t(ZFK_STDCALL*)(const char*)>("PrintCorrectionReceipt")("");
    EXPECT_TRUE(Api<bool(ZFK_STDCALL*)(const char*)>("PosInit")(""));
    EXPECT_EQ(Api<int32_t(ZFK_STDCALL*)(const char*)>("SetInstance")("&x=1"), 0);
    Command("&CMD=GETSERIALNUMBER");
  }
  // The export takes a writable char*, so the text is copied and followed by 1024 zero bytes,
  // which also terminate it: a 20-character command gets 1044 bytes.
  int32_t Command(const std::string& Text) {
    std::vector<char> buf(Text.begin(), Text.end());
    buf.resize(Text.size() + 1024, '\0');
    return Api<int32_t(ZFK_STDCALL*)(char*)>("Command")(buf.data());
  }
  // Counts only fiscal documents marked as receipts, so other documents in the journal do not
  // disturb the number.
  size_t Receipts() {
    size_t n = 0;
    for (const simfr::JournalEntry& e : folder_.Journal("fr"))
      n += e.Call == "ZFKFiscalDocument" && e.Text("Document").find("DocType=\"Receipt\"") != std::string::npos;
    return n;
  }

  // Declared before library_, so it is destroyed after it and outlasts the loaded module.
  TestFolder folder_;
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
    // For the two calls that return bool, 1 means true: PosInit and a repeated Init succeed
    // although the register's own call fails. Likewise a failing ZFKGetStatus does not stop a
    // receipt, yet GetZFKStatus passes its 13 on.
    int32_t Want;
  } cases[] = {
      {"ZFKFiscalDocument.Result=13\n", [](FaultsE2E& t) { return t.Receipt("r"); }, 13},
      {"ZFKGetStatus.Result=13\n", [](FaultsE2E& t) { return t.Receipt("r"); }, 0},
      {"ZFKUnfiscalPrint.Result=13\n", [](FaultsE2E& t) { return t.PrintLine(); }, 13},
      {"ZFKOpenDrawer.Result=13\n", [](FaultsE2E& t) { return t.OpenDrawer(); }, 13},
      {"ZFKGetStatus.Result=13\n", [](FaultsE2E& t) { return t.PassThrough(); }, 13},
      {"ZFKMenuOperation.Result=13\n", [](FaultsE2E& t) { return t.Command("&CMD=PRINTCONTROLTAPE"); }, 13},
      {"ZFKPosInit.Result=13\n",
       [](FaultsE2E& t) { return static_cast<int32_t>(t.Api<bool(ZFK_STDCALL*)(const char*)>("PosInit")("&a=1")); }, 1},
      {"ZFKDone.Result=13\n", [](FaultsE2E& t) { t.Done(); return static_cast<int32_t>(t.Init()); }, 1},
  };
  Load(true);
  // Stays in force in every scenario, so the expected error text is the same for all cases,
  // including those whose call succeeds.
  const std::string paperOut = "LogicError.Code=13\nLogicError.Utf8Text=No paper\n";
  Scenario(paperOut);
  ASSERT_TRUE(Init());
  size_t receipts = 0;
  // All cases share one loaded library, so each starts from the state the previous one left. The
  // ZFKDone case calls Init again itself, which the receipt after it needs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Scenario);
    Scenario(paperOut + c.Scenario);
    EXPECT_EQ(c.Call(*this), c.Want);
    EXPECT_EQ(ErrorText(), "No paper [13]");
    EveryExportAnswers();
    // The register answers again.
    Scenario(paperOut);
    // Counted only now, since the failing call and the exports above may have added entries; just
    // the difference of one matters.
    receipts = Receipts();
    EXPECT_EQ(Receipt("next"), 0);
    EXPECT_EQ(Receipts(), receipts + 1);
  }
  Done();
}

}  // namespace
