// The permit-mode check against the stand-in marking-check library, and the CHECKMARKING document through
// the simulated register.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bridge/BridgeState.h"
#include "bridge/Lifecycle.h"
#include "bridge/driver/DriverFile.h"
#include "bridge/driver/ErrorText.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/receipt/Marking.h"
#include "platform/Env.h"
#include "support/QELParamStr.h"
#include "support/QELstr.h"
#include "tests/kit/CaptureLog.h"
#include "tests/kit/HostLibrary.h"
#include "tests/kit/Journal.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/TestEnv.h"
#include "tests/kit/TestFolder.h"

namespace {

// Stands in as the file name of the bridge library itself. Joined to a temporary folder in
// `Env.ModuleFile`, it makes that folder the library's own, although the tests copy no file of
// that name there.
const auto& kOwnName = zvtest::kLibraryName;
using zvtest::kLibSuffix;

// A `u8` literal has the type `const char8_t*` in C++20, so its bytes are handed on as plain
// chars, unconverted. Scenario files are UTF-8 and go through this; plain literals with Russian
// letters are windows-1251, as the bridge returns its texts.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
// Works for both kinds of slash. Without any slash `find_last_of` gives `npos`, and `npos + 1`
// wraps to 0, so the whole name comes back.
std::string BareName(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

// How many of the libraries named were of that file name, whatever their folder.
size_t CountOf(const std::vector<std::string>& names, const std::string& file) {
  return std::count_if(names.begin(), names.end(), [&](const std::string& n) { return BareName(n) == file; });
}

// The kit's environment with the real loader behind it, and a fixed GUID.
class MarkingEnv : public zvtest::TestEnv {
 public:
  MarkingEnv() { ForwardModules = true; }
  zplat::Guid NextGuid{0x0A1B2C3D, 0x4E5F, 0x4A6B, {0x8C, 0x7D, 0x9E, 0x0F, 0x10, 0x21, 0x32, 0x43}};

  // The same GUID comes back at every call, so the document test can write the receipt's `Guid`
  // attribute as literal text.
  bool NewGuid(zplat::Guid& g) override {
    g = NextGuid;
    return true;
  }
  // Counts attempts, failed ones too: a load that finds no file still leaves its path in `Loads`.
  size_t LoadsOf(const std::string& name) const { return CountOf(Loads, name); }
  size_t UnloadsOf(const std::string& name) const { return CountOf(Unloads, name); }
};

// A copy of a built library in a folder under a name of the test's choice.
void Install(const zvtest::TempFolder& folder, const char* built, const std::string& name) {
  // With an `error_code` a failed copy becomes a test failure that names the file instead of an
  // exception. The ASSERT leaves this helper alone; the calling test goes on.
  std::error_code ec;
  std::filesystem::copy_file(zvtest::NativePath(built), folder.Path(name), std::filesystem::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << built << ": " << ec.message();
}
// A journal lies beside the library that wrote it and carries its base name: "reg" reads
// `reg.journal`. Entries pile up over all calls of a test, and over a reload of the library.
std::vector<zvtest::JournalEntry> Journal(const zvtest::TempFolder& folder, const std::string& base) {
  return zvtest::ParseJournal(zvtest::TempFolder::Read(folder.Path(base + ".journal")));
}

// The stand-in marking-check library and the simulated register, loaded through the real loader from a
// folder that stands for this library's own.
class MarkingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This comes before `BridgeStart` and any check, because both the marking library and
    // `reg.ini` are looked for beside this path.
    Env.ModuleFile = Folder.Path(kOwnName);
    // The 600 ms are deliberate test data: the document is expected to say 14:07:09, so the
    // fraction must be cut off and not rounded up to :10.
    Env.NowValue = zplat::EncodeDateTime(2024, 3, 5, 14, 7, 9, 600);
    ResetBridgeState();
    BridgeStart();
    Log.Clear();
  }
  void TearDown() override {
    // Runs while `Env`, and with it the loader, still exists: gtest calls `TearDown` before the
    // fixture's members are destroyed.
    DoDone();
    FreeTrueMarkCheckLibrary();  // a test without a driver leaves nothing for Done to free it with
  }

  // The stand-in beside this library, answering `answer` (UTF-8), or leaving the pointer empty.
  void PlaceStandIn(const char* built = ZV_TRUEMARK_PATH) { Install(Folder, built, kTrueMarkLibraryName); }
  // The test of all answers rewrites this file between checks while one loaded library serves them
  // all, so an answer takes effect without a reload.
  void Answer(const std::string& answer) { Folder.Write("TrueMarkCheckAccessMode.scenario", "Answer=" + answer + "\n"); }
  // The file is rewritten without an `Answer` line rather than left alone, or the answer of the
  // case before would still be given.
  void NoAnswer() { Folder.Write("TrueMarkCheckAccessMode.scenario", "# no answer\n"); }
  std::vector<zvtest::JournalEntry> Requests() const { return Journal(Folder, "TrueMarkCheckAccessMode"); }

  // A real lower driver (the simulated register) initialised from the folder. Its library is copied once:
  // a library may stay mapped after it is freed, and must not be overwritten then.
  void InitRegister(const std::string& mainLines = "", const char* built = ZV_SIMFR_PATH) {
    std::string lib = std::string("reg") + kLibSuffix;
    // Because an existing copy is kept, `built` counts at the first call in a test; a later call
    // with another build would still run the first one.
    if (!zvtest::TempFolder::Exists(Folder.Path(lib))) Install(Folder, built, lib);
    // `mainLines` lands at the end of the [Main] section, so each setting in it must be a whole
    // line with its own line end, such as "GtinLen=5\r\n".
    Folder.Write("reg.ini", "[Main]\r\nDriverName=" + Folder.Path(lib) + "\r\nParamXMLFile=" +
                                 Folder.Path("paramxml.xml") + "\r\n" + mainLines);
    Folder.Write("paramxml.xml", "<xmlConfig></xmlConfig>");
    ASSERT_TRUE(InitFisc("reg.ini"));  // looked for beside this library
  }

  // The register's scenario; read afresh at every call.
  void Register(const std::string& scenario) { Folder.Write("reg.scenario", scenario); }
  std::vector<zvtest::JournalEntry> Documents() const {
    std::vector<zvtest::JournalEntry> out;
    // Other calls that the register journals are left out, so the size of the result is the number
    // of documents that reached the driver, refused ones included.
    for (const auto& e : Journal(Folder, "reg"))
      if (e.Call == "ZFKFiscalDocument") out.push_back(e);
    return out;
  }
  // The log lines from CHECKMARKING's first on.
  std::vector<std::string> CheckMarkingLines() {
    std::vector<std::string> lines = Log.Lines();
    // Cuts off whatever initialisation logged before. If the command never logged its first line,
    // `first` equals `end` and the result is empty, which then fails the comparison in the test.
    auto first = std::find(lines.begin(), lines.end(), "CheckMarking :: CALL");
    return std::vector<std::string>(first, lines.end());
  }

  // Members are destroyed in reverse order, so the folder outlives the environment and the log
  // that are used with it.
  zvtest::TempFolder Folder;
  MarkingEnv Env;
  zvtest::GlobalCaptureLog Log{10};
};

TEST_F(MarkingTest, EveryAnswerOfTheLibrary) {
  const std::string desc = "Молоко 1л";
  // `fragmentOrMessage` is the returned fragment when `fails` is false and the exception's message
  // otherwise. `code` is -1 for a refusal whose ErrorCode is missing or no number, and stays 0 for
  // an answer that cannot be read, since that is an error but not a refusal. Of two TLV elements
  // the first is expected back. The answer cut short has 16 characters, so offset 15, counted from
  // zero, is its last one.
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
      {"a message by character references", U8(u8"<A ErrorCode=\"4\" ErrorMsg=\"&#1054;тказ\"/>"), true, "Отказ", 4},
      {"refusal without ErrorCode", U8(u8"<A ErrorMsg=\"Нет связи\"/>"), true, "Нет связи", -1},
      {"answer without ErrorMsg", "<A ErrorCode=\"12\"/>", true, desc + ": " + kAccessModeRefusedText, 12},
      {"a code that is no number is a refusal", "<A ErrorCode=\"ok\" ErrorMsg=\"m\"/>", true, "m", -1},
      {"answer that is not XML", "not xml at all", true, "XML: text outside the document element", 0},
      {"answer cut short", "<A ErrorCode=\"0\"", true, "XML: Error parsing start element tag at offset 15", 0},
      {"answer without a root element", "<!-- nothing -->", true, "XML: no document element", 0},
      {"no answer at all", "-", true, "XML: no document element", 0},
  };
  PlaceStandIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This state is process-wide and outlives a check. Without the reset, the -1 of the "no
    // number" case would still stand when the next case, an unreadable answer, expects 0.
    BridgeState().MarkingErrorCode = 0;
    BridgeState().NonFiscalErrorPending = false;
    BridgeState().NonFiscalErrorText.clear();
    if (c.answer == "-")
      NoAnswer();
    else
      Answer(c.answer);
    // "unset" differs from "", so a case that expects an empty fragment passes only if the call
    // really returned one.
    std::string fragment = "unset", message;
    try {
      fragment = CheckMarkingAccessMode("0104600439931256215Zx", desc);
    } catch (const Exception& e) {
      message = e.Message();
    }
    // A failure has to show twice, in the exception and in the pending error that the host reads
    // later, with the same text. If the call wrongly returns, `message` stays empty and the first
    // comparison fails.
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
  EXPECT_EQ(Env.LoadsOf(kTrueMarkLibraryName), 1u);
  // The library was asked once per case, also where its answer was missing or unreadable: a bad
  // answer causes no second request.
  EXPECT_EQ(Requests().size(), std::size(cases));
}

TEST_F(MarkingTest, TheRequestAsTheLibraryReceivedIt) {
  PlaceStandIn();
  Answer("<A ErrorCode=\"0\"/>");
  // The literal is split after `\x1D` because a hex escape takes in every hex digit that follows,
  // and "91EE06" consists of nothing else. The code is 30 bytes long, so its Base64 text has 40
  // characters and no padding.
  const std::string mark = "0104600439931256215Zx<&\x1D" "91EE06";
  // Covers the characters that matter in an attribute: quotes, `&` and `<` must be escaped, `>`
  // may stay as it is, and the outer spaces must survive.
  const std::string desc = " Сыр \"Гауда\" & <вес> ";
  EXPECT_EQ(CheckMarkingAccessMode(mark, desc), "");
  auto j = Requests();
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0].Field("Number"), "0");
  // The pointer has to be empty on entry, because a library that gives no answer leaves it as it
  // was, and the check must then see no answer instead of a stray address.
  EXPECT_EQ(j[0].Field("AnswerPointer"), "empty");
  std::string request = j[0].Text("Request");
  EXPECT_EQ(request,
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?><CheckCodesRequest><Codes><Item "
            "MarkingData=\"MDEwNDYwMDQzOTkzMTI1NjIxNVp4PCYdOTFFRTA2\" "
            "Description=\" Сыр &quot;Гауда&quot; &amp; &lt;вес> \"/></Codes></CheckCodesRequest>");
  // Well-formed, and the description reads back as the host gave it.
  pugi::xml_document doc;
  // The encoding is forced to UTF-8, although the declaration says windows-1251, so that pugixml
  // takes the bytes over unconverted and the attribute can be compared with `desc` byte by byte.
  ASSERT_TRUE(doc.load_buffer(request.data(), request.size(), pugi::parse_default, pugi::encoding_utf8));
  EXPECT_EQ(std::string(doc.child("CheckCodesRequest").child("Codes").child("Item").attribute("Description").value()),
            desc);
}

TEST_F(MarkingTest, NoCheckWithoutMarkingDataOrWithoutTheEntry) {
  PlaceStandIn();
  Answer("<A ErrorCode=\"7\"/>");
  // The scenario holds a refusal, so had the library been asked, this call would have raised an
  // exception instead of returning "".
  EXPECT_EQ(CheckMarkingAccessMode("", "item"), "");
  EXPECT_TRUE(Env.Loads.empty());  // not even loaded
  EXPECT_TRUE(Requests().empty());

  zvtest::TempFolder other("NoCheckWithoutTheEntry-other");
  Env.ModuleFile = other.Path(kOwnName);
  Install(other, ZV_TRUEMARK_NOENTRY_PATH, kTrueMarkLibraryName);
  // Makes the next check look for a library afresh, now in the other folder. Nothing is loaded at
  // this point, so the call adds no entry to `Unloads`, which is expected to be empty further
  // down.
  FreeTrueMarkCheckLibrary();
  EXPECT_EQ(CheckMarkingAccessMode("code", "item"), "");
  EXPECT_EQ(CheckMarkingAccessMode("code", "item"), "");
  // Kept loaded, and so not tried again.
  EXPECT_EQ(Env.LoadsOf(kTrueMarkLibraryName), 1u);
  EXPECT_TRUE(Env.Unloads.empty());
  // A check skipped for want of the entry is no error: the host gets nothing to report and the
  // sale goes on.
  EXPECT_FALSE(BridgeState().NonFiscalErrorPending);
}

TEST_F(MarkingTest, LookedForBesideThisLibraryOnlyAndTriedAgainAfterAFailedLoad) {
  // In the current folder but not beside this library: not found.
  zvtest::TempFolder current("LookedForBesideThisLibraryOnly-cwd");
  Install(current, ZV_TRUEMARK_PATH, kTrueMarkLibraryName);
  current.Write("TrueMarkCheckAccessMode.scenario", "Answer=<A ErrorCode=\"9\"/>\n");
  std::string oldDir = Env.GetCurrentDir();
  ASSERT_TRUE(Env.ChangeDirectory(current.Dir()));
  EXPECT_EQ(CheckMarkingAccessMode("code", "item"), "");
  // Compares the whole list, not just a count: a second attempt by bare name, which could find the
  // copy in the current folder, would add an entry and fail here.
  EXPECT_EQ(Env.Loads, std::vector<std::string>{Folder.Path(kTrueMarkLibraryName)});
  EXPECT_TRUE(Journal(current, "TrueMarkCheckAccessMode").empty());
  Env.ChangeDirectory(oldDir);

  // Placed after the failed load: the next check uses it.
  PlaceStandIn();
  Answer("<A ErrorCode=\"9\" ErrorMsg=\"refused\"/>");
  EXPECT_THROW(CheckMarkingAccessMode("code", "item"), Exception);
  EXPECT_EQ(BridgeState().MarkingErrorCode, 9);
  // One failed attempt in the first half and one successful one here.
  EXPECT_EQ(Env.LoadsOf(kTrueMarkLibraryName), 2u);
  EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(MarkingTest, FreedByDoneAndLoadedAgainAfterTheNextInit) {
  PlaceStandIn();
  Answer(U8(u8"<A ErrorCode=\"5\" ErrorMsg=\"Отказ\"/>"));
  // A driver is needed for this test, since the marking library is freed when the driver is shut
  // down; without one, `DoDone` would have nothing to free it with.
  InitRegister();
  for (int i = 0; i < 3; ++i) EXPECT_THROW(CheckMarkingAccessMode("code", "item"), Exception);
  EXPECT_EQ(Env.LoadsOf(kTrueMarkLibraryName), 1u);
  // The host learns the refusal once, from the next error text.
  EXPECT_EQ(GetLastErrorText(BridgeState().CurrentDriver), std::string(kNonFiscalErrorPrefix) + "\r\n" + "Отказ");
  // The first reading used up the pending error, so the second must fall back to some other text.
  EXPECT_NE(GetLastErrorText(BridgeState().CurrentDriver), std::string(kNonFiscalErrorPrefix) + "\r\n" + "Отказ");

  DoDone();
  EXPECT_EQ(Env.UnloadsOf(kTrueMarkLibraryName), 1u);
  InitRegister();
  EXPECT_THROW(CheckMarkingAccessMode("code", "item"), Exception);
  EXPECT_EQ(Env.LoadsOf(kTrueMarkLibraryName), 2u);
  EXPECT_EQ(Requests().size(), 4u);
}

// The host's parameter string, values escaped as a host writes them.
std::string Params(std::initializer_list<std::pair<const char*, std::string>> pairs) {
  // `SetParamStr` appends the pairs in the order given. The escaping matters for values such as
  // "Иванов & Co", whose `&` would otherwise begin a new parameter.
  std::string p;
  for (const auto& [key, value] : pairs) SetParamStr(p, key, value);
  return p;
}

// A bare verdict and every failure give this same text, so the tests that expect it also look at
// the log or the journal to see which path was taken.
const std::string kNoVerdict = "&Result=0&Message=";

TEST_F(MarkingTest, CheckMarkingSendsTheWholeDocumentWithABlankAnswerBuffer) {
  InitRegister("ObjCode=R&1\r\n");
  Register(U8(u8"Document.Answer=<A><CheckMarkingInfo Result=\" 1 \" Message=\" нет \"/></A>\n"));
  Log.Clear();
  // A leftover parameter that must be gone afterwards, which shows that the output is replaced and
  // not added to.
  std::string out = "&Keep=1";
  CheckMarking(BridgeState().CurrentDriver, Params({{"CASHIERID", "7"}, {"CASHIERNAME", "Иванов & Co"}, {"CASHIERINN", "7707083893"},
                                      {"EMAIL", "a@b.ru"}, {"trueMarkData", "0104600439931256215Zx<&\x1D" "91EE06"}}),
               out);
  EXPECT_EQ(out, "&Result=1&Message=нет");

  auto docs = Documents();
  ASSERT_EQ(docs.size(), 1u);
  // Compared byte by byte, uneven blanks included, so any change to the document's layout shows
  // here. `&` in the object code and in the cashier's name must arrive escaped, EMAIL becomes a
  // custom property, and the marking code goes as Base64.
  EXPECT_EQ(docs[0].Text("Document"),
            "<FiscalDocument DocType=\"CheckMarking\" Options=\"\"><Header> <Restaurant Code=\"R&amp;1\" Name=\"Abonement\"/> "
            "<Operator Id=\"7\" Code=\"0\" Name=\"Иванов &amp; Co\" TaxPayerIdNum=\"7707083893\"/> <Station Id=\"0\" Code=\"0\" "
            "Name=\"Abonement\"/><CustomProperties><CustomProp><Name>{44727918-5294-40F8-9FF8-65270A8E2C9C}</Name><Data>"
            "a@b.ru</Data></CustomProp></CustomProperties> </Header><Receipt Guid=\"{0A1B2C3D-4E5F-4A6B-8C7D-9E0F10213243}\" "
            "LastBill=\"1\" Time=\"2024-03-05T14:07:09\"> <Items>  <Item Id=\"0\"> <MarkingData "
            "Value=\"MDEwNDYwMDQzOTkzMTI1NjIxNVp4PCYdOTFFRTA2\"/> </Item> </Items> </Receipt>  </FiscalDocument>");
  EXPECT_EQ(docs[0].Field("Number"), "1");
  EXPECT_EQ(docs[0].Field("FieldsFilled"), "0");
  EXPECT_EQ(docs[0].Field("Size"), "108");
  EXPECT_EQ(docs[0].Field("XMLBufferSize"), "512000");
  // A blank buffer means that whatever is read from it after the call was written by the driver.
  EXPECT_EQ(docs[0].Field("XMLBufferBlank"), "True");
  EXPECT_EQ(Env.Sleeps, std::vector<uint32_t>{20});  // "FRSleep"; the register was not busy

  // The whole sequence is fixed: the busy wait ends before the document is sent, and the buffer is
  // read before the result is logged.
  EXPECT_EQ(CheckMarkingLines(),
            (std::vector<std::string>{"CheckMarking :: CALL", "[CheckMarking]: Begin WaitForBusy", "[WaitBusy]: Begin",
                                      "[WaitBusy]: Driver is not Busy", "[WaitBusy]: End", "[CheckMarking]: End WaitForBusy",
                                      "CheckMarking : Buf CALL", "CheckMarking : XMLBufferSize=512000",
                                      "CheckMarking : XMLBuffer=<A><CheckMarkingInfo Result=\" 1 \" Message=\" нет \"/></A>",
                                      "CheckMarking : XML load true", "CheckMarking : Buf EXIT",
                                      "CheckMarking : ResultValue = &Result=1&Message=нет; Result =True",
                                      "CheckMarking :: EXIT"}));
}

TEST_F(MarkingTest, CheckMarkingReadsOnlyAVerdictOfTheDriver) {
  InitRegister();
  struct Case {
    const char* name;
    std::string scenario;  // UTF-8
    std::string out;
    std::string logged;  // a line that must be there ("" for none)
  } cases[] = {
      {"a bare verdict takes the defaults", "Document.Answer=<A><CheckMarkingInfo/></A>\n", kNoVerdict, ""},
      {"special characters of the message", U8(u8"Document.Answer=<A><CheckMarkingInfo Result=\"2\" Message=\"a&amp;b=c\"/></A>\n"),
       "&Result=2&Message=a/Ab/Ec", ""},
      {"no verdict", "Document.Answer=<A><Other/></A>\n", kNoVerdict, "CheckMarking : ErrorMsg=CheckMarkingInfo not found"},
      {"not XML", "Document.Answer=oops <\n", kNoVerdict, "CheckMarking : Error: XML: text outside the document element"},
      {"no answer: the buffer stays blank", "# nothing\n", kNoVerdict, "CheckMarking : XML load true"},
      {"an answer over the whole buffer",
       "Document.Answer=<A><CheckMarkingInfo Result=\"3\" Message=\"m\"/></A>\nDocument.AnswerFillsBuffer=1\n",
       "&Result=3&Message=m", "CheckMarking : Buf EXIT"},
      {"the driver refuses the document",
       U8(u8"ZFKFiscalDocument.Result=3\nLogicError.Code=3\nLogicError.Utf8Text=Нет бумаги\n"
          u8"Document.Answer=<A><CheckMarkingInfo Result=\"9\"/></A>\n"),
       kNoVerdict, "CheckMarking : ErrorMessage = Нет бумаги [3]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Register(c.scenario);
    Log.Clear();
    std::string out;
    // The code has 24 characters, more than the default limit of 14, so each case really sends its
    // document.
    CheckMarking(BridgeState().CurrentDriver, Params({{"trueMarkData", "010460043993125621AbCdEf"}}), out);
    EXPECT_EQ(out, c.out);
    if (!c.logged.empty()) {
      EXPECT_TRUE(Log.Has(c.logged)) << Log.Text();
    }
    EXPECT_TRUE(Log.Has("CheckMarking :: EXIT"));
  }
  EXPECT_EQ(Documents().size(), std::size(cases));
  // The refused document reads nothing of the buffer.
  EXPECT_FALSE(Log.Has("CheckMarking : Buf CALL"));
}

// An answer that parses but holds no element is no verdict and no error: nothing more happens after the load.
TEST_F(MarkingTest, CheckMarkingAnswerWithoutARootElementEndsQuietly) {
  InitRegister();
  // The permit-mode check raises "XML: no document element" for an answer of this kind; here it
  // merely leaves the default result.
  for (const char* answer : {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<!-- checked later -->",
                             "<?xml version=\"1.0\"?> <!-- none -->  "}) {
    SCOPED_TRACE(answer);
    Register(std::string("Document.Answer=") + answer + "\n");
    Log.Clear();
    std::string out;
    CheckMarking(BridgeState().CurrentDriver, Params({{"trueMarkData", "010460043993125621AbCdEf"}}), out);
    EXPECT_EQ(out, kNoVerdict);
    EXPECT_TRUE(Log.Has("CheckMarking : XML load true"));
    EXPECT_TRUE(Log.Has("CheckMarking : Buf EXIT"));
    // The common prefix covers the parse error, the missing verdict and the driver's own error
    // message in one search.
    EXPECT_EQ(Log.LinesStarting("CheckMarking : Error"), std::vector<std::string>{}) << "neither Error: nor ErrorMsg=";
  }
}

TEST_F(MarkingTest, CheckMarkingReadsTheBufferNoFurtherThanItsSize) {
  InitRegister();
  // The answer is made to fill the buffer to its last byte, so no terminating zero can be relied
  // on and the reader must stop at the buffer's size.
  Register("Document.Answer=<A><CheckMarkingInfo Result=\"3\"/></A>\nDocument.AnswerFillsBuffer=1\n");
  std::string out;
  CheckMarking(BridgeState().CurrentDriver, Params({{"trueMarkData", "010460043993125621AbCdEf"}}), out);
  EXPECT_EQ(out, "&Result=3&Message=");
  std::vector<std::string> lines = Log.LinesStarting("CheckMarking : XMLBuffer=");
  ASSERT_EQ(lines.size(), 1u);
  // The prefix has 25 characters, so the line must be 512025 long: one byte more would mean
  // reading past the buffer, one less a lost character.
  EXPECT_EQ(lines[0].size(), std::string("CheckMarking : XMLBuffer=").size() + 512000);
}

TEST_F(MarkingTest, CheckMarkingAlwaysOKOverridesTheVerdictAfterSending) {
  InitRegister("CheckMarkingAlwaysOK=1\r\n");
  Register(U8(u8"Document.Answer=<A><CheckMarkingInfo Result=\" 1 \" Message=\" нет \"/></A>\n"));
  std::string out;
  CheckMarking(BridgeState().CurrentDriver, Params({{"trueMarkData", "010460043993125621AbCdEf"}}), out);
  EXPECT_EQ(out, kNoVerdict);
  // The setting replaces the verdict but does not save the call: the document still goes to the
  // driver.
  EXPECT_EQ(Documents().size(), 1u);
  auto lines = CheckMarkingLines();
  // Guards the indexes below: `size() - 3` is unsigned and would wrap to a huge number for a
  // shorter list. The last line is the EXIT line, so the verdict and its override are the two
  // before it.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "CheckMarking : ResultValue = &Result=1&Message=нет; Result =True");
  EXPECT_EQ(lines[lines.size() - 2], "CheckMarking : CheckMarkingAlwaysOK=TRUE; ResultValue = &Result=0&Message=; Result =True");
}

TEST_F(MarkingTest, CheckMarkingSendsOnlyACodeLongerThanGtinLen) {
  // Each limit is tried at its edge: 14 characters are held back and 15 sent with the default, 5
  // held back and 6 sent with `GtinLen=5`. An empty code is never longer than the limit.
  struct Case {
    const char* mainLines;
    std::string code;
    bool sent;
  } cases[] = {
      {"", std::string(14, '7'), false}, {"", std::string(15, '7'), true}, {"", "", false},
      {"GtinLen=5\r\n", "12345", false}, {"GtinLen=5\r\n", "123456", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mainLines + c.code);
    // The old driver is shut down first so that the new `reg.ini` is read. The journal is then
    // removed so that `Documents` counts this case alone; on the first round there is no file yet,
    // and `remove` just returns false.
    DoDone();
    std::filesystem::remove(Folder.Path("reg.journal"));
    InitRegister(c.mainLines);
    Register("Document.Answer=<A><CheckMarkingInfo Result=\"1\"/></A>\n");
    Log.Clear();
    std::string out = "&Old=1";
    CheckMarking(BridgeState().CurrentDriver, Params({{"trueMarkData", c.code}}), out);
    EXPECT_EQ(Documents().size(), c.sent ? 1u : 0u);
    EXPECT_EQ(out, c.sent ? "&Result=1&Message=" : kNoVerdict);
    if (!c.sent) {
      // The length test comes before everything else: neither the busy wait nor even the closing
      // EXIT line is logged for a code held back.
      EXPECT_EQ(Log.Lines(), std::vector<std::string>{"CheckMarking :: CALL"});
    }
  }
}

TEST_F(MarkingTest, CheckMarkingWithoutTheDocumentEntrySendsNothing) {
  // This build of the register can be initialised but lacks the document entry. The wait then ends
  // without reporting the driver's state, no buffer lines appear, and the command still finishes
  // normally with the default result.
  InitRegister("", ZV_SIMFR_INITONLY_PATH);
  Log.Clear();
  std::string out;
  CheckMarking(BridgeState().CurrentDriver, Params({{"trueMarkData", "010460043993125621AbCdEf"}}), out);
  EXPECT_EQ(out, kNoVerdict);
  EXPECT_EQ(CheckMarkingLines(),
            (std::vector<std::string>{"CheckMarking :: CALL", "[CheckMarking]: Begin WaitForBusy", "[WaitBusy]: Begin",
                                      "[WaitBusy]: End", "[CheckMarking]: End WaitForBusy",
                                      "CheckMarking : ResultValue = &Result=0&Message=; Result =True",
                                      "CheckMarking :: EXIT"}));
}

}  // namespace
