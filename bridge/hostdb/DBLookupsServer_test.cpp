// The host attachment and the database lookups against the test server of tools/firebird.sh, with the
// stand-in host's own connection and callback. Linux only: there is no Firebird client under Wine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/BridgeState.h"
#include "bridge/Lifecycle.h"
#include "bridge/driver/DriverFile.h"
#include "bridge/driver/ErrorText.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/hostdb/DBLookups.h"
#include "bridge/hostdb/HostAttach.h"
#include "bridge/hostdb/HostAttachFixture_test.h"
#include "bridge/receipt/ItemTLV.h"
#include "database/uIxDB.h"
#include "database/uixExceptions.h"
#include "platform/Env.h"
#include "standins/host/HostDatabase.h"
#include "standins/host/ServerSettings.h"
#include "support/QELParamStr.h"

namespace {

int HostZeroCalls = 0;
intptr_t ZFK_STDCALL HostWithoutHandle(const char*, int32_t) {
  ++HostZeroCalls;
  return 0;
}

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
std::string Address(THostCallback F) { return std::to_string(static_cast<int32_t>(reinterpret_cast<uintptr_t>(F))); }

class LookupServerTest : public HostAttachTest {
 protected:
  void SetUp() override {
    HostAttachTest::SetUp();
    Env.ForwardModules = true;  // the client library comes from the real loader
    ASSERT_TRUE(server.loaded) << "no server settings: run through ctest, which starts the server";
    DatabaseStartUp();
    HostZeroCalls = 0;
    Dravel("0");
    Driver.DeleteDocType = "ReturnReceipt";
    Admin = std::make_unique<TixDB>();
    ASSERT_TRUE(Admin->ReConnectToDB(server.user, server.password, server.Dsn(), ""));
    Log.Clear();
  }
  void TearDown() override {
    ResetBridgeState();  // the library's own connection ends with the test
    Admin.reset();
    DatabaseShutDown();
    HostAttachTest::TearDown();
  }

  // The fall-back connection as a driver file's reading leaves it.
  void Configure() {
    BridgeState().DBName = server.Dsn();
    BridgeState().DBUser = server.user;
    BridgeState().DBPassword = server.password;
  }


 public:
  // The first column of a query on the test's own connection.
  std::string Scalar(const std::string& SQL) {
    auto t = Admin->CreateTransaction();
    auto q = Admin->MakeQuery(SQL, t.get());
    q->Open();
    return q->Fields(0).AsString();
  }
  void Exec(const std::string& SQL) {
    auto t = Admin->CreateTransaction();
    auto q = Admin->MakeQuery(SQL, t.get());
    q->ExecSQL();
    t->Commit();
  }

 protected:
  // User attachments to the server other than the test's own.
  int Attachments() {
    return std::atoi(Scalar("select count(*) from mon$attachments where mon$system_flag = 0 "
                            "and mon$attachment_id <> current_connection")
                         .c_str());
  }
  bool AnyQuery() { return Log.Text().find("TixDB.MakeQuery") != std::string::npos; }
  bool LoggedStarting(const std::string& Prefix) { return !Log.LinesStarting(Prefix).empty(); }
  void ExpectNoPasswordLogged() {
    EXPECT_EQ(Log.Text().find(server.password), std::string::npos) << "the password reached the log";
  }
  // Every lookup frees what it made: only the component's own transaction is left.
  void ExpectNothingLeftOpen() {
    ASSERT_NE(BridgeState()._ixDB, nullptr);
    EXPECT_EQ(BridgeState()._ixDB->Database->TransactionCount(), 1);
  }

  const standin::ServerSettings& server = standin::ServerSettings::Get();
  std::unique_ptr<TixDB> Admin;
  TFiscRegDriver Driver{"kassa.ini"};
};

// Restores the host's debtor setting, and a stopped server, when a test ends.
struct DebtorSetting {
  LookupServerTest* Test;
  void Set(const std::string& Value) {
    Test->Exec("update defaultvalues set strvalue = '" + Value + "' where name = 'FISCREG_DEBTOR_FISCALCHECK_DOCTYPE'");
  }
  ~DebtorSetting() { Set("1"); }
};
struct ServerBack {
  const standin::ServerSettings& Server;
  ~ServerBack() { EXPECT_TRUE(Server.Control("resume")); }
};

TEST_F(LookupServerTest, DebtorDecision) {
  Configure();
  DebtorSetting setting{this};
  struct Case {
    const char* Setting;
    const char* Params;
    const char* DocType;
  } cases[] = {
      {"1", "&Payer=2", "Invoice"},
      {"1", "&Payer=3&CMD= cashinput ", "Invoice"},  // the invoice overrides the cash input
      {"1", "&Payer=2&CMD=CASHOUTPUT", "Invoice"},
      {"1", "&Payer=1&CMD=CASHOUTPUT", "CashInOut"},  // a guest of another type
      {"1", "&Payer=99", "Receipt"},                  // no such guest
      {"1", "&Payer=0", "Receipt"},
      {"1", "&Payer=1 or 1=1", "Receipt"},
      {" 1", "&Payer=2", "Receipt"},
      {"Y", "&Payer=2", "Receipt"},
      {"0", "&Payer=2&CMD=CASHINPUT", "CashInOut"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Setting) + " " + c.Params);
    setting.Set(c.Setting);
    Log.Clear();
    EXPECT_EQ(GetDocType(Driver, c.Params), c.DocType);
    EXPECT_TRUE(Log.Has(std::string("GetDocType: result=") + c.DocType));
    EXPECT_EQ(IsDebtorInvoice(c.Params), std::string(c.DocType) == "Invoice");
  }
  // A cancelling document is never an invoice and runs no debtor query.
  setting.Set("1");
  Log.Clear();
  EXPECT_EQ(GetDocType(Driver, "&typecheck=-1&Payer=2"), "ReturnReceipt");
  Driver.DeleteDocType = "Deletion";
  EXPECT_EQ(GetDocType(Driver, "&typecheck=-1&Payer=2&CMD=CASHINPUT"), "Deletion");
  EXPECT_FALSE(AnyQuery());
  EXPECT_EQ(Scalar("select count(*) from guests"), "4");
  ExpectNothingLeftOpen();
  ExpectNoPasswordLogged();
}

TEST_F(LookupServerTest, InvoiceReasonAndOrderLookups) {
  Configure();
  GetDB();
  Log.Clear();
  // The debtor's element, its name escaped, its number as stored.
  EXPECT_EQ(GetPayerInvoiceTag("&Payer=2"), " <Invoice  INN=\"7701\"  Name=\"A&amp;B\" /> ");
  EXPECT_EQ(GetPayerInvoiceTag("&Payer=3"), " <Invoice  INN=\"7702345678\"  Name=\"ООО &quot;Ромашка&quot;\" /> ");
  EXPECT_EQ(GetPayerInvoiceTag("&Payer=1"), "");  // not a debtor
  EXPECT_EQ(GetPayerInvoiceTag("&Payer=99"), "");

  EXPECT_EQ(GetReasonTag("&reason_delete=1"), "<Reason  Id=\"1\" Code=\"R1\" Name=\"Ошибка кассира\" />");
  EXPECT_EQ(GetReasonTag("&reason_delete=7"), "<Reason  Id=\"\" Code=\"\" Name=\"\" />");

  EXPECT_EQ(GetOldInvoiceCheckNum("&OldInvoice=10", "RECEIPTNUM"), "15");
  EXPECT_EQ(GetOldInvoiceCheckNum("&OldInvoice=10", "CHECKNUM"), "77");
  EXPECT_EQ(GetOldInvoiceCheckNum("&OldInvoice=11", "RECEIPTNUM"), "16");
  EXPECT_EQ(GetOldInvoiceCheckNum("&OldInvoice=11", "CHECKNUM"), "");
  EXPECT_EQ(GetOldInvoiceCheckNum("&OldInvoice=99", "RECEIPTNUM"), "");
  // A key is a value, never a part of the query.
  EXPECT_EQ(GetOldInvoiceCheckNum("&OldInvoice=10", "RECEIPTNUM', '') from rdb$database --"), "");

  EXPECT_EQ(GetInvoiceOrderId("10"), "100");
  EXPECT_EQ(GetInvoiceOrderId("11"), "");  // no order
  EXPECT_EQ(GetInvoiceOrderId("99"), "");

  EXPECT_EQ(GetOrderExtNo(Driver, "&OrderId=100"), "EXT-100");
  EXPECT_EQ(GetOrderExtNo(Driver, "&OrderId=101"), "Заказ №101");
  EXPECT_EQ(GetOrderExtNo(Driver, "&OrderId=102"), "");
  // A cancelling document takes the order of the cancelled invoice, not the host's.
  EXPECT_EQ(GetOrderExtNo(Driver, "&typecheck=-1&OldInvoice=10&OrderId=101"), "EXT-100");
  EXPECT_EQ(GetOrderExtNo(Driver, "&typecheck=-1&OldInvoice=11&OrderId=101"), "");
  // No query failed: the log holds the queries and the document types only.
  for (const std::string& l : Log.Lines())
    EXPECT_TRUE(l.rfind("TixDB.MakeQuery SQLTEXT=", 0) == 0 || l.rfind("GetDocType: result=", 0) == 0) << l;
  ExpectNothingLeftOpen();
}

TEST_F(LookupServerTest, LookupsWithoutAValueRunNoQuery) {
  Configure();
  for (const char* params : {"", "&Payer=0", "&Payer=x", "&OldInvoice=0", "&OldInvoice=-3", "&reason_delete=-1"}) {
    SCOPED_TRACE(params);
    EXPECT_EQ(GetPayerInvoiceTag(params), "");
    EXPECT_EQ(GetReasonTag(params), "");
    EXPECT_EQ(GetOldInvoiceCheckNum(params, "CHECKNUM"), "");
    EXPECT_EQ(GetOrderExtNo(Driver, std::string(params) + "&typecheck=-1"), "");  // no invoice, no order
  }
  EXPECT_EQ(Log.Text().find("MakeQuery SQLTEXT= select g.id"), std::string::npos);
  EXPECT_EQ(Log.Text().find("reason_delete rd"), std::string::npos);
  EXPECT_EQ(Log.Text().find("getnamedparamdef"), std::string::npos);
}

TEST_F(LookupServerTest, HostValuesNeverChangeAQuery) {
  Configure();
  std::string orders = Scalar("select count(*) || '/' || sum(id) from orders");
  std::string guests = Scalar("select count(*) from guests");
  std::string params;
  SetParamStr(params, "Payer", "1 or 1=1");
  SetParamStr(params, "OrderId", "1'; delete from orders; --");
  SetParamStr(params, "OldInvoice", "10 or 1=1");
  Log.Clear();

  EXPECT_FALSE(IsDebtorInvoice(params));
  EXPECT_EQ(GetPayerInvoiceTag(params), "");
  EXPECT_EQ(Log.Text().find("from guests"), std::string::npos);  // "Payer" read as 0: no guest query
  Log.Clear();
  // The texts go in as values of the integer parameter, which the server refuses: logged, and "".
  EXPECT_EQ(GetOrderExtNo(Driver, params), "");
  EXPECT_EQ(GetInvoiceOrderId("10 or 1=1"), "");
  EXPECT_EQ(GetInvoiceOrderId(""), "");
  EXPECT_EQ(GetOldInvoiceCheckNum(params, "RECEIPTNUM"), "");
  std::vector<std::string> lines = Log.Lines();
  size_t errors = 0;
  for (const std::string& l : lines)
    if (l.find("conversion error") != std::string::npos) ++errors;
  EXPECT_EQ(errors, 3u);

  EXPECT_EQ(Scalar("select count(*) || '/' || sum(id) from orders"), orders);
  EXPECT_EQ(Scalar("select count(*) from guests"), guests);
  ExpectNothingLeftOpen();
}

TEST_F(LookupServerTest, DatabaseLessModeMakesNoConnection) {
  Configure();
  int before = Attachments();
  Dravel("1");
  Log.Clear();
  standin::HostDatabase host;
  std::string lookups = "&Payer=2&OldInvoice=10&OrderId=100&reason_delete=1";
  EXPECT_TRUE(DoPosInit(nullptr, ("&callback=" + standin::HostDatabase::CallbackText() + "&DBHandle=0").c_str()));
  EXPECT_EQ(GetDB(), nullptr);
  EXPECT_FALSE(IsDebtorInvoice(lookups));
  EXPECT_EQ(GetDocType(Driver, lookups), "Receipt");
  EXPECT_EQ(GetPayerInvoiceTag(lookups), "");
  EXPECT_EQ(GetOldInvoiceCheckNum(lookups, "RECEIPTNUM"), "");
  EXPECT_EQ(GetOrderExtNo(Driver, lookups), "");
  EXPECT_EQ(GetReasonTag(lookups), "");
  EXPECT_EQ(BridgeState()._ixDB, nullptr);
  EXPECT_EQ(host.Calls, 0);
  EXPECT_FALSE(AnyQuery());
  EXPECT_EQ(Attachments(), before);
  Log.Clear();

  // Any other value uses the database, through the configured connection here.
  Dravel("2");
  EXPECT_EQ(GetDocType(Driver, lookups), "Invoice");
  EXPECT_EQ(GetOrderExtNo(Driver, lookups), "EXT-100");
  ASSERT_NE(BridgeState()._ixDB, nullptr);
  EXPECT_EQ(Attachments(), before + 1);
  ExpectNoPasswordLogged();
}

// Counts the readings of "DravelWithOutDB" and, at the chosen one, switches database-less mode on just
// before it is read, as a host may change the ini at any moment.
class ModeSwitch : public zplat::EnvWrapper {
 public:
  explicit ModeSwitch(std::function<void()> SwitchOn) : EnvWrapper(zplat::GetEnv()), SwitchOn_(std::move(SwitchOn)) {
    previous_ = zplat::SetEnv(this);
  }
  ~ModeSwitch() override { zplat::SetEnv(previous_); }
  bool ProfileString(const std::string& f, const std::string& s, const std::string& k, std::string& v) override {
    if (k == "DravelWithOutDB" && ++Reads == At) SwitchOn_();
    return EnvWrapper::ProfileString(f, s, k, v);
  }
  // The reader that parses the bytes its caller read: switched on, the file is read again, as it would have
  // been read just after the switch.
  bool ProfileStringIn(const std::string& f, const std::string* d, const std::string& s, const std::string& k,
                       std::string& v) override {
    if (k != "DravelWithOutDB" || ++Reads != At) return EnvWrapper::ProfileStringIn(f, d, s, k, v);
    SwitchOn_();
    std::string fresh;
    bool read = ReadWholeFile(f, fresh);
    return EnvWrapper::ProfileStringIn(f, read ? &fresh : nullptr, s, k, v);
  }
  int At = 0;  // 0: never
  int Reads = 0;

 private:
  std::function<void()> SwitchOn_;
  zplat::Env* previous_;
};

TEST_F(LookupServerTest, DatabaseLessModeSwitchedOnDuringALookupGivesItsEmptyAnswer) {
  Configure();
  auto yes = [](bool b) { return std::string(b ? "True" : "False"); };
  struct Case {
    const char* Name;
    std::function<std::string()> Run;
    std::string Full, Empty;
  } cases[] = {
      {"IsDebtorInvoice", [&] { return yes(IsDebtorInvoice("&Payer=2")); }, "True", "False"},
      {"GetDocType", [&] { return GetDocType(Driver, "&Payer=2"); }, "Invoice", "Receipt"},
      {"GetOldInvoiceCheckNum", [] { return GetOldInvoiceCheckNum("&OldInvoice=10", "RECEIPTNUM"); }, "15", ""},
      {"GetPayerInvoiceTag", [] { return GetPayerInvoiceTag("&Payer=2"); },
       " <Invoice  INN=\"7701\"  Name=\"A&amp;B\" /> ", ""},
      {"GetInvoiceOrderId", [] { return GetInvoiceOrderId("10"); }, "100", ""},
      // The debtor test asks for the database before the order's lookup does.
      {"GetOrderExtNo", [&] { return GetOrderExtNo(Driver, "&Payer=2&OrderId=100"); }, "EXT-100", ""},
      {"GetOrderExtNo of a cancellation", [&] { return GetOrderExtNo(Driver, "&typecheck=-1&OldInvoice=10"); },
       "EXT-100", ""},
      {"GetReasonTag", [] { return GetReasonTag("&reason_delete=1"); },
       "<Reason  Id=\"1\" Code=\"R1\" Name=\"Ошибка кассира\" />", ""},
      {"getFfdValue", [] { return getFfdValue("TLVU08", "1222", "&operation=1"); }, "3", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ModeSwitch modeSwitch([this] { Dravel("1"); });
    Dravel("0");
    ASSERT_EQ(c.Run(), c.Full);
    const int reads = modeSwitch.Reads;
    ASSERT_GT(reads, 0);
    // The switch before each reading in turn: before the first the lookup runs database-less; later the
    // lookup finds no database object, or has its answer already.
    for (int at = 1; at <= reads; ++at) {
      SCOPED_TRACE("switched on before reading " + std::to_string(at) + " of " + std::to_string(reads));
      Dravel("0");
      modeSwitch.Reads = 0;
      modeSwitch.At = at;
      std::string answer;
      try {
        answer = c.Run();
      } catch (const std::exception& e) {
        ADD_FAILURE() << "raised " << e.what();
      }
      if (at == 1) EXPECT_EQ(answer, c.Empty);
      else EXPECT_TRUE(answer == c.Empty || answer == c.Full) << answer;
    }
    modeSwitch.At = 0;
  }
  EXPECT_EQ(BridgeState().NonFiscalErrorPending, false);
}

TEST_F(LookupServerTest, PosInitAttachesTheHostsHandleOnceAndKeepsItPastDone) {
  standin::HostDatabase host;
  ASSERT_TRUE(host.Attach(server.Dsn(), server.user, server.password));
  int before = Attachments();

  // Before Init: no driver to pass the string to; the object shares the host's connection.
  EXPECT_TRUE(DoPosInit(GetCurrentDriver(), host.PosInitParams().c_str()));
  ASSERT_NE(BridgeState()._ixDB, nullptr);
  TixDB* db = BridgeState()._ixDB;
  EXPECT_TRUE(db->Database->Connected());
  EXPECT_TRUE(Log.Has(" | CreateDB: DBHandle=" + host.HandleText() + "; Result=True"));
  EXPECT_EQ(BridgeState().HostCallback, reinterpret_cast<THostCallback>(&standin::HostDatabase::Callback));
  EXPECT_EQ(GetPayerInvoiceTag("&Payer=2"), " <Invoice  INN=\"7701\"  Name=\"A&amp;B\" /> ");
  EXPECT_EQ(host.Calls, 0);  // the connection was alive: the host was not asked
  EXPECT_EQ(Attachments(), before);

  // A second PosInit replaces the callback and does not attach again.
  Log.Clear();
  EXPECT_TRUE(DoPosInit(GetCurrentDriver(), ("&callback=" + Address(&HostWithoutHandle) + "&DBHandle=12345").c_str()));
  EXPECT_EQ(BridgeState()._ixDB, db);
  EXPECT_EQ(BridgeState().HostCallback, &HostWithoutHandle);
  EXPECT_FALSE(LoggedStarting(" | CreateDB"));
  DoDone();
  EXPECT_EQ(BridgeState()._ixDB, db);
  EXPECT_TRUE(db->Database->Connected());
  EXPECT_EQ(db->Database->Handle(), host.Handle());
}

TEST_F(LookupServerTest, PosInitWithoutKeysLeavesAnUnconnectedObject) {
  EXPECT_TRUE(DoPosInit(nullptr, "&Other=1"));
  EXPECT_EQ(BridgeState().HostCallback, nullptr);
  ASSERT_NE(BridgeState()._ixDB, nullptr);
  EXPECT_FALSE(BridgeState()._ixDB->Database->Connected());
  EXPECT_TRUE(Log.Has(" | CreateDB: DBHandle=0; Result=False"));
  EXPECT_TRUE(LoggedStarting("EXCEPTION "));  // the empty settings' failure, through the exception list
}

TEST_F(LookupServerTest, TheHostsCallbackAnswersALiveHandle) {
  standin::HostDatabase host;
  ASSERT_TRUE(host.Attach(server.Dsn(), server.user, server.password));
  int before = Attachments();
  EXPECT_TRUE(DoPosInit(nullptr, ("&callback=" + standin::HostDatabase::CallbackText()).c_str()));
  Log.Clear();
  EXPECT_EQ(GetReasonTag("&reason_delete=1"), "<Reason  Id=\"1\" Code=\"R1\" Name=\"Ошибка кассира\" />");
  EXPECT_EQ(host.Calls, 1);
  EXPECT_TRUE(Log.Has(" | Addr(CallbackForm)=" + IntToHex8(std::atoi(standin::HostDatabase::CallbackText().c_str()))));
  EXPECT_TRUE(Log.Has(" | _ixDB.SetDBHandle: DBHandle=" + host.HandleText() + "; Result=True"));
  EXPECT_FALSE(LoggedStarting("ReConnectToDB: dbname="));
  EXPECT_EQ(Attachments(), before);
  // Connected now: the next lookup does not ask again.
  EXPECT_EQ(GetOldInvoiceCheckNum("&OldInvoice=10", "CHECKNUM"), "77");
  EXPECT_EQ(host.Calls, 1);
}

TEST_F(LookupServerTest, ACallbackAnsweringZeroFallsBackToTheConfiguredName) {
  Configure();
  BridgeState().DBCharSet = "UTF8";
  EXPECT_TRUE(DoPosInit(nullptr, ("&callback=" + Address(&HostWithoutHandle)).c_str()));
  Log.Clear();
  // In the configured character set.
  EXPECT_EQ(GetOrderExtNo(Driver, "&OrderId=101"), U8(u8"Заказ №101"));
  EXPECT_EQ(HostZeroCalls, 1);
  EXPECT_TRUE(Log.Has(" | _ixDB.SetDBHandle: DBHandle=0; Result=False"));
  EXPECT_TRUE(Log.Has("ReConnectToDB:: user_name=" + server.user + "; dbname=" + server.Dsn()));
  EXPECT_TRUE(Log.Has("ReConnectToDB: dbname=" + server.Dsn()));
  ExpectNoPasswordLogged();
}

TEST_F(LookupServerTest, AServerRestartIsRecoveredThroughTheCallback) {
  standin::HostDatabase host;
  ASSERT_TRUE(host.Attach(server.Dsn(), server.user, server.password));
  EXPECT_TRUE(DoPosInit(nullptr, host.PosInitParams().c_str()));
  EXPECT_EQ(GetOrderExtNo(Driver, "&OrderId=100"), "EXT-100");
  {
    ServerBack back{server};
    ASSERT_TRUE(server.Control("restart"));
  }
  Admin = std::make_unique<TixDB>();
  ASSERT_TRUE(Admin->ReConnectToDB(server.user, server.password, server.Dsn(), ""));
  Log.Clear();
  EXPECT_EQ(GetOrderExtNo(Driver, "&OrderId=100"), "EXT-100");
  EXPECT_EQ(host.Calls, 1);
  EXPECT_TRUE(Log.Has(" | _ixDB.SetDBHandle: DBHandle=" + host.HandleText() + "; Result=True"));
  EXPECT_EQ(BridgeState()._ixDB->Database->Handle(), host.Handle());
  ExpectNothingLeftOpen();
}

TEST_F(LookupServerTest, AnUnreachableServerFailsTheDebtorTestWithThePendingError) {
  Configure();
  standin::HostDatabase host;
  ASSERT_TRUE(host.Attach(server.Dsn(), server.user, server.password));
  EXPECT_TRUE(DoPosInit(nullptr, host.PosInitParams().c_str()));
  ServerBack back{server};
  ASSERT_TRUE(server.Control("stop"));
  Log.Clear();
  BridgeState().NonFiscalErrorPending = false;
  try {
    GetDocType(Driver, "&Payer=2");
    ADD_FAILURE() << "no error raised";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), kDBReadErrorText);
  }
  EXPECT_TRUE(BridgeState().NonFiscalErrorPending);
  EXPECT_EQ(BridgeState().NonFiscalErrorText, kDBReadErrorText);
  EXPECT_TRUE(Log.Has("GetDocType: result=Receipt"));  // written before the error goes on
  EXPECT_GE(host.Calls, 1);
  // The text lookups log their failure and answer "".
  EXPECT_EQ(GetPayerInvoiceTag("&Payer=2"), "");
  EXPECT_EQ(GetReasonTag("&reason_delete=1"), "");
  ExpectNothingLeftOpen();
  ExpectNoPasswordLogged();
}

}  // namespace
