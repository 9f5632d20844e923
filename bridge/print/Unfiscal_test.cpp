#include "bridge/print/Unfiscal.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "bridge/driver/Zolvane.h"
#include "bridge/print/PrintingFixture_test.h"
#include "database/uixExceptions.h"

namespace {

const std::string kTB =
    R"(<TextBlock FontNum="1"  Bold="0"  BigHeight="0"  BigWidth="0"  Inverted="0"  Tapes="1">)";
// A block without logo: the text block holding Text, then BarCode.
std::string Block(int Cut, const std::string& Text, const std::string& BarCode = "") {
  return "<Unfiscal Slip=\"0\" CutAfter=\"" + std::to_string(Cut) + "\">" + kTB + Text + "</TextBlock>" + BarCode +
         "</Unfiscal>";
}
std::string CData(const std::string& S) { return "<![CDATA[" + S + "]]>"; }
const std::string kCode39 =
    R"(<BarCode Width="2"  Height="100"  Type="Code-39"  TextPosition="Bottom"  CorrectionLevel="15%"  Value = "4601234567890"/>)";

using UnfiscalTest = PrintingTest;

enum class Call { Line, Text };

struct PrintCase {
  const char* Name;
  std::string Settings;  // lines of "Main", and possibly further sections
  Call Via;
  std::string Input;
  std::string ParamStr;
  std::vector<std::string> Expected;  // the blocks the register received, whole
};

std::string Noc = "CutAfterPrint=0\r\n";

class UnfiscalBlocks : public UnfiscalTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(UnfiscalBlocks, RegisterReceivesTheseBlocks) {
  const PrintCase& c = GetParam();
  TFiscRegDriver* d = Init(c.Settings);
  ASSERT_NE(d, nullptr);
  int32_t r = c.Via == Call::Line ? DoPrintLine(d, c.Input.c_str(), c.ParamStr.c_str())
                                  : DoPrintText(d, c.Input.c_str(), c.ParamStr.c_str());
  EXPECT_EQ(r, 0);
  EXPECT_EQ(Blocks(), c.Expected);
  for (const zvtest::UnfiscalCall& p : fr().Prints) EXPECT_EQ(p.Reserved, 0);
  if (!c.Expected.empty()) {
    EXPECT_EQ(fr().Numbers, std::set<int32_t>{1});
  }
}

const std::string kQr = "CutAfterPrint=0\r\n[Barcode]\r\nType=QrCode\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, UnfiscalBlocks,
    ::testing::Values(
        PrintCase{"Line", Noc, Call::Line, "Hello", "",
                  {R"(<Unfiscal Slip="0" CutAfter="0"><TextBlock FontNum="1"  Bold="0"  BigHeight="0"  BigWidth="0"  Inverted="0"  Tapes="1"><![CDATA[Hello]]></TextBlock></Unfiscal>)"}},
        PrintCase{"LineTrimmedAndCutByCmd", Noc, Call::Line, "  Hello \r\n", "&CMD= cutcheck ",
                  {Block(1, CData("Hello"))}},
        PrintCase{"LineCutByLowerCaseMarker", Noc, Call::Line, "Hello<esc cut>", "",
                  {Block(1, CData("Hello"))}},
        PrintCase{"LineMarkerAloneIsAnEmptySectionWithACut", Noc, Call::Line, "<ESC CUT>", "",
                  {Block(1, "<![CDATA[]]>")}},
        PrintCase{"BlankLineIsAnEmptyBlock", Noc, Call::Line, "   ", "", {Block(0, "")}},
        PrintCase{"CutAfterPrintCutsEveryBlock", "", Call::Line, "Hello", "", {Block(1, CData("Hello"))}},
        PrintCase{"MarkupInTextPrintsAsItIs", Noc, Call::Text, "a<b>&c]]>d", "",
                  {Block(0, "<![CDATA[a<b>&c]]]]><![CDATA[>d]]>")}},
        PrintCase{"CmdCutcheckCutsPlainText", Noc, Call::Text, "Hello", "&CMD=CUTCHECK", {Block(1, CData("Hello"))}},
        PrintCase{"CutMarkerInTheMiddle", Noc, Call::Text, "A<ESC CUT>B", "",
                  {Block(1, CData("A")), Block(1, CData("B"))}},
        PrintCase{"CutMarkerAtTheEndAddsNoBlock", Noc, Call::Text, "A<ESC CUT>  ", "", {Block(1, CData("A"))}},
        PrintCase{"PiecesAreTrimmedAndABlankOneIsAnEmptyBlock", Noc, Call::Text, "A <ESC CUT>\r\n<ESC CUT> B", "",
                  {Block(1, CData("A")), Block(1, ""), Block(1, CData("B"))}},
        PrintCase{"TextThatIsOnlyTheMarkerPrintsNothing", Noc, Call::Text, "<ESC CUT>", "", {}},
        PrintCase{"OwnCutMarker", Noc + "EscCut=#CUT#\r\n", Call::Text, "A#CUT#B<ESC CUT>", "",
                  {Block(1, CData("A")), Block(1, CData("B<ESC CUT>"))}},
        PrintCase{"EmptyCutMarkerCutsNothing", Noc + "EscCut=\r\n", Call::Text, "A<ESC CUT>B", "",
                  {Block(0, CData("A<ESC CUT>B"))}},
        PrintCase{"Barcode", Noc, Call::Text, "AB<bc>4601234567890</bc>CD", "", {Block(0, CData("ABCD"), kCode39)}},
        PrintCase{"BarcodeValueTrimmed", Noc, Call::Text, "<bc> 12 </bc>x", "",
                  {Block(0, CData("x"),
                         R"(<BarCode Width="2"  Height="100"  Type="Code-39"  TextPosition="Bottom"  CorrectionLevel="15%"  Value = "12"/>)")}},
        PrintCase{"OnlyTheFirstBarcodeButEveryCopyRemoved", Noc, Call::Text,
                  "<bc>4601234567890</bc>-<BC>4601234567890</Bc>-<bc>99</bc>", "",
                  {Block(0, CData("--<bc>99</bc>"), kCode39)}},
        PrintCase{"QRBarcode", kQr, Call::Text, "AB<bc>4601234567890</bc>CD", "",
                  {Block(0, CData("ABCD"),
                         R"(<BarCode   Height="100"  Type="QrCode"  CorrectionLevel="15%"  Value = "4601234567890"/>)")}},
        PrintCase{"OwnBarcodeSettings",
                  Noc + "[Barcode]\r\nWidth=3\r\nHeight=80\r\nType=EAN13\r\nTextPosition=None\r\nCorrectionLevel=7%\r\n"
                        "BarcodeBegin=[[\r\nBarcodeEnd=]]\r\n",
                  Call::Line, "x[[123]]", "",
                  {Block(0, CData("x"),
                         R"(<BarCode Width="3"  Height="80"  Type="EAN13"  TextPosition="None"  CorrectionLevel="7%"  Value = "123"/>)")}},
        PrintCase{"EmptyMarkersStay", Noc, Call::Text, "A<bc></bc>B", "", {Block(0, CData("A<bc></bc>B"))}},
        PrintCase{"BeginMarkerWithoutEndStays", Noc, Call::Text, "A<bc>123", "", {Block(0, CData("A<bc>123"))}},
        PrintCase{"MarkersInOtherCaseStay", Noc, Call::Text, "<BC>x</BC>", "", {Block(0, CData("<BC>x</BC>"))}},
        PrintCase{"BarcodeMarkersSwitchedOff", Noc + "[Barcode]\r\nEscBarcodeEnable=0\r\n", Call::Text, "<bc>1</bc>",
                  "", {Block(0, CData("<bc>1</bc>"))}},
        PrintCase{"Logo", Noc + "IsUnfiscalPrintLogo=1\r\nLogoName=7\r\n", Call::Line, "Hi", "",
                  {R"(<Unfiscal Slip="0" CutAfter="0"><Logo Number="7"/>)" + kTB + CData("Hi") + "</TextBlock></Unfiscal>"}},
        PrintCase{"PreparedBlockWrittenOutAgain", Noc, Call::Text,
                  "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Unfiscal CutAfter=\"0\" Slip='0'>"
                  "<TextBlock Bold=\"1\">Привет &amp; &#1046;<![CDATA[<x>]]></TextBlock><BarCode Value=\"1\"/></Unfiscal>",
                  "&CMD=CUTCHECK",
                  {"<Unfiscal CutAfter=\"0\" Slip=\"0\"><TextBlock Bold=\"1\">Привет &amp; Ж<![CDATA[<x>]]></TextBlock>"
                   "<BarCode Value=\"1\"/></Unfiscal>"}},
        PrintCase{"PreparedBlockCutUnderCutAfterPrint", "", Call::Text,
                  "<Unfiscal CutAfter=\"0\"><TextBlock>A</TextBlock></Unfiscal>", "",
                  {"<Unfiscal CutAfter=\"1\"><TextBlock>A</TextBlock></Unfiscal>"}},
        PrintCase{"PreparedBlockWithoutCutAfterGetsOne", "", Call::Text, "<Unfiscal Slip=\"0\">A</Unfiscal>", "",
                  {"<Unfiscal Slip=\"0\" CutAfter=\"1\">A</Unfiscal>"}},
        PrintCase{"PreparedBlockWithoutCutAfterStaysSo", Noc, Call::Text, "<Unfiscal>A &lt;ESC CUT&gt; B</Unfiscal>", "",
                  {"<Unfiscal>A &lt;ESC CUT&gt; B</Unfiscal>"}},
        PrintCase{"MarkerAsATagIsNotWellFormed", Noc, Call::Text, "<Unfiscal>A<ESC CUT>B</Unfiscal>", "",
                  {Block(1, CData("<Unfiscal>A")), Block(1, CData("B</Unfiscal>"))}},
        PrintCase{"NotWellFormedIsPlainText", Noc, Call::Text, "<Unfiscal><TextBlock>A</Unfiscal>", "",
                  {Block(0, CData("<Unfiscal><TextBlock>A</Unfiscal>"))}},
        PrintCase{"TwoRootsArePlainText", Noc, Call::Text, "<Unfiscal/><Unfiscal/>", "",
                  {Block(0, CData("<Unfiscal/><Unfiscal/>"))}},
        PrintCase{"OtherRootIsPlainText", Noc, Call::Text, "<unfiscal>A</unfiscal>", "",
                  {Block(0, CData("<unfiscal>A</unfiscal>"))}}),
    [](const ::testing::TestParamInfo<PrintCase>& i) { return std::string(i.param.Name); });

TEST_F(UnfiscalTest, BlockGoesInUtf8AfterTheBusyWaitAndTheConfiguredPause) {
  TFiscRegDriver* d = Init(Noc + "FRSleep=35\r\n");
  fr().BusyPolls = 1;
  EXPECT_EQ(DoPrintLine(d, "Привет", ""), 0);
  ASSERT_EQ(fr().Prints.size(), 1u);
  EXPECT_NE(fr().Prints[0].Block.find(U8(u8"<![CDATA[Привет]]>")), std::string::npos);
  EXPECT_EQ(Env.Sleeps, (std::vector<uint32_t>{1000, 35}));
  std::vector<std::string> lines = Log.Lines();
  auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  EXPECT_LT(at("[UnfiscalPrint]: Begin WaitForBusy"), at("[UnfiscalPrint]: End WaitForBusy"));
  EXPECT_LT(at("[UnfiscalPrint]: End WaitForBusy"), at("[UnfiscalPrint]: ZFKUnfiscalPrint is ready"));
  EXPECT_TRUE(Log.Has("[PrintLine]: ZFKUnfiscalPrintResult = 0"));
}

TEST_F(UnfiscalTest, NegativePauseSettingPausesNotAtAll) {
  TFiscRegDriver* d = Init(Noc + "FRSleep=-5\r\n");
  EXPECT_EQ(DoPrintLine(d, "x", ""), 0);
  EXPECT_EQ(Env.Sleeps, std::vector<uint32_t>{0});
}

TEST_F(UnfiscalTest, RefusedPrintGivesItsCodeAndLeavesItAsTheLastResult) {
  TFiscRegDriver* d = Init(Noc);
  fr().UnfiscalResult = 0;
  fr().UnfiscalResult.Then(12);
  EXPECT_EQ(DoPrintLine(d, "x", ""), 12);
  EXPECT_EQ(d->LastResultText, "12");
  fr().UnfiscalResult = 0;
  fr().UnfiscalResult.Then(5).Then(0).Then(7);
  EXPECT_EQ(DoPrintText(d, "A<ESC CUT>B<ESC CUT>C", ""), 7);
  EXPECT_EQ(d->LastResultText, "7");
  fr().UnfiscalResult = 0;
  fr().UnfiscalResult.Then(7).Then(0);
  EXPECT_EQ(DoPrintText(d, "A<ESC CUT>B", ""), 0);  // an earlier piece's failure is not reported
}

TEST_F(UnfiscalTest, WithoutThePrintEntryNothingIsSentAndTheCallerStores999) {
  std::set<std::string> entries = zvtest::kAllEntries;
  entries.erase("ZFKUnfiscalPrint");
  TFiscRegDriver* d = Init(Noc + "FRSleep=35\r\n", entries);
  EXPECT_EQ(UnfiscalPrint(d, "x", "", 0), 999);
  EXPECT_TRUE(Env.Sleeps.empty());
  d->LastResultText = "before";
  EXPECT_EQ(DoPrintLine(d, "x", ""), 999);
  EXPECT_EQ(d->LastResultText, "999");
  EXPECT_EQ(DoPrintText(d, "A<ESC CUT>B", ""), 999);
  EXPECT_EQ(DoPrintText(d, "<Unfiscal/>", ""), 999);
  EXPECT_TRUE(Blocks().empty());
}

TEST_F(UnfiscalTest, UninitialisedOrMissingDriverAnswers999WithoutALogLine) {
  TFiscRegDriver* d = Init(Noc);
  d->Initialized = false;
  d->LastResultText = "kept";
  EXPECT_EQ(DoPrintLine(d, "x", ""), 999);
  EXPECT_EQ(DoPrintText(d, "x", ""), 999);
  EXPECT_EQ(DoPrintLine(nullptr, "x", ""), 999);
  EXPECT_EQ(DoPrintText(nullptr, nullptr, nullptr), 999);
  EXPECT_EQ(d->LastResultText, "kept");
  EXPECT_EQ(Log.Text(), "");
  EXPECT_TRUE(Blocks().empty());
}

TEST_F(UnfiscalTest, AtMost255PiecesArePrinted) {
  TFiscRegDriver* d = Init(Noc);
  std::string text;
  for (int i = 1; i <= 300; ++i) text += (i > 1 ? "<ESC CUT>" : "") + std::to_string(i);
  EXPECT_EQ(DoPrintText(d, text.c_str(), ""), 0);
  ASSERT_EQ(Blocks().size(), 255u);
  EXPECT_EQ(Blocks().back(), Block(1, CData("255")));
}

TEST_F(UnfiscalTest, TextThatIsNotXmlIsRecordedAsAFailedLoad) {
  TFiscRegDriver* d = Init(Noc);
  CreateIBExceptionList();
  EXPECT_EQ(DoPrintText(d, "Hello", ""), 0);
  FreeIBExceptionList();
  EXPECT_NE(Log.Text().find("PROCNAME=PrintTextAsPreparedXml"), std::string::npos);
  EXPECT_FALSE(Log.Has("PrintTextAsPreparedXml : XML load true"));
  EXPECT_EQ(Blocks(), (std::vector<std::string>{Block(0, CData("Hello"))}));
}

// A text that parses but holds no element is no prepared block and no failed load: it prints as plain text.
TEST_F(UnfiscalTest, TextWithoutARootElementIsPlainTextWithoutAnExceptionRecord) {
  struct Case {
    const char* Text;
    std::string Block;
  };
  const Case cases[] = {
      {"", Block(0, "")},
      {" \r\n ", Block(0, "")},
      {"<!-- note -->", Block(0, CData("<!-- note -->"))},
      {"<?xml version=\"1.0\"?>", Block(0, CData("<?xml version=\"1.0\"?>"))},
  };
  TFiscRegDriver* d = Init(Noc);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    fr().Prints.clear();
    Log.Clear();
    CreateIBExceptionList();
    EXPECT_EQ(DoPrintText(d, c.Text, ""), 0);
    FreeIBExceptionList();
    EXPECT_EQ(Log.Text().find("PROCNAME=PrintTextAsPreparedXml"), std::string::npos) << Log.Text();
    EXPECT_TRUE(Log.Has("PrintTextAsPreparedXml : XML load true"));
    EXPECT_EQ(Blocks(), std::vector<std::string>{c.Block});
  }
}

TEST_F(UnfiscalTest, PreparedBlockKeepsTheMessageOfItsOwnFailure) {
  TFiscRegDriver* d = Init(Noc);
  fr().UnfiscalResult = 0;
  fr().UnfiscalResult.Then(33);
  int32_t result = -1;
  EXPECT_TRUE(PrintTextAsPreparedXml("<Unfiscal/>", result));
  EXPECT_EQ(result, 33);
  EXPECT_EQ(d->LastResultText, "33");
  EXPECT_TRUE(Log.Has("PrintTextAsPreparedXml : XML load true"));
  EXPECT_TRUE(Log.Has("[UnfiscalPrintPreparedXML]: UnfiscalXML = <Unfiscal/>"));
  EXPECT_TRUE(Log.Has("[UnfiscalPrintPreparedXML]: ZFKUnfiscalPrintResult = 33"));
}

TEST_F(UnfiscalTest, BarcodeValueGivenByTheCallerLeavesTheMarkers) {
  TFiscRegDriver* d = Init(Noc);
  EXPECT_EQ(UnfiscalPrint(d, "<bc>1</bc>", "4601234567890", 0), 0);
  EXPECT_EQ(UnfiscalPrint(d, "", "", 1), 0);
  EXPECT_EQ(Blocks(), (std::vector<std::string>{Block(0, "<bc>1</bc>", kCode39), Block(1, "")}));
}

TEST_F(UnfiscalTest, DiscOrPremOnlyLogsItsArguments) {
  EXPECT_EQ(DoDisc_OR_Prem(-12.5, 3, "C1", "Скидка", "&A=1"), 0);
  EXPECT_EQ(Log.Lines(), (std::vector<std::string>{"[Disc_OR_Prem]: Sum = -12.5", "[Disc_OR_Prem]: SumItem = 3",
                                                   "[Disc_OR_Prem]: Code = C1", "[Disc_OR_Prem]: Name = Скидка",
                                                   "[Disc_OR_Prem]: ParamStr = &A=1"}));
}

}  // namespace
