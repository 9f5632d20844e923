#include "bridge/receipt/Receipts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>

#include "bridge/BridgeFixture_test.h"
#include "bridge/BridgeState.h"
#include "bridge/Lifecycle.h"
#include "bridge/driver/DriverFile.h"
#include "bridge/driver/Zolvane.h"
#include "platform/Env.h"

namespace {

class ReceiptsTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    FreeReceiptList();
  }
  void TearDown() override {
    BridgeTest::TearDown();
    FreeReceiptList();
  }
  std::string TmpFile(const std::string& Instance) {
    return Dir + zplat::kPathDelim + "tmp" + zplat::kPathDelim + Instance + ".xml";
  }
  std::string Read(const std::string& Path) {
    std::string data;
    zplat::Env::Default()->ReadWholeFile(Path, data);
    return data;
  }
  bool Exists(const std::string& Path) { return std::filesystem::exists(Path); }
};

TEST_F(ReceiptsTest, ListFindsExactGuidsAndReusesAnOpenOne) {
  TReceiptList* list = GetReceiptList();
  std::string instance;
  list->GuidAdd("abc", instance);
  EXPECT_EQ(instance, "abc");
  list->GuidAdd("ABC", instance);
  EXPECT_EQ(instance, "ABC");
  list->GuidAdd("abc", instance);  // still open: reused
  EXPECT_EQ(list->Count(), 2);
  EXPECT_TRUE(Log.Has("TReceiptList.GuidAdd: is not Add. is Assigned. "));
  EXPECT_TRUE(Log.Has("TReceiptList.GuidAdd: result = true; GUID=ABC "));

  TReceipt* lower = list->GuidFind("abc");
  TReceipt* upper = list->GuidFind("ABC");
  ASSERT_NE(lower, nullptr);
  ASSERT_NE(upper, nullptr);
  EXPECT_NE(lower, upper);
  EXPECT_EQ(list->GuidFind("Abc"), nullptr);

  Log.Clear();
  GetInstanceReceipt("never", instance);
  EXPECT_EQ(instance, "");
  GetInstanceReceipt("ABC", instance);
  EXPECT_EQ(instance, "ABC");
  EXPECT_EQ(Log.Lines(), (std::vector<std::string>{"GuidFind: CALL ( GUID=never) ", "List.Count=2 ",
                                                   "GuidFind : Step=0; CALL ", "GuidFind : Step=0; EXIT ",
                                                   "GuidFind : Step=1; CALL ", "GuidFind : Step=1; EXIT ",
                                                   "GuidFind: EXIT", "GuidFind: CALL ( GUID=ABC) ", "List.Count=2 ",
                                                   "GuidFind : Step=0; CALL ", "GuidFind : Step=0; EXIT ",
                                                   "GuidFind : Step=1; CALL ", "GuidFind: is Find", "GuidFind: EXIT"}));

  list->GuidDelete("ABC");
  EXPECT_TRUE(Log.Has("TReceiptList.GuidDelete: Resul:=true; GUID=ABC "));
  list->GuidDelete("ABC");
  EXPECT_TRUE(Log.Has("TReceiptList.GuidDelete: result=false. GUID=ABC "));
  GetInstanceReceipt("ABC", instance);
  EXPECT_EQ(instance, "");
  EXPECT_EQ(list->Count(), 1);
}

TEST_F(ReceiptsTest, DriverShutDownDropsTheWholeListButNotTheFiles) {
  InitDriver("a.ini", 0);
  std::string instance;
  GetReceiptList()->GuidAdd("g1", instance);
  ASSERT_EQ(SetFiscalXML("g1", "<doc/>"), 0);
  DoDone();
  GetInstanceReceipt("g1", instance);
  EXPECT_EQ(instance, "");
  EXPECT_EQ(GetReceiptList()->Count(), 0);
  EXPECT_EQ(Read(TmpFile("g1")), "<doc/>");
}

TEST_F(ReceiptsTest, InstanceFilesLieInTmpAndHoldTheBytesAsJoined) {
  EXPECT_FALSE(Exists(Dir + zplat::kPathDelim + "tmp"));
  EXPECT_EQ(GetFiscalXMLFileName("g"), TmpFile("g"));
  EXPECT_TRUE(std::filesystem::is_directory(Dir + zplat::kPathDelim + "tmp"));
  const std::string doc = "<FiscalDocument DocType=\"Receipt\">Чек\t№1</FiscalDocument>";
  ASSERT_EQ(SetFiscalXML("g", doc), 0);
  EXPECT_EQ(Read(TmpFile("g")), doc);
  std::string text;
  GetFiscalXML("g", text);
  EXPECT_EQ(text, doc);
  // A missing key is the instance "", the file ".xml".
  std::string guid = "x";
  GetGuidFromParamstr("&Other=1", guid);
  EXPECT_EQ(guid, "");
  ASSERT_EQ(SetFiscalXML(guid, "empty-name"), 0);
  EXPECT_EQ(Read(TmpFile("")), "empty-name");
  // A file holding a zero byte reads up to it.
  Write("tmp/z.xml", std::string("abc\0def", 7));
  GetFiscalXML("z", text);
  EXPECT_EQ(text, "abc");
  DeleteFiscalXML("g");
  EXPECT_FALSE(Exists(TmpFile("g")));
  DeleteFiscalXML("g");  // no file: nothing happens
}

// The file ends at the text's first zero byte, also when it follows a beginning known to hold none.
TEST_F(ReceiptsTest, WrittenFileEndsAtTheFirstZeroByte) {
  struct Case {
    std::string text;
    size_t zeroFree;
    std::string file;
  } cases[] = {
      {std::string("ab\0cd\0e", 8), 0, "ab"},
      {std::string("abc\0d", 5), 3, "abc"},
      {std::string("abcd\0", 5), 2, "abcd"},
      {"<doc/>", 6, "<doc/>"},
      {"<doc/>", 0, "<doc/>"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(SetFiscalXML("z", c.text, c.zeroFree), 0) << c.file;
    EXPECT_EQ(Read(TmpFile("z")), c.file);
  }
  // As an item writes it: what was read, then its own element.
  ASSERT_EQ(SetFiscalXML("z", "<doc>"), 0);
  std::string text;
  GetFiscalXML("z", text);
  const size_t read = text.size();
  text += std::string("<Item/>\0tail", 12);
  ASSERT_EQ(SetFiscalXML("z", text, read), 0);
  EXPECT_EQ(Read(TmpFile("z")), "<doc><Item/>");
}

TEST_F(ReceiptsTest, MissingFileReadsEmptyWithAnErrorLine) {
  std::string text = "old";
  GetFiscalXML("nothing", text);
  EXPECT_EQ(text, "");
  EXPECT_TRUE(Log.Has("[ReadFromFile]: FileName = " + TmpFile("nothing") + "; ErrorText = Cannot open file \"" +
                      TmpFile("nothing") + "\""));
}

TEST_F(ReceiptsTest, TmpThatCannotBeMadeLeavesTheFilesInTheLibraryFolder) {
  Write("tmp", "a plain file where the folder should be");
  std::string name = GetFiscalXMLFileName("g");
  EXPECT_EQ(name, Dir + zplat::kPathDelim + "g.xml");
  ASSERT_EQ(SetFiscalXML("g", "<x/>"), 0);
  EXPECT_EQ(Read(name), "<x/>");
}

TEST_F(ReceiptsTest, NamesWithFolderCharactersNameNoFile) {
  // Files that a name leading out of the folder would reach.
  Write("victim.xml", "keep");
  Write("tmp/sub/x.xml", "keep");
  for (const std::string name : {"..\\victim", "../victim", "sub/x", "sub\\x", "C:victim", "a:b"}) {
    SCOPED_TRACE(name);
    BridgeState().NonFiscalErrorPending = false;
    Log.Clear();
    EXPECT_EQ(SetFiscalXML(name, "overwritten"), 999);
    EXPECT_TRUE(BridgeState().NonFiscalErrorPending);
    std::string file = TmpFile(name);
    EXPECT_EQ(BridgeState().NonFiscalErrorText, "Недопустимое имя экземпляра чека (" + file + ")");
    EXPECT_TRUE(Log.Has("[WriteToFile]: FileName = " + file + "; ErrorText = Недопустимое имя экземпляра чека"));
    std::string text = "old";
    GetFiscalXML(name, text);
    EXPECT_EQ(text, "");
    DeleteFiscalXML(name);
  }
  EXPECT_EQ(Read(Path("victim.xml")), "keep");
  EXPECT_EQ(Read(Path("tmp/sub/x.xml")), "keep");
}

TEST_F(ReceiptsTest, DeviceNamesNameNoFile) {
  // Names that Windows opens as a device in any folder, and names that only look like one.
  struct Case {
    const char* Name;
    bool Device;
  } cases[] = {
      {"CON", true},      {"prn", true},        {"Aux", true},       {"NUL", true},      {"COM1", true},
      {"com9", true},     {"LPT1", true},       {"lPt9", true},      {"COM1.xml", true}, {"con.tar.gz", true},
      {"AUX.", true},     {"NUL..", true},      {"COM3 ", true},     {"LPT2  . x", true}, {"prn. ", true},
      {"CONSOLE", false}, {"AUXILIARY", false}, {"COM10", false},    {"LPT", false},     {"COM", false},
      {"xCON", false},    {"NUL_1", false},     {" CON", false},     {"CO.N", false},    {"COM1x.xml", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // On old code a device name would open the device itself (a serial port blocks the reader): stop here.
    ASSERT_EQ(IsInstanceNameSafe(c.Name), !c.Device);
    BridgeState().NonFiscalErrorPending = false;
    std::string file = TmpFile(c.Name);
    if (!c.Device) {
      ASSERT_EQ(SetFiscalXML(c.Name, "<doc/>"), 0);
      std::string text;
      GetFiscalXML(c.Name, text);
      EXPECT_EQ(text, "<doc/>");
      DeleteFiscalXML(c.Name);
      EXPECT_FALSE(Exists(file));
      continue;
    }
#if !defined(_WIN32)
    // Linux has no devices of these names: a file of the name that is there already is left alone.
    Write(std::string("tmp/") + c.Name + ".xml", "keep");
#endif
    Log.Clear();
    EXPECT_EQ(SetFiscalXML(c.Name, "<doc/>"), 999);
    EXPECT_TRUE(BridgeState().NonFiscalErrorPending);
    EXPECT_EQ(BridgeState().NonFiscalErrorText, "Недопустимое имя экземпляра чека (" + file + ")");
    EXPECT_TRUE(Log.Has("[WriteToFile]: FileName = " + file + "; ErrorText = Недопустимое имя экземпляра чека"));
    std::string text = "old";
    GetFiscalXML(c.Name, text);
    EXPECT_EQ(text, "");
    DeleteFiscalXML(c.Name);
#if !defined(_WIN32)
    EXPECT_EQ(Read(file), "keep");
#endif
  }
}

#if defined(_WIN32)
TEST_F(ReceiptsTest, NameTheSystemRefusesFailsItsWrite) {
  for (const std::string name : {"a?b", "a*b"}) {
    BridgeState().NonFiscalErrorPending = false;
    EXPECT_EQ(SetFiscalXML(name, "x"), 999);
    EXPECT_TRUE(BridgeState().NonFiscalErrorPending);
    const std::string& text = BridgeState().NonFiscalErrorText;
    const std::string tail = " (" + TmpFile(name) + ")";
    // The system's reason, then the file name once.
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(text.find(TmpFile(name)), text.size() - tail.size() + 2);
  }
}
#endif

// The system's message for a file that stands in the way of the instance file, as the platform words it.
std::string FolderInTheWayReason() {
#if defined(_WIN32)
  std::string text = std::system_category().message(static_cast<int>(zplat::kErrorAccessDenied));
#else
  std::string text = std::generic_category().message(EISDIR);
#endif
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.')) text.pop_back();
  return text;
}

TEST_F(ReceiptsTest, FileThatCannotBeWrittenCarriesTheSystemsReason) {
  // A folder where the instance file should be: the system refuses to put the file in its place.
  std::filesystem::create_directories(TmpFile("g"));
  Write("tmp/g.xml/keep", "x");
  EXPECT_EQ(SetFiscalXML("g", "<doc/>"), 999);
  std::string file = TmpFile("g");
  std::string reason = FolderInTheWayReason();
  ASSERT_FALSE(reason.empty());
  EXPECT_TRUE(Log.Has("[WriteToFile]: FileName = " + file + "; ErrorText = " + reason)) << Log.Text();
  TFiscRegDriver* d = InitDriver("a.ini", 0);
  EXPECT_EQ(GetLastErrorText(d), "Не фискальная ошибка (Zolvane.dll): \r\n" + reason + " (" + file + ")");
  EXPECT_TRUE(std::filesystem::is_directory(file));
  EXPECT_EQ(Read(file + "/keep"), "x");
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir + zplat::kPathDelim + "tmp"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(ReceiptsTest, FileThatCannotBeWrittenAnswers999WithThePendingError) {
  // Every write of a whole file fails, as on a full disk or with a file held by another program.
  Env.Inject(zvtest::Service::WriteFile, {.Persistent = true});
  int32_t result = SetFiscalXML("g", "<doc/>");
  Env.Heal(zvtest::Service::WriteFile);
  EXPECT_EQ(result, 999);
  EXPECT_EQ(Env.Failures(zvtest::Service::WriteFile), 1);  // tried once
  std::string file = TmpFile("g");
  EXPECT_TRUE(Log.Has("[WriteToFile]: FileName = " + file + "; ErrorText = " + zvtest::kFaultReason));
  TFiscRegDriver* d = InitDriver("a.ini", 0);
  EXPECT_EQ(GetLastErrorText(d),
            "Не фискальная ошибка (Zolvane.dll): \r\n" + std::string(zvtest::kFaultReason) + " (" + file + ")");
  EXPECT_FALSE(BridgeState().NonFiscalErrorPending);
}

TEST_F(ReceiptsTest, LongestNameThatTheSystemTakesIsAnInstanceName) {
#if defined(_WIN32)
  // The whole file name within MAX_PATH.
  const std::string longest(259 - TmpFile("").size(), 'g');
#else
  // A file name of 255 bytes within its folder: the instance name and ".xml".
  const std::string longest(251, 'g');
#endif
  ASSERT_EQ(SetFiscalXML(longest, "<doc/>"), 0);
  std::string text;
  GetFiscalXML(longest, text);
  EXPECT_EQ(text, "<doc/>");
  ASSERT_EQ(SetFiscalXML(longest, "<doc>2</doc>"), 0);
  GetFiscalXML(longest, text);
  EXPECT_EQ(text, "<doc>2</doc>");
  DeleteFiscalXML(longest);
  EXPECT_FALSE(Exists(TmpFile(longest)));
#if !defined(_WIN32)
  // One more is too long for the system, which says so. (Wine takes paths a little beyond MAX_PATH.)
  const std::string tooLong = longest + "g";
  EXPECT_EQ(SetFiscalXML(tooLong, "<doc/>"), 999);
  EXPECT_EQ(BridgeState().NonFiscalErrorText,
            std::generic_category().message(ENAMETOOLONG) + " (" + TmpFile(tooLong) + ")");
#endif
}

TEST_F(ReceiptsTest, ResetDeletesTheFileOnlyForAnInitialisedDriverAndKeepsTheInstance) {
  std::string instance;
  GetReceiptList()->GuidAdd("g", instance);
  ASSERT_EQ(SetFiscalXML("g", "<doc/>"), 0);
  EXPECT_EQ(DoResetReceipt(nullptr, "&ReceiptInstanceGUID=g"), 999);
  InitDriver("a.ini", 0, zvtest::kAllEntries);
  BridgeState().CurrentDriver->Initialized = false;
  EXPECT_EQ(DoResetReceipt(BridgeState().CurrentDriver, "&ReceiptInstanceGUID=g"), 999);
  EXPECT_TRUE(Exists(TmpFile("g")));

  TFiscRegDriver* d = InitDriver("a.ini", 0);
  d->PendingBills = 4;
  d->ItemCount = 2;
  d->Total = 500;
  Log.Clear();
  EXPECT_EQ(DoResetReceipt(d, "&ReceiptInstanceGUID=g"), 0);
  EXPECT_FALSE(Exists(TmpFile("g")));
  EXPECT_EQ(d->PendingBills, 0);
  EXPECT_EQ(d->ItemCount, 2);
  EXPECT_EQ(d->Total, 500);
  EXPECT_NE(GetReceiptList()->GuidFind("g"), nullptr);
  EXPECT_TRUE(Log.Has("[ResetReceipt]: ParamStr = &ReceiptInstanceGUID=g"));
  EXPECT_TRUE(Log.Has("[ResetReceipt]: ReceiptList.GetGuidFromParamstr = g"));
  EXPECT_TRUE(Log.Has("[ResetReceipt]: DeleteFiscalXML; Instance = g"));
  EXPECT_NE(Log.Text().find("[ResetReceipt]: Pointer(ReceiptList) = "), std::string::npos);

  // A GUID that is not open is the instance "": its file ".xml" goes.
  ASSERT_EQ(SetFiscalXML("", "<x/>"), 0);
  ASSERT_EQ(SetFiscalXML("other", "<x/>"), 0);
  EXPECT_EQ(DoResetReceipt(d, "&ReceiptInstanceGUID=other"), 0);
  EXPECT_FALSE(Exists(TmpFile("")));
  EXPECT_TRUE(Exists(TmpFile("other")));
}

}  // namespace
