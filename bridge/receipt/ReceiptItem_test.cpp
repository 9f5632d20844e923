/*
 * Checks that one item call turns the host's amounts and parameters into the expected element
 * text, and that a refused item leaves the receipt as it was. The receipt tests open receipt `g`,
 * add items through `DoPrintReceiptItem`, then compare the stored document, the driver's counters,
 * the last error text and the log. State builds up inside a test: a written item moves `Total` and
 * `ItemCount`, so later expectations depend on the calls before them. The money tests near the end
 * call `recalcPriceAndDiscountCost` and `ComputeItemMoney` directly, without driver or receipt, so
 * a wrong amount can be told from a wrong element.
 */
#include "bridge/receipt/ReceiptItem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "bridge/BridgeState.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/receipt/Marking.h"
#include "bridge/receipt/ReceiptTestFixture_test.h"

namespace {

using receipttest::ReceiptTest;

class ItemTest : public ReceiptTest {
 protected:
  // Opens receipt `g` on a driver configured with MainLines. An item needs this stored document:
  // for an instance that was not opened the call ends with 999 and `FiscalXML is none`.
  TFiscRegDriver* Begin(const std::string& MainLines = "") {
    TFiscRegDriver* d = Driver(MainLines);
    EXPECT_EQ(DoBeginFiscalReceipt(d, "&ReceiptInstanceGUID=g"), 0);
    return d;
  }
  // Params is appended right after the GUID, so a non-empty value has to begin with `&`.
  int32_t Add(TFiscRegDriver* d, double Quantity, double Price, const std::string& Params = "",
              const char* Name = "Товар", int32_t VAT = 1) {
    return DoPrintReceiptItem(d, Name, Quantity, Price, VAT, "шт", 3, ("&ReceiptInstanceGUID=g" + Params).c_str());
  }
};

// One host call and the amounts its element must carry: quantity in thousandths, money in minor
// units, so 1.5 x 0.67 reads as 1500 and 67. Value is the line before its discount; TotalGrowth is
// what the receipt gains, as in 102 - 2 = 100.
struct MoneyCase {
  double Quantity, Price;
  const char* Params;
  int64_t IntQuantity, PricePerOne, PriceToPay;
  int QuantityUnitType;
  int64_t Value;
  const char* Discount;  // the Discount element's Value, "" for none
  int64_t TotalGrowth;
};

TEST_F(ItemTest, MoneyRuleTurnsTheHostsFloatsIntoTheItemsIntegers) {
  // In the second row Cost gives a line of 100, but 3000 x 33 / 1000 is only 99, so the price goes
  // up to 34, the value becomes 102 and a discount of -2 brings the growth back to 100. PriceToPay
  // keeps the host's 33. With a discount of 1.00 on 2 x 10.00 the price must cover 2000 + 100,
  // hence 2100 x 1000 / 2000 = 1050. Exact halves go to the even number, 12.5 to 12 and 37.5 to
  // 38, whereas 0.005 and 0.0005 are doubles slightly above their decimal value and round up to 1.
  const MoneyCase cases[] = {
      {3.0, 1.0, "", 3000, 100, 100, 0, 300, "", 300},
      {3.0, 0.33, "&Cost=1.00", 3000, 34, 33, 0, 102, "-2", 100},
      {1.5, 0.67, "&Cost=1.00", 1500, 67, 67, 41, 100, "", 100},  // 100.5 rounds to 100
      {0.333, 1.0, "", 333, 100, 100, 41, 33, "", 33},
      {2.0, 10.0, "&DiscountCost=-1.0", 2000, 1050, 1000, 0, 2100, "-100", 2000},
      {3.0, 0.34, "&Cost=1.01&DiscountCost=-0.50", 3000, 51, 34, 0, 203, "-102", 101},
      {1.0, 0.125, "", 1000, 12, 12, 0, 12, "", 12},
      {1.0, 0.375, "", 1000, 38, 38, 0, 38, "", 38},
      {1.0, 0.005, "", 1000, 1, 1, 0, 1, "", 1},
      {0.0005, 1.0, "", 1, 0, 100, 41, 0, "", 0},
      {0.0, 2.0, "", 1000, 200, 200, 0, 200, "", 200},  // no quantity counts as one
  };
  TFiscRegDriver* d = Begin();
  for (const MoneyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Quantity << " x " << c.Price << c.Params);
    // The driver's total runs on across the rows, so a row is judged by the difference it makes.
    int64_t before = d->Total;
    ASSERT_EQ(Add(d, c.Quantity, c.Price, c.Params), 0);
    pugi::xml_node item = LastItem("g");
    EXPECT_EQ(item.attribute("Quantity").as_llong(), c.IntQuantity);
    EXPECT_EQ(item.attribute("PricePerOne").as_llong(), c.PricePerOne);
    EXPECT_EQ(item.attribute("PriceToPay").as_llong(), c.PriceToPay);
    // Whole quantities carry 0; those with a fraction carry 41, the default of
    // `VolumeQuantityUnitType`.
    EXPECT_EQ(item.attribute("QuantityUnitType").as_int(), c.QuantityUnitType);
    EXPECT_EQ(item.attribute("Value").as_llong(), c.Value);
    // pugixml answers a missing node or attribute with an empty string, so the empty expectation
    // matches an item without a Discount element.
    EXPECT_STREQ(item.child("Discounts").child("Discount").attribute("Value").value(), c.Discount);
    EXPECT_EQ(d->Total - before, c.TotalGrowth);
  }
  // All eleven rows were written, and three carried a discount: the two with DiscountCost and the
  // one whose price was rounded up.
  EXPECT_EQ(d->ItemCount, 11);
  EXPECT_EQ(d->DiscountCount, 3);
  EXPECT_TRUE(Log.Has("[PrintReceiptItem]: Quantity = 1"));  // the last item came without a quantity
}

TEST_F(ItemTest, WholeItemTextAndItsLogLines) {
  TFiscRegDriver* d = Begin();
  // Items are appended to a text whose elements are still open, so the file must equal this head
  // plus the new element and nothing else.
  std::string head = File("g");
  Log.Clear();
  // The blanks around the name are trimmed, and the brackets in Code must come out escaped, since
  // a raw `<` inside an attribute is not well-formed XML.
  ASSERT_EQ(Add(d, 3.0, 0.33, "&Cost=1.00&Code=A<1>", " Сок "), 0);
  EXPECT_EQ(File("g"), head +
                           "<Item Id=\"0\" Name=\"Сок\" Code=\"A&lt;1&gt;\" Department=\"3\" DepartmentName=\"3\" "
                           "Quantity=\"3000\" PricePerOne=\"34\" PriceToPay=\"33\" QuantityUnitType=\"0\" "
                           "ForAdvance=\"0\" Value=\"102\"><CustomData></CustomData> <RawTLVAttributes>  "
                           "</RawTLVAttributes> <Taxes><Tax TaxRateIndex=\"1\" RateValue = \"1800\"/></Taxes>"
                           "<Discounts> <Discount Id=\"0\" Code=\"0\" Name=\"Скидка:\" Value=\"-2\" /></Discounts>"
                           "</Item>");
  for (const char* line :
       {"[PrintReceiptItem]: ***************Begin****************", "[PrintReceiptItem]: Description = Сок",
        "[PrintReceiptItem]: Quantity = 3", "[PrintReceiptItem]: UnitPrice = 0.33", "[PrintReceiptItem]: VATNumber = 1",
        "[PrintReceiptItem]: UnitMeasure = шт", "[PrintReceiptItem]: Section = 3",
        "[PrintReceiptItem]: Before recalcPriceAndDiscountCost IntUnitPrice = 33",
        "[PrintReceiptItem]: After recalcPriceAndDiscountCost IntUnitPrice = 34",
        "[PrintReceiptItem]: After recalcPriceAndDiscountCost DiscountValue = -2", "[PrintReceiptItem]: AddItemDiscount = True",
        "[PrintReceiptItem]: Before Total = 0", "[PrintReceiptItem]: After Total = 100",
        "[PrintReceiptItem]: Result = 0 (Result=True)", "[PrintReceiptItem]: ***************End****************"})
    EXPECT_TRUE(Log.Has(line)) << line;
}

// Quantities that round to zero or below would divide by zero and raise the price without end.
TEST_F(ItemTest, QuantityThatIsNotPositiveFailsBeforeAnythingIsWritten) {
  TFiscRegDriver* d = Begin();
  ASSERT_EQ(Add(d, 1.0, 1.0), 0);
  std::string doc = File("g");
  // -1.0 becomes -1000 thousandths, while 0.0001 and -0.0004 come to 0.1 and -0.4 and round to 0.
  // Unlike a quantity of exactly 0, none of them is replaced by one.
  for (double q : {-1.0, 0.0001, -0.0004}) {
    SCOPED_TRACE(q);
    EXPECT_EQ(Add(d, q, 1.0), 999);
    EXPECT_EQ(File("g"), doc);
    // `rfind` with position 0 is a starts-with test; the rest of the message is left open.
    EXPECT_EQ(d->LastResultText.rfind("Недопустимое количество товара: ", 0), 0u) << d->LastResultText;
  }
  EXPECT_EQ(d->Total, 100);
  EXPECT_EQ(d->ItemCount, 1);
}

// An item that fails at any step leaves the receipt's counters as they were, so the closing never pays
// for a line the register does not see.
TEST_F(ItemTest, FailedItemsLeaveTheCountersAsTheyWere) {
  TFiscRegDriver* d = Begin();
  // Puts 100, one item and one discount on the counters, so a later failure that resets or raises
  // any of them would show.
  ASSERT_EQ(Add(d, 1.0, 1.0, "&DiscountCost=-0.5"), 0);
  std::string doc = File("g");

  // No receipt was opened under this GUID, so there is no document to append to.
  EXPECT_EQ(DoPrintReceiptItem(d, "x", 1, 1, 1, "", 1, "&ReceiptInstanceGUID=other"), 999);
  EXPECT_EQ(d->LastResultText, "FiscalXML is none");
  EXPECT_TRUE(Log.Has("[PrintReceiptItem]: FiscalXML is none"));

  // The INN value is a single blank, which counts as not filled in. This failure is also recorded
  // in the bridge state, not just on the driver.
  EXPECT_EQ(Add(d, 1.0, 1.0, "&COMMITTENT_DATA=USE_COMMITTENT/E1/AINN/E "), 999);
  EXPECT_EQ(d->LastResultText, "Для коммитента не заполнено поле ИНН");
  EXPECT_TRUE(BridgeState().NonFiscalErrorPending);
  EXPECT_EQ(BridgeState().NonFiscalErrorText, "Для коммитента не заполнено поле ИНН");

  // The code has 13 digits before the `X`, one fewer than the 14 digits that the accepted codes in
  // the marking test start with.
  EXPECT_EQ(Add(d, 1.0, 1.0, "&FFD_TRUEMARK_CODE=0460701234567XABC"), 999);
  EXPECT_TRUE(Log.Text().find("> Error: ") != std::string::npos);

  // Here the item itself is valid and only writing the file fails. Counters raised before the
  // write would therefore be caught by the checks below.
  FailWrites(true);
  Log.Clear();
  EXPECT_EQ(Add(d, 1.0, 1.0, "&DiscountCost=-0.5"), 999);
  FailWrites(false);
  EXPECT_TRUE(Log.Has("[PrintReceiptItem]: Result = 999 (Result=False)"));

  EXPECT_EQ(File("g"), doc);
  EXPECT_EQ(d->Total, 100);
  EXPECT_EQ(d->ItemCount, 1);
  EXPECT_EQ(d->DiscountCount, 1);
  // The next item takes Id 1, directly after the first item's 0, so the failed attempts used up no
  // numbers.
  ASSERT_EQ(Add(d, 1.0, 2.0), 0);
  EXPECT_EQ(LastItem("g").attribute("Id").as_int(), 1);
}

// Steps whose true result lies beyond 64 bits refuse the item, naming the step, and leave the receipt as
// it was; products beyond 64 bits whose line fits are computed exactly.
TEST_F(ItemTest, AmountsBeyond64BitsAreRefusedNamingTheStep) {
  struct Case {
    double Quantity, Price;
    const char* Params;
    const char* Message;
  };
  // The first product is 1e18 x 1e10 / 1000 = 1e25. In the second, price and discount are 9e18
  // each and fit alone, but their sum does not. In the third, the cost is 9223372036854775750,
  // still below the limit of 9223372036854775807, and passes it only when the receipt's 100 is
  // added.
  const Case cases[] = {
      {1e15, 1e8, "", "IntQuantity * IntRawUnitPrice / 1000 = 10000000000000000000000000"},
      {1.0, 9e16, "&DiscountCost=-9e16", "|DiscountValue| + IntRawValue = 18000000000000000000"},
      {1.0, 1.0, "&Cost=92233720368547757.5", "Total + IntRawValue = 9223372036854775850"},
  };
  TFiscRegDriver* d = Begin();
  // The last refused case needs this 100 already in the total.
  ASSERT_EQ(Add(d, 1.0, 1.0), 0);
  const std::string doc = File("g");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    EXPECT_EQ(Add(d, c.Quantity, c.Price, c.Params), 999);
    EXPECT_EQ(d->LastResultText, std::string("Сумма вне 64-разрядного диапазона: ") + c.Message);
    EXPECT_EQ(File("g"), doc);
    EXPECT_EQ(d->Total, 100);
    EXPECT_EQ(d->ItemCount, 1);
  }
  // 4600000000000000 x 5000 = 2.3e19 is beyond 64 bits, but divided by 1000 the line is 2.3e16 and
  // fits, so the item must be accepted.
  ASSERT_EQ(Add(d, 4600000000000.0, 50.0), 0);
  pugi::xml_node item = LastItem("g");
  EXPECT_EQ(item.attribute("Quantity").as_llong(), 4600000000000000);
  EXPECT_EQ(item.attribute("PricePerOne").as_llong(), 5000);
  EXPECT_EQ(item.attribute("Value").as_llong(), 23000000000000000);
  EXPECT_EQ(d->Total, 23000000000000100);
}

TEST_F(ItemTest, ZeroPriceAndUninitialisedDriverChangeNothing) {
  TFiscRegDriver* d = Begin();
  std::string doc = File("g");
  EXPECT_EQ(Add(d, 1.0, 0.0), 0);
  EXPECT_EQ(Add(d, 1.0, 0.004), 0);  // rounds to a zero price too
  EXPECT_EQ(File("g"), doc);
  EXPECT_EQ(d->ItemCount, 0);
  // An uninitialised driver returns 0 before the first log line, hence the empty log expected
  // below.
  d->Initialized = false;
  Log.Clear();
  EXPECT_EQ(Add(d, 1.0, 1.0), 0);
  EXPECT_EQ(Log.Text(), "");
  EXPECT_EQ(DoPrintReceiptItem(nullptr, "x", 1, 1, 1, "", 1, ""), 0);
  d->Initialized = true;
  // With the setting off, a price of zero is a normal item and gets written with Value 0.
  d->IgnoreZeroPrice = false;
  ASSERT_EQ(Add(d, 1.0, 0.0), 0);
  EXPECT_EQ(LastItem("g").attribute("Value").as_int(), 0);
}

TEST_F(ItemTest, KindBarcodeCodeAndTaxSettings) {
  // MainLines may start a new section, but then whatever follows belongs to that section, so the
  // main settings have to come first. VAT number 7 maps to index 2, and 8 maps to a negative
  // index.
  TFiscRegDriver* d = Begin("CodeAsDescIfCodeIsNull=1\r\nDefaultTaxValue=12.5\r\nRateValue2=1000\r\n"
                            "[TranslateVATNumberToTaxIndex]\r\n7=2\r\n8=-1\r\n");
  // OperationInfo nests a parameter string: `/E` stands for `=` and `/A` for `&`. The doubled
  // `//A` ends up as a literal `&` inside the barcode, which the element then escapes.
  const std::string kinds = "&OperationInfo=FFD_ITEMKIND_CODE/E1/AFFD_PAYMENTKIND_CODE/E4/ABARCODE/E 46//A";
  ASSERT_EQ(Add(d, 1.0, 1.0, kinds, "Хлеб", 7), 0);
  pugi::xml_node item = LastItem("g");
  EXPECT_STREQ(item.attribute("ItemKind").value(), "1");
  EXPECT_STREQ(item.attribute("PaymentKind").value(), "4");
  // ForAdvance is left out when both the item kind and the payment kind are given.
  EXPECT_FALSE(item.attribute("ForAdvance"));
  EXPECT_EQ(std::string(item.attribute("Code").value()), item.attribute("Name").value());
  EXPECT_NE(File("g").find("<Barcodes><Barcode Value=\"46&amp;\" Multiplier=\"1.000\"/></Barcodes>"), std::string::npos);
  EXPECT_NE(File("g").find("<Taxes><Tax TaxRateIndex=\"2\" RateValue = \"1000\" TaxValue=\"12.5\" /></Taxes>"),
            std::string::npos);
  ASSERT_EQ(Add(d, 1.0, 1.0, "&OperationInfo=FFD_ITEMKIND_CODE/E1", "Хлеб", 8), 0);
  item = LastItem("g");
  EXPECT_STREQ(item.attribute("ForAdvance").value(), "0");  // one kind alone is not enough
  EXPECT_EQ(item.child("Taxes").child("Tax").attribute("TaxRateIndex").as_int(), 1);  // negative: TaxIndexDef
  // 9 has no mapping and is used as the index itself; the tax is still written, with a rate of 0.
  ASSERT_EQ(Add(d, 1.0, 1.0, "", "Хлеб", 9), 0);
  EXPECT_EQ(LastItem("g").child("Taxes").child("Tax").attribute("RateValue").as_int(), 0);  // outside 0 to 6
}

TEST_F(ItemTest, MarkingTLVFormsAndTheCommittentBlock) {
  TFiscRegDriver* d = Begin();
  // The first 14 digits are stored as a six-byte number, 04607012345678 being hexadecimal
  // 0430A755974E, and the remaining `ABC` follows as its character codes 414243. The marking data
  // goes out in base64.
  ASSERT_EQ(Add(d, 1.0, 1.0, "&FFD_TRUEMARK_CODE=04607012345678ABC&trueMarkData=0104607012345678"), 0);
  std::string doc = File("g");
  EXPECT_NE(doc.find("> <MarkingData   Value=\"MDEwNDYwNzAxMjM0NTY3OA==\"  NoOnline=\"0\"/><CustomData></CustomData> "
                     "<RawTLVAttributes> <TLVBIN Id=\"1162\" Value=\"444D0430A755974E000000414243\"/> "
                     "</RawTLVAttributes> "),
            std::string::npos)
      << doc;
  // A weighed item with a bare GTIN as its marking data.
  ASSERT_EQ(Add(d, 0.5, 1.0, "&trueMarkData=04607012345678"), 0);
  // No FFD_TRUEMARK_CODE was passed this time, so the 1162 value is built from the marking data
  // and ends with the same six bytes. The companion TLVs 1191 and 1260 appear, and NoOnline
  // changes to 1.
  doc = File("g");
  EXPECT_NE(doc.find(" <MarkingData  EstimatedStatus=\"2\"   Value=\"MDQ2MDcwMTIzNDU2Nzg=\"  NoOnline=\"1\"/>"
                     "<CustomData></CustomData> <RawTLVAttributes> <TLVBIN Id=\"1162\" Value=\"490E0430A755974E\"/>"
                     "<TLVSTR Id=\"1191\" Value=\"mode=horeca\"/><STLV Id=\"1260\"><TLVSTR Id=\"1262\" Value=\"030\"/>"
                     "<TLVSTR Id=\"1263\" Value=\"26.03.2022\"/><TLVSTR Id=\"1264\" Value=\"477\"/><TLVSTR Id=\"1265\" "
                     "Value=\"mode=horeca\"/></STLV> </RawTLVAttributes> "),
            std::string::npos)
      << doc;
  // The ten-digit INN is padded with blanks to twelve characters. PHONE2 supplies the phone
  // although PHONES is filled too, and the lower-case `fullname` is still recognised.
  ASSERT_EQ(Add(d, 1.0, 1.0,
                "&COMMITTENT_DATA=USE_COMMITTENT/E1/AINN/E 7701234567 /APHONE2/E+7900/APHONES/Ex/Afullname/EA<B"),
            0);
  EXPECT_NE(File("g").find("<RawTLVAttributes>    <TLVSTR Id=\"1226\" Value=\"7701234567  \"/>   <STLV Id=\"1224\"> "
                           "\t\t<TLVSTR Id=\"1171\" Value=\"+7900\"/> \t\t<TLVSTR Id=\"1225\" Value=\"A&lt;B\"/> "
                           "\t</STLV> </RawTLVAttributes> "),
            std::string::npos);
}

// The discount's taxes sit inside the Discount element, so the document stays well-formed.
TEST_F(ItemTest, DiscountWithTaxesKeepsTheItemWellFormed) {
  TFiscRegDriver* d = Begin("DiscWithTaxes=1\r\n");
  ASSERT_EQ(Add(d, 2.0, 10.0, "&DiscountCost=-1.0&DiscountCode=7"), 0);
  pugi::xml_node item = LastItem("g");
  // A document broken by the nested taxes could not give back a usable item, so this stops the
  // test before the details are read.
  ASSERT_TRUE(item);
  pugi::xml_node discount = item.child("Discounts").child("Discount");
  EXPECT_EQ(discount.attribute("Value").as_int(), -100);
  EXPECT_STREQ(discount.attribute("Code").value(), "7");
  EXPECT_EQ(discount.child("Taxes").child("Tax").attribute("TaxRateIndex").as_int(), 1);
  // With taxes inside, the Discount needs its own closing tag instead of the self-closing form
  // used without them.
  EXPECT_NE(File("g").find("Value=\"-100\" ><Taxes><Tax TaxRateIndex=\"1\" RateValue = \"1800\"/></Taxes></Discount>"
                           "</Discounts></Item>"),
            std::string::npos);
}

TEST_F(ItemTest, ExtraParamsReplaceTheHostsKeys) {
  // Code competes with the host's value and must win, while DiscountProcent is a key the host does
  // not send and is simply added.
  Write("zolvane.ini", "[Dravel]\r\nDravelWithOutDB=1\r\n[PrintReceiptItem.ExtraParams]\r\nCode=FromIni\r\n"
                      "DiscountProcent=15\r\n");
  TFiscRegDriver* d = Begin("DiscountText=\r\nAddItemDiscount=1\r\n");
  // With no discount text configured, the discount is named after the percentage, `15%`.
  d->DiscountText.clear();
  ASSERT_EQ(Add(d, 2.0, 10.0, "&Code=FromHost&DiscountCost=-1.0"), 0);
  pugi::xml_node item = LastItem("g");
  EXPECT_STREQ(item.attribute("Code").value(), "FromIni");
  EXPECT_STREQ(item.child("Discounts").child("Discount").attribute("Name").value(), "15%");
  EXPECT_TRUE(Log.Has("[PrintReceiptItem]: ExtraParamStr = &Code=FromIni&DiscountProcent=15"));
}

TEST_F(ItemTest, DiscountDroppedWhenItemDiscountsAreOff) {
  TFiscRegDriver* d = Begin("AddItemDiscount=0\r\n");
  // The host's discount is ignored before the price is computed, so the line stays at 2 x 1000 and
  // is not raised to 2100.
  ASSERT_EQ(Add(d, 2.0, 10.0, "&DiscountCost=-1.0"), 0);
  pugi::xml_node item = LastItem("g");
  EXPECT_EQ(item.attribute("Value").as_int(), 2000);
  EXPECT_FALSE(item.child("Discounts"));
  // The host's -1.00 is dropped again, but raising 33 to 34 overshoots the cost by 2, and without
  // that correction the customer would be charged 102 instead of 100.
  ASSERT_EQ(Add(d, 3.0, 0.33, "&Cost=1.00&DiscountCost=-1.0"), 0);  // the rounding correction still shows
  EXPECT_EQ(LastItem("g").child("Discounts").child("Discount").attribute("Value").as_int(), -2);
}

// A marking-check library that refuses every code with its own code 5.
int32_t ZFK_STDCALL RefuseEveryCode(int32_t, const char*, const char** Answer) {
  // Static, because the caller reads the answer through the pointer after this function has
  // returned.
  static const char kAnswer[] = "<CheckCodesResponse ErrorCode=\"5\" ErrorMsg=\"Код выбыл из оборота\"/>";
  *Answer = kAnswer;
  // The call itself succeeds; the refusal travels only in the ErrorCode of the answer.
  return 0;
}

TEST_F(ItemTest, RefusedMarkingCodeAnswersTheLibrarysCodeAndKeepsTheReceipt) {
  // The marking-check library beside this one, in process.
  Env.AddModule(Path(kTrueMarkLibraryName), [](const std::string& Name) {
    // Only this one export is found; a lookup of another name gets null.
    return Name == "CheckAccessModeXMLCall" ? reinterpret_cast<void*>(&RefuseEveryCode) : nullptr;
  });
  TFiscRegDriver* d = Begin();
  // An item without a marking code goes through even though the library refuses every code.
  ASSERT_EQ(Add(d, 1.0, 1.0), 0);
  std::string doc = File("g");
  // The result is the library's own 5, which lets the host tell a refused code from the general
  // failure 999.
  EXPECT_EQ(Add(d, 1.0, 1.0, "&FFD_TRUEMARK_CODE=04607012345678ABC&trueMarkData=0104607012345678"), 5);
  EXPECT_EQ(BridgeState().MarkingErrorCode, 5);
  EXPECT_EQ(d->LastResultText, "Код выбыл из оборота");
  EXPECT_EQ(File("g"), doc);
  EXPECT_EQ(d->ItemCount, 1);
  EXPECT_EQ(d->Total, 100);
  EXPECT_EQ(GetLastErrorText(d), "Не фискальная ошибка (Zolvane.dll): \r\nКод выбыл из оборота");
  // A return is not checked at all.
  ASSERT_EQ(DoBeginFiscalReceipt(d, "&ReceiptInstanceGUID=g&typecheck=-1"), 0);
  // The same code and library now pass, because the receipt was opened again with `typecheck=-1`.
  EXPECT_EQ(Add(d, 1.0, 1.0, "&FFD_TRUEMARK_CODE=04607012345678ABC&trueMarkData=0104607012345678"), 0);
  // The earlier 5 must not linger once an item has succeeded.
  EXPECT_EQ(BridgeState().MarkingErrorCode, 0);
}

TEST(ItemRecalcTest, PriceEndsAsTheSmallestThatCoversTheLine) {
  // The line needs 100 x 1000 = 100000. 33 x 3000 gives 99000, 34 x 3000 gives 102000, and the
  // surplus of 2000 thousandths becomes a discount of 2.
  int64_t price = 33, discount = 0;
  EXPECT_TRUE(recalcPriceAndDiscountCost(price, discount, 100, 3000));
  EXPECT_EQ(price, 34);
  EXPECT_EQ(discount, -2);
  // 1050 x 2000 equals (100 + 2000) x 1000 exactly, so neither value may change.
  price = 1050, discount = -100;
  EXPECT_FALSE(recalcPriceAndDiscountCost(price, discount, 2000, 2000));
  price = 10, discount = 0;  // starting low only costs more rounds
  EXPECT_TRUE(recalcPriceAndDiscountCost(price, discount, 100, 3000));
  EXPECT_EQ(price, 34);
}

// Quantity times price passes 64 bits long before the line does.
TEST(ItemRecalcTest, ProductsBeyond64BitsAreExact) {
  struct Case {
    int64_t Price, Discount, RawValue, Quantity;
    bool Changed;
    int64_t WantPrice, WantDiscount;
  };
  // The second row has to reach 10000000000000000 x 1000 = 1e19, above the 64-bit limit of about
  // 9.22e18. Price 3333333333 falls 1e9 short, one more unit overshoots by 2e9, and divided by
  // 1000 that is the discount of 2000000.
  const Case cases[] = {
      {10000000000, 0, 10000000000000000, 1000000000, false, 10000000000, 0},
      {3333333333, 0, 10000000000000000, 3000000000, true, 3333333334, -2000000},
      {5000, -1, 23000000000000000, 4600000000000000, true, 5001, -4600000000001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Quantity << " x " << c.Price);
    int64_t price = c.Price, discount = c.Discount;
    EXPECT_EQ(recalcPriceAndDiscountCost(price, discount, c.RawValue, c.Quantity), c.Changed);
    EXPECT_EQ(price, c.WantPrice);
    EXPECT_EQ(discount, c.WantDiscount);
  }
  // With a quantity of one thousandth the price would have to be 9e21, so the function must throw
  // rather than wrap around or loop.
  int64_t price = std::numeric_limits<int64_t>::max(), discount = 0;  // the covering price does not fit
  EXPECT_THROW(recalcPriceAndDiscountCost(price, discount, 9000000000000000000, 1), Exception);
}

}  // namespace

namespace {

// The same amounts as the items above, computed without a receipt.
TEST(ItemMoneyTest, AmountsAloneMatchTheItemsElement) {
  struct Case {
    double Quantity, Price, Cost, DiscountCost;
    bool AddItemDiscount;
    int64_t IntQuantity, IntUnitPrice, IntRawUnitPrice;
    int32_t QuantityUnitType;
    int64_t IntValue, DiscountValue, Total;
  };
  // Total starts at 0 in each row, so the expected Total is the item's own growth. With item
  // discounts off the price stays 1000 and the -1.00 has no effect.
  const Case cases[] = {
      {3.0, 1.0, 0, 0, true, 3000, 100, 100, 0, 300, 0, 300},
      {3.0, 0.33, 1.00, 0, true, 3000, 34, 33, 0, 102, -2, 100},
      {1.5, 0.67, 1.00, 0, true, 1500, 67, 67, 41, 100, 0, 100},
      {0.333, 1.0, 0, 0, true, 333, 100, 100, 41, 33, 0, 33},
      {2.0, 10.0, 0, -1.0, true, 2000, 1050, 1000, 0, 2100, -100, 2000},
      {3.0, 0.34, 1.01, -0.50, true, 3000, 51, 34, 0, 203, -102, 101},
      {1.0, 0.125, 0, 0, true, 1000, 12, 12, 0, 12, 0, 12},
      {1.0, 0.005, 0, 0, true, 1000, 1, 1, 0, 1, 0, 1},
      {0.0005, 1.0, 0, 0, true, 1, 0, 100, 41, 0, 0, 0},
      {2.0, 10.0, 0, -1.0, false, 2000, 1000, 1000, 0, 2000, 0, 2000},  // item discounts off
      {4600000000000.0, 50.0, 0, 0, true, 4600000000000000, 5000, 5000, 0, 23000000000000000, 0,
       23000000000000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Quantity << " x " << c.Price << " cost " << c.Cost << " discount "
                                    << c.DiscountCost);
    // A fresh input per row keeps the defaults for the fields not set here, among them 100 minor
    // units and a fractional unit type of 41.
    TItemMoneyInput in;
    in.Quantity = c.Quantity;
    in.UnitPrice = c.Price;
    in.Cost = c.Cost;
    in.DiscountCost = c.DiscountCost;
    in.AddItemDiscount = c.AddItemDiscount;
    const TItemMoney money = ComputeItemMoney(in, false);
    EXPECT_FALSE(money.Skipped);
    EXPECT_EQ(money.IntQuantity, c.IntQuantity);
    EXPECT_EQ(money.IntUnitPrice, c.IntUnitPrice);
    EXPECT_EQ(money.IntRawUnitPrice, c.IntRawUnitPrice);
    EXPECT_EQ(money.QuantityUnitType, c.QuantityUnitType);
    EXPECT_EQ(money.IntValue, c.IntValue);
    EXPECT_EQ(money.DiscountValue, c.DiscountValue);
    EXPECT_EQ(money.Total, c.Total);
  }
}

TEST(ItemMoneyTest, ZeroPriceSkipsAndBadAmountsThrow) {
  TItemMoneyInput in;
  // 0.004 x 100 is 0.4 and rounds to 0, so the check applies to the rounded price and not to the
  // host's number.
  in.UnitPrice = 0.004;  // rounds to a zero price
  EXPECT_TRUE(ComputeItemMoney(in, false).Skipped);
  in.IgnoreZeroPrice = false;
  EXPECT_FALSE(ComputeItemMoney(in, false).Skipped);
  in.UnitPrice = 1.0;
  in.Quantity = -1.0;
  EXPECT_THROW(ComputeItemMoney(in, false), Exception);
  // Restores a valid quantity, so that the amount is the only thing left to throw.
  in.Quantity = 1.0;
  in.Total = 100;
  // The `L` suffix matters: doubles of this size are 16 apart and would lose the .5. As written,
  // the cost alone fits into 64 bits and only the sum with Total exceeds them.
  in.Cost = 92233720368547757.5L;
  EXPECT_THROW(ComputeItemMoney(in, false), Exception);
}

}  // namespace
