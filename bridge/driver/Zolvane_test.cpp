#include "bridge/driver/Zolvane.h"

#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bridge/BridgeFixture_test.h"
#include "bridge/BridgeState.h"
#include "bridge/Lifecycle.h"
#include "bridge/driver/DriverFile.h"
#include "bridge/driver/ErrorText.h"
#include "bridge/driver/Status.h"
#include "support/DesX.h"

namespace {

using zvtest::FakeDrivers;

// ---- InitFisc ----

using InitFiscTest = BridgeTest;

TEST_F(InitFiscTest, KeyIsTrimmedLowerCaseAndAFolderMakesAnotherObject) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  zvtest::AddFakeDriver(Env, "fr1", 1);
  WriteDriver("drv.ini", "fr0");
  WriteDriver("sub/drv.ini", "fr1");
  Write("paramxml.xml", "<xmlConfig></xmlConfig>");

  ASSERT_TRUE(InitFisc("  DRV.Ini \t"));
  EXPECT_EQ(BridgeState().DriverList.Count(), 1);
  EXPECT_EQ(BridgeState().DriverList.Strings(0), "drv.ini");
  EXPECT_EQ(BridgeState().CurrentDriver->IniName, "drv.ini");
  EXPECT_TRUE(Log.Has("[InitFisc]: IniFileName = " + Path("drv.ini")));

  ASSERT_TRUE(InitFisc("drv.ini"));
  EXPECT_EQ(BridgeState().DriverList.Count(), 1);

  std::string sub = std::string("sub") + zplat::kPathDelim + "drv.ini";
  ASSERT_TRUE(InitFisc(sub));
  EXPECT_EQ(BridgeState().DriverList.Count(), 2);
  EXPECT_EQ(BridgeState().FiscRegIniFileName, sub);  // relative to the current directory, which is the library's folder
  EXPECT_EQ(Env.Loads, (std::vector<std::string>{"fr0", "fr1"}));

  // "." as the folder is the library's folder itself.
  std::string dot = std::string(".") + zplat::kPathDelim + "drv.ini";
  Log.Clear();
  ASSERT_TRUE(InitFisc(dot));
  EXPECT_EQ(BridgeState().DriverList.Count(), 3);
  EXPECT_TRUE(Log.Has("[InitFisc]: IniFileName = " + Path("drv.ini")));
}

TEST_F(InitFiscTest, InitialisedKeyAnswersAtOnceWithoutReadingItsFileAgain) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  zvtest::AddFakeDriver(Env, "fr1", 1);
  WriteDriver("a.ini", "fr0", "CutAfterPrint=0\r\nPaperStatusAlwaysOK=1\r\n", "[userInterface]\r\nshowMessage=0\r\n");
  WriteDriver("b.ini", "fr1", "CutAfterPrint=1\r\n", "[userInterface]\r\nshowMessage=1\r\n");
  Write("paramxml.xml", "<xmlConfig/>");

  ASSERT_TRUE(InitFisc("a.ini"));
  TFiscRegDriver* a = BridgeState().CurrentDriver;
  EXPECT_FALSE(BridgeState().CutAfterPrint);
  EXPECT_TRUE(BridgeState().PaperStatusAlwaysOK);
  ASSERT_TRUE(InitFisc("b.ini"));
  EXPECT_TRUE(BridgeState().CutAfterPrint);
  EXPECT_FALSE(BridgeState().PaperStatusAlwaysOK);
  EXPECT_TRUE(BridgeState().ShowMessages);

  Log.Clear();
  ASSERT_TRUE(InitFisc("A.INI"));
  EXPECT_EQ(BridgeState().CurrentDriver, a);
  // Nothing read or sent: the settings stay those of b.ini.
  EXPECT_TRUE(BridgeState().CutAfterPrint);
  EXPECT_TRUE(BridgeState().ShowMessages);
  EXPECT_EQ(FakeDrivers[0].InitXml.size(), 1u);
  EXPECT_EQ(Env.Loads.size(), 2u);
  EXPECT_EQ(Log.Lines(), (std::vector<std::string>{"[InitFisc]"}));
}

TEST_F(InitFiscTest, ParameterXmlGetsTheFileElementAndTheProtocolVersion) {
  struct Case {
    std::string Xml;       // the parameter file (UTF-8)
    std::string MainLines;
    std::string Sent;      // what ZFKInitXML receives (UTF-8)
    bool Added;            // "ProtocolVersion not found" logged
  };
  const std::string file = "<ParamXMLFile>paramxml.xml</ParamXMLFile>\r\n</xmlConfig>";
  const Case cases[] = {
      {"<xmlConfig><a/></xmlConfig>", "", "<xmlConfig ProtocolVersion=\"46\"><a/>" + file, true},
      {"<XMLCONFIG></XmlConfig>", "ProtocolVersion=54\r\n", "<xmlConfig ProtocolVersion=\"54\">" + file, true},
      {"<xmlConfig><!-- ProtocolVersion --></xmlConfig>", "", "<xmlConfig><!-- ProtocolVersion -->" + file, false},
      {"<xmlConfig ProtocolVersion=\"12\"/>", "", "<xmlConfig ProtocolVersion=\"12\"/>", false},
      {"<xmlConfig/>", "", "<xmlConfig ProtocolVersion=\"46\"/>", true},
      {"<other/>", "", "<other/>", true},
      {U8(u8"<xmlConfig>Касса</xmlConfig>"), "ProtocolVersion=abc\r\n",
       U8(u8"<xmlConfig ProtocolVersion=\"46\">Касса") + file, true},
      {U8(u8"<xmlConfig>€</xmlConfig>"), "", U8(u8"<xmlConfig ProtocolVersion=\"46\">€") + file, true},
      {"<xmlConfig></xmlConfig><xmlConfig></xmlConfig>", "",
       "<xmlConfig ProtocolVersion=\"46\">" + file + "<xmlConfig></xmlConfig>", true},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Xml);
    std::string name = "d" + std::to_string(i++) + ".ini";
    zvtest::AddFakeDriver(Env, "fr0", 0);
    WriteDriver(name, "fr0", c.MainLines);
    Write("paramxml.xml", c.Xml);
    zvtest::ResetFakeDrivers();
    Log.Clear();
    ASSERT_TRUE(InitFisc(name));
    ASSERT_EQ(FakeDrivers[0].InitXml.size(), 1u);
    EXPECT_EQ(FakeDrivers[0].InitXml[0], c.Sent);
    EXPECT_EQ(Log.Has("[InitFisc]: ProtocolVersion not found"), c.Added);
    EXPECT_EQ(Log.Has("[InitFisc]: Added up ProtocolVersion"), c.Added);
    EXPECT_EQ(FakeDrivers[0].Callback, reinterpret_cast<void*>(&InterfaceCallbackProc));
    EXPECT_EQ(FakeDrivers[0].StartedCalls, 1);
    EXPECT_EQ(FakeDrivers[0].Numbers, (std::set<int32_t>{1}));
  }
}

TEST_F(InitFiscTest, CharacterWithoutAnsiTwinArrivesAsQuestionMark) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  WriteDriver("d.ini", "fr0");
  Write("paramxml.xml", U8(u8"<xmlConfig ProtocolVersion=\"1\">日</xmlConfig>"));
  ASSERT_TRUE(InitFisc("d.ini"));
  EXPECT_EQ(FakeDrivers[0].InitXml[0],
            "<xmlConfig ProtocolVersion=\"1\">?<ParamXMLFile>paramxml.xml</ParamXMLFile>\r\n</xmlConfig>");
}

TEST_F(InitFiscTest, ParamXmlFileValueIsUsedAsRead) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  WriteDriver("d.ini", "fr0", "ParamXMLFile=cfg.xml\r\n");
  Write("cfg.xml", "<xmlConfig ProtocolVersion=\"1\"></xmlConfig>");
  ASSERT_TRUE(InitFisc("d.ini"));
  EXPECT_EQ(FakeDrivers[0].InitXml[0],
            "<xmlConfig ProtocolVersion=\"1\"><ParamXMLFile>cfg.xml</ParamXMLFile>\r\n</xmlConfig>");
  EXPECT_TRUE(Log.Has("[InitFisc]: Params = <xmlConfig ProtocolVersion=\"1\"><ParamXMLFile>cfg.xml</ParamXMLFile>\r\n"
                      "</xmlConfig>"));
}

TEST_F(InitFiscTest, DeleteDocTypeComesFromTheAnswer) {
  struct Case {
    std::string Answer;
    std::string DocType;
  };
  const Case cases[] = {
      {"", "ReturnReceipt"},
      {"<a>DeleteReceipt</a>", "Deletion"},
      {"<a deletereceipt=\"1\" returnReceipt=\"1\"/>", "ReturnReceipt"},
      {"RETURNRECEIPT", "ReturnReceipt"},
      {"DELETERECEIPT", "Deletion"},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Answer);
    std::string name = "d" + std::to_string(i++) + ".ini";
    zvtest::AddFakeDriver(Env, "fr0", 0);
    WriteDriver(name, "fr0");
    Write("paramxml.xml", "<xmlConfig/>");
    zvtest::ResetFakeDrivers();
    FakeDrivers[0].InitAnswer = c.Answer;
    Log.Clear();
    ASSERT_TRUE(InitFisc(name));
    EXPECT_EQ(BridgeState().CurrentDriver->DeleteDocType, c.DocType);
    EXPECT_TRUE(Log.Has("[InitFisc]: InitXMLReturnBufferStr = " + c.Answer));
    EXPECT_TRUE(Log.Has("[InitFisc]: DeleteDocType = " + c.DocType));
    EXPECT_TRUE(Log.Has("[InitFisc]: ZFKInitXMLResult = 0"));
  }
}

TEST_F(InitFiscTest, AnswerWithoutZeroByteIsReadNoFurtherThanItsBuffer) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  WriteDriver("d.ini", "fr0");
  Write("paramxml.xml", "<xmlConfig/>");
  FakeDrivers[0].FillWholeAnswer = true;
  ASSERT_TRUE(InitFisc("d.ini"));
  EXPECT_TRUE(Log.Has("[InitFisc]: InitXMLReturnBufferStr = " + std::string(524288, 'x')));
}

TEST_F(InitFiscTest, WithoutInitXmlTheFileGoesUnchangedToZFKInit) {
  std::set<std::string> entries = zvtest::kAllEntries;
  entries.erase("ZFKInitXML");
  zvtest::AddFakeDriver(Env, "fr0", 0, entries);
  WriteDriver("d.ini", "fr0");
  const std::string bytes = U8(u8"<xmlConfig>Касса</xmlConfig>\r\n");
  Write("paramxml.xml", bytes);
  ASSERT_TRUE(InitFisc("d.ini"));
  ASSERT_EQ(FakeDrivers[0].InitBytes.size(), 1u);
  EXPECT_EQ(FakeDrivers[0].InitBytes[0], bytes);
  EXPECT_EQ(FakeDrivers[0].Callback, reinterpret_cast<void*>(&InterfaceCallbackProc));
  EXPECT_TRUE(Log.Has("[InitFisc]: Using ZFKInit"));
  EXPECT_FALSE(Log.Has("[InitFisc]: ProtocolVersion not found"));
  EXPECT_TRUE(Log.Has("[InitFisc]: ZFKInitXMLResult = 0"));
  EXPECT_EQ(FakeDrivers[0].StartedCalls, 1);
  EXPECT_EQ(BridgeState().CurrentDriver->ZFKInit, reinterpret_cast<TZFKInit>(zvtest::FakeEntry(0, "ZFKInit")));
}

TEST_F(InitFiscTest, EntryPointsThatTheDriverLacksStayEmpty) {
  struct Case {
    std::set<std::string> Entries;
    bool Result;
  };
  const Case cases[] = {
      {{"ZFKInit"}, true},
      {{"ZFKInitXML"}, true},
      {{"ZFKStarted", "ZFKDone", "ZFKGetStatus"}, false},
      {{}, false},
  };
  int i = 0;
  for (const Case& c : cases) {
    std::string name = "d" + std::to_string(i) + ".ini";
    int m = i++ % zvtest::kFakeDrivers;
    zvtest::AddFakeDriver(Env, "fr" + std::to_string(m), m, c.Entries);
    WriteDriver(name, "fr" + std::to_string(m));
    Write("paramxml.xml", "<xmlConfig/>");
    zvtest::ResetFakeDrivers();
    EXPECT_EQ(InitFisc(name), c.Result);
    TFiscRegDriver* d = BridgeState().DriverList.Objects(BridgeState().DriverList.IndexOf(name));
    EXPECT_EQ(d->Initialized, c.Result);
    EXPECT_EQ(d->ZFKGetStatus != nullptr, c.Entries.count("ZFKGetStatus") == 1);
    EXPECT_EQ(d->ZFKStarted != nullptr, c.Entries.count("ZFKStarted") == 1);
    EXPECT_EQ(d->ZFKOpenDrawer, nullptr);
    EXPECT_EQ(FakeDrivers[m].StartedCalls, 0);
  }
}

TEST_F(InitFiscTest, FailuresAnswerFalseAndLeaveTheDriverUninitialised) {
  // A lower driver answering 5: the code stays as the last result text and the library stays loaded.
  zvtest::AddFakeDriver(Env, "fr0", 0);
  WriteDriver("refuses.ini", "fr0");
  Write("paramxml.xml", "<xmlConfig/>");
  FakeDrivers[0].InitResult = 5;
  EXPECT_FALSE(InitFisc("refuses.ini"));
  TFiscRegDriver* d = BridgeState().DriverList.Objects(0);
  EXPECT_FALSE(d->Initialized);
  EXPECT_EQ(d->LastResultText, "5");
  EXPECT_NE(d->DrvHandle, nullptr);
  EXPECT_TRUE(Env.Unloads.empty());
  EXPECT_EQ(FakeDrivers[0].StartedCalls, 0);
  EXPECT_EQ(BridgeState().CurrentDriver, nullptr);
  EXPECT_EQ(GetCurrentDriver(), d);
  EXPECT_EQ(GetLastErrorText(GetCurrentDriver()), "ФР не инициализирован");
  EXPECT_TRUE(Log.Has("[InitFisc]: ZFKInitXMLResult = 5"));

  // A library that does not load: the handle line and nothing after it.
  WriteDriver("noload.ini", "missing");
  Log.Clear();
  EXPECT_FALSE(InitFisc("noload.ini"));
  EXPECT_EQ(Log.Lines(), (std::vector<std::string>{"[InitFisc]", "[InitFisc]: IniFileName = " + Path("noload.ini"),
                                                   "[InitFisc]: LoadLibrary; Handle = 0"}));

  // No DriverName at all: nothing is loaded.
  Write("nodriver.ini", "[Main]\r\n");
  size_t loads = Env.Loads.size();
  EXPECT_FALSE(InitFisc("nodriver.ini"));
  EXPECT_EQ(Env.Loads.size(), loads);

  // A parameter file that cannot be read: the error line, and the last result text as step 2 left it.
  WriteDriver("noparams.ini", "fr0", "ParamXMLFile=absent.xml\r\n");
  Log.Clear();
  EXPECT_FALSE(InitFisc("noparams.ini"));
  TFiscRegDriver* np = BridgeState().DriverList.Objects(BridgeState().DriverList.IndexOf("noparams.ini"));
  EXPECT_EQ(np->LastResultText, "");
  EXPECT_EQ(np->DrvHandle, nullptr);
  EXPECT_TRUE(Log.Has("[InitFisc]: Cannot open file \"absent.xml\""));
  EXPECT_EQ(Env.Loads.size(), loads);

  // A missing driver file is no error: every key has its default, DriverName is empty.
  EXPECT_FALSE(InitFisc("absent.ini"));
  EXPECT_EQ(BridgeState().DriverList.Count(), 5);
  EXPECT_EQ(BridgeState().CurrentDriver, nullptr);
  EXPECT_EQ(BridgeState().DriverList.Objects(4)->ObjName, "Abonement");
}

TEST_F(InitFiscTest, FailedObjectIsReadAgainByTheNextInitFisc) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  WriteDriver("d.ini", "fr0", "ObjName=first\r\n");
  Write("paramxml.xml", "<xmlConfig/>");
  FakeDrivers[0].InitResult = 3;
  EXPECT_FALSE(InitFisc("d.ini"));
  WriteDriver("d.ini", "fr0", "ObjName=second\r\n");
  FakeDrivers[0].InitResult = 0;
  EXPECT_TRUE(InitFisc("d.ini"));
  EXPECT_EQ(BridgeState().CurrentDriver->ObjName, "second");
  EXPECT_EQ(BridgeState().CurrentDriver->LastResultText, "0");
  EXPECT_EQ(FakeDrivers[0].InitXml.size(), 2u);
}

TEST_F(InitFiscTest, DriverFileSettingsAndDefaults) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  Write("paramxml.xml", "<xmlConfig/>");
  WriteDriver("defaults.ini", "fr0");
  ASSERT_TRUE(InitFisc("defaults.ini"));
  TFiscRegDriver& d = *BridgeState().CurrentDriver;
  EXPECT_EQ(d.ProtocolVersion, 46);
  EXPECT_EQ(d.ObjCode, "0");
  EXPECT_EQ(d.ObjName, "Abonement");
  EXPECT_EQ(d.StationName, "Abonement");
  EXPECT_EQ(d.TextHeader, "<![CDATA[Abonement]]>");
  EXPECT_EQ(d.TaxIndexDef, 1);
  EXPECT_EQ(d.CashSumText, "Наличными");
  EXPECT_EQ(d.CardSum3Text, "CardSum3");
  EXPECT_EQ(d.CardSum4TypeIndex, "5");
  EXPECT_EQ(d.ErrorText, "Ошибка ФР, код ошибки: ");
  EXPECT_EQ(d.RateValue0, 0);
  EXPECT_EQ(d.RateValue6, 1800);
  EXPECT_EQ(d.DefaultTaxValue, -10.0);
  EXPECT_EQ(d.Type, "Code-39");
  EXPECT_EQ(d.CorrectionLevel, "15%");
  EXPECT_EQ(d.FRSleep, 20);
  EXPECT_EQ(d.PaymentName, "Рубли");
  EXPECT_EQ(d.Kopecks, 100);
  EXPECT_EQ(d.DiscountText, "Скидка:");
  EXPECT_TRUE(d.AddItemDiscount);
  EXPECT_FALSE(d.DiscWithTaxes);
  EXPECT_TRUE(d.OpenCashDrawerAfterEndFiscal);
  EXPECT_TRUE(d.EscBarcodeEnable);
  EXPECT_EQ(d.BarcodeBegin, "<bc>");
  EXPECT_EQ(d.OFDWarningDays, 5);
  EXPECT_EQ(d.NoErrors, " ");
  EXPECT_EQ(d.AlwaysForAdvance, "0");
  EXPECT_EQ(d.MsgFile, Path("zolvane.msg"));
  EXPECT_EQ(d.CashDrawerNumber, 1);
  EXPECT_EQ(d.DocNumberAdjustment, 1);
  EXPECT_EQ(d.PendingBills, 0);
  EXPECT_TRUE(BridgeState().CutAfterPrint);
  EXPECT_FALSE(BridgeState().PaperStatusAlwaysOK);
  EXPECT_TRUE(BridgeState().ShowMessages);

  WriteDriver("set.ini", "fr0",
              "ObjName=Bar & <Grill>\r\nOperatorName=O'Neil \"Q\"\r\nTextHeader=  \r\nDiscountText=  Off:  \r\n"
              "DefaultTaxValue=12.5\r\nTaxIndexDef=abc\r\nRateValue1=0x10\r\nKopecks=1000\r\nAlwaysForAdvance=7\r\n"
              "AddItemDiscount=0\r\nMsgFile= sub" + std::string(1, zplat::kPathDelim) + "my.msg \r\n"
              "PaperStatusAlwaysOK=2\r\nCheckMarkingAlwaysOK=1\r\nCheckResultAlwaysWrong=1\r\nCutAfterPrint=0\r\n"
              "NoErrors=\r\n",
              "[Barcode]\r\nWidth=3\r\nEscBarcodeEnable=0\r\n[userInterface]\r\nshowMessage=2\r\n");
  ASSERT_TRUE(InitFisc("set.ini"));
  TFiscRegDriver& s = *BridgeState().CurrentDriver;
  EXPECT_EQ(s.ObjName, "Bar &amp; &lt;Grill&gt;");
  EXPECT_EQ(s.OperatorName, "O&apos;Neil &quot;Q&quot;");
  EXPECT_EQ(s.TextHeader, "");
  EXPECT_EQ(s.DiscountText, "Off:");
  EXPECT_EQ(s.DefaultTaxValue, 12.5);
  EXPECT_EQ(s.TaxIndexDef, 1);
  EXPECT_EQ(s.RateValue1, 16);
  EXPECT_EQ(s.Kopecks, 1000);
  EXPECT_EQ(s.AlwaysForAdvance, "1");
  EXPECT_FALSE(s.AddItemDiscount);
  EXPECT_EQ(s.MsgFile, Path("my.msg"));
  EXPECT_EQ(s.NoErrors, "");
  EXPECT_EQ(s.Width, "3");
  EXPECT_FALSE(s.EscBarcodeEnable);
  EXPECT_FALSE(BridgeState().PaperStatusAlwaysOK);
  EXPECT_TRUE(BridgeState().CheckMarkingAlwaysOK);
  EXPECT_TRUE(BridgeState().CheckResultAlwaysWrong);
  EXPECT_FALSE(BridgeState().CutAfterPrint);
  EXPECT_FALSE(BridgeState().ShowMessages);
}

TEST_F(InitFiscTest, DefaultTaxValueReadsOnlyDecimalNumbersWithAPoint) {
  const std::pair<std::string, double> cases[] = {
      {"18", 18.0}, {"-0.5", -0.5}, {"+2.25", 2.25}, {"1e2", 100.0}, {"1,5", -10.0},
      {"abc", -10.0}, {"", -10.0}, {"12.5x", -10.0}, {"inf", -10.0}, {"nan", -10.0},
  };
  zvtest::AddFakeDriver(Env, "fr0", 0);
  Write("paramxml.xml", "<xmlConfig/>");
  int i = 0;
  for (const auto& [text, value] : cases) {
    std::string name = "t" + std::to_string(i++) + ".ini";
    WriteDriver(name, "fr0", "DefaultTaxValue=" + text + "\r\n");
    ASSERT_TRUE(InitFisc(name));
    EXPECT_EQ(BridgeState().CurrentDriver->DefaultTaxValue, value) << text;
  }
}

TEST_F(InitFiscTest, DatabaseSettingsComeFromTheLibrarysOwnIni) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  Write("paramxml.xml", "<xmlConfig/>");
  WriteDriver("d.ini", "fr0");
  // No "database" section: the shipped default user, an empty password.
  ASSERT_TRUE(InitFisc("d.ini"));
  EXPECT_EQ(BridgeState().DBName, "");
  EXPECT_EQ(BridgeState().DBUser, "SYSDBA");
  EXPECT_EQ(BridgeState().DBCharSet, "");
  EXPECT_EQ(BridgeState().DBPassword, "");

  // Enciphered passwords as the deployment stores them: DES under the key text "KQV", then Base64. The
  // cipher of "masterkey" begins with the byte 0x16, which must survive.
  for (const std::string plain : {"masterkey", "secret"}) {
    uint8_t cipher[16] = {};
    int32_t n = DESCrypt(true, reinterpret_cast<const uint8_t*>("KQV"), 3,
                         reinterpret_cast<const uint8_t*>(plain.data()), static_cast<int32_t>(plain.size()), cipher,
                         sizeof cipher);
    ASSERT_GT(n, 0);
    std::string stored = Base64Encode(std::string(reinterpret_cast<char*>(cipher), static_cast<size_t>(n)));
    Write("zolvane.ini", "[database]\r\ndbname=  srv:/db/pos.fdb  \r\ndbuser= pos \r\ndbcharset= UTF8 \r\n"
                         "DBPassword= " + stored + " \r\n");
    Log.Clear();
    EXPECT_FALSE(InitFisc("d2.ini"));  // a missing driver file still reads the database settings
    EXPECT_EQ(BridgeState().DBName, "srv:/db/pos.fdb");
    EXPECT_EQ(BridgeState().DBUser, "pos");
    EXPECT_EQ(BridgeState().DBCharSet, "UTF8");
    EXPECT_EQ(BridgeState().DBPassword, plain);
    EXPECT_EQ(Log.Text().find(plain), std::string::npos);
    EXPECT_EQ(Log.Text().find(stored), std::string::npos);
  }

  // The default user name is a deployment setting.
  Write("zolvane.ini", "[database]\r\nDefaultDBUser=cashier\r\nDBPassword=\r\n");
  EXPECT_FALSE(InitFisc("d3.ini"));
  EXPECT_EQ(BridgeState().DBUser, "cashier");
  EXPECT_EQ(BridgeState().DBPassword, "");

  // Not Base64 at all: nothing to decipher.
  Write("zolvane.ini", "[database]\r\nDBPassword=!!!\r\n");
  EXPECT_FALSE(InitFisc("d4.ini"));
  EXPECT_EQ(BridgeState().DBPassword, "");
}

// ---- Init ----

using InitTest = BridgeTest;

TEST_F(InitTest, MergeDriversAreTriedInOrderUntilOneSucceeds) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  zvtest::AddFakeDriver(Env, "fr1", 1);
  zvtest::AddFakeDriver(Env, "fr2", 2);
  WriteDriver("one.ini", "fr0");
  WriteDriver("two.ini", "fr1");
  WriteDriver("three.ini", "fr2");
  Write("paramxml.xml", "<xmlConfig/>");
  Write("zolvane.ini", "[Merge]\r\nFirst= one.ini \r\nSecond=two.ini\r\nThird=three.ini\r\n");
  FakeDrivers[0].InitResult = 7;
  BridgeState().LastFiscReg = "Second";

  EXPECT_TRUE(DoInit());
  EXPECT_EQ(BridgeState().LastFiscReg, "");
  EXPECT_EQ(BridgeState().DriverList.Count(), 2);
  EXPECT_EQ(BridgeState().CurrentDriver->IniName, "two.ini");
  EXPECT_TRUE(FakeDrivers[2].InitXml.empty());
  EXPECT_TRUE(Log.Has("[Init]"));
  EXPECT_TRUE(Log.Has("[Init]: IniFileName = " + Path("zolvane.ini")));
  EXPECT_TRUE(Log.Has("[Init]: IniFileName exists"));
  EXPECT_TRUE(Log.Has("[Init]: Drivers = First=one.ini\r\nSecond=two.ini\r\nThird=three.ini\r\n"));
  EXPECT_TRUE(Log.Has("[Init]: DriverIniFileName = one.ini"));
  EXPECT_TRUE(Log.Has("[Init]: InitFisc; DriverIniFileName = two.ini"));
  EXPECT_FALSE(Log.Has("[Init]: DriverIniFileName = three.ini"));

  // A second Init tries the failing one again, then finds the second one initialised.
  FakeDrivers[0].InitXml.clear();
  FakeDrivers[1].InitXml.clear();
  EXPECT_TRUE(DoInit());
  EXPECT_EQ(FakeDrivers[0].InitXml.size(), 1u);
  EXPECT_TRUE(FakeDrivers[1].InitXml.empty());
  EXPECT_EQ(BridgeState().CurrentDriver->IniName, "two.ini");
}

TEST_F(InitTest, WithoutMergeTheBridgeIniItselfIsTheDriverFile) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  Write("paramxml.xml", "<xmlConfig/>");
  WriteDriver("zolvane.ini", "fr0");
  EXPECT_TRUE(DoInit());
  EXPECT_TRUE(Log.Has("[Init]: Merge does not exist; DriverIniFileName = zolvane.ini"));
  EXPECT_EQ(BridgeState().CurrentDriver->IniName, "zolvane.ini");
}

TEST_F(InitTest, WithoutBridgeIniEveryIniFileIsTriedByName) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  zvtest::AddFakeDriver(Env, "fr1", 1);
  Write("paramxml.xml", "<xmlConfig/>");
  WriteDriver("b.ini", "fr1");
  WriteDriver("a.ini", "fr0");
  WriteDriver("c.ini", "fr1");
  Write("notes.txt", "");
  FakeDrivers[0].InitResult = 1;
  EXPECT_TRUE(DoInit());
  EXPECT_TRUE(Log.Has("[Init]: IniFileName does not exist"));
  EXPECT_EQ(BridgeState().DriverList.Count(), 2);
  EXPECT_EQ(BridgeState().DriverList.Strings(0), "a.ini");
  EXPECT_EQ(BridgeState().CurrentDriver->IniName, "b.ini");
  EXPECT_TRUE(Log.Has("[Init]: InitFisc; DriverIniFileName = b.ini"));
}

TEST_F(InitTest, EveryDriverFailingAnswersFalseAndLeavesTheFirstObject) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  Write("paramxml.xml", "<xmlConfig/>");
  WriteDriver("one.ini", "fr0");
  Write("zolvane.ini", "[Merge]\r\nA=one.ini\r\nB=missing.ini\r\n");
  FakeDrivers[0].InitResult = 9;
  EXPECT_FALSE(DoInit());
  EXPECT_EQ(BridgeState().DriverList.Count(), 2);
  EXPECT_EQ(BridgeState().CurrentDriver, nullptr);
  ASSERT_EQ(GetCurrentDriver(), BridgeState().DriverList.Objects(0));
  EXPECT_EQ(GetLastErrorText(GetCurrentDriver()), "ФР не инициализирован");
  // Nothing initialised, no Merge line at all, no ini file: False.
  DoDone();
  Write("zolvane.ini", "[Other]\r\n");
  EXPECT_FALSE(DoInit());
}

// ---- Done ----

using DoneTest = BridgeTest;

TEST_F(DoneTest, ShutsDownFromLastToFirstWithPausesAndFreesEverything) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  zvtest::AddFakeDriver(Env, "fr1", 1);
  Write("paramxml.xml", "<xmlConfig/>");
  WriteDriver("one.ini", "fr0");
  WriteDriver("two.ini", "fr1");
  WriteDriver("none.ini", "missing");
  Write("zolvane.ini", "[Merge]\r\nA=none.ini\r\nB=one.ini\r\nC=two.ini\r\n");
  FakeDrivers[0].InitResult = 4;  // loaded, not initialised
  ASSERT_TRUE(DoInit());
  ASSERT_EQ(BridgeState().DriverList.Count(), 3);
  Env.Sleeps.clear();
  Log.Clear();

  DoDone();
  EXPECT_EQ(zvtest::DoneOrder, (std::vector<int>{1, 0}));
  EXPECT_EQ(Env.Unloads, (std::vector<std::string>{"fr1", "fr0"}));
  EXPECT_EQ(Env.Sleeps, (std::vector<uint32_t>{500, 500}));
  EXPECT_EQ(BridgeState().DriverList.Count(), 0);
  EXPECT_EQ(BridgeState().CurrentDriver, nullptr);
  EXPECT_EQ(GetCurrentDriver(), nullptr);
  EXPECT_EQ(FakeDrivers[1].Numbers, (std::set<int32_t>{1}));
  const std::vector<std::string> one = {"[Done]", "[Done]: Will call ZFKDone", "[Done]: ZFKDone was executed",
                                        "[Done]: Free DrvHandle"};
  std::vector<std::string> expected = one;
  expected.insert(expected.end(), one.begin(), one.end());
  expected.push_back("[Done]");  // the driver whose library never loaded
  EXPECT_EQ(Log.Lines(), expected);

  // After Done every export answers as for no driver and reaches nothing.
  EXPECT_EQ(DoGetPaperStatus(GetCurrentDriver()), 0);
  EXPECT_EQ(DoOpenDrawer(GetCurrentDriver(), 1), 999);
  EXPECT_EQ(GetLastErrorText(GetCurrentDriver()), "ФР не инициализирован");
  EXPECT_TRUE(FakeDrivers[1].Masks.empty());

  // A second Done (as at process detach) finds nothing to do.
  DoDone();
  EXPECT_EQ(Env.Sleeps.size(), 2u);
}

TEST_F(DoneTest, ZFKDoneMissingOrFailingDoesNotStopTheUnloading) {
  std::set<std::string> noDone = zvtest::kAllEntries;
  noDone.erase("ZFKDone");
  InitDriver("a.ini", 0, noDone);
  InitDriver("b.ini", 1);
  FakeDrivers[1].DoneThrows = true;
  Env.Sleeps.clear();
  DoDone();
  EXPECT_TRUE(Log.Has("[Done]: ZFKDone: done failed"));
  EXPECT_EQ(zvtest::DoneOrder, (std::vector<int>{1}));
  EXPECT_EQ(Env.Unloads, (std::vector<std::string>{"fr1", "fr0"}));
  EXPECT_EQ(Env.Sleeps, (std::vector<uint32_t>{500, 500}));
}

TEST_F(DoneTest, InitAfterDoneStartsAfresh) {
  InitDriver("a.ini", 0);
  DoDone();
  EXPECT_TRUE(InitFisc("a.ini"));
  EXPECT_EQ(FakeDrivers[0].InitXml.size(), 2u);
  EXPECT_EQ(BridgeState().DriverList.Count(), 1);
}

TEST_F(DoneTest, DetachRunsDoneAndTheExitStepClosesTheLog) {
  InitDriver("a.ini", 0);
  LibDllProc(2);  // other reasons do nothing
  EXPECT_EQ(BridgeState().DriverList.Count(), 1);
  LibDllProc(0);
  EXPECT_EQ(BridgeState().DriverList.Count(), 0);
  EXPECT_EQ(FakeDrivers[0].DoneCalls, 1);
  // The module's own log is left to the log's shut-down, which writes its closing banner; another
  // module's log is closed.
  LibExitProc();
  EXPECT_EQ(Log.Closes, 0);
  Log.OwnerModule = Env.ModuleInstance() + 1;
  LibExitProc();
  EXPECT_EQ(Log.Closes, 1);
}

TEST_F(DoneTest, BridgeStartLogsItsFoldersAndEmptiesTheList) {
  InitDriver("a.ini", 0);
  Log.Clear();
  BridgeStart();
  EXPECT_EQ(BridgeState().ModuleNameDir, Dir);
  EXPECT_EQ(BridgeState().DLLIniFile, Path("zolvane.ini"));
  EXPECT_EQ(Log.Lines(), (std::vector<std::string>{"ModuleNameDir = " + Dir, "DLLIniFile = " + Path("zolvane.ini")}));
  EXPECT_EQ(BridgeState().CurrentDriver, nullptr);
  EXPECT_EQ(BridgeState().DriverList.Count(), 0);
}

// ---- SetInstance and SetFiscReg ----

using SetFiscRegTest = BridgeTest;

TEST_F(SetFiscRegTest, SetInstanceOnlyLogs) {
  EXPECT_EQ(DoSetInstance("&ReceiptInstanceGUID=x"), 0);
  EXPECT_EQ(DoSetInstance(nullptr), 0);
  EXPECT_TRUE(Log.Has("[SetInstance]: ParamStr = &ReceiptInstanceGUID=x"));
}

TEST_F(SetFiscRegTest, SwitchesAfterAPauseAndRemembersTheName) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  zvtest::AddFakeDriver(Env, "fr1", 1);
  Write("paramxml.xml", "<xmlConfig/>");
  WriteDriver("one.ini", "fr0", "CutAfterPrint=0\r\n");
  WriteDriver("two.ini", "fr1", "CutAfterPrint=1\r\n");
  Write("zolvane.ini", "[Merge]\r\nFirst=one.ini\r\nSecond=two.ini\r\n");
  ASSERT_TRUE(DoInit());
  TFiscRegDriver* first = BridgeState().CurrentDriver;

  // Blank right after Init: the same as the cleared name.
  Env.Sleeps.clear();
  EXPECT_TRUE(DoSetFiscReg("   "));
  EXPECT_TRUE(Env.Sleeps.empty());
  EXPECT_EQ(BridgeState().CurrentDriver, first);

  Log.Clear();
  EXPECT_TRUE(DoSetFiscReg(" Second "));
  EXPECT_EQ(Env.Sleeps, (std::vector<uint32_t>{200}));
  EXPECT_EQ(BridgeState().CurrentDriver->IniName, "two.ini");
  EXPECT_EQ(BridgeState().LastFiscReg, "Second");
  EXPECT_TRUE(BridgeState().CutAfterPrint);
  EXPECT_EQ(Log.Lines().front(), "*");
  EXPECT_TRUE(Log.Has("SetFiscReg :: CALL"));
  EXPECT_TRUE(Log.Has("[SetFiscReg] : InParam: NewFiscReg=Second"));
  EXPECT_TRUE(Log.Has("SetFiscReg : Result = True"));
  EXPECT_TRUE(Log.Has("SetFiscReg :: EXIT"));

  // The same name again: at once. Letter case counts.
  EXPECT_TRUE(DoSetFiscReg("Second"));
  EXPECT_EQ(Env.Sleeps.size(), 1u);
  EXPECT_TRUE(Log.Has("[SetFiscReg] : NewFiscReg is LastFiscReg"));

  // Back to an initialised driver: made current without reading its file.
  EXPECT_TRUE(DoSetFiscReg("First"));
  EXPECT_EQ(BridgeState().CurrentDriver, first);
  EXPECT_TRUE(BridgeState().CutAfterPrint);
  EXPECT_EQ(FakeDrivers[0].InitXml.size(), 1u);
  EXPECT_EQ(Env.Sleeps.size(), 2u);
}

TEST_F(SetFiscRegTest, UnlistedNameUsesItsIniFileAndFailureKeepsTheName) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  zvtest::AddFakeDriver(Env, "fr1", 1);
  Write("paramxml.xml", "<xmlConfig/>");
  WriteDriver("one.ini", "fr0");
  WriteDriver("kassa2.ini", "fr1");
  Write("zolvane.ini", "[Merge]\r\nFirst=one.ini\r\n");
  ASSERT_TRUE(DoInit());

  EXPECT_TRUE(DoSetFiscReg("kassa2"));
  EXPECT_EQ(BridgeState().CurrentDriver->IniName, "kassa2.ini");
  EXPECT_EQ(BridgeState().LastFiscReg, "kassa2");

  TFiscRegDriver* before = BridgeState().CurrentDriver;
  EXPECT_FALSE(DoSetFiscReg("nosuch"));
  EXPECT_EQ(BridgeState().LastFiscReg, "kassa2");
  EXPECT_EQ(BridgeState().CurrentDriver, before);
  EXPECT_TRUE(Log.Has("SetFiscReg : Result = False"));
  EXPECT_EQ(BridgeState().DriverList.IndexOf("nosuch.ini"), 2);
}

TEST_F(SetFiscRegTest, LastNameAnswersTrueEvenAfterDoneUntilInitClearsIt) {
  InitDriver("one.ini", 0);
  ASSERT_TRUE(DoSetFiscReg("one"));
  DoDone();
  Env.Sleeps.clear();
  EXPECT_TRUE(DoSetFiscReg("one"));
  EXPECT_TRUE(Env.Sleeps.empty());
  EXPECT_EQ(GetCurrentDriver(), nullptr);
  DoInit();
  EXPECT_EQ(BridgeState().LastFiscReg, "");
}

// ---- every driver-file setting: key, section, default ----

using DriverSettingsTest = BridgeTest;

// One setting of a driver file: where it is written, where its value lands, its default, and a value that
// differs from the default and, Booleans apart, from every other row of its type, with what reading it gives.
struct DriverSetting {
  using Field = std::variant<std::string TFiscRegDriver::*, int32_t TFiscRegDriver::*, bool TFiscRegDriver::*,
                             double TFiscRegDriver::*, bool*, std::atomic<bool>*>;
  const char* Section;
  const char* Key;
  Field Target;
  std::string Default;  // as Shown renders it
  std::string Value;    // as written in the file
  std::optional<std::string> Read = std::nullopt;  // when not Value itself
  std::string Expected() const { return Read ? *Read : Value; }
};

std::string Shown(const DriverSetting::Field& F, const TFiscRegDriver& D) {
  struct {
    const TFiscRegDriver& D;
    std::string operator()(std::string TFiscRegDriver::*M) const { return D.*M; }
    std::string operator()(int32_t TFiscRegDriver::*M) const { return std::to_string(D.*M); }
    std::string operator()(bool TFiscRegDriver::*M) const { return D.*M ? "True" : "False"; }
    std::string operator()(double TFiscRegDriver::*M) const {
      char buf[32];
      return std::string(buf, std::to_chars(buf, buf + sizeof buf, D.*M).ptr);
    }
    std::string operator()(bool* G) const { return *G ? "True" : "False"; }
    std::string operator()(std::atomic<bool>* G) const { return *G ? "True" : "False"; }
  } show{D};
  return std::visit(show, F);
}

// A process-wide setting starts out opposite to what the read should give, so that a key that is never
// read cannot pass.
void SetOpposite(const DriverSetting::Field& F, const std::string& Expected) {
  if (auto* p = std::get_if<bool*>(&F)) **p = Expected != "True";
  if (auto* p = std::get_if<std::atomic<bool>*>(&F)) **p = Expected != "True";
}

TEST_F(DriverSettingsTest, EveryKeyHasItsSectionItsDefaultAndIsReadIntoItsOwnField) {
  using D = TFiscRegDriver;
  const char* M = "Main";
  const char* B = "Barcode";
  const std::string sub = std::string("sub") + zplat::kPathDelim + "x.msg";
  const std::vector<DriverSetting> rows = {
      {M, "ProtocolVersion", &D::ProtocolVersion, "46", "61"},
      {M, "ObjCode", &D::ObjCode, "0", "C<1>", "C&lt;1&gt;"},
      {M, "ObjName", &D::ObjName, "Abonement", "A&B", "A&amp;B"},
      {M, "OperatorId", &D::OperatorId, "0", "I'd", "I&apos;d"},
      {M, "OperatorCode", &D::OperatorCode, "0", "Op\"8\"", "Op&quot;8&quot;"},
      {M, "OperatorName", &D::OperatorName, "Abonement", "O&amp;N", "O&amp;amp;N"},  // escaped once, not twice
      {M, "StationId", &D::StationId, "0", "S>9", "S&gt;9"},
      {M, "StationCode", &D::StationCode, "0", "SC&1", "SC&amp;1"},
      {M, "StationName", &D::StationName, "Abonement", "Зал 2"},
      {M, "TextHeader", &D::TextHeader, "<![CDATA[Abonement]]>", "Top & <b>", "<![CDATA[Top & <b>]]>"},
      {M, "TaxIndexDef", &D::TaxIndexDef, "1", "3"},
      {M, "CashSumText", &D::CashSumText, "Наличными", "Нал"},
      {M, "CardSum1Text", &D::CardSum1Text, "CardSum1", "Visa"},
      {M, "CardSum2Text", &D::CardSum2Text, "CardSum2", "MC"},
      {M, "CardSum3Text", &D::CardSum3Text, "CardSum3", "Мир"},
      {M, "CardSum4Text", &D::CardSum4Text, "CardSum4", "Amex"},
      {M, "CashSumTypeIndex", &D::CashSumTypeIndex, "1", "11"},
      {M, "CardSum1TypeIndex", &D::CardSum1TypeIndex, "2", "12"},
      {M, "CardSum2TypeIndex", &D::CardSum2TypeIndex, "3", "13"},
      {M, "CardSum3TypeIndex", &D::CardSum3TypeIndex, "4", "14"},
      {M, "CardSum4TypeIndex", &D::CardSum4TypeIndex, "5", "15"},
      // Quotes keep the outer blanks, so that what is trimmed and what is not shows.
      {M, "ErrorText", &D::ErrorText, "Ошибка ФР, код ошибки: ", "\"FR error: \"", "FR error: "},
      {M, "RateValue0", &D::RateValue0, "0", "1000"},
      {M, "RateValue1", &D::RateValue1, "1800", "1100"},
      {M, "RateValue2", &D::RateValue2, "1800", "1200"},
      {M, "RateValue3", &D::RateValue3, "1800", "1300"},
      {M, "RateValue4", &D::RateValue4, "1800", "1400"},
      {M, "RateValue5", &D::RateValue5, "1800", "1500"},
      {M, "RateValue6", &D::RateValue6, "1800", "1600"},
      {M, "DefaultTaxValue", &D::DefaultTaxValue, "-10", "12.5"},
      {B, "Width", &D::Width, "2", "3"},
      {B, "Height", &D::Height, "100", "80"},
      {B, "Type", &D::Type, "Code-39", "QR"},
      {B, "TextPosition", &D::TextPosition, "Bottom", "Top"},
      {B, "CorrectionLevel", &D::CorrectionLevel, "15%", "30%"},
      {M, "VolumeQuantityUnitType", &D::VolumeQuantityUnitType, "41", "71"},
      {M, "GtinLen", &D::GtinLen, "14", "13"},
      {M, "EscCut", &D::EscCut, "<ESC CUT>", "[cut]"},
      {M, "FRSleep", &D::FRSleep, "20", "35"},
      {M, "PaymentName", &D::PaymentName, "Рубли", "Евро"},
      {M, "PaymentTypeIndex", &D::PaymentTypeIndex, "0", "9"},
      {M, "Kopecks", &D::Kopecks, "100", "10"},
      {M, "NullName", &D::NullName, "Null", "None"},
      {M, "AddItemDiscount", &D::AddItemDiscount, "True", "0", "False"},
      {M, "DiscWithTaxes", &D::DiscWithTaxes, "False", "1", "True"},
      {M, "DiscountText", &D::DiscountText, "Скидка:", "\" Off: \"", "Off:"},
      {M, "CashDrawerNumber", &D::CashDrawerNumber, "1", "2"},
      {M, "OpenCashDrawerAfterEndFiscal", &D::OpenCashDrawerAfterEndFiscal, "True", "0", "False"},
      {M, "DocNumberAdjustment", &D::DocNumberAdjustment, "1", "-4"},
      {B, "EscBarcodeEnable", &D::EscBarcodeEnable, "True", "0", "False"},
      {B, "BarcodeBegin", &D::BarcodeBegin, "<bc>", "[bc]"},
      {B, "BarcodeEnd", &D::BarcodeEnd, "</bc>", "[/bc]"},
      {M, "CodeAsDescIfCodeIsNull", &D::CodeAsDescIfCodeIsNull, "False", "1", "True"},
      {M, "IgnoreZeroPrice", &D::IgnoreZeroPrice, "True", "0", "False"},
      {M, "OFDWarningDays", &D::OFDWarningDays, "5", "9"},
      {M, "IsPrintLogo", &D::IsPrintLogo, "False", "1", "True"},
      {M, "IsUnfiscalPrintLogo", &D::IsUnfiscalPrintLogo, "False", "1", "True"},
      {M, "LogoName", &D::LogoName, "1", "logo2"},
      {M, "NoErrors", &D::NoErrors, " ", "\" - \"", " - "},
      {M, "AlwaysForAdvance", &D::AlwaysForAdvance, "0", "1"},
      {M, "MsgFile", &D::MsgFile, Path("zolvane.msg"), "\" " + sub + " \"", Path("x.msg")},
      {M, "CutAfterPrint", &BridgeState().CutAfterPrint, "True", "0", "False"},
      {M, "PaperStatusAlwaysOK", &BridgeState().PaperStatusAlwaysOK, "False", "1", "True"},
      {M, "CheckMarkingAlwaysOK", &BridgeState().CheckMarkingAlwaysOK, "False", "1", "True"},
      {M, "CheckResultAlwaysWrong", &BridgeState().CheckResultAlwaysWrong, "False", "1", "True"},
      {"userInterface", "showMessage", &BridgeState().ShowMessages, "True", "0", "False"},
  };
  // More values of some keys, each tried alone.
  const std::vector<DriverSetting> more = {
      {M, "MsgFile", &D::MsgFile, Path("zolvane.msg"), Path("other/q.msg")},  // absolute: unchanged
      {M, "AlwaysForAdvance", &D::AlwaysForAdvance, "0", "7", "1"},
      {M, "PaperStatusAlwaysOK", &BridgeState().PaperStatusAlwaysOK, "False", "2", "False"},
      {M, "CheckMarkingAlwaysOK", &BridgeState().CheckMarkingAlwaysOK, "False", "-1", "False"},
      {M, "CheckResultAlwaysWrong", &BridgeState().CheckResultAlwaysWrong, "False", "2", "False"},
      {"userInterface", "showMessage", &BridgeState().ShowMessages, "True", "2", "False"},
  };

  zvtest::AddFakeDriver(Env, "fr0", 0);
  Write("paramxml.xml", "<xmlConfig/>");
  int files = 0;
  // Writes a driver file holding Set, initialises it and checks every row: the setting that Set gives for
  // the row's key, else its default.
  auto check = [&](const std::vector<const DriverSetting*>& Set) {
    auto given = [&](const DriverSetting& r) -> const DriverSetting* {
      for (const DriverSetting* s : Set)
        if (std::strcmp(s->Section, r.Section) == 0 && std::strcmp(s->Key, r.Key) == 0) return s;
      return nullptr;
    };
    std::string main, rest;
    for (const char* section : {M, B, "userInterface"}) {
      std::string lines;
      for (const DriverSetting* s : Set)
        if (std::strcmp(s->Section, section) == 0) lines += std::string(s->Key) + "=" + s->Value + "\r\n";
      if (std::strcmp(section, M) == 0)
        main = lines;
      else if (!lines.empty())
        rest += "[" + std::string(section) + "]\r\n" + lines;
    }
    for (const DriverSetting& r : rows) {
      const DriverSetting* s = given(r);
      SetOpposite(r.Target, s ? s->Expected() : r.Default);
    }
    std::string name = "d" + std::to_string(files++) + ".ini";
    WriteDriver(name, "fr0", main, rest);
    ASSERT_TRUE(InitFisc(name));
    for (const DriverSetting& r : rows) {
      const DriverSetting* s = given(r);
      EXPECT_EQ(Shown(r.Target, *BridgeState().CurrentDriver), s ? s->Expected() : r.Default)
          << "[" << r.Section << "] " << r.Key << (s ? " set to " + s->Value : " absent");
    }
  };

  {
    SCOPED_TRACE("no setting: every default");
    check({});
  }
  {
    SCOPED_TRACE("every setting at once");
    std::vector<const DriverSetting*> all;
    for (const DriverSetting& r : rows) all.push_back(&r);
    check(all);
  }
  // One at a time, each key changes its own field only: this catches two fields read from one key, which
  // a file setting every key cannot show for Booleans.
  for (const std::vector<DriverSetting>* table : {&rows, &more})
    for (const DriverSetting& r : *table) {
      SCOPED_TRACE(std::string(r.Key) + "=" + r.Value + " alone");
      check({&r});
    }
}

}  // namespace
