/*
 * Runs PrintUniReport against the recording ZFKFiscalDocument and checks both the document that
 * arrives and what the host gets back. Init builds a driver from a few ini lines and clears the
 * log; a test then sets the answer in g, makes the call and reads g, the log, LastResultText and
 * the fake's drawer list. The fake calls share g, so reports made in one test add up there until
 * it is reset.
 */
#include "bridge/Reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/PrintingFake_test.h"

namespace {

using printingfake::g;

using ReportsTest = PrintingTest;

// One report and its outcome. NotReady outweighs Code: a Z report answering 205 gives 205, but 999
// once NotReady is set. The open-shift report turns 205 into 0, and opens no drawer even on
// success.
struct ReportCase {
  TReportType Type;
  int32_t Code;
  bool NotReady;
  std::string Settings;
  int32_t Result;
  std::vector<int32_t> Drawers;
};

TEST_F(ReportsTest, ResultsAndTheDrawer) {
  const ReportCase cases[] = {
      {rtX, 0, false, "", 0, {1}},
      {rtX, 0, false, "CashDrawerNumber=3\r\n", 0, {3}},
      {rtX, 0, false, "OpenCashDrawerAfterEndFiscal=0\r\n", 0, {}},
      {rtX, 12, false, "", 12, {}},
      {rtZ, 0, false, "", 0, {1}},
      {rtZ, 0, true, "", 999, {}},
      {rtZ, 205, false, "", 205, {}},
      {rtZ, 205, true, "", 999, {}},
      {rtOpenShiftReport, 205, false, "", 0, {}},
      {rtOpenShiftReport, 0, false, "", 0, {}},
      {rtOpenShiftReport, 205, true, "", 999, {}},
      {rtOpenShiftReport, 3, false, "", 3, {}},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Type) + " answering " + std::to_string(c.Code) + (c.NotReady ? ", not ready" : "") +
                 " " + c.Settings);
    DoDone();
    TFiscRegDriver* d = Init(c.Settings);
    ASSERT_NE(d, nullptr);
    // The answer fields are set after this reset, which would put them back to 0 and false.
    g = printingfake::Calls{};
    g.DocumentResult = c.Code;
    g.NotReady = c.NotReady;
    EXPECT_EQ(PrintUniReport(d, c.Type, ""), c.Result);
    // The text keeps the driver's own code where the result differs: 205 with NotReady gives 999
    // but leaves "205".
    EXPECT_EQ(d->LastResultText, std::to_string(c.Code));
    EXPECT_EQ(fakefr::g[0].Drawers, c.Drawers);
    EXPECT_TRUE(Log.Has("[PrintUniReport " + std::string(c.Type == rtX ? "X" : c.Type == rtZ ? "Z" : "OpenShiftReport") +
                        "]: result = " + std::to_string(c.Result)));
    EXPECT_EQ(g.Documents.size(), 1u);
    // The drawer list is the fake driver's, so resetting g does not empty it.
    fakefr::g[0].Drawers.clear();
  }
}

TEST_F(ReportsTest, DocumentWholeWithHostOperatorEscapedOnceAndNoLogo) {
  TFiscRegDriver* d = Init("IsPrintLogo=1\r\nOperatorId=A&B\r\nFRSleep=35\r\nTextHeader=Кафе\r\n");
  // "/A" in a parameter value stands for an ampersand, which the document then carries as "&amp;";
  // the log line checked below keeps the string as it was given.
  EXPECT_EQ(PrintUniReport(d, rtZ, "&CASHIERNAME=Кафе /A Ко&CASHIERCODE=\"7\""), 0);
  ASSERT_EQ(g.Documents.size(), 1u);
  EXPECT_EQ(g.Documents[0],
            R"(<FiscalDocument DocType="Report"><Header><Restaurant Code="0" Name="Abonement"/><Operator Id="A&amp;B" Code="&quot;7&quot;" Name="Кафе &amp; Ко"/><Station Id="0" Code="0" Name="Abonement"/><Unfiscal><TextBlock><![CDATA[Кафе]]></TextBlock></Unfiscal></Header><Report ReportType="Z"/></FiscalDocument>)");
  EXPECT_EQ(g.FieldsIn, std::vector<int32_t>{0});
  EXPECT_EQ(g.Buffers, std::vector<std::string>{"none"});
  EXPECT_TRUE(g.StatusFresh);
  EXPECT_EQ(g.Numbers, std::set<int32_t>{1});
  EXPECT_TRUE(PEnv.Sleeps.empty()) << "no pause before a report";
  EXPECT_EQ(Log.Lines().front(), "[PrintUniReport Z]: ParamStr = &CASHIERNAME=Кафе /A Ко&CASHIERCODE=\"7\"");
  EXPECT_TRUE(Log.Has("[PrintUniReport Z]: ZFKFiscalDocumentResult = 0"));
}

TEST_F(ReportsTest, EachExportNamesItsReportType) {
  TFiscRegDriver* d = Init("");
  PrintUniReport(d, rtX, "");
  PrintUniReport(d, rtOpenShiftReport, "");
  ASSERT_EQ(g.Documents.size(), 2u);
  EXPECT_NE(g.Documents[0].find(R"(<Report ReportType="X"/></FiscalDocument>)"), std::string::npos);
  EXPECT_NE(g.Documents[1].find(R"(<Report ReportType="OpenShiftReport"/></FiscalDocument>)"), std::string::npos);
}

TEST_F(ReportsTest, UninitialisedDriverAnswers999WithoutALogLine) {
  TFiscRegDriver* d = Init("");
  // The driver object stays in place, so this takes a different path from the null pointer below.
  d->Initialized = false;
  d->LastResultText = "kept";
  EXPECT_EQ(PrintUniReport(d, rtX, "&A=1"), 999);
  EXPECT_EQ(PrintUniReport(nullptr, rtZ, "&A=1"), 999);
  EXPECT_EQ(Log.Text(), "");
  EXPECT_EQ(d->LastResultText, "kept");
  EXPECT_TRUE(g.Documents.empty());
}

TEST_F(ReportsTest, WithoutTheDocumentEntryOnlyTheParamStrLineAndTheWait) {
  std::set<std::string> entries = fakefr::kAllEntries;
  entries.erase("ZFKFiscalDocument");
  TFiscRegDriver* d = Init("", entries);
  d->LastResultText = "kept";
  EXPECT_EQ(PrintUniReport(d, rtX, ""), 999);
  EXPECT_EQ(d->LastResultText, "kept");
  // Comparing the whole list shows that neither a ZFKFiscalDocumentResult line nor a result line
  // follows when there was no entry to call.
  EXPECT_EQ(Log.Lines(), (std::vector<std::string>{"[PrintUniReport X]: ParamStr = ", "[WaitBusy]: Begin",
                                                   "[WaitBusy]: Driver is not Busy", "[WaitBusy]: End"}));
  EXPECT_TRUE(fakefr::g[0].Drawers.empty());
}

}  // namespace
