// Receipts through the built library against the simulated register: the documents are compared byte for
// byte as the register received them (decoded from UTF-8), with the time of day replaced by «Now» after
// its form is checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "standins/simfr/Module.h"
#include "tests/kit/HostFolder.h"
#include "tests/kit/HostFpu.h"
#include "tests/kit/HostLibrary.h"
#include "tests/kit/Journal.h"
#include "zolvane/Zolvane.h"

namespace {

using simfr::Module;
using zvtest::HostFolder;
using zvtest::JournalEntry;

// Pointers to the library's exports, filled in by Load at run time. The types come from the
// declarations in Zolvane.h through decltype, which never evaluates its operand, so a changed
// signature shows up at compile time while nothing here has to be linked against the functions.
struct ReceiptApi {
  decltype(&::Init) Init;
  decltype(&::Done) Done;
  decltype(&::BeginFiscalReceipt) BeginFiscalReceipt;
  decltype(&::PrintReceiptItem) PrintReceiptItem;
  decltype(&::EndFiscalReceipt) EndFiscalReceipt;
  decltype(&::ReturnGoods) ReturnGoods;
  decltype(&::ResetReceipt) ResetReceipt;
  decltype(&::GetLastErrorMessageEx) GetLastErrorMessageEx;
  decltype(&::Command) Command;
};

// The head of a sale with the driver defaults and no other keys.
std::string Head(const std::string& DocType, const std::string& Guid, const std::string& Number,
                 const std::string& Between = "") {
  // Receipt is left open on purpose: callers append the items and payments and the closing tags
  // themselves. Between lands after Header and before Receipt, where the link of a return or
  // deletion goes. Spaces count, since the documents are compared byte for byte.
  return "<FiscalDocument DocType=\"" + DocType +
         "\" Options=\"\"><Header><Restaurant Code=\"0\" Name=\"Abonement\"/><Operator Id=\"0\" Code=\"0\" "
         "Name=\"Abonement\" TaxPayerIdNum=\"\"/><Station Id=\"0\" Code=\"0\" Name=\"Abonement\"/><Unfiscal>"
         "<TextBlock><![CDATA[Abonement]]></TextBlock></Unfiscal><CustomProperties></CustomProperties></Header>" +
         Between + "<Receipt DocNumber=\"" + Number + "\" Guid=\"" + Guid + "\" LastBill=\"1\" Time=\"«Now»\">";
}

// Numbers is the ready attribute text with quantity, prices and line value. Rest follows Taxes
// inside the item, which is where a discount block is expected.
std::string ItemXml(int Id, const std::string& Name, const std::string& Numbers, const std::string& Rest = "") {
  return "<Item Id=\"" + std::to_string(Id) + "\" Name=\"" + Name + "\" Code=\"\" Department=\"1\" DepartmentName=\"1\" " +
         Numbers + "><CustomData></CustomData> <RawTLVAttributes>  </RawTLVAttributes> <Taxes><Tax TaxRateIndex=\"1\" "
         "RateValue = \"1800\"/></Taxes>" + Rest + "</Item>";
}

// Value is in minor units, so 30.00 is 3000. Change is written as a second cash payment with a
// negative value.
std::string Cash(int64_t Value) {
  return "<Payment Id=\"1\"  Name=\"Наличными\" TypeIndex=\"1\" Value=\"" + std::to_string(Value) + "\" />";
}

// Each test calls Load first, works through api_ and then reads back what arrived, either as
// documents in the register's journal or as files in the instance folder.
class ReceiptsE2E : public ::testing::Test {
 protected:
  ~ReceiptsE2E() override { library_.reset(); }

  // The settings must be on disk before the library is loaded and initialised, so all files are
  // written first. With Initialise false the library is loaded but Init is left to the test.
  void Load(const std::string& Scenario, const std::string& MainLines = "", const std::string& Zolvane = "",
            bool Initialise = true) {
    folder_.InstallRegister(ZV_SIMFR_PATH);
    folder_.Write("fr.scenario", Scenario);
    // MainLines stand ahead of the [userInterface] header and so stay outside that section. Each
    // line passed in needs its own line break, or it would run into the header.
    folder_.WriteDriverFile("fr.ini", "fr" + std::string(zvtest::kLibSuffix),
                            "FRSleep=0\r\n" + MainLines + "[userInterface]\r\nshowMessage=0\r\n");
    // Text passed as Zolvane continues the [Dravel] section unless it opens a section of its own.
    folder_.Write("zolvane.ini", "[Merge]\r\nfr=fr.ini\r\n[Dravel]\r\nDravelWithOutDB=1\r\n" + Zolvane);
    folder_.Write("paramxml.xml", zvtest::kEmptyParamXml);
    library_ = folder_.LoadBridgeLibrary(ZV_ZOLVANE_PATH);
    ASSERT_TRUE(library_->Loaded());
    api_.Init = library_->Get<decltype(api_.Init)>("Init");
    api_.Done = library_->Get<decltype(api_.Done)>("Done");
    api_.BeginFiscalReceipt = library_->Get<decltype(api_.BeginFiscalReceipt)>("BeginFiscalReceipt");
    api_.PrintReceiptItem = library_->Get<decltype(api_.PrintReceiptItem)>("PrintReceiptItem");
    api_.EndFiscalReceipt = library_->Get<decltype(api_.EndFiscalReceipt)>("EndFiscalReceipt");
    api_.ReturnGoods = library_->Get<decltype(api_.ReturnGoods)>("ReturnGoods");
    api_.ResetReceipt = library_->Get<decltype(api_.ResetReceipt)>("ResetReceipt");
    api_.GetLastErrorMessageEx = library_->Get<decltype(api_.GetLastErrorMessageEx)>("GetLastErrorMessageEx");
    api_.Command = library_->Get<decltype(api_.Command)>("Command");
    // The exports have different function types, so they are cast to void* for one common check
    // before any of them is called.
    for (void* p : {reinterpret_cast<void*>(api_.Init), reinterpret_cast<void*>(api_.BeginFiscalReceipt),
                    reinterpret_cast<void*>(api_.PrintReceiptItem), reinterpret_cast<void*>(api_.EndFiscalReceipt),
                    reinterpret_cast<void*>(api_.ReturnGoods), reinterpret_cast<void*>(api_.ResetReceipt),
                    reinterpret_cast<void*>(api_.GetLastErrorMessageEx), reinterpret_cast<void*>(api_.Command)})
      ASSERT_NE(p, nullptr);
    if (Initialise) {
      ASSERT_TRUE(api_.Init());
    }
  }

  // The documents the register received, each with its time of day checked and replaced.
  std::vector<std::string> Documents() {
    // Only the form is checked, digit by digit. A time in another form does not match, stays in
    // the text as it is, and then fails the comparison with «Now».
    static const std::regex time("Time=\"\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\"");
    std::vector<std::string> out;
    // The journal holds other calls too. The documents keep the journal's order, so tests may rely
    // on docs[0] being the first one sent.
    for (const JournalEntry& e : folder_.Journal("fr"))
      if (e.Call == "ZFKFiscalDocument") {
        // EXPECT rather than ASSERT, because the fatal form can be used only in functions that
        // return void.
        EXPECT_EQ(e.Field("FieldsFilled"), "32");
        EXPECT_EQ(e.Field("XMLBuffer"), "none");
        out.push_back(std::regex_replace(e.Text("Document"), time, "Time=\"«Now»\""));
      }
    return out;
  }
  // With the error code passed in, a folder that does not exist gives an empty list instead of an
  // exception. The order of the names is unspecified, which does not matter while tests expect one
  // file at most.
  std::vector<std::string> InstanceFiles() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.File("tmp"), ec))
      names.push_back(entry.path().filename().string());
    return names;
  }
  // The host's buffered call into a buffer larger than any text here, as a host that skips the size query.
  std::string BufferedErrorText() {
    // The filler is not zero, so the first zero found was written by the call. The returned length
    // must equal the text up to that zero, without counting the zero itself.
    std::vector<char> buf(4096, '\x7F');
    int32_t n = api_.GetLastErrorMessageEx(buf.data());
    EXPECT_EQ(n, static_cast<int32_t>(std::string(buf.data()).size()));
    return buf.data();
  }
  // Fixes the arguments that these tests do not vary. Params carries the receipt's GUID and any
  // extra keys such as Cost or DiscountCost.
  int32_t Item(const char* Name, double Quantity, double Price, const std::string& Params) {
    return api_.PrintReceiptItem(Name, Quantity, Price, 1, "шт", 1, Params.c_str());
  }
  // The export gets a writable copy instead of the string's own bytes. The zeros added by resize
  // also terminate the command text.
  int32_t Command(const std::string& Params) {
    std::vector<char> host(Params.begin(), Params.end());
    host.resize(Params.size() + 1024, '\0');  // the host's buffer, with room for an answer
    return api_.Command(host.data());
  }
  // The other way to read the error: measure with null, then fetch into a buffer of that size plus
  // one for the terminator. No other export may be called between the two. Reading a pending error
  // uses it up.
  std::string LastError() {
    std::vector<char> text(static_cast<size_t>(api_.GetLastErrorMessageEx(nullptr)) + 1, '\0');
    api_.GetLastErrorMessageEx(text.data());
    return text.data();
  }

  // Declared before library_ and therefore destroyed after it, as members go in reverse order. The
  // pointers in api_ are usable only while library_ is held.
  HostFolder folder_;
  std::unique_ptr<Module> library_;
  ReceiptApi api_{};
};

TEST_F(ReceiptsE2E, SaleCarriesTheMoneyRuleToTheRegister) {
  // The register reports 41 as its last receipt, so the document must carry number 42.
  Load("Status.LastReceiptNum=41\n");
  const std::string g = "&ReceiptInstanceGUID=sale-1";
  ASSERT_EQ(api_.BeginFiscalReceipt(g.c_str()), 0);
  EXPECT_EQ(Item("Хлеб", 3.0, 1.0, g), 0);
  // A cost of 100 does not divide by 3, so the price goes out as 34. The line is then 3 * 34 =
  // 102, and a discount of 2 brings it back to 100. PriceToPay keeps the 33 that was passed in.
  EXPECT_EQ(Item("Сок", 3.0, 0.33, g + "&Cost=1.00"), 0);
  // Here 1.5 * 67 = 100.5 is sent as 100, which already equals the given cost, so no discount is
  // expected. The fractional quantity also changes QuantityUnitType from 0 to 41.
  EXPECT_EQ(Item("Сыр", 1.5, 0.67, g + "&Cost=1.00"), 0);
  EXPECT_EQ(Item("Чай", 0.333, 1.0, g), 0);
  // The discount is added to the line first: (2000 + 100) / 2 = 1050 for one, 2100 for the line,
  // less 100 leaves the 2000 due.
  EXPECT_EQ(Item("Суп", 2.0, 10.0, g + "&DiscountCost=-1.0"), 0);
  EXPECT_EQ(Item("Вода", 1.0, 0.0, g), 0);  // a zero price is left out
  // Due is 300 + 100 + 100 + 33 + 2000 = 2533. Paid is 3000, so 467 goes back as negative cash.
  EXPECT_EQ(api_.EndFiscalReceipt(30.0, 0, 0, 0, 0, g.c_str()), 0);

  // Discount ids count the discounts of the receipt, not its items: the second discount has id 1
  // although it belongs to item 4. The zero-priced item takes no id and leaves no trace.
  const std::string want =
      Head("Receipt", "sale-1", "42") + "<Items>" +
      ItemXml(0, "Хлеб", "Quantity=\"3000\" PricePerOne=\"100\" PriceToPay=\"100\" QuantityUnitType=\"0\" ForAdvance=\"0\" Value=\"300\"") +
      ItemXml(1, "Сок", "Quantity=\"3000\" PricePerOne=\"34\" PriceToPay=\"33\" QuantityUnitType=\"0\" ForAdvance=\"0\" Value=\"102\"",
             "<Discounts> <Discount Id=\"0\" Code=\"0\" Name=\"Скидка:\" Value=\"-2\" /></Discounts>") +
      ItemXml(2, "Сыр", "Quantity=\"1500\" PricePerOne=\"67\" PriceToPay=\"67\" QuantityUnitType=\"41\" ForAdvance=\"0\" Value=\"100\"") +
      ItemXml(3, "Чай", "Quantity=\"333\" PricePerOne=\"100\" PriceToPay=\"100\" QuantityUnitType=\"41\" ForAdvance=\"0\" Value=\"33\"") +
      ItemXml(4, "Суп", "Quantity=\"2000\" PricePerOne=\"1050\" PriceToPay=\"1000\" QuantityUnitType=\"0\" ForAdvance=\"0\" Value=\"2100\"",
             "<Discounts> <Discount Id=\"1\" Code=\"0\" Name=\"Скидка:\" Value=\"-100\" /></Discounts>") +
      "</Items><Payments>" + Cash(3000) + Cash(-467) + "</Payments></Receipt></FiscalDocument>";
  EXPECT_EQ(Documents(), std::vector<std::string>{want});
  // A receipt that was closed successfully must not leave its instance file behind.
  EXPECT_TRUE(InstanceFiles().empty());
}

TEST_F(ReceiptsE2E, SplitCardAndCashPaymentsWithChange) {
  Load("");
  const std::string g = "&ReceiptInstanceGUID=split";
  ASSERT_EQ(api_.BeginFiscalReceipt(g.c_str()), 0);
  ASSERT_EQ(Item("Обед", 1.0, 700.0, g), 0);
  // 700.00 due: 300 by the first card, 150 by the fourth, 300 in cash, 50 back.
  EXPECT_EQ(api_.EndFiscalReceipt(300.0, 300.0, 0, 0, 150.0, g.c_str()), 0);
  std::vector<std::string> docs = Documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_NE(docs[0].find("</Items><Payments><Payment Id=\"2\"  Name=\"CardSum1\" TypeIndex=\"2\" Value=\"30000\" />"
                         "<Payment Id=\"5\"  Name=\"CardSum4\" TypeIndex=\"5\" Value=\"15000\" />" +
                         Cash(30000) + Cash(-5000) + "</Payments></Receipt></FiscalDocument>"),
            std::string::npos)
      << docs[0];
  // The scenario is empty and names no last receipt, so numbering starts at 1.
  EXPECT_NE(docs[0].find("<Receipt DocNumber=\"1\""), std::string::npos);
}

TEST_F(ReceiptsE2E, ReturnReceiptIsClosedLikeASale) {
  Load("");
  // The key typecheck=-1 is what turns the receipt into a ReturnReceipt; the calls up to the
  // closing one are those of a sale.
  const std::string g = "&ReceiptInstanceGUID=ret&typecheck=-1";
  ASSERT_EQ(api_.BeginFiscalReceipt(g.c_str()), 0);
  ASSERT_EQ(Item("Хлеб", 1.0, 1.0, g), 0);
  EXPECT_EQ(api_.ReturnGoods(1.0, 0, 0, 0, 0, g.c_str()), 0);
  // The link points to the receipt's own GUID. Its tabs and double spaces belong to the expected
  // bytes and must not be tidied.
  const std::string link =
      "<LinkReceipt Number=\"\" FiscalDocNum=\"\"  Guid=\"ret\" >  <CustomProperties> \t\t\t<CustomProp> \t\t\t"
      "<Name>OrderGlobalFiscalID</Name> \t\t\t<Data></Data> \t\t\t</CustomProp> \t\t</CustomProperties> </LinkReceipt>";
  const std::string want =
      Head("ReturnReceipt", "ret", "1", link) + "<Items>" +
      ItemXml(0, "Хлеб", "Quantity=\"1000\" PricePerOne=\"100\" PriceToPay=\"100\" QuantityUnitType=\"0\" ForAdvance=\"0\" Value=\"100\"") +
      "</Items><Payments>" + Cash(100) + "</Payments></Receipt></FiscalDocument>";
  EXPECT_EQ(Documents(), std::vector<std::string>{want});
}

TEST_F(ReceiptsE2E, DeletionCarriesItsLinkTwice) {
  // Given this answer from the register, the same typecheck=-1 produces a Deletion instead of a
  // ReturnReceipt, although it is closed with EndFiscalReceipt.
  Load("InitXML.Answer=<Answer>DeleteReceipt</Answer>\n");
  // In a value, /A stands for an ampersand, which would otherwise start the next key. A/AB is
  // therefore read as A&B and appears escaped in the XML.
  const std::string g = "&ReceiptInstanceGUID=del&typecheck=-1&CASHIERNAME=A/AB";
  ASSERT_EQ(api_.BeginFiscalReceipt(g.c_str()), 0);
  ASSERT_EQ(Item("Хлеб", 1.0, 1.0, g), 0);
  EXPECT_EQ(api_.EndFiscalReceipt(1.0, 0, 0, 0, 0, g.c_str()), 0);
  // The two links differ only before this part: the first has two spaces in front of Guid, the one
  // inside Deletion has one.
  const std::string tail = " >  <CustomProperties> \t\t\t<CustomProp> \t\t\t<Name>OrderGlobalFiscalID</Name> \t\t\t"
                           "<Data></Data> \t\t\t</CustomProp> \t\t</CustomProperties> </LinkReceipt>";
  std::string head = Head("Deletion", "del", "1",
                          "<LinkReceipt Number=\"\" FiscalDocNum=\"\"  Guid=\"del\"" + tail);
  // The search includes TaxPayerIdNum because the restaurant has the same Name earlier in the
  // header. The 16 characters replaced are exactly Name="Abonement", quotes included.
  head.replace(head.find("Name=\"Abonement\" TaxPayerIdNum"), 16, "Name=\"A&amp;B\"");
  const std::string want =
      head + "<Items>" +
      ItemXml(0, "Хлеб", "Quantity=\"1000\" PricePerOne=\"100\" PriceToPay=\"100\" QuantityUnitType=\"0\" ForAdvance=\"0\" Value=\"100\"") +
      "</Items><Deletion Time=\"«Now»\"><LinkReceipt Number=\"\" FiscalDocNum=\"\" Guid=\"del\"" + tail +
      "<Operator Code=\"0\" Name=\"A&amp;B\"/></Deletion><Payments>" + Cash(100) +
      "</Payments></Receipt></FiscalDocument>";
  EXPECT_EQ(Documents(), std::vector<std::string>{want});
}

TEST_F(ReceiptsE2E, CashDepositAndWithdrawalGoOutWithoutItems) {
  Load("");
  // The command is recognised in lower case and with spaces around it. No item is printed between
  // opening and closing.
  const std::string in = "&ReceiptInstanceGUID=in&CMD= cashinput ";
  const std::string out = "&ReceiptInstanceGUID=out&CMD=CASHOUTPUT";
  ASSERT_EQ(api_.BeginFiscalReceipt(in.c_str()), 0);
  EXPECT_EQ(api_.EndFiscalReceipt(150.0, 0, 0, 0, 0, in.c_str()), 0);
  ASSERT_EQ(api_.BeginFiscalReceipt(out.c_str()), 0);
  EXPECT_EQ(api_.EndFiscalReceipt(-150.0, 0, 0, 0, 0, out.c_str()), 0);
  // The outer parentheses keep the commas inside the braces from splitting the macro's arguments.
  // The payment stands after the closed Receipt, and its sign tells a withdrawal from a deposit.
  EXPECT_EQ(Documents(), (std::vector<std::string>{
                             Head("CashInOut", "in", "1") +
                                 "</Receipt><Payment Name=\"Рубли\" TypeIndex=\"0\" Value=\"15000\"/></FiscalDocument>",
                             Head("CashInOut", "out", "1") +
                                 "</Receipt><Payment Name=\"Рубли\" TypeIndex=\"0\" Value=\"-15000\"/></FiscalDocument>"}));
}

TEST_F(ReceiptsE2E, EveryReceiptCallBeforeInitAnswersAsForAnUninitialisedDriver) {
  Load("", "", "", false);
  const char* g = "&ReceiptInstanceGUID=early";
  EXPECT_EQ(api_.ResetReceipt(g), 999);
  EXPECT_EQ(api_.BeginFiscalReceipt(g), 999);
  // The exception among these calls: an item before Init is answered with 0, the others with 999.
  EXPECT_EQ(api_.PrintReceiptItem("x", 1, 1, 1, "", 1, g), 0);
  EXPECT_EQ(api_.EndFiscalReceipt(1, 0, 0, 0, 0, g), 999);
  EXPECT_EQ(api_.ReturnGoods(1, 0, 0, 0, 0, g), 999);
  // The refused calls must not spoil a later start: after Init the same GUID opens normally and
  // gets a file named after it.
  ASSERT_TRUE(api_.Init());
  ASSERT_EQ(api_.BeginFiscalReceipt(g), 0);
  EXPECT_EQ(InstanceFiles(), std::vector<std::string>{"early.xml"});
  // A reset removes the instance file and sends nothing to the register.
  EXPECT_EQ(api_.ResetReceipt(g), 0);
  EXPECT_TRUE(InstanceFiles().empty());
  EXPECT_TRUE(Documents().empty());
}

// Whether Text is the pending error of a refused instance name whose file would have been Name ".xml".
::testing::AssertionResult IsRefusedName(const std::string& Text, const std::string& Name) {
  const std::string head = "Не фискальная ошибка (Zolvane.dll): \r\nНедопустимое имя экземпляра чека (";
  const std::string tail = Name + ".xml)";
  // The length is tested first because the subtraction below would wrap around on a shorter text.
  // It must be strictly greater, so that something stands between the opening words and the file
  // name.
  if (Text.size() > head.size() + tail.size() && Text.compare(0, head.size(), head) == 0 &&
      Text.compare(Text.size() - tail.size(), tail.size(), tail) == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the error text is \"" << Text << "\"";
}

TEST_F(ReceiptsE2E, SizeQueryKeepsItsTextOnlyForTheBufferedCallRightAfterIt) {
  Load("");
  const std::string own = BufferedErrorText();  // the driver's own text, nothing pending
  // A host that measures with nothing pending, then has a receipt refused: its next buffered call tells the
  // refusal, not the text measured before.
  EXPECT_EQ(api_.GetLastErrorMessageEx(nullptr), static_cast<int32_t>(own.size()));
  // The slash makes the name unusable for a file, so the call is refused and leaves an error
  // pending.
  ASSERT_EQ(api_.BeginFiscalReceipt("&ReceiptInstanceGUID=a/b"), 999);
  EXPECT_TRUE(IsRefusedName(BufferedErrorText(), "a/b"));
  EXPECT_EQ(BufferedErrorText(), own);  // reported once
  // The pair that hosts use: the buffered call right after the size query delivers the very text measured,
  // though building it again would give another.
  ASSERT_EQ(api_.BeginFiscalReceipt("&ReceiptInstanceGUID=c:d"), 999);
  // This call already takes the pending refusal. Only the text kept from it can give the buffered
  // call the same words and the same length.
  int32_t n = api_.GetLastErrorMessageEx(nullptr);
  std::vector<char> buf(static_cast<size_t>(n) + 1, '\x7F');
  EXPECT_EQ(api_.GetLastErrorMessageEx(buf.data()), n);
  EXPECT_TRUE(IsRefusedName(std::string(buf.data()), "c:d"));
  EXPECT_EQ(std::string(buf.data()).size(), static_cast<size_t>(n));
  // A size query whose buffered call comes only after other exports: those drop the kept text.
  ASSERT_EQ(api_.BeginFiscalReceipt("&ReceiptInstanceGUID=e/f"), 999);
  // The refusal is longer than the driver's own text, so a greater length proves that it was the
  // refusal that was measured.
  EXPECT_GT(api_.GetLastErrorMessageEx(nullptr), static_cast<int32_t>(own.size()));
  // Resetting an instance that was never opened succeeds, which makes it a harmless export to put
  // between the two calls. The refusal is lost with the kept text, so the driver's own text
  // follows.
  EXPECT_EQ(api_.ResetReceipt("&ReceiptInstanceGUID=none"), 0);
  EXPECT_EQ(BufferedErrorText(), own);
}

TEST_F(ReceiptsE2E, DeviceNameIsRefusedAsAnInstanceName) {
  Load("");
  // Windows reserves these names in any letter case and also with an extension. The list covers
  // the bare name, lower case with an extension, a space before the dot, and a trailing dot.
  for (const char* name : {"COM1", "aux.1", "Lpt2 .x", "NUL."}) {
    SCOPED_TRACE(name);
    const std::string g = std::string("&ReceiptInstanceGUID=") + name;
    EXPECT_EQ(api_.BeginFiscalReceipt(g.c_str()), 999);
    // Checked before the item, which would read the device on old code and wait for it for good.
    ASSERT_TRUE(IsRefusedName(BufferedErrorText(), name));
    // Later calls with a refused name must fail as well, even though the host ignored the first
    // answer. Only the reset answers 0.
    EXPECT_EQ(Item("Хлеб", 1.0, 1.0, g), 999);
    EXPECT_EQ(api_.EndFiscalReceipt(1.0, 0, 0, 0, 0, g.c_str()), 999);
    EXPECT_EQ(api_.ResetReceipt(g.c_str()), 0);
  }
  EXPECT_TRUE(InstanceFiles().empty());
  EXPECT_TRUE(Documents().empty());
}

TEST_F(ReceiptsE2E, ShiftOfReceiptsLeavesTheInstanceFolderEmpty) {
  Load("");
  for (int r = 0; r < 20; ++r) {
    SCOPED_TRACE(r);
    std::string g = "&ReceiptInstanceGUID={R-" + std::to_string(r) + "}";
    ASSERT_EQ(api_.BeginFiscalReceipt(g.c_str()), 0);
    // Between one and four items at 10 to 13 each, at most 46 in total, so the 100 paid below
    // covers every receipt.
    for (int i = 0; i <= r % 4; ++i) ASSERT_EQ(Item("Блюдо", 1.0, 10.0 + i, g), 0);
    // Rounds 4, 9, 14 and 19 are abandoned instead of closed, which leaves 20 - 4 = 16 documents.
    if (r % 5 == 4) {
      EXPECT_EQ(api_.ResetReceipt(g.c_str()), 0);
      EXPECT_EQ(api_.EndFiscalReceipt(0, 0, 0, 0, 0, g.c_str()), 999);  // nothing left to close
    } else {
      EXPECT_EQ(api_.EndFiscalReceipt(100.0, 0, 0, 0, 0, g.c_str()), 0);
    }
  }
  EXPECT_EQ(Documents().size(), 16u);
  EXPECT_TRUE(InstanceFiles().empty());
  api_.Done();
}

// Amounts whose integers depend on the precision that their texts are read in and their products formed:
// a host that cut the x87 precision to 53 bits must get the documents of any other host.
struct PrecisionCase {
  const char* Name;
  double Quantity, Price;
  // Appended to the receipt's GUID key, so it has to begin with an ampersand.
  const char* Params;
  const char* Want;  // a part of the item's text
};

TEST_F(ReceiptsE2E, HostPrecisionChangesNoAmount) {
  Load("");
  const PrecisionCase cases[] = {
      {"Соль", 1, 1.00, "&Cost=0.015&DiscountCost=-0.025",
       "PricePerOne=\"4\" PriceToPay=\"100\" QuantityUnitType=\"0\" ForAdvance=\"0\" Value=\"4\"><CustomData>"
       "</CustomData> <RawTLVAttributes>  </RawTLVAttributes> <Taxes><Tax TaxRateIndex=\"1\" RateValue = \"1800\"/>"
       "</Taxes><Discounts> <Discount Id=\"0\" Code=\"0\" Name=\"Скидка:\" Value=\"-2\" /></Discounts>"},
      {"Мука", 2.125, 4074.82, "&Cost=1219.505&DiscountCost=-141.003",
       "Quantity=\"2125\" PricePerOne=\"64024\" PriceToPay=\"407482\" QuantityUnitType=\"41\" ForAdvance=\"0\" "
       "Value=\"150151\"><CustomData></CustomData> <RawTLVAttributes>  </RawTLVAttributes> <Taxes><Tax "
       "TaxRateIndex=\"1\" RateValue = \"1800\"/></Taxes><Discounts> <Discount Id=\"1\" Code=\"0\" "
       "Name=\"Скидка:\" Value=\"-28201\" /></Discounts>"},
  };
  const std::string g = "&ReceiptInstanceGUID=p";
  for (uint16_t word : {zvtest::kDefaultWord, zvtest::kDoubleWord}) {
    SCOPED_TRACE(word);
    // Set after Load, for one pass of the loop. Every call below must return with the control word
    // as the host had it.
    zvtest::HostFpuWord host(word);
    ASSERT_EQ(api_.BeginFiscalReceipt(g.c_str()), 0);
    EXPECT_EQ(zvtest::FpuControlWord(), host.Word());
    for (const PrecisionCase& c : cases) {
      EXPECT_EQ(Item(c.Name, c.Quantity, c.Price, g + c.Params), 0) << c.Name;
      EXPECT_EQ(zvtest::FpuControlWord(), host.Word());
    }
    EXPECT_EQ(api_.EndFiscalReceipt(2000.0, 0, 0, 0, 0, g.c_str()), 0);
    EXPECT_EQ(zvtest::FpuControlWord(), host.Word());
    // The command sends its document without a BeginFiscalReceipt. LastError is evaluated only if
    // the check fails, so it does not use up an error otherwise.
    EXPECT_EQ(Command("&CMD=CASHINPUT&SUM=0.015&ReceiptInstanceGUID=in"), 0) << LastError();
    EXPECT_EQ(zvtest::FpuControlWord(), host.Word());
  }
  std::vector<std::string> docs = Documents();
  ASSERT_EQ(docs.size(), 4u) << testing::PrintToString(docs);
  for (const PrecisionCase& c : cases) EXPECT_NE(docs[0].find(c.Want), std::string::npos) << c.Name << "\n" << docs[0];
  // The deposit's sum goes on as a 64-bit float, whose nearest value to 0.015 lies below it.
  EXPECT_NE(docs[1].find("<Payment Name=\"Рубли\" TypeIndex=\"0\" Value=\"1\"/>"), std::string::npos) << docs[1];
  // Each pass sends a receipt and then a deposit, so entries 2 and 3 repeat 0 and 1. Equality is
  // enough here, as the first pair was compared with fixed texts.
  EXPECT_EQ(docs[2], docs[0]);
  EXPECT_EQ(docs[3], docs[1]);
}

// A host that unmasks invalid operation, division by zero and overflow (a common host default) gets 999 for
// amounts that no integer holds, as any other host does, and finds its own word and no pending exception
// when the call returns.
TEST_F(ReceiptsE2E, HostWithUnmaskedExceptionsGets999ForImpossibleAmounts) {
  Load("");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::string g = "&ReceiptInstanceGUID=x";
  struct Case {
    const char* Name;
    // Every case is a call without arguments, so items, closings and commands can share one loop.
    // The lambdas refer to g and nan, which outlive them.
    std::function<int32_t()> Call;
    int32_t Want;
  };
  const Case cases[] = {
      {"quantity NaN", [&] { return Item("Хлеб", nan, 1.0, g); }, 999},
      {"price NaN", [&] { return Item("Хлеб", 1.0, nan, g); }, 999},
      {"price beyond the range", [&] { return Item("Хлеб", 1.0, 1e300, g); }, 999},
      // A text beyond the extended range does not read: the item goes on without it.
      {"cost beyond extended", [&] { return Item("Хлеб", 1.0, 1.0, g + "&Cost=1e5000"); }, 0},
      {"discount beyond extended", [&] { return Item("Хлеб", 1.0, 1.0, g + "&DiscountCost=-1e5000"); }, 0},
      {"cash NaN", [&] { return api_.EndFiscalReceipt(nan, 0, 0, 0, 0, g.c_str()); }, 999},
      {"card beyond the range", [&] { return api_.ReturnGoods(0, 1e300, 0, 0, 0, g.c_str()); }, 999},
      {"deposit beyond a double", [&] { return Command("&CMD=CASHINPUT&SUM=1e400&ReceiptInstanceGUID=in"); }, 999},
      {"withdrawal beyond a double", [&] { return Command("&CMD=CASHOUTPUT&SUM=-1e400&ReceiptInstanceGUID=out"); },
       999},
  };
  zvtest::HostFpuWord host(zvtest::kUnmaskedHostWord);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts from an open receipt with one good item, so that a 999 comes from the
    // amount and not from a missing or empty receipt.
    ASSERT_EQ(api_.BeginFiscalReceipt(g.c_str()), 0);
    ASSERT_EQ(Item("Хлеб", 1.0, 1.0, g), 0);
    EXPECT_EQ(c.Call(), c.Want);
    // Word and flags are read straight after the call, before any check could run floating-point
    // code of its own.
    uint16_t word = zvtest::FpuControlWord(), flags = zvtest::FpuFlags();
    zvtest::ClearFpuFlags();  // so that a failure is reported, not trapped at the next instruction
    EXPECT_EQ(word, host.Word());
    EXPECT_EQ(flags, 0);
    if (c.Want == 999) {
      EXPECT_FALSE(LastError().empty());
    }
    // The next case opens the same GUID again, so whatever this one left is dropped. That also
    // holds for the items accepted with 0, which is why no document may appear at the end.
    api_.ResetReceipt(g.c_str());
  }
  EXPECT_TRUE(Documents().empty());
}

// Quantity and price whose product in minor units and thousandths lies beyond 64 bits, while the line
// itself fits: a barcode typed into the quantity, a wholesale line.
TEST_F(ReceiptsE2E, ProductsBeyond64BitsGiveTheTrueLine) {
  struct Case {
    const char* Name;
    double Quantity, Price;
    const char* Numbers;
    int64_t Value;
  };
  const Case cases[] = {
      {"Штрихкод", 4600000000000.0, 50.00,
       "Quantity=\"4600000000000000\" PricePerOne=\"5000\" PriceToPay=\"5000\"", 23000000000000000},
      {"Опт", 1000000.0, 100000000.0,
       "Quantity=\"1000000000\" PricePerOne=\"10000000000\" PriceToPay=\"10000000000\"", 10000000000000000},
  };
  Load("");
  const std::string g = "&ReceiptInstanceGUID=big";
  for (const Case& c : cases) {
    ASSERT_EQ(api_.BeginFiscalReceipt(g.c_str()), 0);
    ASSERT_EQ(Item(c.Name, c.Quantity, c.Price, g), 0) << c.Name;
    // All sums are zero, and the document is still expected to show the whole amount due as one
    // cash payment.
    ASSERT_EQ(api_.EndFiscalReceipt(0, 0, 0, 0, 0, g.c_str()), 0) << c.Name;
  }
  const std::vector<std::string> docs = Documents();
  ASSERT_EQ(docs.size(), 2u);
  for (size_t i = 0; i < docs.size(); ++i) {
    const Case& c = cases[i];
    const std::string numbers = std::string(c.Numbers) + " QuantityUnitType=\"0\" ForAdvance=\"0\" Value=\"" +
                                std::to_string(c.Value) + "\"";
    // The searched text runs from the item to the end of Payments, so a second item or a change
    // line would break the match too.
    EXPECT_NE(docs[i].find(ItemXml(0, c.Name, numbers) + "</Items><Payments>" + Cash(c.Value) + "</Payments>"),
              std::string::npos)
        << docs[i];
  }
}

}  // namespace
