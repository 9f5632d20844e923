#include "bridge/receipt/ReceiptClose.h"

#include <gtest/gtest.h>

#include <string>

#include "bridge/BridgeState.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/receipt/ReceiptTestFixture_test.h"
#include "platform/Dialogs.h"

namespace {

using zvtest::FakeDrivers;
using receipttest::ReceiptTest;

class CloseTest : public ReceiptTest {
 protected:
  // An initialised driver with one open receipt "c" of one item of 10.00.
  TFiscRegDriver* Open(const std::string& MainLines = "") {
    TFiscRegDriver* d = InitDriver("fr.ini", 0, zvtest::kAllEntries, MainLines);
    d->FRSleep = 0;
    EXPECT_EQ(DoBeginFiscalReceipt(d, "&ReceiptInstanceGUID=c"), 0);
    EXPECT_EQ(DoPrintReceiptItem(d, "Обед", 1.0, 10.0, 1, "", 1, "&ReceiptInstanceGUID=c"), 0);
    return d;
  }
  int32_t Close(TFiscRegDriver* d, double Cash = 10.0, const std::string& Extra = "") {
    return DoEndFiscalReceipt(d, Cash, 0, 0, 0, 0, ("&ReceiptInstanceGUID=c" + Extra).c_str());
  }
  bool FileLeft() { return !File("c").empty(); }
};

TEST_F(CloseTest, SuccessSendsOnceWithTheNextNumberKeepsTheAnswerAndOpensTheDrawer) {
  TFiscRegDriver* d = Open("CashDrawerNumber=3\r\nFRSleep=0\r\n");
  FakeDrivers[0].Answer.LastReceiptNum = 41;
  Register().Document = zvtest::DocumentReply{.Answer = U8(u8"<Answer GlobalId=\"Ф-1\"/>"), .FieldsFilled = 7};
  d->PendingBills = 2;
  Log.Clear();
  EXPECT_EQ(Close(d), 0);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_NE(Sent()[0].find("<Receipt DocNumber=\"42\" Guid=\"c\""), std::string::npos);
  EXPECT_TRUE(Register().Documents[0].HasFields);
  EXPECT_EQ(Register().Documents[0].FieldsFilled, 32);
  EXPECT_TRUE(Register().Documents[0].StatusFresh);
  EXPECT_EQ(Register().Documents[0].BufferSize, 0);
  EXPECT_EQ(GetReceiptList()->GuidFind("c")->ResultXML, "<Answer GlobalId=\"Ф-1\"/>");
  EXPECT_EQ(FakeDrivers[0].Drawers, std::vector<int32_t>{3});
  EXPECT_EQ(d->LastResultText, "0");
  EXPECT_FALSE(FileLeft());
  EXPECT_EQ(d->ItemCount, 0);
  EXPECT_EQ(d->Total, 0);
  EXPECT_EQ(d->PendingBills, 0);
  for (const char* line : {"[EndFiscalReceipt] : CashSum = 10", "[EndFiscalReceipt] : IntCashSum = 1000",
                           "[EndFiscalReceipt] : Total = 1000", "[EndFiscalReceipt] : IntChangeCashSum = 0",
                           "[EndFiscalReceipt] : DocNumber = 42", "[EndFiscalReceipt] : ZFKFiscalDocumentResult = 0",
                           "[EndFiscalReceipt] : FieldsFilled = 7", "[EndFiscalReceipt] : DeleteFiscalXML; Instance = c",
                           "[EndFiscalReceipt] :: EXIT"})
    EXPECT_TRUE(Log.Has(line)) << line;
  // The receipt is gone: a second closing has nothing to send.
  EXPECT_EQ(Close(d), 999);
  EXPECT_EQ(d->LastResultText, "Error: FiscalXML is none");
  EXPECT_TRUE(Log.Has("[EndFiscalReceipt] : Error = Error: FiscalXML is none"));
  EXPECT_EQ(Sent().size(), 1u);
}

// The register's last number at the top of the 32-bit range: the next one wraps instead of overflowing.
TEST_F(CloseTest, TheNumberAfterTheLargestWraps) {
  TFiscRegDriver* d = Open("FRSleep=0\r\n");
  FakeDrivers[0].Answer.LastReceiptNum = 2147483647;
  EXPECT_EQ(Close(d), 0);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_NE(Sent()[0].find("<Receipt DocNumber=\"-2147483648\" Guid=\"c\""), std::string::npos);
}

TEST_F(CloseTest, RefusalsThatTouchNothing) {
  TFiscRegDriver* d = Open();
  BridgeState().CheckResultAlwaysWrong = true;
  Log.Clear();
  EXPECT_EQ(Close(d), 999);
  BridgeState().CheckResultAlwaysWrong = false;
  d->Initialized = false;
  EXPECT_EQ(Close(d), 999);
  EXPECT_EQ(DoEndFiscalReceipt(nullptr, 1, 0, 0, 0, 0, "&ReceiptInstanceGUID=c"), 999);
  EXPECT_EQ(Log.Text(), "");
  EXPECT_TRUE(FileLeft());
  EXPECT_EQ(d->ItemCount, 1);
  EXPECT_EQ(d->Total, 1000);
}

// The cash due is formed exactly: card sums that pass 64 bits on the way but not in the end are paid, a
// due sum beyond 64 bits refuses the closing and nothing is sent.
TEST_F(CloseTest, CashDueIsExactAndRefusedBeyond64Bits) {
  TFiscRegDriver* d = InitDriver("fr.ini", 0);
  d->FRSleep = 0;
  auto open = [&] {
    ASSERT_EQ(DoBeginFiscalReceipt(d, "&ReceiptInstanceGUID=c"), 0);
    ASSERT_EQ(DoPrintReceiptItem(d, "Опт", 1.0, 9e16, 1, "", 1, "&ReceiptInstanceGUID=c"), 0);
  };
  open();
  EXPECT_EQ(DoEndFiscalReceipt(d, 0, -9e16, 9e16, 0, 0, "&ReceiptInstanceGUID=c"), 0);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_NE(Sent()[0].find("<Payment Id=\"2\"  Name=\"CardSum1\" TypeIndex=\"2\" Value=\"-9000000000000000000\" />"
                           "<Payment Id=\"3\"  Name=\"CardSum2\" TypeIndex=\"3\" Value=\"9000000000000000000\" />"
                           "<Payment Id=\"1\"  Name=\"Наличными\" TypeIndex=\"1\" Value=\"9000000000000000000\" />"
                           "</Payments>"),
            std::string::npos)
      << Sent()[0];
  struct Case {
    double Cash, Card1;
    const char* Message;
  };
  const Case cases[] = {
      {0, -9e16, "Total - IntCardSum1 - IntCardSum2 - IntCardSum3 - IntCardSum4 = 18000000000000000000"},
      {-9e16, 0, "IntTotalCashSum - IntCashSum = 18000000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    open();
    EXPECT_EQ(DoEndFiscalReceipt(d, c.Cash, c.Card1, 0, 0, 0, "&ReceiptInstanceGUID=c"), 999);
    EXPECT_EQ(d->LastResultText, std::string("Сумма вне 64-разрядного диапазона: ") + c.Message);
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_FALSE(FileLeft());
  }
}

TEST_F(CloseTest, ReceiptWithoutItemsIsNotSentButLosesItsFile) {
  TFiscRegDriver* d = InitDriver("fr.ini", 0);
  ASSERT_EQ(DoBeginFiscalReceipt(d, "&ReceiptInstanceGUID=c"), 0);
  ASSERT_EQ(DoPrintReceiptItem(d, "x", 1.0, 0.0, 1, "", 1, "&ReceiptInstanceGUID=c"), 0);  // skipped
  d->LastResultText = "before";
  EXPECT_EQ(Close(d), 0);
  EXPECT_TRUE(Log.Has("[EndFiscalReceipt]: Items = 0"));
  EXPECT_TRUE(Sent().empty());
  EXPECT_FALSE(FileLeft());
  EXPECT_EQ(d->LastResultText, "before");
}

TEST_F(CloseTest, LowerDriverFailuresAndAMissingEntry) {
  TFiscRegDriver* d = Open();
  Register().Document = zvtest::DocumentReply{.Result = 5};
  EXPECT_EQ(Close(d), 5);
  EXPECT_EQ(d->LastResultText, "5");
  EXPECT_TRUE(FakeDrivers[0].Drawers.empty());
  EXPECT_FALSE(FileLeft());

  d = Open();
  d->ZFKFiscalDocument = nullptr;  // as for a lower driver that lacks it
  d->LastResultText = "kept";
  EXPECT_EQ(Close(d), 999);
  EXPECT_EQ(d->LastResultText, "kept");
  EXPECT_TRUE(FakeDrivers[0].Drawers.empty());
  EXPECT_FALSE(FileLeft());
}

TEST_F(CloseTest, CashierMayWaiveResult200WhenErrorHandlingNamesIt) {
  struct Case {
    std::string Ini;  // zolvane.ini's "error_handling" lines
    int32_t Code;
    int32_t Answer;  // the button the cashier presses, 0 when no question may come
    int32_t Want;
    const char* LogLine;
  };
  const Case cases[] = {
      {"200=\r\n", 200, 6, 0, "[manualErrorHandling] : Кассир проигнорировал ошибку \"200\". ZFKFiscalDocumentResult = 0  "},
      {"200=Бумага?\r\n", 200, 7, 200,
       "[manualErrorHandling] : Кассир НЕ проигнорировал ошибку \"200\". ZFKFiscalDocumentResult = 200  "},
      {"", 200, 0, 200, nullptr},
      {"201=x\r\n", 201, 0, 201, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Ini + std::to_string(c.Code));
    Write("zolvane.ini", "[Dravel]\r\nDravelWithOutDB=1\r\n[error_handling]\r\n" + c.Ini);
    std::vector<zplat::DialogRequest> asked;
    zplat::ScopedDialogOperator op([&](const zplat::DialogRequest& r) {
      asked.push_back(r);
      return c.Answer;
    });
    FakeDrivers[0].Drawers.clear();
    TFiscRegDriver* d = Open();
    Register().Document = zvtest::DocumentReply{.Result = c.Code};
    Log.Clear();
    EXPECT_EQ(Close(d), c.Want);
    EXPECT_EQ(d->LastResultText, std::to_string(c.Want));
    EXPECT_EQ(FakeDrivers[0].Drawers.size(), c.Want == 0 ? 1u : 0u);  // the drawer only after success
    if (c.Answer) {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].Title, "Предупреждение");
      EXPECT_EQ(asked[0].Buttons, zplat::kButtonYes | zplat::kButtonNo);
      EXPECT_EQ(asked[0].Text, "Ошибка: 200\r\nИгнорировать ошибку?" + std::string(c.Ini.size() > 6 ? "\r\nБумага?" : ""));
      EXPECT_TRUE(Log.Has(c.LogLine));
    } else {
      EXPECT_TRUE(asked.empty());
    }
  }
}

TEST_F(CloseTest, ReturnGoodsLogsItsArgumentsThenCloses) {
  TFiscRegDriver* d = Open();
  Log.Clear();
  // A sum beyond the integer range of the register fails the closing.
  EXPECT_EQ(DoReturnGoods(d, 10.0, 0.5, 0, 0, 1e20, "&ReceiptInstanceGUID=c"), 999);
  EXPECT_EQ(d->LastResultText, "Invalid floating point operation");
  std::vector<std::string> lines = Log.Lines();
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7),
            (std::vector<std::string>{"[ReturnGoods]: CashSum = 10", "[ReturnGoods]: CardSum1 = 0.5",
                                      "[ReturnGoods]: CardSum2 = 0", "[ReturnGoods]: CardSum3 = 0",
                                      "[ReturnGoods]: CardSum4 = 1E20",
                                      "[ReturnGoods]: ParamStr = &ReceiptInstanceGUID=c",
                                      "[EndFiscalReceipt] :: CALL. ParamStr = &ReceiptInstanceGUID=c"}));
  EXPECT_TRUE(Sent().empty());
  EXPECT_FALSE(FileLeft());
}

TEST_F(CloseTest, PaymentsBlockOfEachSumCombination) {
  struct Case {
    double Cash, Card1;
    const char* Payments;
  };
  const Case cases[] = {
      {1000.0, 0, "<Payment Id=\"1\"  Name=\"Наличными\" TypeIndex=\"1\" Value=\"100000\" />"
                  "<Payment Id=\"1\"  Name=\"Наличными\" TypeIndex=\"1\" Value=\"-30000\" />"},
      {0, 500.0, "<Payment Id=\"2\"  Name=\"CardSum1\" TypeIndex=\"2\" Value=\"50000\" />"
                 "<Payment Id=\"1\"  Name=\"Наличными\" TypeIndex=\"1\" Value=\"20000\" />"},
      {700.0, 0, "<Payment Id=\"1\"  Name=\"Наличными\" TypeIndex=\"1\" Value=\"70000\" />"},
      {0, 0, "<Payment Id=\"1\"  Name=\"Наличными\" TypeIndex=\"1\" Value=\"70000\" />"},
  };
  TFiscRegDriver* d = InitDriver("fr.ini", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Payments);
    ASSERT_EQ(DoBeginFiscalReceipt(d, "&ReceiptInstanceGUID=c"), 0);
    ASSERT_EQ(DoPrintReceiptItem(d, "Обед", 1.0, 700.0, 1, "", 1, "&ReceiptInstanceGUID=c"), 0);
    ASSERT_EQ(DoEndFiscalReceipt(d, c.Cash, c.Card1, 0, 0, 0, "&ReceiptInstanceGUID=c"), 0);
    EXPECT_NE(Sent().back().find(std::string("</Items><Payments>") + c.Payments +
                                          "</Payments></Receipt></FiscalDocument>"),
              std::string::npos)
        << Sent().back();
  }
}

}  // namespace
