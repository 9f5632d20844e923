#include "bridge/hostdb/HostAttach.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/BridgeState.h"
#include "bridge/Lifecycle.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/hostdb/DBLookups.h"
#include "bridge/hostdb/HostAttachFixture_test.h"

namespace {

intptr_t ZFK_STDCALL HostA(const char*, int32_t) { return 0; }
intptr_t ZFK_STDCALL HostB(const char*, int32_t) { return 0; }

std::string Address(THostCallback F) { return std::to_string(static_cast<int32_t>(reinterpret_cast<uintptr_t>(F))); }

TEST_F(HostAttachTest, DatabaseLessModeIsExactlyOneAndReadAfreshAtEveryCall) {
  struct Case {
    const char* File;  // zolvane.ini, nullptr for none
    bool WithOut;
  } cases[] = {{nullptr, false},
               {"[Dravel]\r\nDravelWithOutDB=1\r\n", true},
               {"[Dravel]\r\nDravelWithOutDB=2\r\n", false},
               {"[Dravel]\r\nDravelWithOutDB=0\r\n", false},
               {"[Dravel]\r\nDravelWithOutDB=yes\r\n", false},
               {"[Other]\r\nDravelWithOutDB=1\r\n", false}};
  Log.MsgLevel = kLevelDebug;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File ? c.File : "no file");
    if (c.File) Folder.Write("zolvane.ini", c.File);
    Log.Clear();
    bool flag = !c.WithOut;
    EXPECT_EQ(AlwaysTrueWhenDravelWithOutDB(flag), c.WithOut);
    EXPECT_EQ(flag, c.WithOut);
    EXPECT_EQ(WithOutDB(), c.WithOut);
    EXPECT_EQ(IsDravelWithOutDB(), c.WithOut);
    std::string line = std::string("AlwaysTrueWhenDravelWithOutDB Result=") + (c.WithOut ? "True" : "False");
    EXPECT_EQ(Log.Lines(), (std::vector<std::string>{line, line}));
  }
}

TEST_F(HostAttachTest, PosInitBeforeInitKeepsTheCallbackAndPassesNothingOn) {
  Dravel("1");
  std::string params = "&callback=" + Address(&HostA) + "&DBHandle=77";
  EXPECT_TRUE(DoPosInit(GetCurrentDriver(), params.c_str()));
  EXPECT_EQ(BridgeState().HostCallback, &HostA);
  // Database-less: no database object, whatever the handle.
  EXPECT_EQ(BridgeState()._ixDB, nullptr);
  EXPECT_EQ(Log.Lines(), (std::vector<std::string>{"[PosInit] :: CALL. ", "[PosInit] :: CALL. ParamStr = " + params,
                                                    "Length=" + std::to_string(params.size()),
                                                    "[PosInit] :: EXIT. Result = True"}));
}

TEST_F(HostAttachTest, EveryPosInitReplacesTheCallbackAndHandsTheStringOnUnchanged) {
  Dravel("1");
  TFiscRegDriver* D = Init("");
  ASSERT_NE(D, nullptr);
  const std::vector<std::string>& received = zvtest::FakeDrivers[0].PosInits;

  std::string first = "&callback=" + Address(&HostA) + "&Name=Касса #1/&";
  std::string second = "&CALLBACK=" + Address(&HostB);
  EXPECT_TRUE(DoPosInit(GetCurrentDriver(), first.c_str()));
  EXPECT_EQ(BridgeState().HostCallback, &HostA);
  EXPECT_TRUE(DoPosInit(GetCurrentDriver(), second.c_str()));
  EXPECT_EQ(BridgeState().HostCallback, &HostB);
  // A string without the key forgets the callback.
  EXPECT_TRUE(DoPosInit(GetCurrentDriver(), "&DBHandle=5"));
  EXPECT_EQ(BridgeState().HostCallback, nullptr);
  EXPECT_EQ(received, (std::vector<std::string>{first, second, "&DBHandle=5"}));

  // Without the entry point, and after Done, nothing is passed on and the answer stays True.
  D->ZFKPosInit = nullptr;
  EXPECT_TRUE(DoPosInit(GetCurrentDriver(), first.c_str()));
  DoDone();
  EXPECT_TRUE(DoPosInit(GetCurrentDriver(), second.c_str()));
  EXPECT_EQ(received.size(), 3u);
  // Done leaves the callback as the host gave it.
  EXPECT_EQ(BridgeState().HostCallback, &HostB);
}

TEST_F(HostAttachTest, DatabaseLessLookupsAnswerEmptyAndMakeNoDatabaseObject) {
  Dravel("1");
  TFiscRegDriver D("kassa.ini");
  D.DeleteDocType = "Deletion";
  BridgeState().DBName = "127.0.0.1/1:nowhere.fdb";  // a configured name is not tried either
  std::string params = "&Payer=2&OldInvoice=10&OrderId=100&reason_delete=1&typecheck=0";
  EXPECT_EQ(GetDB(), nullptr);
  EXPECT_FALSE(IsDebtorInvoice(params));
  EXPECT_EQ(GetOldInvoiceCheckNum(params, "RECEIPTNUM"), "");
  EXPECT_EQ(GetPayerInvoiceTag(params), "");
  EXPECT_EQ(GetInvoiceOrderId("10"), "");
  EXPECT_EQ(GetOrderExtNo(D, params), "");
  EXPECT_EQ(GetReasonTag(params), "");
  EXPECT_EQ(GetDocType(D, params), "Receipt");
  EXPECT_EQ(GetDocType(D, "&CMD= cashinput &Payer=2"), "CashInOut");
  EXPECT_EQ(GetDocType(D, "&typecheck=-1&Payer=2"), "Deletion");
  EXPECT_EQ(BridgeState()._ixDB, nullptr);
  EXPECT_EQ(Log.Text().find("MakeQuery"), std::string::npos);
}

}  // namespace
