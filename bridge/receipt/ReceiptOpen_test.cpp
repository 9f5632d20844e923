/*
 * Drives `DoBeginFiscalReceipt` on the fake driver and checks the outcome in four places: the
 * instance file, the driver's counters, the log and the receipt list. `HeadOf` opens instance "h"
 * and reads the file back, so the head is judged as the next call of the receipt would find it.
 * The refusals show the order inside the opening: the driver check, then the registration, then
 * the write. The last test needs no driver, because the document type is read from the text alone.
 */
#include "bridge/receipt/ReceiptOpen.h"

#include <gtest/gtest.h>

#include <string>

#include "bridge/BridgeState.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/receipt/DocumentHead.h"
#include "bridge/receipt/ReceiptTestFixture_test.h"

namespace {

using receipttest::ReceiptTest;

// `HeadOf` puts the instance name first, so Params is either empty or starts with "&".
class OpenTest : public ReceiptTest {
 protected:
  // The head written for Params, the time of day fixed by the test clock.
  std::string HeadOf(TFiscRegDriver* d, const std::string& Params) {
    // EXPECT rather than ASSERT, because gtest's ASSERT needs a function that returns nothing.
    EXPECT_EQ(DoBeginFiscalReceipt(d, ("&ReceiptInstanceGUID=h" + Params).c_str()), 0);
    return File("h");
  }
};

// The head up to the end of its Header when neither the host nor the driver file names anything:
// ids and codes are "0", names "Abonement".
const char kDefaultHeader[] =
    "<FiscalDocument DocType=\"Receipt\" Options=\"\"><Header><Restaurant Code=\"0\" Name=\"Abonement\"/><Operator "
    "Id=\"0\" Code=\"0\" Name=\"Abonement\" TaxPayerIdNum=\"\"/><Station Id=\"0\" Code=\"0\" Name=\"Abonement\"/>"
    "<Unfiscal><TextBlock><![CDATA[Abonement]]></TextBlock></Unfiscal><CustomProperties></CustomProperties>"
    "</Header>";

TEST_F(OpenTest, SaleHeadAndWhatTheOpeningLeaves) {
  // The half second must neither show nor round up: the head says 14:07:09.
  Env.NowValue = zplat::EncodeDateTime(2024, 3, 5, 14, 7, 9, 500);
  TFiscRegDriver* d = Driver();
  d->ItemCount = 3;
  d->DiscountCount = 2;
  d->Total = 900;
  // Not zero on purpose: the opening clears the three counters above but leaves this one, which
  // `DoResetReceipt` clears.
  d->PendingBills = 4;
  Log.Clear();
  EXPECT_EQ(HeadOf(d, ""), std::string(kDefaultHeader) +
                               "<Receipt DocNumber=\"{%DocNumber%}\" Guid=\"h\" LastBill=\"1\" "
                               "Time=\"2024-03-05T14:07:09\"><Items>");
  EXPECT_EQ(d->CurrentInstance, "h");
  EXPECT_EQ(d->ItemCount, 0);
  EXPECT_EQ(d->DiscountCount, 0);
  EXPECT_EQ(d->Total, 0);
  EXPECT_EQ(d->PendingBills, 4);
  EXPECT_TRUE(Log.Has("[BeginFiscalReceipt] :: CALL. ParamStr = &ReceiptInstanceGUID=h"));
  EXPECT_TRUE(Log.Has("[BeginFiscalReceipt]: SetFiscalXML; Instance = h"));
  EXPECT_TRUE(Log.Has("[BeginFiscalReceipt] :: EXIT"));
  EXPECT_TRUE(Log.Has(File("h")));  // the whole head is logged
  // Opened again: the instance is reused and its file replaced.
  EXPECT_EQ(DoBeginFiscalReceipt(d, "&ReceiptInstanceGUID=h&CMD=CASHINPUT"), 0);
  EXPECT_EQ(GetReceiptList()->Count(), 1);
  // A cash document has no Items, so one found here would be left over from the sale head.
  EXPECT_EQ(File("h").find("<Items>"), std::string::npos);
}

TEST_F(OpenTest, OperatorTaxTypeLogoAndCashOperations) {
  TFiscRegDriver* d = Driver("OperatorName=A&B\r\nIsPrintLogo=1\r\nLogoName=7\r\nTextHeader=\r\n");
  std::string head = HeadOf(d, "&UseReceiptTaxType=1&ReceiptTaxType=2&CASHIERINN=7701<>");
  EXPECT_NE(head.find("<Operator Id=\"0\" Code=\"0\" Name=\"A&amp;B\" TaxPayerIdNum=\"7701<>\"/>"), std::string::npos);
  EXPECT_NE(head.find("<Unfiscal><Logo Number=\"7\"/><TextBlock></TextBlock></Unfiscal>"), std::string::npos);
  EXPECT_NE(head.find("LastBill=\"1\" Time=\"") , std::string::npos);
  EXPECT_NE(head.find("\" TaxType=\"2\"><Items>"), std::string::npos);
  // Neither 0 nor 5 lets the tax type through, though ReceiptTaxType is 2 both times.
  for (const char* other : {"&UseReceiptTaxType=0&ReceiptTaxType=2", "&UseReceiptTaxType=5&ReceiptTaxType=2"})
    EXPECT_EQ(HeadOf(d, other).find("TaxType"), std::string::npos) << other;
  // "/A" stands for "&" inside a value, so X/AY is read as X&Y and written as X&amp;Y. The command
  // is recognised in spite of its blanks and its case.
  head = HeadOf(d, "&CASHIERID=9&CASHIERCODE=\"c\"&CASHIERNAME=X/AY&CMD= cashOutput ");
  EXPECT_NE(head.find("<FiscalDocument DocType=\"CashInOut\""), std::string::npos);
  EXPECT_NE(head.find("<Operator Id=\"9\" Code=\"&quot;c&quot;\" Name=\"X&amp;Y\" TaxPayerIdNum=\"\"/>"),
            std::string::npos);
  EXPECT_EQ(head.substr(head.size() - 2), "\">");  // ends inside the Receipt element, no Items
}

TEST_F(OpenTest, RefusalsAndAFileThatCannotBeWritten) {
  TFiscRegDriver* d = Driver();
  d->Initialized = false;
  Log.Clear();
  EXPECT_EQ(DoBeginFiscalReceipt(d, "&ReceiptInstanceGUID=h"), 999);
  EXPECT_EQ(DoBeginFiscalReceipt(nullptr, "&ReceiptInstanceGUID=h"), 999);
  EXPECT_EQ(Log.Text(), "");
  EXPECT_EQ(GetReceiptList()->Count(), 0);

  d->Initialized = true;
  // The "/" makes `SetFiscalXML` refuse the name, which fails like any other write and so sets the
  // pending error.
  EXPECT_EQ(DoBeginFiscalReceipt(d, "&ReceiptInstanceGUID=../h"), 999);
  EXPECT_TRUE(BridgeState().NonFiscalErrorPending);
  EXPECT_NE(GetReceiptList()->GuidFind("../h"), nullptr);  // registered all the same
  FailWrites(true);
  EXPECT_EQ(DoBeginFiscalReceipt(d, "&ReceiptInstanceGUID=h"), 999);
  FailWrites(false);
  EXPECT_EQ(File("h"), "");
}

TEST(DocTypeTest, TypeOfAStoredDocument) {
  struct Case {
    const char* Xml;
    const char* Type;
  };
  const Case cases[] = {
      {"<FiscalDocument DocType=\"Invoice\" Options=\"\"><Header>", "Invoice"},
      {"junk<FiscalDocument Options=\"\" DocType=\"RECEIPT\">", "RECEIPT"},
      {"<FiscalDocument DocType=\"Receipt\"", ""},  // no ">"
      {"<FiscalDocument Options=\"\">", ""},
      {"<FiscalDocument DocType=Receipt>", ""},  // does not parse
      {"<FiscalDocument DocType=\"Чек\">", "Чек"},
      {"", ""},
  };
  for (const Case& c : cases) {
    // Starts as "old" to show that a text without a type empties the result instead of leaving it
    // alone.
    std::string type = "old";
    GetFiscalDocType(c.Xml, type);
    EXPECT_EQ(type, c.Type) << c.Xml;
  }
  // Case does not matter but the whole type must match: ReturnReceipt only ends in Receipt.
  EXPECT_TRUE(IsReceiptDocument(nullptr, "<FiscalDocument DocType=\"RECEIPT\">"));
  EXPECT_FALSE(IsReceiptDocument(nullptr, "<FiscalDocument DocType=\"ReturnReceipt\">"));
}

}  // namespace
