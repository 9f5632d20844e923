// The host's database server stopped in the middle of a shift and started again, against the test server of
// tools/firebird.sh, with the stand-in host's own connection and callback. Linux only: there is no Firebird
// client under Wine.
#include <gtest/gtest.h>

#include <string>

#include "bridge/FaultFixture_test.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/hostdb/DBLookups.h"
#include "bridge/hostdb/ServerFixture_test.h"
#include "standins/host/HostDatabase.h"

namespace {

class DBFaultTest : public OnTestServer<faulttest::FaultTest> {};

TEST_F(DBFaultTest, ServerStoppedMidShiftRefusesReceiptsUntilItIsBack) {
  TFiscRegDriver* d = Driver();
  // The driver file's fall-back connection, and the host's own one handed over with PosInit.
  ConnectByName();
  standin::HostDatabase host;
  ASSERT_TRUE(host.Attach(server_.Dsn(), server_.user, server_.password));
  ASSERT_TRUE(DoPosInit(d, host.PosInitParams().c_str()));

  const std::string invoice = "&ReceiptInstanceGUID=inv1&Payer=2&OrderId=100";
  auto Invoice = [&](const std::string& Params) {
    int32_t r = DoBeginFiscalReceipt(d, Params.c_str());
    if (r != 0) return r;
    EXPECT_EQ(DoPrintReceiptItem(d, "Обед", 1.0, 100.0, 1, "", 1, Params.c_str()), 0);
    return DoEndFiscalReceipt(d, 0, 100.0, 0, 0, 0, Params.c_str());
  };
  ASSERT_EQ(Invoice(invoice), 0) << d->LastResultText;
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_NE(Sent()[0].find("<Invoice  INN=\"7701\"  Name=\"A&amp;B\" />"), std::string::npos);
  EXPECT_NE(Sent()[0].find("GlobalId=\"EXT-100\""), std::string::npos);

  {
    ServerBack back{server_};
    ASSERT_TRUE(server_.Control("stop"));
    // No receipt can be told from a debtor's invoice now: each opening is refused with the database's
    // error, and nothing is written.
    for (const char* params : {"&ReceiptInstanceGUID=inv2&Payer=2&OrderId=100", "&ReceiptInstanceGUID=plain"}) {
      SCOPED_TRACE(params);
      EXPECT_EQ(DoBeginFiscalReceipt(d, params), 999);
      EXPECT_EQ(ErrorText(), std::string(kNonFiscalErrorPrefix) + "\r\n" + kDBReadErrorText);
    }
    EXPECT_EQ(File("inv2"), "");
    EXPECT_EQ(File("plain"), "");
    EveryExportAnswers();
    EXPECT_EQ(ReceiptsSent(), 0u);
  }

  // Back again: the same invoice goes through as before the stop.
  size_t sent = Sent().size();
  ASSERT_EQ(Invoice("&ReceiptInstanceGUID=inv2&Payer=2&OrderId=100"), 0) << d->LastResultText;
  ASSERT_EQ(Sent().size(), sent + 1);
  EXPECT_NE(Sent().back().find("<Invoice  INN=\"7701\"  Name=\"A&amp;B\" />"), std::string::npos);
  EXPECT_NE(Sent().back().find("GlobalId=\"EXT-100\""), std::string::npos);
  EXPECT_EQ(Receipt(d, "plain"), 0);
  EXPECT_EQ(ReceiptsSent(), 1u);
}

}  // namespace
