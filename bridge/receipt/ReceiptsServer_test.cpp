// Receipts whose documents take numbers from the host's database: a debtor's invoice, a cancellation of an
// earlier invoice with its numbers, order and reason, and the committent's agent kind, against the test
// server of tools/firebird.sh. Linux only: there is no Firebird client under Wine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bridge/BridgeState.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/hostdb/HostAttach.h"
#include "bridge/hostdb/ServerFixture_test.h"
#include "bridge/receipt/ReceiptTestFixture_test.h"
#include "standins/host/HostDatabase.h"

namespace {


// Joins the receipt fixture to the test server. The expected values in the tests below, such as
// EXT-100 for order 100, come from the rows of its database.
class ReceiptServerTest : public OnTestServer<receipttest::ReceiptTest> {
 protected:
  // A driver whose fall-back connection is the test server (the driver file's reading set it).
  TFiscRegDriver* ServerDriver(const std::string& InitAnswer = "") {
    // Set before `Driver`, because the answer is taken in during the driver's initialisation; one
    // that mentions DeleteReceipt gives `DeleteDocType` the value "Deletion".
    zvtest::FakeDrivers[0].InitAnswer = InitAnswer;
    TFiscRegDriver* d = Driver();
    ConnectByName();
    return d;
  }
};

// A capturing log that also shows the test each query the lookups make, as its text is logged, before the
// query runs.
class QueryWatchLog : public zvtest::CaptureLog {
 public:
  // The callback runs inside the logging call, so whatever it does to the connection or the clock
  // has happened when the query starts. It depends on the exact wording of the logged line: with
  // another prefix `OnQuery` would stay silent and the tests' query counts would fail.
  QueryWatchLog() : CaptureLog(10) {}
  std::function<void(const std::string& SQL)> OnQuery;
  void BeforeWrite(const std::string& Msg, int8_t Level) override {
    CaptureLog::BeforeWrite(Msg, Level);
    const std::string prefix = "TixDB.MakeQuery SQLTEXT=";
    if (OnQuery && Msg.compare(0, prefix.size(), prefix) == 0) OnQuery(Msg.substr(prefix.size()));
  }
};

// True for either of the two queries that fetch an old invoice's numbers, so a cancellation meets
// it twice in the opening and twice in the closing.
bool AsksOldInvoice(const std::string& SQL) { return SQL.find("getnamedparamdef") != std::string::npos; }

// The item that both whole-document tests print: quantity 1.0 is written in thousandths as 1000,
// and price 100.0 in hundredths as 10000.
const char kItem[] =
    "<Item Id=\"0\" Name=\"Обед\" Code=\"\" Department=\"1\" DepartmentName=\"1\" Quantity=\"1000\" "
    "PricePerOne=\"10000\" PriceToPay=\"10000\" QuantityUnitType=\"0\" ForAdvance=\"0\" Value=\"10000\">"
    "<CustomData></CustomData> <RawTLVAttributes>  </RawTLVAttributes> <Taxes><Tax TaxRateIndex=\"1\" "
    "RateValue = \"1800\"/></Taxes></Item>";

// No document type is asked for: the payer alone turns the sale into an Invoice. Payer 2 supplies
// the INN and the name, order 100 the GlobalId.
TEST_F(ReceiptServerTest, DebtorsInvoiceCarriesTheDebtorAndTheOrder) {
  Env.NowValue = zplat::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
  TFiscRegDriver* d = ServerDriver();
  const char* params = "&ReceiptInstanceGUID=inv&Payer=2&OrderId=100";
  // All three calls get the same parameter string, since each finds the instance by the GUID in
  // it. ASSERT stops the test at the first failure, as a later call would work on a missing or
  // incomplete file.
  ASSERT_EQ(DoBeginFiscalReceipt(d, params), 0) << d->LastResultText;
  ASSERT_EQ(DoPrintReceiptItem(d, "Обед", 1.0, 100.0, 1, "", 1, params), 0);
  // The sum stands in the second place and so comes out as payment 2, CardSum1; the cancellation
  // below passes it in the first place and gets payment 1.
  ASSERT_EQ(DoEndFiscalReceipt(d, 0, 100.0, 0, 0, 0, params), 0);
  ASSERT_EQ(Sent().size(), 1u);
  // Compared byte for byte, blanks included. DocNumber is 1 here, where the opening had left the
  // mark {%DocNumber%} in the file.
  EXPECT_EQ(Sent()[0],
            "<FiscalDocument DocType=\"Invoice\" Options=\"\"><Header><Restaurant Code=\"0\" Name=\"Abonement\"/>"
            "<Operator Id=\"0\" Code=\"0\" Name=\"Abonement\" TaxPayerIdNum=\"\"/><Station Id=\"0\" Code=\"0\" "
            "Name=\"Abonement\"/><Unfiscal><TextBlock><![CDATA[Abonement]]></TextBlock></Unfiscal>"
            "<CustomProperties></CustomProperties></Header> <Invoice  INN=\"7701\"  Name=\"A&amp;B\" /> "
            "<Receipt DocNumber=\"1\" Guid=\"inv\" LastBill=\"1\" Time=\"2024-03-05T14:07:09\"> <Order Table=\"\" "
            "GlobalId=\"EXT-100\">      <Operator Id=\"0\" Code=\"0\" Name=\"Abonement\" TaxPayerIdNum=\"\"/> "
            "</Order><Items>" +
                std::string(kItem) +
                "</Items><Payments><Payment Id=\"2\"  Name=\"CardSum1\" TypeIndex=\"2\" Value=\"10000\" />"
                "</Payments></Receipt></FiscalDocument>");
}

TEST_F(ReceiptServerTest, CancellationTakesTheOldInvoicesNumbersOrderAndReason) {
  Env.NowValue = zplat::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
  TFiscRegDriver* d = ServerDriver("<Answer>DeleteReceipt</Answer>");
  // The cancellation takes its DocType from this field, so a wrong value is caught here before any
  // document is built.
  ASSERT_EQ(d->DeleteDocType, "Deletion");
  // Old invoice 10 leads to receipt number 15, fiscal number 77 and order EXT-100; reason 1 leads
  // to code R1 and its name.
  const char* params = "&ReceiptInstanceGUID=del&typecheck=-1&OldInvoice=10&reason_delete=1";
  ASSERT_EQ(DoBeginFiscalReceipt(d, params), 0) << d->LastResultText;
  ASSERT_EQ(DoPrintReceiptItem(d, "Обед", 1.0, 100.0, 1, "", 1, params), 0);
  ASSERT_EQ(DoEndFiscalReceipt(d, 100.0, 0, 0, 0, 0, params), 0);
  // The link to the old receipt stands in the document twice, once from the opening and once
  // inside Deletion from the closing. The two differ in the blanks before Guid, two in the first
  // and one in the second, so the shared text begins only after it.
  const std::string link = " >  <CustomProperties> \t\t\t<CustomProp> \t\t\t<Name>OrderGlobalFiscalID</Name> \t\t\t"
                           "<Data>EXT-100</Data> \t\t\t</CustomProp> \t\t</CustomProperties> </LinkReceipt>";
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0],
            "<FiscalDocument DocType=\"Deletion\" Options=\"\"><Header><Restaurant Code=\"0\" Name=\"Abonement\"/>"
            "<Operator Id=\"0\" Code=\"0\" Name=\"Abonement\" TaxPayerIdNum=\"\"/><Station Id=\"0\" Code=\"0\" "
            "Name=\"Abonement\"/><Unfiscal><TextBlock><![CDATA[Abonement]]></TextBlock></Unfiscal>"
            "<CustomProperties></CustomProperties></Header><LinkReceipt Number=\"15\" FiscalDocNum=\"77\"  "
            "Guid=\"del\"" + link + "<Reason  Id=\"1\" Code=\"R1\" Name=\"Ошибка кассира\" />"
            "<Receipt DocNumber=\"1\" Guid=\"del\" LastBill=\"1\" Time=\"2024-03-05T14:07:09\"> <Order Table=\"\" "
            "GlobalId=\"EXT-100\">      <Operator Id=\"0\" Code=\"0\" Name=\"Abonement\" TaxPayerIdNum=\"\"/> "
            "</Order><Items>" +
                std::string(kItem) +
                "</Items><Deletion Time=\"2024-03-05T14:07:09\"><LinkReceipt Number=\"15\" FiscalDocNum=\"77\" "
                "Guid=\"del\"" + link + "<Operator Code=\"0\" Name=\"Abonement\"/></Deletion><Payments>"
                "<Payment Id=\"1\"  Name=\"Наличными\" TypeIndex=\"1\" Value=\"10000\" /></Payments></Receipt>"
                "</FiscalDocument>");
}

// Which number is asked first cannot be seen in a normal head, so the test makes the first query
// fail and looks at which attribute stays empty.
TEST_F(ReceiptServerTest, OpeningAsksTheOldReceiptNumberBeforeTheCheckNumber) {
  TFiscRegDriver* d = ServerDriver("<Answer>DeleteReceipt</Answer>");
  QueryWatchLog log;
  // Installed after the driver is ready, so the queries of its initialisation are not counted. The
  // log is declared before this guard and therefore outlives it.
  zvtest::ScopedGlobalLog current(&log);
  int asked = 0;
  // The connection drops just as the first of the old invoice's two numbers is asked: that number stays
  // empty, and the second finds the connection made again.
  log.OnQuery = [&](const std::string& SQL) {
    // The count goes up only for old-invoice queries, because && skips the increment for others;
    // the connection is closed at the first one only.
    if (AsksOldInvoice(SQL) && ++asked == 1) CreateGlobalDB().Database->ForceClose();
  };
  ASSERT_EQ(DoBeginFiscalReceipt(d, "&ReceiptInstanceGUID=del&typecheck=-1&OldInvoice=10"), 0) << d->LastResultText;
  // A lost first number neither stops the second query nor fails the opening.
  EXPECT_EQ(asked, 2);
  // With the order reversed, FiscalDocNum would be the empty one and Number would hold 15.
  EXPECT_NE(File("del").find("<LinkReceipt Number=\"\" FiscalDocNum=\"77\"  Guid=\"del\""), std::string::npos)
      << File("del");
}

TEST_F(ReceiptServerTest, ClosingAsksTheOldNumbersThenTheOrderAndTakesTheTimeLast) {
  Env.NowValue = zplat::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
  TFiscRegDriver* d = ServerDriver("<Answer>DeleteReceipt</Answer>");
  const char* params = "&ReceiptInstanceGUID=del&typecheck=-1&OldInvoice=10";
  ASSERT_EQ(DoBeginFiscalReceipt(d, params), 0) << d->LastResultText;
  ASSERT_EQ(DoPrintReceiptItem(d, "Обед", 1.0, 100.0, 1, "", 1, params), 0);
  // Watches from here on, so that the opening's own queries for the same numbers stay out of the
  // list.
  QueryWatchLog log;
  zvtest::ScopedGlobalLog current(&log);
  std::vector<std::string> asked;
  // Each query takes a second, and the connection drops as the first old number is asked.
  log.OnQuery = [&](const std::string& SQL) {
    asked.push_back(SQL);
    // The clock stands still otherwise, so the time in the document tells how many queries ran
    // before it was read.
    Env.Advance(1000);
    // The query is already in the list, so a size of 1 means the very first one.
    if (AsksOldInvoice(SQL) && asked.size() == 1) CreateGlobalDB().Database->ForceClose();
  };
  ASSERT_EQ(DoEndFiscalReceipt(d, 100.0, 0, 0, 0, 0, params), 0) << d->LastResultText;
  // ASSERT, because the four elements are read by index below.
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_TRUE(AsksOldInvoice(asked[0]));
  EXPECT_TRUE(AsksOldInvoice(asked[1]));
  EXPECT_NE(asked[2].find("i.orderid"), std::string::npos) << asked[2];
  EXPECT_NE(asked[3].find("o.extno"), std::string::npos) << asked[3];
  ASSERT_EQ(Sent().size(), 1u);
  // Four queries of one second move 14:07:09 to 14:07:13, so the closing takes its time after the
  // last of them. The empty Number again marks the query that lost its connection.
  EXPECT_NE(Sent()[0].find("<Deletion Time=\"2024-03-05T14:07:13\"><LinkReceipt Number=\"\" FiscalDocNum=\"77\" "
                           "Guid=\"del\" >  <CustomProperties> \t\t\t<CustomProp> \t\t\t<Name>OrderGlobalFiscalID"
                           "</Name> \t\t\t<Data>EXT-100</Data>"),
            std::string::npos)
      << Sent()[0];
}

TEST_F(ReceiptServerTest, CommittentGetsTheAgentKindOfTheOperation) {
  TFiscRegDriver* d = ServerDriver();
  ASSERT_EQ(DoBeginFiscalReceipt(d, "&ReceiptInstanceGUID=c"), 0);
  // A parameter string inside a parameter: "/E" stands for "=" and "/A" for "&", so the value
  // reads USE_COMMITTENT=1&INN=770123456789&name=Агент.
  const std::string committent = "&COMMITTENT_DATA=USE_COMMITTENT/E1/AINN/E770123456789/Aname/EАгент";
  ASSERT_EQ(DoPrintReceiptItem(d, "x", 1, 1, 1, "", 1, ("&ReceiptInstanceGUID=c&operation=1" + committent).c_str()), 0);
  // Operation 1 has agent kind 3 in the database, written as tag 1222 ahead of the committent's
  // INN in tag 1226.
  EXPECT_NE(File("c").find("<RawTLVAttributes>    <TLVU08 Id=\"1222\" Value=\"3\"/>   <TLVSTR Id=\"1226\" "
                           "Value=\"770123456789\"/>"),
            std::string::npos);
  // A disabled agent kind, none at all, or an operation id that is no number (bound, never pasted).
  for (const char* op : {"2", "3", "1 or 1=1"}) {
    SCOPED_TRACE(op);
    // The result is kept, not asserted, because the last operation id may make the call fail while
    // the other two must succeed.
    int32_t r = DoPrintReceiptItem(d, "x", 1, 1, 1, "", 1,
                                   ("&ReceiptInstanceGUID=c&operation=" + std::string(op) + committent).c_str());
    std::string doc = File("c");
    // Searched from the last item on, since the item printed for operation 1 is still in the file
    // with its TLVU08.
    if (r == 0) EXPECT_EQ(doc.find("TLVU08", doc.rfind("<Item ")), std::string::npos);
    else EXPECT_EQ(std::string(op), "1 or 1=1");  // the database refuses the text as an id
  }
}

TEST_F(ReceiptServerTest, DatabaseThatDoesNotAnswerFailsTheOpeningWithThePendingError) {
  TFiscRegDriver* d = ServerDriver();
  // Changed after `ServerDriver`, because reading the driver file sets the connection; the set-up
  // thus works and the lookup of payer 2 is what fails.
  BridgeState().DBName = server_.DsnOf("/nonexistent/nowhere.fdb");
  EXPECT_EQ(DoBeginFiscalReceipt(d, "&ReceiptInstanceGUID=x&Payer=2"), 999);
  EXPECT_EQ(d->LastResultText, "Ошибка получения данных из БД");
  EXPECT_TRUE(Log.Has("[BeginFiscalReceipt]: Ошибка получения данных из БД"));
  // The lookups come before the write, so a failed one leaves no partial head behind.
  EXPECT_EQ(File("x"), "");
  EXPECT_NE(GetReceiptList()->GuidFind("x"), nullptr);  // registered, counters cleared, nothing written
  // The host can get the message in two forms: bare as the last result text, and here behind the
  // heading for non-fiscal errors and a line break.
  EXPECT_EQ(GetLastErrorText(d), "Не фискальная ошибка (Zolvane.dll): \r\nОшибка получения данных из БД");
}

}  // namespace
