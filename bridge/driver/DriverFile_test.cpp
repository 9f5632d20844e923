#include "bridge/driver/DriverFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/BridgeFixture_test.h"
#include "bridge/BridgeState.h"
#include "bridge/Lifecycle.h"
#include "bridge/driver/ErrorText.h"
#include "bridge/driver/Zolvane.h"
#include "support/DesX.h"

namespace {

using zvtest::FakeDrivers;

using DriverFileTest = BridgeTest;

TEST_F(DriverFileTest, RetriesOfARefusingDriverKeepOneReferenceToItsLibrary) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  zvtest::AddFakeDriver(Env, "fr1", 1);
  WriteDriver("kassa.ini", "fr0");
  Write("paramxml.xml", "<xmlConfig/>");
  FakeDrivers[0].InitResult = 5;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(InitFisc("kassa.ini"));
  // Each retry loads before it releases the reference of the try before, so the library stays in memory.
  EXPECT_EQ(Env.Loads, (std::vector<std::string>{"fr0", "fr0", "fr0"}));
  EXPECT_EQ(Env.Unloads, (std::vector<std::string>{"fr0", "fr0"}));
  EXPECT_EQ(Env.References("fr0"), 1);
  EXPECT_EQ(FakeDrivers[0].InitXml.size(), 3u);

  // A retry whose library no longer loads keeps nothing of the old one, entry points included.
  WriteDriver("kassa.ini", "missing");
  EXPECT_FALSE(InitFisc("kassa.ini"));
  TFiscRegDriver* d = BridgeState().DriverList.Objects(0);
  EXPECT_EQ(d->DrvHandle, nullptr);
  EXPECT_EQ(d->ZFKDone, nullptr);
  EXPECT_EQ(Env.Unloads.size(), 3u);

  // Another library named on the next try: the object holds that one alone, and Done releases it.
  WriteDriver("kassa.ini", "fr1");
  FakeDrivers[1].InitResult = 7;
  EXPECT_FALSE(InitFisc("kassa.ini"));
  DoDone();
  EXPECT_EQ(Env.Unloads, (std::vector<std::string>{"fr0", "fr0", "fr0", "fr1"}));
  EXPECT_EQ(Env.References("fr0"), 0);
  EXPECT_EQ(Env.References("fr1"), 0);
  EXPECT_EQ(FakeDrivers[1].DoneCalls, 1);
}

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

}  // namespace
