#include "bridge/Lifecycle.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/print/Reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/print/PrintingFixture_test.h"

namespace {

using ReportsTest = PrintingTest;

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
    zvtest::ResetFakeDrivers();
    TFiscRegDriver* d = Init(c.Settings);
    ASSERT_NE(d, nullptr);
    zvtest::DocumentReply reply{.Result = c.Code};
    reply.Status.NotReady = c.NotReady ? 1 : 0;
    fr().Document = reply;
    EXPECT_EQ(PrintUniReport(d, c.Type, ""), c.Result);
    EXPECT_EQ(d->LastResultText, std::to_string(c.Code));
    EXPECT_EQ(fr().Drawers, c.Drawers);
    EXPECT_TRUE(Log.Has("[PrintUniReport " + std::string(c.Type == rtX ? "X" : c.Type == rtZ ? "Z" : "OpenShiftReport") +
                        "]: result = " + std::to_string(c.Result)));
    EXPECT_EQ(fr().Documents.size(), 1u);
  }
}

TEST_F(ReportsTest, DocumentWholeWithHostOperatorEscapedOnceAndNoLogo) {
  TFiscRegDriver* d = Init("IsPrintLogo=1\r\nOperatorId=A&B\r\nFRSleep=35\r\nTextHeader=Кафе\r\n");
  EXPECT_EQ(PrintUniReport(d, rtZ, "&CASHIERNAME=Кафе /A Ко&CASHIERCODE=\"7\""), 0);
  ASSERT_EQ(Documents().size(), 1u);
  EXPECT_EQ(Documents()[0],
            R"(<FiscalDocument DocType="Report"><Header><Restaurant Code="0" Name="Abonement"/><Operator Id="A&amp;B" Code="&quot;7&quot;" Name="Кафе &amp; Ко"/><Station Id="0" Code="0" Name="Abonement"/><Unfiscal><TextBlock><![CDATA[Кафе]]></TextBlock></Unfiscal></Header><Report ReportType="Z"/></FiscalDocument>)");
  const zvtest::DocumentCall& call = fr().Documents[0];
  EXPECT_TRUE(call.HasFields);
  EXPECT_EQ(call.FieldsFilled, 0);
  EXPECT_EQ(call.BufferSize, 0);
  EXPECT_TRUE(call.StatusFresh);
  uint32_t buffer = call.Status.XMLBuffer;  // packed: copied before it is compared
  EXPECT_EQ(buffer, 0u);
  EXPECT_EQ(fr().Numbers, std::set<int32_t>{1});
  EXPECT_TRUE(Env.Sleeps.empty()) << "no pause before a report";
  EXPECT_EQ(Log.Lines().front(), "[PrintUniReport Z]: ParamStr = &CASHIERNAME=Кафе /A Ко&CASHIERCODE=\"7\"");
  EXPECT_TRUE(Log.Has("[PrintUniReport Z]: ZFKFiscalDocumentResult = 0"));
}

TEST_F(ReportsTest, EachExportNamesItsReportType) {
  TFiscRegDriver* d = Init("");
  PrintUniReport(d, rtX, "");
  PrintUniReport(d, rtOpenShiftReport, "");
  ASSERT_EQ(Documents().size(), 2u);
  EXPECT_NE(Documents()[0].find(R"(<Report ReportType="X"/></FiscalDocument>)"), std::string::npos);
  EXPECT_NE(Documents()[1].find(R"(<Report ReportType="OpenShiftReport"/></FiscalDocument>)"), std::string::npos);
}

TEST_F(ReportsTest, UninitialisedDriverAnswers999WithoutALogLine) {
  TFiscRegDriver* d = Init("");
  d->Initialized = false;
  d->LastResultText = "kept";
  EXPECT_EQ(PrintUniReport(d, rtX, "&A=1"), 999);
  EXPECT_EQ(PrintUniReport(nullptr, rtZ, "&A=1"), 999);
  EXPECT_EQ(Log.Text(), "");
  EXPECT_EQ(d->LastResultText, "kept");
  EXPECT_TRUE(fr().Documents.empty());
}

TEST_F(ReportsTest, WithoutTheDocumentEntryOnlyTheParamStrLineAndTheWait) {
  std::set<std::string> entries = zvtest::kAllEntries;
  entries.erase("ZFKFiscalDocument");
  TFiscRegDriver* d = Init("", entries);
  d->LastResultText = "kept";
  EXPECT_EQ(PrintUniReport(d, rtX, ""), 999);
  EXPECT_EQ(d->LastResultText, "kept");
  EXPECT_EQ(Log.Lines(), (std::vector<std::string>{"[PrintUniReport X]: ParamStr = ", "[WaitBusy]: Begin",
                                                   "[WaitBusy]: Driver is not Busy", "[WaitBusy]: End"}));
  EXPECT_TRUE(fr().Drawers.empty());
}

}  // namespace
