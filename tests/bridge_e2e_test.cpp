// The built bridge library, loaded as a host loads it, against the simulated register: each test lays out a
// folder with the library, zolvane.ini, driver files, the parameter file and the register's copies, loads
// the library from there, calls its exports by name and reads what the registers received.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Env.h"
#include "standins/simfr/DesktopOperator.h"
#include "standins/simfr/HostString.h"
#include "standins/simfr/Module.h"
#include "tests/kit/HostFolder.h"
#include "tests/kit/HostLibrary.h"
#include "tests/kit/Journal.h"
#include "zolvane/Zolvane.h"
#if !defined(_WIN32)
#include "standins/host/HostDatabase.h"
#include "standins/host/ServerSettings.h"
#endif

namespace {

using zvtest::JournalEntry;
#if defined(_WIN32)
using simfr::DesktopOperator;
#endif
using simfr::CountOf;
using simfr::FreeHostBlock;
using simfr::LengthOf;
using simfr::Module;
using simfr::NewHostBlock;
using zvtest::HostFolder;

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The exports the tests call, typed as the host header declares them.
struct Api {
  decltype(&::Init) Init;
  decltype(&::Done) Done;
  decltype(&::SetInstance) SetInstance;
  decltype(&::SetFiscReg) SetFiscReg;
  decltype(&::GetPaperStatus) GetPaperStatus;
  decltype(&::GetLastDocNumberFromDrv) GetLastDocNumberFromDrv;
  decltype(&::GetLastWarningMessage) GetLastWarningMessage;
  decltype(&::GetZFKStatus) GetZFKStatus;
  decltype(&::OpenDrawer) OpenDrawer;
  decltype(&::GetLastErrorMessage) GetLastErrorMessage;
  decltype(&::GetLastErrorMessageEx) GetLastErrorMessageEx;
  decltype(&::GetErrorMessage) GetErrorMessage;
  decltype(&::ShowError) ShowError;
  decltype(&::PosInit) PosInit;
};


// The parameter file of every driver here, in UTF-8 as a lower driver's configuration tool writes it.
const std::string kParamXml =
    U8(u8"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<xmlConfig>\r\n  <Port>COM1</Port>\r\n"
       u8"  <Name>Касса №1</Name>\r\n</xmlConfig>\r\n");
// What ZFKInitXML receives for it: the file name added, the protocol version given, windows-1251 in the
// journal.
const std::string kSentParamXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<xmlConfig ProtocolVersion=\"46\">\r\n  <Port>COM1</Port>\r\n"
    "  <Name>Касса №1</Name>\r\n<ParamXMLFile>paramxml.xml</ParamXMLFile>\r\n</xmlConfig>\r\n";

class BridgeE2E : public ::testing::Test {
 protected:
  ~BridgeE2E() override {
    library_.reset();  // unloading runs the shut-down while the registers are still there
  }

  // A register: a copy of a built variant named `name` plus the library suffix, with its scenario.
  void Register(const std::string& name, const char* built, const std::string& scenario) {
    folder_.InstallRegister(built, name);
    folder_.Write(name + ".scenario", scenario);
  }
  // A driver file for the register `reg`.
  void DriverFile(const std::string& file, const std::string& reg, int showMessage = 1,
                  const std::string& extra = "") {
    folder_.WriteDriverFile(file, reg + zvtest::kLibSuffix,
                            extra + "[userInterface]\r\nshowMessage=" + std::to_string(showMessage) + "\r\n");
  }
  // zolvane.ini with a "Merge" section of the given lines, database-less.
  void ZolvaneIni(const std::string& mergeLines) {
    folder_.Write("zolvane.ini", "[Merge]\r\n" + mergeLines + "[Dravel]\r\nDravelWithOutDB=1\r\n");
  }
  void Load() {
    folder_.Write("paramxml.xml", kParamXml);
    library_ = folder_.LoadBridgeLibrary(ZV_ZOLVANE_PATH);
    ASSERT_TRUE(library_->Loaded());
    api_.Init = library_->Get<decltype(api_.Init)>("Init");
    api_.Done = library_->Get<decltype(api_.Done)>("Done");
    api_.SetInstance = library_->Get<decltype(api_.SetInstance)>("SetInstance");
    api_.SetFiscReg = library_->Get<decltype(api_.SetFiscReg)>("SetFiscReg");
    api_.GetPaperStatus = library_->Get<decltype(api_.GetPaperStatus)>("GetPaperStatus");
    api_.GetLastDocNumberFromDrv = library_->Get<decltype(api_.GetLastDocNumberFromDrv)>("GetLastDocNumberFromDrv");
    api_.GetLastWarningMessage = library_->Get<decltype(api_.GetLastWarningMessage)>("GetLastWarningMessage");
    api_.GetZFKStatus = library_->Get<decltype(api_.GetZFKStatus)>("GetZFKStatus");
    api_.OpenDrawer = library_->Get<decltype(api_.OpenDrawer)>("OpenDrawer");
    api_.GetLastErrorMessage = library_->Get<decltype(api_.GetLastErrorMessage)>("GetLastErrorMessage");
    api_.GetLastErrorMessageEx = library_->Get<decltype(api_.GetLastErrorMessageEx)>("GetLastErrorMessageEx");
    api_.GetErrorMessage = library_->Get<decltype(api_.GetErrorMessage)>("GetErrorMessage");
    api_.ShowError = library_->Get<decltype(api_.ShowError)>("ShowError");
    api_.PosInit = library_->Get<decltype(api_.PosInit)>("PosInit");
    for (void* p : {reinterpret_cast<void*>(api_.Init), reinterpret_cast<void*>(api_.Done),
                    reinterpret_cast<void*>(api_.SetFiscReg), reinterpret_cast<void*>(api_.GetPaperStatus),
                    reinterpret_cast<void*>(api_.GetLastDocNumberFromDrv),
                    reinterpret_cast<void*>(api_.GetLastWarningMessage), reinterpret_cast<void*>(api_.GetZFKStatus),
                    reinterpret_cast<void*>(api_.OpenDrawer), reinterpret_cast<void*>(api_.GetLastErrorMessage),
                    reinterpret_cast<void*>(api_.GetLastErrorMessageEx),
                    reinterpret_cast<void*>(api_.GetErrorMessage), reinterpret_cast<void*>(api_.PosInit)})
      ASSERT_NE(p, nullptr);
  }
  std::string ErrorText() {
    int32_t n = api_.GetLastErrorMessageEx(nullptr);
    std::vector<char> buf(static_cast<size_t>(n > 0 ? n : 0) + 1, '\x7F');
    EXPECT_EQ(api_.GetLastErrorMessageEx(buf.data()), n);
    return std::string(buf.data());
  }
  std::vector<std::string> Calls(const std::string& reg) const {
    std::vector<std::string> out;
    for (const JournalEntry& e : folder_.Journal(reg)) out.push_back(e.Call);
    return out;
  }
  const JournalEntry* Find(const std::string& reg, const std::string& call, int nth = 0) {
    journalCache_ = folder_.Journal(reg);
    for (const JournalEntry& e : journalCache_)
      if (e.Call == call && nth-- == 0) return &e;
    return nullptr;
  }

  HostFolder folder_;
  std::unique_ptr<Module> library_;
  // Value-initialised, so the pointers are null until Load has filled them.
  Api api_{};
  std::vector<JournalEntry> journalCache_;
};

// The error text expected when no driver is initialised: after an Init that failed and after Done.
const char kNotInitialised[] = "ФР не инициализирован";

// Days since 30 December 1899 of today's date.
int32_t Today() { return static_cast<int32_t>(std::floor(zplat::GetEnv()->Now())); }

// Follows one library through its whole life: Init passes over a refusing register to the next,
// the queries and the drawer go to that one, SetFiscReg moves to the first, Done closes both, and
// later calls reach neither. The steps build on one another, as the journals grow along the way
// and several checks compare them whole.
TEST_F(BridgeE2E, InitOverAMergeOfTwoDriversThenStatusDrawerErrorsAndDone) {
  // The results are used one per call: the first ZFKInitXML answers 5, a refusal, and the second
  // answers 0. That lets the same register fail during Init and succeed later when SetFiscReg
  // tries it again.
  Register("fr1", ZV_SIMFR_PATH, "ZFKInitXML.Result=5,0\n");
  // The values are chosen to be told apart when they come back: paper 3, document 41, receipt 17,
  // and 3 unsent documents. The oldest of these is given as a day number, today less 6, so the
  // warning has to work out the 6 days itself.
  Register("fr2", ZV_SIMFR_PATH,
           U8(u8"InitXML.Answer=<Answer><Options>DeleteReceipt</Options></Answer>\n"
              u8"Status.PaperStatus=3\nStatus.LastDocNum=41\nStatus.LastReceiptNum=17\n"
              u8"Status.OFDUnsentCount=3\nStatus.OFDOldestUnsent=") +
               std::to_string(Today() - 6) +
               U8(u8"\nLogicError.Code=12\nLogicError.Utf8Text=Нет бумаги\nLogicError.AnsiText=\n"));
  DriverFile("kassa1.ini", "fr1");
  DriverFile("kassa2.ini", "fr2");
  ZolvaneIni("first=kassa1.ini\r\nsecond=kassa2.ini\r\n");
  Load();

  // The library tries the drivers in Merge order and Init succeeds as soon as one accepts, here
  // the second.
  ASSERT_TRUE(api_.Init());
  // The first register refused, so the second was initialised; each received the parameter XML.
  EXPECT_EQ(Calls("fr1"), std::vector<std::string>{"ZFKInitXML"});
  // ZFKStarted follows just an accepted initialisation, which is why fr1 has no such call at this
  // point.
  EXPECT_EQ(Calls("fr2"), (std::vector<std::string>{"ZFKInitXML", "ZFKStarted"}));
  const JournalEntry* init = Find("fr2", "ZFKInitXML");
  ASSERT_NE(init, nullptr);
  // Compared as a whole, so the added attribute, the added element and the line breaks all count.
  EXPECT_EQ(init->Text("ParamsXml"), kSentParamXml);
  EXPECT_EQ(init->Field("Number"), "1");
  EXPECT_EQ(init->Field("Callback"), "set");
  EXPECT_EQ(init->Field("AnswerBufferZero"), "True");

  EXPECT_EQ(api_.GetPaperStatus(), 3);
  EXPECT_EQ(api_.GetLastDocNumberFromDrv(), 41);
  char warning[128];
  memset(warning, 0, sizeof warning);
  EXPECT_EQ(api_.GetLastWarningMessage(warning), 0);
  // The 3 is Status.OFDUnsentCount and the 6 is today's day number less the one in the scenario.
  EXPECT_STREQ(warning, "Существуют неотправленные документы в ОФД, количество чеков: 3; дней: 6");
  ZFKStatus host{};
  host.Size = sizeof host;
  api_.GetZFKStatus(1, &host, 0x1000);
  // EXPECT_EQ takes its arguments by reference. The unary plus makes a temporary copy of the
  // field, so no reference is bound to a member that may be unaligned in a packed record.
  EXPECT_EQ(+host.LastReceiptNum, 17);
  EXPECT_EQ(api_.OpenDrawer(2), 0);

  std::vector<std::string> masks;
  for (const JournalEntry& e : folder_.Journal("fr2"))
    if (e.Call == "ZFKGetStatus") masks.push_back(e.Field("Fields"));
  // One export after another leaves its mask here: 0x0020 from GetPaperStatus, 0x0800 from
  // GetLastDocNumberFromDrv, 0x4000 twice from GetLastWarningMessage, and 0x1000, which the host
  // itself passed to GetZFKStatus. OpenDrawer asks for no status. Another status query added above
  // this line would change the list.
  EXPECT_EQ(masks, (std::vector<std::string>{"0x0020", "0x0800", "0x4000", "0x4000", "0x1000"}));
  const JournalEntry* drawer = Find("fr2", "ZFKOpenDrawer");
  ASSERT_NE(drawer, nullptr);
  EXPECT_EQ(drawer->Field("DrawerNum"), "2");

  // The logic error of the register, in every form the host can ask for.
  EXPECT_EQ(ErrorText(), "Нет бумаги [12]");
  char buf[256];
  // The code 7 passed in does not appear in the answer: while the register reports a logic error
  // of its own, its text and its code 12 are given.
  EXPECT_EQ(api_.GetErrorMessage(7, buf), static_cast<int32_t>(strlen("Нет бумаги [12]")));
  EXPECT_STREQ(buf, "Нет бумаги [12]");
  char* old = NewHostBlock("old", 2);  // held by the host's variable and one more holder
  // The call overwrites var, so old keeps the address of the first block for the count check
  // below.
  char* var = old;
  api_.GetLastErrorMessage(&var);
  ASSERT_NE(var, nullptr);
  EXPECT_EQ(std::string(var), "Нет бумаги [12]");
  // The new block has one holder, the host's variable, and the host must free it.
  EXPECT_EQ(CountOf(var), 1);
  EXPECT_EQ(LengthOf(var), static_cast<int32_t>(strlen("Нет бумаги [12]")));
  EXPECT_EQ(CountOf(old), 1);  // the library released the variable's hold on the old string
  // The count fell from 2 to 1, and this gives up the remaining hold, which stands for the other
  // holder.
  FreeHostBlock(old);
  FreeHostBlock(var);

  // Switching by the Merge name: the first register now answers 0.
  EXPECT_TRUE(api_.SetFiscReg("first"));
  // The first ZFKInitXML is the one refused during Init. SetFiscReg initialised the register
  // again, got the 0 that was second in its results, and so sent ZFKStarted.
  EXPECT_EQ(Calls("fr1"), (std::vector<std::string>{"ZFKInitXML", "ZFKInitXML", "ZFKStarted"}));
  EXPECT_EQ(api_.OpenDrawer(1), 0);
  // fr1 had no drawer call before, so finding one shows that the second OpenDrawer went to the
  // newly chosen register.
  EXPECT_NE(Find("fr1", "ZFKOpenDrawer"), nullptr);

  // Both registers have been initialised by now, and Done has to close both, not just the current
  // one.
  api_.Done();
  EXPECT_EQ(Calls("fr1").back(), "ZFKDone");
  EXPECT_EQ(Calls("fr2").back(), "ZFKDone");

  // After Done no driver is reached.
  size_t before1 = Calls("fr1").size(), before2 = Calls("fr2").size();
  EXPECT_EQ(ErrorText(), kNotInitialised);
  // Without a driver the code passed in makes no difference to the text; here it is 0.
  EXPECT_EQ(api_.GetErrorMessage(0, buf), static_cast<int32_t>(strlen(kNotInitialised)));
  // The two number queries fall back to 0 without a driver, while the drawer and the warning
  // answer 999. A host can therefore not tell "no driver" from a real 0 in the first two.
  EXPECT_EQ(api_.GetPaperStatus(), 0);
  EXPECT_EQ(api_.GetLastDocNumberFromDrv(), 0);
  EXPECT_EQ(api_.OpenDrawer(1), 999);
  // A mark that the call must leave alone, since 999 means that no text was written.
  strcpy(warning, "untouched");
  EXPECT_EQ(api_.GetLastWarningMessage(warning), 999);
  EXPECT_STREQ(warning, "untouched");
  // Equal journal sizes before and after show that the answers above came from the library itself
  // and not from a register.
  EXPECT_EQ(Calls("fr1").size(), before1);
  EXPECT_EQ(Calls("fr2").size(), before2);
}

// Files found whatever the letter case of their names, as on Windows: a driver file named Kassa1.ini through
// a Merge line that says kassa1.ini, its register library and parameter file under other cases too.
TEST_F(BridgeE2E, DriverFilesAreFoundWhateverTheCaseOfTheirNames) {
  Register("Fr7", ZV_SIMFR_PATH, "");
#if defined(_WIN32)
  // The register names its journal after the module name that the system reports: ask for it as it is named.
  const std::string driverName = "Fr7";
#else
  const std::string driverName = "fr7";
#endif
  folder_.Write("Kassa1.ini", "[Main]\r\nDriverName=" + driverName + zvtest::kLibSuffix +
                                  "\r\nParamXMLFile=PARAMXML.XML\r\n[userInterface]\r\nshowMessage=1\r\n");
  ZolvaneIni("only=kassa1.ini\r\n");
  Load();
  ASSERT_TRUE(api_.Init());
  EXPECT_EQ(Calls("Fr7"), (std::vector<std::string>{"ZFKInitXML", "ZFKStarted"}));
  const JournalEntry* init = Find("Fr7", "ZFKInitXML");
  ASSERT_NE(init, nullptr);
  EXPECT_NE(init->Text("ParamsXml").find("<Port>COM1</Port>"), std::string::npos);
  EXPECT_TRUE(api_.SetFiscReg("only"));
  api_.Done();
  EXPECT_EQ(Calls("Fr7").back(), "ZFKDone");
}

#if !defined(_WIN32)
// Where two driver files differ only in case, the one of exactly the name looked for is taken.
TEST_F(BridgeE2E, AnExactlyNamedDriverFileWinsOverOneThatDiffersInCase) {
  Register("fr1", ZV_SIMFR_PATH, "");
  Register("fr2", ZV_SIMFR_PATH, "");
  DriverFile("Kassa1.ini", "fr2");
  DriverFile("kassa1.ini", "fr1");
  ZolvaneIni("only=Kassa1.ini\r\n");  // driver files are keyed, and looked for, in lower case
  Load();
  ASSERT_TRUE(api_.Init());
  EXPECT_EQ(Calls("fr1"), (std::vector<std::string>{"ZFKInitXML", "ZFKStarted"}));
  EXPECT_TRUE(Calls("fr2").empty());
}
#endif

// An initialisation answer that fills the whole answer buffer without a zero byte is read within it.
TEST_F(BridgeE2E, InitAnswerWithoutZeroByteStaysInsideTheBuffer) {
  Register("fr", ZV_SIMFR_PATH, "InitXML.AnswerUnterminated=1\n");
  DriverFile("kassa.ini", "fr");
  ZolvaneIni("only=kassa.ini\r\n");
  Load();
  EXPECT_TRUE(api_.Init());
  // ZFKStarted shows that such an answer does not count as a refusal: the initialisation went on
  // to its end.
  EXPECT_EQ(Calls("fr"), (std::vector<std::string>{"ZFKInitXML", "ZFKStarted"}));
}

// A register that refuses and a driver library that does not load: Init answers False and the exports
// answer as for a driver that is not initialised.
TEST_F(BridgeE2E, RegisterThatRefusesLeavesTheLibraryUninitialised) {
  // A single result with no list after it: the refusal is the first answer, and this is the one
  // driver in the Merge, so there is nothing to pass on to.
  Register("fr", ZV_SIMFR_PATH, "ZFKInitXML.Result=7\n");
  DriverFile("kassa.ini", "fr");
  ZolvaneIni("only=kassa.ini\r\n");
  Load();
  EXPECT_FALSE(api_.Init());
  EXPECT_EQ(Calls("fr"), std::vector<std::string>{"ZFKInitXML"});  // not started
  EXPECT_EQ(ErrorText(), kNotInitialised);
  EXPECT_EQ(api_.GetLastDocNumberFromDrv(), 0);
}

// No Register call is made for "nosuchregister", so the driver file names a library that is not in
// the folder. The outcome for the host is the same as for a register that refuses.
TEST_F(BridgeE2E, DriverLibraryThatDoesNotLoadLeavesTheLibraryUninitialised) {
  DriverFile("kassa.ini", "nosuchregister");
  ZolvaneIni("only=kassa.ini\r\n");
  Load();
  EXPECT_FALSE(api_.Init());
  EXPECT_EQ(ErrorText(), kNotInitialised);
  EXPECT_EQ(api_.OpenDrawer(1), 999);
}


// The register's questions during initialisation reach the operator's side and the answers come back into
// the register's own record.
TEST_F(BridgeE2E, DialogsRaisedDuringInitAreAnsweredThroughTheCallback) {
  // Five questions in one initialisation: a confirmation with buttons 3 and timeout 30, a text, a
  // function number the bridge does not support, a confirmation without its parameter block and a
  // text without its text. Their journal entries come in this order, so Dialog.1 is calls[0]
  // below.
  Register("fr", ZV_SIMFR_PATH,
           U8(u8"Dialog.1.FuncID=1\nDialog.1.Message=Продолжить?\nDialog.1.Buttons=3\nDialog.1.Timeout=30\n"
              u8"Dialog.2.FuncID=5\nDialog.2.Text=Смена открыта\nDialog.3.FuncID=7\n"
              u8"Dialog.4.FuncID=1\nDialog.4.NullParams=1\nDialog.5.FuncID=5\nDialog.5.NullText=1\n"));
  DriverFile("kassa.ini", "fr", 1);
  ZolvaneIni("only=kassa.ini\r\n");
  Load();
  std::string wantResult = "2";  // no desktop: the box counts as closed without a choice
  {
#if defined(_WIN32)
    // Stands in for the person at the screen while Init runs, since a real box would otherwise
    // wait for an answer. The enclosing block ends its life before the journal is read.
    DesktopOperator desk;
    ASSERT_TRUE(api_.Init());
    // With no boxes seen there was no desktop to show them on, and the expected answer stays at
    // "2". So the test passes both in a session with a desktop and in one without.
    if (desk.Confirmations() > 0) {
      wantResult = "7";  // a real box, and the operator pressed "No"
      EXPECT_EQ(desk.Confirmations(), 1);
      EXPECT_EQ(desk.Plain(), 1);  // the unsupported form
    }
#else
    ASSERT_TRUE(api_.Init());
#endif
  }
  std::vector<JournalEntry> calls;
  for (const JournalEntry& e : folder_.Journal("fr"))
    if (e.Call == "Callback") calls.push_back(e);
  // ASSERT and not EXPECT, because the lines below index the list. The count also shows that the
  // two null questions were answered and came back, though none of their fields are checked.
  ASSERT_EQ(calls.size(), 5u);
  // The answer, and the register's own ShowHere and Timeout kept.
  EXPECT_EQ(calls[0].Field("Result"), wantResult);
  // Compare the test with dialogs switched off, where the bridge overwrites both this field and
  // the timeout.
  EXPECT_EQ(calls[0].Field("ShowHere"), "False");
  EXPECT_EQ(calls[0].Field("Timeout"), "30");
  // The register compares its record before and after: the answer may change, the bytes around it
  // may not.
  EXPECT_EQ(calls[0].Field("OtherBytesChanged"), "none");
  // A plain text and an unsupported function have nothing to answer, so their blocks must come
  // back as they were.
  EXPECT_EQ(calls[1].Field("BlockChanged"), "none");
  EXPECT_EQ(calls[2].Field("BlockChanged"), "none");
  EXPECT_EQ(Calls("fr").back(), "ZFKStarted");  // the null blocks did not stop the initialisation
}

// With dialogs switched off the register gets the fixed answer, one second after it asked.
TEST_F(BridgeE2E, DialogsOffGiveTheFixedAnswer) {
  Register("fr", ZV_SIMFR_PATH, "Dialog.1.FuncID=1\nDialog.1.Message=Q\nDialog.1.Buttons=3\nDialog.1.Timeout=30\n");
  // The 0 is showMessage in the driver file and is what switches the dialogs off; no desktop
  // operator is needed because no box can appear.
  DriverFile("kassa.ini", "fr", 0);
  ZolvaneIni("only=kassa.ini\r\n");
  Load();
  ASSERT_TRUE(api_.Init());
  const JournalEntry* cb = Find("fr", "Callback");
  ASSERT_NE(cb, nullptr);
  EXPECT_EQ(cb->Field("Result"), "2");
  EXPECT_EQ(cb->Field("ShowHere"), "True");
  // The scenario asked with 30. Here the bridge puts its own value into the record, and ShowHere
  // becomes True, unlike the case where the question was really shown.
  EXPECT_EQ(cb->Field("Timeout"), "250");
  EXPECT_EQ(cb->Field("OtherBytesChanged"), "none");
}

// Registers that lack entry points: each is never called, and the bridge answers as for a missing one.
TEST_F(BridgeE2E, VariantsLackingEntryPoints) {
  // Shared by all variants. The unsent documents are 30 days old, so each variant that can give
  // its status also has a warning to give.
  const std::string status = "Status.PaperStatus=4\nStatus.LastDocNum=9\nStatus.OFDUnsentCount=2\n"
                             "Status.OFDOldestUnsent=" + std::to_string(Today() - 30) + "\n";
  // One row per register variant, with what the host should see. A lacking entry point shows in
  // its own columns and not in the others: without status the numbers are 0 and the warning
  // answers 999, while the drawer still opens with 0; without the drawer just that column is 999.
  // Without the logic error call the text falls back to the general one with code 0.
  struct Case {
    // Used as the register name, as the stem of the driver file and as the Merge name, so it must
    // be unique in the table.
    const char* variant;
    const char* built;
    // The complete journal right after initialisation. Without ZFKInitXML the older ZFKInit is
    // called instead, and a register without ZFKStarted gets nothing after it.
    std::vector<std::string> initCalls;
    int32_t paper, lastDoc, warning, drawer;
    std::string errorText;
  } cases[] = {
      {"noinitxml", ZV_SIMFR_NOINITXML_PATH, {"ZFKInit", "ZFKStarted"}, 4, 9, 0, 0, "Нет бумаги [3]"},
      {"nostatus", ZV_SIMFR_NOSTATUS_PATH, {"ZFKInitXML", "ZFKStarted"}, 0, 0, 999, 0, "Нет бумаги [3]"},
      {"nologicerror", ZV_SIMFR_NOLOGICERROR_PATH, {"ZFKInitXML", "ZFKStarted"}, 4, 9, 0, 0,
       "Ошибка ФР, код ошибки:  [0]"},
      {"nodrawer", ZV_SIMFR_NODRAWER_PATH, {"ZFKInitXML", "ZFKStarted"}, 4, 9, 0, 999, "Нет бумаги [3]"},
      {"initonly", ZV_SIMFR_INITONLY_PATH, {"ZFKInit"}, 0, 0, 999, 999, "Ошибка ФР, код ошибки:  [0]"},
  };
  std::string merge;
  for (const Case& c : cases) {
    // The same scenario goes to each variant, so different answers can come just from the entry
    // points that are there.
    Register(c.variant, c.built, status + U8(u8"LogicError.Code=3\nLogicError.AnsiText=Нет бумаги\n"));
    DriverFile(std::string(c.variant) + ".ini", c.variant);
    // Builds lines such as "nodrawer=nodrawer.ini" in table order, which makes the first row the
    // one that Init takes.
    merge += std::string(c.variant) + "=" + c.variant + ".ini\r\n";
  }
  ZolvaneIni(merge);
  Load();
  // Init initialises the first driver alone. The others are initialised when SetFiscReg first
  // selects them, so each has an empty journal until its turn.
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    if (first) {
      ASSERT_TRUE(api_.Init());  // the first of the Merge
      first = false;
    } else {
      ASSERT_TRUE(api_.SetFiscReg(c.variant));
    }
    // Has to come before the queries below, as these add their own calls to the same journal.
    EXPECT_EQ(Calls(c.variant), c.initCalls);
    if (std::string(c.variant) == "noinitxml") {
      const JournalEntry* e = Find(c.variant, "ZFKInit");
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->Text("Params"), kParamXml);  // the file's bytes as stored
      EXPECT_EQ(e->Field("Callback"), "set");
    }
    EXPECT_EQ(api_.GetPaperStatus(), c.paper);
    EXPECT_EQ(api_.GetLastDocNumberFromDrv(), c.lastDoc);
    char warning[128] = "untouched";
    EXPECT_EQ(api_.GetLastWarningMessage(warning), c.warning);
    if (c.warning == 999) {
      EXPECT_STREQ(warning, "untouched");
    }
    EXPECT_EQ(api_.OpenDrawer(1), c.drawer);
    EXPECT_EQ(ErrorText(), c.errorText);
  }
  api_.Done();
  for (const Case& c : cases) {
    // A register without ZFKDone is skipped, so its journal ends with an earlier call. The others
    // must end with ZFKDone even though just the last of the table is current when Done is called.
    bool hasDone = std::string(c.variant) != "initonly";
    EXPECT_EQ(Calls(c.variant).back() == "ZFKDone", hasDone) << c.variant;
  }
}

// A parsed line of the export file: name and ordinal.
struct DefExport {
  std::string name;
  int ordinal;
};
// Splits the list given at build time into items of the form name:ordinal, separated by commas. In
// "GetZFKStatus:1" the colon is at 12, so the name is the first 12 characters and the number is
// read from position 13. Items without a colon are skipped, and an ordinal that is not a number
// becomes 0.
std::vector<DefExport> DefExports() {
  std::vector<DefExport> out;
  std::stringstream list(ZV_DEF_EXPORTS);
  std::string item;
  while (std::getline(list, item, ',')) {
    size_t colon = item.find(':');
    if (colon != std::string::npos) out.push_back({item.substr(0, colon), std::atoi(item.c_str() + colon + 1)});
  }
  return out;
}

// The host's attachment, database-less: the string goes to the register exactly as the host gave it.
TEST_F(BridgeE2E, PosInitBeforeInitAndAfterHandsTheStringOnUnchanged) {
  Register("fr", ZV_SIMFR_PATH, "");
  Register("fr2", ZV_SIMFR_PATH, "");
  DriverFile("kassa.ini", "fr");
  DriverFile("kassa2.ini", "fr2");
  ZolvaneIni("only=kassa.ini\r\nother=kassa2.ini\r\n");
  Load();
  // Before Init there is no driver: nothing is passed on, and the answer is True.
  EXPECT_TRUE(api_.PosInit("&callback=0&DBHandle=0"));
  EXPECT_TRUE(Calls("fr").empty());

  ASSERT_TRUE(api_.Init());
  const std::string first = "&callback=1234&DBHandle=0&Касса=Зал #1&Path=C:/d";
  const std::string second = "&callback=5678";
  EXPECT_TRUE(api_.PosInit(first.c_str()));
  EXPECT_TRUE(api_.PosInit(second.c_str()));
  std::vector<std::string> received;
  for (const JournalEntry& e : folder_.Journal("fr"))
    if (e.Call == "ZFKPosInit") received.push_back(e.Text("ParamStr"));
  EXPECT_EQ(received, (std::vector<std::string>{first, second}));
  // Only the current driver receives it.
  EXPECT_TRUE(Calls("fr2").empty());

  api_.Done();
  EXPECT_TRUE(api_.PosInit(first.c_str()));
  EXPECT_EQ(Calls("fr").back(), "ZFKDone");
}

#if !defined(_WIN32)
// The stand-in host's own connection to the test server.
void AttachToTestServer(standin::HostDatabase& Host) {
  const standin::ServerSettings& server = standin::ServerSettings::Get();
  ASSERT_TRUE(server.loaded) << "no server settings: run through ctest, which starts the server";
  ASSERT_TRUE(Host.Attach(server.Dsn(), server.user, server.password));
}

// The stand-in host attaches to the test server itself and hands its connection over.
TEST_F(BridgeE2E, PosInitSharesTheHostsConnection) {
  standin::HostDatabase host;
  ASSERT_NO_FATAL_FAILURE(AttachToTestServer(host));

  Register("fr", ZV_SIMFR_PATH, "");
  DriverFile("kassa.ini", "fr");
  folder_.Write("zolvane.ini",
                "[Merge]\r\nonly=kassa.ini\r\n[Dravel]\r\nDravelWithOutDB=0\r\n"
                "[LOG]\r\nname=e2e.log\r\nByMonthes=0\r\nByDays=0\r\nByHours=0\r\nLevel=5\r\n");
  Load();
  ASSERT_TRUE(api_.Init());
  EXPECT_TRUE(api_.PosInit(host.PosInitParams().c_str()));
  const JournalEntry* posInit = Find("fr", "ZFKPosInit");
  ASSERT_NE(posInit, nullptr);
  EXPECT_EQ(posInit->Text("ParamStr"), host.PosInitParams());
  api_.Done();
  library_.reset();

  std::string log = folder_.Read("e2e.log");
  EXPECT_NE(log.find(">  | CreateDB: DBHandle=" + host.HandleText() + "; Result=True\r\n"), std::string::npos) << log;
  // The library shared the host's connection: it is still the host's, and alive.
  EXPECT_TRUE(host.Alive());
}

// The host's callback of the test below: it answers the host's connection and, once armed, switches
// database-less mode on in the library's own ini before it answers, as a host may at any moment.
std::function<void()> gOnHandleAsked;
intptr_t ZFK_STDCALL SwitchingCallback(const char* Name, int32_t Param) {
  if (gOnHandleAsked) gOnHandleAsked();
  return standin::HostDatabase::Callback(Name, Param);
}

TEST_F(BridgeE2E, DatabaseLessModeSwitchedOnWhileTheClosingLooksUpLeavesItsLookupsEmpty) {
  standin::HostDatabase host;
  ASSERT_NO_FATAL_FAILURE(AttachToTestServer(host));
  Register("fr", ZV_SIMFR_PATH, "InitXML.Answer=<Answer>DeleteReceipt</Answer>\n");
  DriverFile("kassa.ini", "fr");
  auto dravel = [this](const char* Mode) {
    folder_.Write("zolvane.ini", std::string("[Merge]\r\nonly=kassa.ini\r\n[Dravel]\r\nDravelWithOutDB=") + Mode +
                                     "\r\n[LOG]\r\nname=e2e.log\r\nByMonthes=0\r\nByDays=0\r\nByHours=0\r\nLevel=5\r\n");
  };
  // The cancellation is opened database-less, so that the library first asks for the host's connection
  // while it closes the receipt.
  dravel("1");
  Load();
  ASSERT_TRUE(api_.Init());
  const std::string address = std::to_string(static_cast<int32_t>(reinterpret_cast<uintptr_t>(&SwitchingCallback)));
  EXPECT_TRUE(api_.PosInit(("&callback=" + address + "&DBHandle=0").c_str()));
  auto begin = library_->Get<decltype(&::BeginFiscalReceipt)>("BeginFiscalReceipt");
  auto item = library_->Get<decltype(&::PrintReceiptItem)>("PrintReceiptItem");
  auto end = library_->Get<decltype(&::EndFiscalReceipt)>("EndFiscalReceipt");
  ASSERT_TRUE(begin && item && end);
  const char* params = "&ReceiptInstanceGUID=del&typecheck=-1&OldInvoice=10";
  ASSERT_EQ(begin(params), 0);
  ASSERT_EQ(item("Обед", 1.0, 100.0, 1, "", 1, params), 0);

  dravel("0");
  gOnHandleAsked = [&dravel] { dravel("1"); };
  const int32_t result = end(100.0, 0, 0, 0, 0, params);
  gOnHandleAsked = nullptr;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(host.Calls, 1);
  const JournalEntry* sent = Find("fr", "ZFKFiscalDocument");
  ASSERT_NE(sent, nullptr);
  const std::string document = sent->Text("Document");
  // The lookups that came after the switch gave their empty answers.
  EXPECT_NE(document.find("<Deletion Time="), std::string::npos) << document;
  EXPECT_NE(document.find("FiscalDocNum=\"\""), std::string::npos) << document;
  EXPECT_EQ(document.find("EXT-100"), std::string::npos) << document;
}
#endif

// The ordinals that hosts bind to.
const std::pair<const char*, int> kOrdinals[] = {
    {"GetZFKStatus", 1},         {"GetPaperStatus", 2},         {"PrintCorrectionReceipt", 3},
    {"SetInstance", 4},          {"GetLastDocNumberFromDrv", 5}, {"OpenDrawer", 6},
    {"SetFiscReg", 7},           {"PrintText", 8},              {"PrintLine", 9},
    {"Command", 10},             {"GetLastWarningMessage", 11}, {"GetErrorMessage", 12},
    {"GetLastErrorMessageEx", 13}, {"GetLastErrorMessage", 14}, {"ShowError", 15},
    {"PrintOpenShiftReport", 16}, {"PrintZReport", 17},         {"PrintXReport", 18},
    {"ReturnGoods", 19},         {"EndFiscalReceipt", 20},      {"Disc_OR_Prem", 21},
    {"PrintReceiptItem", 22},    {"BeginFiscalReceipt", 23},    {"ResetReceipt", 24},
    {"PosInit", 25},             {"Done", 26},                  {"Init", 27},
};

// Checks the export file against the table of ordinals and the built library against both. On
// Windows a name, its ordinal and the function behind them must agree, since a host may bind by
// either.
TEST_F(BridgeE2E, EveryExportResolvesByNameAndByItsOrdinal) {
  Load();
  std::vector<DefExport> exports = DefExports();
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(exports.empty());
  for (const DefExport& e : exports) {
    SCOPED_TRACE(e.name);
    // Stays 0 for a name the table lacks, and no row there uses 0. A new export with a proper
    // ordinal therefore fails here until it is added to kOrdinals.
    int want = 0;
    for (const auto& [name, ordinal] : kOrdinals)
      if (e.name == name) want = ordinal;
    EXPECT_EQ(e.ordinal, want) << "the export file gives another ordinal";
    void* byName = library_->Find(e.name.c_str());
    EXPECT_NE(byName, nullptr);
#if defined(_WIN32)
    // Both ways of binding must lead to the same address.
    void* byOrdinal = library_->FindOrdinal(e.ordinal);
    EXPECT_EQ(byOrdinal, byName);
    // Only the undecorated name is exported.
    for (const char* form : {"_%s", "_%s@0", "_%s@4", "_%s@8", "_%s@12", "%s@0", "%s@4", "%s@8", "%s@12"}) {
      // Holds names in the style of 32-bit stdcall exports, such as "_OpenDrawer@4". The longest
      // forms add four characters to the name.
      char decorated[96];
      std::snprintf(decorated, sizeof decorated, form, e.name.c_str());
      EXPECT_EQ(library_->Find(decorated), nullptr) << decorated;
    }
#endif
  }
#if defined(_WIN32)
  // No ordinal beyond those of the export file answers.
  for (const auto& [name, ordinal] : kOrdinals) {
    // The reverse check: an ordinal that is in the table but not in the export file must lead
    // nowhere, so that a host binding to it fails at once rather than getting another function.
    bool listed = false;
    for (const DefExport& e : exports) listed = listed || e.ordinal == ordinal;
    if (!listed) {
      EXPECT_EQ(library_->FindOrdinal(ordinal), nullptr) << name;
    }
  }
#endif
}

// ---- non-fiscal printing ----

const char kTextBlock[] =
    R"(<TextBlock FontNum="1"  Bold="0"  BigHeight="0"  BigWidth="0"  Inverted="0"  Tapes="1">)";

// The blocks the register received, in order, each with the leading number and the reserved argument.
std::vector<std::string> PrintedBlocks(const zvtest::TestFolder& folder, const std::string& reg) {
  std::vector<std::string> out;
  for (const JournalEntry& e : folder.Journal(reg))
    if (e.Call == "ZFKUnfiscalPrint") out.push_back(e.Field("Number") + "," + e.Field("Reserved") + ":" + e.Text("Block"));
  return out;
}

TEST_F(BridgeE2E, PrintedLinesTextsBarcodesCutsAndPreparedBlocksReachTheRegisterWhole) {
  Register("fr", ZV_SIMFR_NOLOGICERROR_PATH, "ZFKUnfiscalPrint.Result=0,0,0,0,14\n");
  DriverFile("kassa.ini", "fr", 0, "CutAfterPrint=0\r\nFRSleep=0\r\n[Barcode]\r\nType=QRCode\r\n");
  ZolvaneIni("only=kassa.ini\r\n");
  Load();
  auto printLine = library_->Get<decltype(&::PrintLine)>("PrintLine");
  auto printText = library_->Get<decltype(&::PrintText)>("PrintText");
  ASSERT_NE(printLine, nullptr);
  ASSERT_NE(printText, nullptr);
  ASSERT_TRUE(api_.Init());
  EXPECT_EQ(printLine("Итого: 100", ""), 0);
  EXPECT_EQ(printText("Чек <bc>t=20240305T1407&s=100.00</bc>", "&CMD=CUTCHECK"), 0);
  EXPECT_EQ(printText("A<ESC CUT>B", ""), 0);
  EXPECT_EQ(printText("<Unfiscal Slip=\"0\" CutAfter=\"0\"><TextBlock>Готово</TextBlock></Unfiscal>", ""), 14);
  std::string block = std::string("<Unfiscal Slip=\"0\" CutAfter=\"");
  EXPECT_EQ(PrintedBlocks(folder_, "fr"),
            (std::vector<std::string>{
                "1,0:" + block + "0\">" + kTextBlock + "<![CDATA[Итого: 100]]></TextBlock></Unfiscal>",
                "1,0:" + block + "1\">" + kTextBlock +
                    "<![CDATA[Чек ]]></TextBlock><BarCode   Height=\"100\"  Type=\"QRCode\"  CorrectionLevel=\"15%\""
                    "  Value = \"t=20240305T1407&s=100.00\"/></Unfiscal>",
                "1,0:" + block + "1\">" + kTextBlock + "<![CDATA[A]]></TextBlock></Unfiscal>",
                "1,0:" + block + "1\">" + kTextBlock + "<![CDATA[B]]></TextBlock></Unfiscal>",
                "1,0:<Unfiscal Slip=\"0\" CutAfter=\"0\"><TextBlock>Готово</TextBlock></Unfiscal>",
            }));
  EXPECT_EQ(ErrorText(), "Ошибка ФР, код ошибки:  [14]") << "the refusal is the last result";
}

TEST_F(BridgeE2E, PrintingOnAnUninitialisedLibraryAnswers999AndDiscOrPremAnswers0) {
  Register("fr", ZV_SIMFR_PATH, "ZFKInitXML.Result=7\n");
  DriverFile("kassa.ini", "fr");
  ZolvaneIni("only=kassa.ini\r\n");
  Load();
  auto printLine = library_->Get<decltype(&::PrintLine)>("PrintLine");
  auto printText = library_->Get<decltype(&::PrintText)>("PrintText");
  auto disc = library_->Get<decltype(&::Disc_OR_Prem)>("Disc_OR_Prem");
  ASSERT_NE(disc, nullptr);
  EXPECT_EQ(printLine("x", ""), 999);  // no driver object yet
  EXPECT_EQ(disc(1.5, 2, "c", "n", ""), 0);
  EXPECT_FALSE(api_.Init());
  EXPECT_EQ(printLine("x", ""), 999);
  EXPECT_EQ(printText("x", ""), 999);
  EXPECT_EQ(disc(-0.25, 0, "", "", "&A=1"), 0);
  EXPECT_TRUE(PrintedBlocks(folder_, "fr").empty());
}

// ---- reports ----

TEST_F(BridgeE2E, ReportsGoAsReportDocumentsAndOpenTheDrawerAfterXAndZ) {
  Register("fr", ZV_SIMFR_PATH, "ZFKFiscalDocument.Result=205,0,0\n");
  DriverFile("kassa.ini", "fr", 0, "OperatorName=Смена\r\nCashDrawerNumber=2\r\n");
  ZolvaneIni("only=kassa.ini\r\n");
  Load();
  auto openShift = library_->Get<decltype(&::PrintOpenShiftReport)>("PrintOpenShiftReport");
  auto x = library_->Get<decltype(&::PrintXReport)>("PrintXReport");
  auto z = library_->Get<decltype(&::PrintZReport)>("PrintZReport");
  ASSERT_TRUE(openShift && x && z);
  ASSERT_TRUE(api_.Init());
  EXPECT_EQ(openShift("&CASHIERID=5"), 0);  // the shift was open already
  EXPECT_EQ(x(""), 0);
  folder_.Write("fr.scenario", "ZFKFiscalDocument.Result=0\nStatus.NotReady=1\n");
  EXPECT_EQ(z(""), 999);
  std::vector<std::string> calls;
  for (const JournalEntry& e : folder_.Journal("fr")) {
    if (e.Call == "ZFKFiscalDocument") {
      calls.push_back(e.Call + " " + e.Field("XMLBuffer") + " " + e.Field("FieldsFilled") + " " + e.Text("Document"));
    } else if (e.Call == "ZFKOpenDrawer") {
      calls.push_back(e.Call + " " + e.Field("DrawerNum"));
    }
  }
  const std::string head =
      "<FiscalDocument DocType=\"Report\"><Header><Restaurant Code=\"0\" Name=\"Abonement\"/><Operator Id=\"";
  const std::string tail =
      "\" Code=\"0\" Name=\"Смена\"/><Station Id=\"0\" Code=\"0\" Name=\"Abonement\"/><Unfiscal><TextBlock>"
      "<![CDATA[Abonement]]></TextBlock></Unfiscal></Header><Report ReportType=\"";
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "ZFKFiscalDocument none 0 " + head + "5" + tail + "OpenShiftReport\"/></FiscalDocument>",
                       "ZFKFiscalDocument none 0 " + head + "0" + tail + "X\"/></FiscalDocument>",
                       "ZFKOpenDrawer 2",
                       "ZFKFiscalDocument none 0 " + head + "0" + tail + "Z\"/></FiscalDocument>",
                   }));
}

// ---- correction receipt ----

TEST_F(BridgeE2E, CorrectionReceiptFillsTheTemplateBesideTheLibrary) {
  Register("fr", ZV_SIMFR_PATH, "ZFKFiscalDocument.Result=3\n");
  DriverFile("kassa.ini", "fr", 0, "StationName=Бар\r\n");
  ZolvaneIni("only=kassa.ini\r\n");
  Load();
  auto correction = library_->Get<decltype(&::PrintCorrectionReceipt)>("PrintCorrectionReceipt");
  ASSERT_NE(correction, nullptr);
  ASSERT_TRUE(api_.Init());
  EXPECT_EQ(correction("&SUM=5"), 999) << "no template yet";
  EXPECT_EQ(Find("fr", "ZFKFiscalDocument"), nullptr);
  folder_.Write("CorrectionReceiptXML.xml", U8(u8"<Correction Sum=\"{{Sum}}\" Station=\"{{stationname}}\"/>"));
  EXPECT_EQ(correction("&SUM=5"), 3);
  const JournalEntry* e = Find("fr", "ZFKFiscalDocument");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Text("Document"), "<Correction Sum=\"5\" Station=\"Бар\"/>");
  EXPECT_EQ(e->Field("XMLBuffer"), "none");
  EXPECT_EQ(e->Field("FieldsFilled"), "0");
}

// ---- host commands and the whole interface ----

// A host's buffer for Command, with room to spare.
struct HostBuffer {
  // Copies the text with its terminating zero into 4096 zero bytes. The text must be shorter than
  // that, and what is left over is the room into which Command appends its answers.
  explicit HostBuffer(const std::string& Params) : Bytes(4096, '\0') {
    std::memcpy(Bytes.data(), Params.c_str(), Params.size() + 1);
  }
  char* Data() { return Bytes.data(); }
  // Reads up to the first zero byte, so it gives the original parameters followed by whatever the
  // library has added.
  std::string Text() const { return Bytes.data(); }
  std::vector<char> Bytes;
};

TEST_F(BridgeE2E, CommandsWriteBackIntoTheHostsBufferAndReachTheRegister) {
  Register("fr", ZV_SIMFR_PATH,
           "Status.LastDocNum=41\nStatus.LastReceiptNum=7\nStatus.SerialNum=0128000000012345\n"
           "Document.Answer=<Answer><DocumentInfo GlobalId=\"77\"/></Answer>\nZFKMenuOperation.Result=3\n");
  DriverFile("kassa.ini", "fr", 0, "CutAfterPrint=0\r\nFRSleep=0\r\n");
  ZolvaneIni("only=kassa.ini\r\n");
  Load();
  auto command = library_->Get<decltype(&::Command)>("Command");
  ASSERT_NE(command, nullptr);
  HostBuffer early("&CMD=GETNEXTBILL");
  EXPECT_EQ(command(early.Data()), 999) << "no driver yet";
  EXPECT_EQ(early.Text(), "&CMD=GETNEXTBILL");
  ASSERT_TRUE(api_.Init());

  HostBuffer next("&CMD=GETNEXTBILL&Table=5");
  EXPECT_EQ(command(next.Data()), 0);
  EXPECT_EQ(next.Text(), "&CMD=GETNEXTBILL&Table=5&BILL=42&ReceiptNum=8&SERIALNUMBER=0128000000012345");
  HostBuffer cash("&CMD=CASHINPUT&SUM=10&ReceiptInstanceGUID=G1");
  EXPECT_EQ(command(cash.Data()), 0);
  HostBuffer id("&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=G1&isFinalRequest=1");
  EXPECT_EQ(command(id.Data()), 0);
  EXPECT_EQ(id.Text(), "&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=G1&isFinalRequest=1&GlobalId=77");
  HostBuffer again("&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=G1");
  EXPECT_EQ(command(again.Data()), 0);
  EXPECT_EQ(again.Text(), "&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=G1&GlobalId=") << "the instance is gone";
  HostBuffer order("&CMD=CREATEORDER");
  EXPECT_EQ(command(order.Data()), 0);
  EXPECT_EQ(order.Text(), "&CMD=CREATEORDER&ORDERNUM=77");
  HostBuffer barcode("&CMD=BARCODE&CODE=4601234567890");
  EXPECT_EQ(command(barcode.Data()), 0);
  HostBuffer tape("&CMD=PRINTCONTROLTAPE");
  EXPECT_EQ(command(tape.Data()), 3);

  std::vector<std::string> seen;
  for (const JournalEntry& e : folder_.Journal("fr")) {
    if (e.Call == "ZFKFiscalDocument") {
      const std::string doc = e.Text("Document");
      seen.push_back(e.Call + " " + doc.substr(0, doc.find(" Options")) + " " + e.Field("XMLBuffer"));
    } else if (e.Call == "ZFKUnfiscalPrint") {
      seen.push_back(e.Call + " " + e.Text("Block").substr(e.Text("Block").find("</TextBlock>")));
    } else if (e.Call == "ZFKMenuOperation") {
      seen.push_back(e.Call + " " + e.Text("Operation"));
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "ZFKFiscalDocument <FiscalDocument DocType=\"CashInOut\" none",
                      "ZFKFiscalDocument <FiscalDocument DocType=\"CreateOrder\" offered",
                      "ZFKUnfiscalPrint </TextBlock><BarCode Width=\"2\"  Height=\"100\"  Type=\"Code-39\"  "
                      "TextPosition=\"Bottom\"  CorrectionLevel=\"15%\"  Value = \"4601234567890\"/></Unfiscal>",
                      "ZFKMenuOperation <MENUOPERATION operationId=\"{ED78AB6A-A988-4693-BF20-73592E6B5FCC}\" "
                      "parameter=\"0\"/>",
                  }));
}

// A register whose answer carries values far longer than any real one: each command writes them back cut,
// into a host buffer sized by the README's rule (its own string, "&", key and "=" of each key set, at most
// 255 characters for each value from the register, the zero byte), and nothing is written past it.
TEST_F(BridgeE2E, ValuesFromTheRegisterFitTheHostsBufferSizedByTheRule) {
  std::string digits;
  for (int i = 0; i < 5000; ++i) digits += static_cast<char>('0' + i % 10);
  Register("fr", ZV_SIMFR_PATH,
           "Document.Answer=<Answer><DocumentInfo GlobalId=\"" + digits + "\"/><CheckMarkingInfo Result=\"1\" Message=\"" +
               digits + "\"/></Answer>\n");
  DriverFile("kassa.ini", "fr", 0, "FRSleep=0\r\n");
  ZolvaneIni("only=kassa.ini\r\n");
  Load();
  auto command = library_->Get<decltype(&::Command)>("Command");
  ASSERT_NE(command, nullptr);
  ASSERT_TRUE(api_.Init());
  HostBuffer cash("&CMD=CASHINPUT&SUM=10&ReceiptInstanceGUID=G1");
  ASSERT_EQ(command(cash.Data()), 0);
  const std::string cut = digits.substr(0, 255);
  struct Case {
    std::string Params;
    std::vector<std::string> Keys;
    std::string Written;
  } cases[] = {
      {"&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=G1", {"GlobalId"},
       "&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=G1&GlobalId=" + cut},
      {"&CMD=CREATEORDER", {"ORDERNUM"}, "&CMD=CREATEORDER&ORDERNUM=" + cut},
      {"&CMD=CHECKMARKING&trueMarkData=010460043993125621AbCdEf", {"Result", "Message"},
       "&Result=1&Message=" + cut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Params);
    size_t size = c.Params.size() + 1;
    for (const std::string& key : c.Keys) size += 1 + key.size() + 1 + 255;
    // A heap block of exactly that size and a guard in a block of its own, as a host holds them.
    std::unique_ptr<char[]> host(new char[size]);
    std::unique_ptr<char[]> guard(new char[64]);
    std::memset(guard.get(), '#', 64);
    std::memcpy(host.get(), c.Params.c_str(), c.Params.size() + 1);
    std::memset(host.get() + c.Params.size() + 1, '#', size - c.Params.size() - 1);
    EXPECT_EQ(command(host.get()), 0);
    EXPECT_EQ(std::string(host.get(), strnlen(host.get(), size)), c.Written);
    EXPECT_EQ(std::string(guard.get(), 64), std::string(64, '#'));
  }
}

// A shift as a host runs it, through every one of the exports, each found by name (and, on Windows, the same
// function by its ordinal): the shift-opening report, a receipt number, a sale and its global id, a return,
// a reset receipt, printed text with a barcode, a cash deposit, the X and Z reports, a correction receipt,
// the status and error exports and Done.
TEST_F(BridgeE2E, AWholeShiftCallsEveryExport) {
  Register("fr", ZV_SIMFR_NOLOGICERROR_PATH,
           "Status.LastDocNum=41\nStatus.LastReceiptNum=7\nStatus.SerialNum=0128000000012345\n"
           "Document.Answer=<Answer><DocumentInfo GlobalId=\"G-1\"/></Answer>\nZFKGetStatus.Result=0\n");
  DriverFile("kassa.ini", "fr", 0, "CutAfterPrint=0\r\nFRSleep=0\r\n");
  ZolvaneIni("only=kassa.ini\r\n");
  folder_.Write("CorrectionReceiptXML.xml", "<Correction Sum=\"{{SUM}}\"/>");
  Load();
  std::set<std::string> used;
  auto use = [&](const char* name) {
    used.insert(name);
    void* p = library_->Find(name);
    EXPECT_NE(p, nullptr) << name;
#if defined(_WIN32)
    for (const auto& [n, ordinal] : kOrdinals) {
      if (std::string(n) == name) {
        EXPECT_EQ(library_->FindOrdinal(ordinal), p) << name;
      }
    }
#endif
    return p;
  };
  using Text = decltype(&::BeginFiscalReceipt);  // as every export of one text
  auto text = [&](const char* name, const char* arg) { return reinterpret_cast<Text>(use(name))(arg); };
  auto command = [&](const std::string& params) {
    std::vector<char> host(params.size() + 1024, '\0');
    std::memcpy(host.data(), params.c_str(), params.size() + 1);
    EXPECT_EQ(reinterpret_cast<decltype(&::Command)>(use("Command"))(host.data()), 0) << params;
    return std::string(host.data());
  };

  EXPECT_TRUE(reinterpret_cast<decltype(&::Init)>(use("Init"))());
  EXPECT_TRUE(reinterpret_cast<decltype(&::PosInit)>(use("PosInit"))("&Station=1"));
  EXPECT_EQ(text("SetInstance", "&Shift=1"), 0);
  EXPECT_TRUE(reinterpret_cast<decltype(&::SetFiscReg)>(use("SetFiscReg"))("only"));
  ZFKStatus status{};
  status.Size = sizeof status;
  EXPECT_EQ(reinterpret_cast<decltype(&::GetZFKStatus)>(use("GetZFKStatus"))(1, &status, 0x0800), 0);
  EXPECT_EQ(+status.LastDocNum, 41);
  EXPECT_EQ(reinterpret_cast<decltype(&::GetPaperStatus)>(use("GetPaperStatus"))(), 0);
  EXPECT_EQ(reinterpret_cast<decltype(&::GetLastDocNumberFromDrv)>(use("GetLastDocNumberFromDrv"))(), 41);
  char warning[128] = "none";
  EXPECT_EQ(reinterpret_cast<decltype(&::GetLastWarningMessage)>(use("GetLastWarningMessage"))(warning), 999);
  EXPECT_EQ(text("PrintOpenShiftReport", "&CASHIERNAME=Анна"), 0);

  EXPECT_EQ(command("&CMD=GETNEXTBILL"), "&CMD=GETNEXTBILL&BILL=42&ReceiptNum=8&SERIALNUMBER=0128000000012345");
  const char sale[] = "&ReceiptInstanceGUID=S1";
  EXPECT_EQ(text("BeginFiscalReceipt", sale), 0);
  EXPECT_EQ(reinterpret_cast<decltype(&::PrintReceiptItem)>(use("PrintReceiptItem"))("Кофе", 2, 150, 1, "шт", 1, sale), 0);
  EXPECT_EQ(reinterpret_cast<decltype(&::Disc_OR_Prem)>(use("Disc_OR_Prem"))(-10, 1, "D1", "Скидка", sale), 0);
  EXPECT_EQ(reinterpret_cast<decltype(&::EndFiscalReceipt)>(use("EndFiscalReceipt"))(300, 0, 0, 0, 0, sale), 0);
  EXPECT_EQ(command("&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=S1&isFinalRequest=1"),
            "&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=S1&isFinalRequest=1&GlobalId=G-1");
  const char giveBack[] = "&ReceiptInstanceGUID=R1&typecheck=-1";
  EXPECT_EQ(text("BeginFiscalReceipt", giveBack), 0);
  EXPECT_EQ(reinterpret_cast<decltype(&::PrintReceiptItem)>(use("PrintReceiptItem"))("Кофе", 1, 150, 1, "шт", 1, giveBack), 0);
  EXPECT_EQ(reinterpret_cast<decltype(&::ReturnGoods)>(use("ReturnGoods"))(150, 0, 0, 0, 0, giveBack), 0);
  EXPECT_EQ(text("BeginFiscalReceipt", "&ReceiptInstanceGUID=X1"), 0);
  EXPECT_EQ(text("ResetReceipt", "&ReceiptInstanceGUID=X1"), 0);
  EXPECT_EQ(reinterpret_cast<decltype(&::PrintText)>(use("PrintText"))("Спасибо!<bc>4601234567890</bc>", ""), 0);
  EXPECT_EQ(reinterpret_cast<decltype(&::PrintLine)>(use("PrintLine"))("----", "&CMD=CUTCHECK"), 0);
  EXPECT_EQ(command("&CMD=CASHINPUT&SUM=500&ReceiptInstanceGUID=C1"), "&CMD=CASHINPUT&SUM=500&ReceiptInstanceGUID=C1");
  EXPECT_EQ(reinterpret_cast<decltype(&::OpenDrawer)>(use("OpenDrawer"))(1), 0);
  EXPECT_EQ(text("PrintXReport", ""), 0);
  EXPECT_EQ(text("PrintZReport", ""), 0);
  EXPECT_EQ(text("PrintCorrectionReceipt", "&SUM=12"), 0);

  const std::string lastError = "Ошибка ФР, код ошибки:  [0]";
  EXPECT_EQ(reinterpret_cast<decltype(&::GetLastErrorMessageEx)>(use("GetLastErrorMessageEx"))(nullptr),
            static_cast<int32_t>(lastError.size()));
  char buf[256];
  EXPECT_EQ(reinterpret_cast<decltype(&::GetErrorMessage)>(use("GetErrorMessage"))(0, buf),
            static_cast<int32_t>(lastError.size()));
  EXPECT_EQ(std::string(buf), lastError);
  char* var = nullptr;
  reinterpret_cast<decltype(&::GetLastErrorMessage)>(use("GetLastErrorMessage"))(&var);
  ASSERT_NE(var, nullptr);
  EXPECT_EQ(std::string(var), lastError);
  FreeHostBlock(var);
  {
#if defined(_WIN32)
    DesktopOperator desk;
#endif
    EXPECT_TRUE(reinterpret_cast<decltype(&::ShowError)>(use("ShowError"))(0));
  }
  reinterpret_cast<decltype(&::Done)>(use("Done"))();

  std::set<std::string> all;
  for (const DefExport& e : DefExports()) all.insert(e.name);
  EXPECT_EQ(all.size(), 27u);
  EXPECT_EQ(used, all);
  std::vector<std::string> documents;
  for (const JournalEntry& e : folder_.Journal("fr")) {
    if (e.Call == "ZFKFiscalDocument") {
      const std::string doc = e.Text("Document");
      size_t type = doc.find("DocType=\"");
      documents.push_back(type == std::string::npos ? doc : doc.substr(type + 9, doc.find('"', type + 9) - type - 9));
    }
  }
  EXPECT_EQ(documents, (std::vector<std::string>{"Report", "Receipt", "ReturnReceipt", "CashInOut", "Report", "Report",
                                                 "<Correction Sum=\"12\"/>"}));
}

}  // namespace
