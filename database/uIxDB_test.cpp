/*
 * Runs `TixDB` against a real database server and reads the results from three places: the
 * component's state, the captured log and the process-wide exception list. The fixture plays the
 * host as well, attaching through the client library so that shared handles can be told apart from
 * the component's own connections. Some tests stop or restart the server to lose a connection for
 * real. Most clear the log after setting up, so that the lines counted belong to the step under
 * test.
 */
#include "database/uIxDB.h"

#include <gtest/gtest.h>

#include "database/DBFixture_test.h"

namespace {

// `compare` shortens the range to what `s` has, so a string shorter than the prefix is unequal and
// nothing is thrown.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }
bool EndsWith(const std::string& s, const std::string& suffix) {
  // The size test comes first because the unsigned subtraction would wrap for a short `s`, and
  // `compare` would then throw for a start beyond the end.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

class TixDBTest : public dbtest::ServerTest {
 protected:
  // What the host does: attach by itself, hand the handle over, detach it when it is done.
  isc_db_handle HostAttach() {
    // The parameter block is a version byte followed by entries of code, length and value. The
    // length is a single byte, so a value may have at most 255 bytes; a three-letter user name
    // takes five bytes in all.
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    auto add = [&dpb](int code, const std::string& value) {
      dpb += static_cast<char>(code);
      dpb += static_cast<char>(value.size());
      dpb += value;
    };
    add(isc_dpb_user_name, server.user);
    add(isc_dpb_password, server.password);
    add(isc_dpb_lc_ctype, "WIN1251");
    std::string dsn = server.Dsn();
    ISC_STATUS_ARRAY status{};
    // The client library expects a null handle before an attach and fills it in on success.
    isc_db_handle h = nullptr;
    EXPECT_EQ(IBClient().isc_attach_database(status, static_cast<short>(dsn.size()), dsn.data(), &h,
                                             static_cast<short>(dpb.size()), dpb.data()),
              0);
    return h;
  }
  static bool HostAlive(isc_db_handle h) {
    // Any information request would do: it succeeds only while the attachment behind the handle
    // exists, and the answer itself is ignored.
    const char items[] = {isc_info_base_level, isc_info_end};
    char result[32] = {};
    ISC_STATUS_ARRAY status{};
    return IBClient().isc_database_info(status, &h, sizeof items, items, sizeof result, result) == 0;
  }
  static bool HostDetach(isc_db_handle h) {
    ISC_STATUS_ARRAY status{};
    // Works on a copy of the handle, so the caller's variable keeps its old value after the detach
    // and must not be used as a live connection again.
    return IBClient().isc_detach_database(status, &h) == 0;
  }

  // The "EXCEPTION " lines of the log.
  std::vector<std::string> ExceptionLines() { return log.LinesStarting("EXCEPTION "); }
  void ExpectNoPasswordLogged() {
    EXPECT_EQ(log.Text().find(server.password), std::string::npos) << "the password reached the log";
  }
};

// Brings a stopped server back when a test ends, whatever happened in it.
struct ServerBack {
  // Only a reference: the server object has to outlive this guard.
  const dbtest::Server& server;
  // A failed ASSERT leaves the test by return, which still runs this destructor, so later tests
  // find the server running.
  ~ServerBack() { EXPECT_TRUE(server.Control("resume")); }
};

// Surrounding blanks vanish from the stored user and database names but stay in the first log
// line, which is written before trimming. The password takes the opposite course: it is stored
// exactly as given and appears in no line.
TEST_F(TixDBTest, ConnectsWithTrimmedNamesAndTheExactPassword) {
  TixDB db;
  std::string dsn = server.Dsn();
  ASSERT_TRUE(db.ReConnectToDB("  " + server.user + " ", server.password, " " + dsn + "  ", ""));
  EXPECT_TRUE(db.Database->Connected());
  EXPECT_EQ(db.Database->DatabaseName, dsn);
  EXPECT_EQ(db.Database->Params, (std::vector<std::string>{"user_name=" + server.user,
                                                           "password=" + server.password, "lc_ctype=WIN1251"}));
  EXPECT_EQ(CharSetOf(db), "WIN1251");
  std::vector<std::string> lines = log.Lines();
  ASSERT_GE(lines.size(), 2u);
  // The log shows the names as given, never the password.
  EXPECT_EQ(lines[0], "ReConnectToDB:: user_name=  " + server.user + " ; dbname= " + dsn + "  ");
  EXPECT_EQ(lines[1], "Connected with Database " + dsn);
  ExpectNoPasswordLogged();

  // A blank of the password is part of it.
  EXPECT_FALSE(db.ReConnectToDB(server.user, server.password + " ", dsn, ""));
  EXPECT_FALSE(db.Database->Connected());
  // The settings are stored before the attempt, so a failed connection leaves the new ones in
  // place, not those that worked before.
  EXPECT_EQ(db.Database->ParamValue("password"), server.password + " ");
  ExpectNoPasswordLogged();
}

TEST_F(TixDBTest, ConnectsInTheGivenCharacterSet) {
  for (const char* set : {"UTF8", "NONE", "WIN1251"}) {
    // A fresh component for each set, so no setting carries over from the round before.
    TixDB db;
    ASSERT_TRUE(db.ReConnectToDB(server.user, server.password, server.Dsn(), set)) << set;
    EXPECT_EQ(db.Database->ParamValue("lc_ctype"), set);
    EXPECT_EQ(CharSetOf(db), set);
  }
}

// Three ways to fail: the server refuses the login, the server cannot open the file, and a name of
// three blanks is trimmed to nothing and ends in a client error. All must give false, one
// exception line and a call of the after-hook.
TEST_F(TixDBTest, FailedConnectionsAnswerFalseWithTheExceptionLine) {
  struct Case {
    const char* what;
    std::string user, password, dsn;
    const char* errorClass;
    const char* gdsCode;  // nullptr: not an InterBase error
  } cases[] = {
      {"wrong password", server.user, "not-the-password", server.Dsn(), "EIBInterBaseError", "335544472"},
      {"wrong database", server.user, server.password, server.DsnOf(server.dir + "/data/missing.fdb"),
       "EIBInterBaseError", "335544344"},
      {"no database name", server.user, server.password, "   ", "EIBClientError", nullptr},
  };
  for (const Case& c : cases) {
    log.Clear();
    TixDB db;
    std::vector<std::string> events;
    db.OnAfterReconnect = [&events](TixDB&) { events.push_back("after"); };
    // Starts as true so that a call which throws before assigning cannot pass for the expected
    // false.
    bool result = true;
    EXPECT_NO_THROW(result = db.ReConnectToDB(c.user, c.password, c.dsn, ""));
    EXPECT_FALSE(result) << c.what;
    EXPECT_FALSE(db.Database->Connected());
    EXPECT_EQ(events, std::vector<std::string>{"after"});
    std::vector<std::string> lines = ExceptionLines();
    ASSERT_EQ(lines.size(), 1u) << c.what;
    std::string head = std::string("EXCEPTION ") + c.errorClass + " \r PROCNAME=ReConnectToDB; \r E.MESSAGE=";
    EXPECT_TRUE(StartsWith(lines[0], head)) << lines[0];
    if (c.gdsCode) {
      // The SQL text is empty here, so the blank that `Add` puts after it stands directly before
      // the codes.
      EXPECT_NE(lines[0].find(" \r SQLTEXT= SQLCODE=-902;\tGDSCODE=" + std::string(c.gdsCode)), std::string::npos)
          << lines[0];
    } else {
      // A client error carries no codes, so the line ends with that blank.
      EXPECT_TRUE(EndsWith(lines[0], " \r SQLTEXT= ")) << lines[0];
    }
    EXPECT_TRUE(log.LinesStarting("Connected with Database").empty());
    ExpectNoPasswordLogged();
    // The failure is in the exception list too.
    auto& items = GetIBExceptionList()->LockList();
    EXPECT_EQ(items.size(), 1u);
    GetIBExceptionList()->UnlockList();
    // The list is shared by all rounds of the loop; without this the next case would count two
    // items.
    GetIBExceptionList()->Clear();
  }
}

// With nothing stored, the check still goes through a full reconnect with empty names. The client
// error is caught inside `ReConnectToDB`, so the one exception line bears that name and not
// `CheckConnected`.
TEST_F(TixDBTest, AnUnattachedComponentTriesEmptySettings) {
  TixDB db;
  bool result = true;
  EXPECT_NO_THROW(result = db.CheckConnected());
  EXPECT_FALSE(result);
  std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ReConnectToDB:: user_name=; dbname=");
  EXPECT_TRUE(StartsWith(lines[1], "EXCEPTION EIBClientError \r PROCNAME=ReConnectToDB; \r E.MESSAGE=")) << lines[1];
  EXPECT_EQ(db.Database->Params, (std::vector<std::string>{"user_name=", "password=", "lc_ctype=WIN1251"}));
}

// The plus sign marks a hook that saw an open connection. The second reconnect gives "before+"
// because its first hook runs before the old connection is closed. The check between them finds
// the connection alive and so adds only "check", which makes five events.
TEST_F(TixDBTest, HooksRunAroundReconnectAndCheck) {
  TixDB db;
  std::vector<std::string> events;
  db.OnBeforeReconnect = [&events](TixDB& s) { events.push_back(s.Database->Connected() ? "before+" : "before"); };
  db.OnAfterReconnect = [&events](TixDB& s) { events.push_back(s.Database->Connected() ? "after+" : "after"); };
  db.OnAfterCheck = [&events](TixDB&) { events.push_back("check"); };
  ASSERT_TRUE(db.ReConnectToDB(server.user, server.password, server.Dsn(), ""));
  EXPECT_TRUE(db.CheckConnected());
  EXPECT_TRUE(db.ReConnectToDB(server.user, server.password, server.Dsn(), ""));
  EXPECT_EQ(events, (std::vector<std::string>{"before", "after+", "check", "before+", "after+"}));
}

TEST_F(TixDBTest, CheckConnectedKeepsALiveConnection) {
  auto db = Connect();
  // Connecting has written its own lines; they must go before the log can be expected to stay
  // empty.
  log.Clear();
  EXPECT_TRUE(db->CheckConnected());
  EXPECT_TRUE(log.LinesStarting("ReConnectToDB").empty());
  EXPECT_EQ(log.Text(), "");
}

// Connects in UTF8 and loses the server while a query is open. The check passes an empty character
// set to the reconnect, so the new connection is in WIN1251 although the old one was not.
TEST_F(TixDBTest, ReconnectsInWin1251AfterTheServerRestarted) {
  auto db = Connect("UTF8");
  ASSERT_EQ(CharSetOf(*db), "UTF8");
  auto t = db->CreateTransaction();
  auto q = db->MakeQuery("select id from guests order by id", t.get());
  q->BufferChunks = 1;
  q->Open();
  ASSERT_TRUE(server.Control("restart"));
  log.Clear();
  EXPECT_TRUE(db->CheckConnected());
  EXPECT_EQ(db->Database->ParamValue("lc_ctype"), "WIN1251");
  EXPECT_EQ(CharSetOf(*db), "WIN1251");
  std::vector<std::string> reconnects = log.LinesStarting("ReConnectToDB:: ");
  ASSERT_EQ(reconnects.size(), 1u);
  EXPECT_EQ(reconnects[0], "ReConnectToDB:: user_name=" + server.user + "; dbname=" + server.Dsn());
  EXPECT_EQ(log.LinesStarting("Connected with Database " + server.Dsn()).size(), 1u);
  EXPECT_TRUE(ExceptionLines().empty());
  ExpectNoPasswordLogged();
  // What was open on the lost connection is closed.
  EXPECT_FALSE(q->Active());
  EXPECT_FALSE(t->InTransaction());
  // Shows that the new connection can really run a query; the table holds four guests.
  EXPECT_EQ(Scalar(*db, "select count(*) from guests"), "4");
}

TEST_F(TixDBTest, AServerThatIsDownAnswersFalse) {
  auto db = Connect();
  {
    // Declared first in the block, so it is destroyed last: the server comes back after `other` is
    // gone and before the check that follows the block.
    ServerBack back{server};
    ASSERT_TRUE(server.Control("stop"));
    log.Clear();
    bool result = true;
    EXPECT_NO_THROW(result = db->CheckConnected());
    EXPECT_FALSE(result);
    EXPECT_FALSE(db->Database->Connected());
    std::vector<std::string> lines = ExceptionLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(StartsWith(lines[0], "EXCEPTION EIBInterBaseError \r PROCNAME=ReConnectToDB; \r E.MESSAGE="))
        << lines[0];
    EXPECT_NE(lines[0].find("GDSCODE=335544721"), std::string::npos) << lines[0];  // network request
    TixDB other;
    EXPECT_FALSE(other.ReConnectToDB(server.user, server.password, server.Dsn(), ""));
    ExpectNoPasswordLogged();
  }
  // Succeeds without new settings because the failed reconnect stored the same ones again before
  // it tried.
  EXPECT_TRUE(db->CheckConnected());
  EXPECT_EQ(Scalar(*db, "select count(*) from guests"), "4");
}

// Follows two host handles through sharing, replacing, closing and destruction. After each step
// the host asks the server about its handle or detaches it, which would fail if the component had
// detached it already.
TEST_F(TixDBTest, SharesTheHostsHandleAndNeverDetachesIt) {
  isc_db_handle h = HostAttach();
  ASSERT_NE(h, nullptr);
  {
    TixDB db;
    db.SetDBHandle(h);
    EXPECT_TRUE(db.Database->Connected());
    EXPECT_TRUE(db.Database->HandleIsShared());
    EXPECT_EQ(db.Database->Handle(), h);
    EXPECT_TRUE(db.CheckConnected());
    EXPECT_TRUE(log.LinesStarting("ReConnectToDB").empty());
    EXPECT_EQ(Scalar(db, "select count(*) from guests"), "4");
    // A null handle must leave the present one in use, not drop it.
    db.SetDBHandle(nullptr);
    EXPECT_EQ(db.Database->Handle(), h);

    // Another host handle replaces the first, which is only given up; what ran on it is ended.
    isc_db_handle h2 = HostAttach();
    auto t = db.CreateTransaction();
    auto q = db.MakeQuery("select id from guests", t.get());
    q->Open();
    db.SetDBHandle(h2);
    EXPECT_FALSE(t->InTransaction());
    EXPECT_EQ(db.Database->Handle(), h2);
    EXPECT_TRUE(HostAlive(h));
    EXPECT_EQ(Scalar(db, "select count(*) from guests"), "4");
    EXPECT_TRUE(HostAlive(h2));
    // Closing gives a shared handle up without detaching it.
    db.Database->Close();
    EXPECT_FALSE(db.Database->Connected());
    EXPECT_TRUE(HostDetach(h2));
    // Taken up again so that the component is destroyed while it shares a handle, the case checked
    // after the block.
    db.SetDBHandle(h);
  }
  // The component is gone, the host's connection is not.
  EXPECT_TRUE(HostAlive(h));
  EXPECT_TRUE(HostDetach(h));
}

// A shared handle brings no name, user or password with it. Once the host has detached it, the
// check has only empty settings to reconnect with and must answer false.
TEST_F(TixDBTest, ALostHostHandleFallsBackToEmptySettings) {
  isc_db_handle h = HostAttach();
  TixDB db;
  db.SetDBHandle(h);
  ASSERT_TRUE(db.CheckConnected());
  // The component still holds its own copy of the handle and learns of the loss only when it tests
  // the connection.
  ASSERT_TRUE(HostDetach(h));
  log.Clear();
  EXPECT_FALSE(db.CheckConnected());
  EXPECT_FALSE(db.Database->Connected());
  std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ReConnectToDB:: user_name=; dbname=");
  EXPECT_TRUE(StartsWith(lines[1], "EXCEPTION EIBClientError \r PROCNAME=ReConnectToDB; \r E.MESSAGE=")) << lines[1];
}

// The refusal is an exception and not a false, and it must leave the component's own connection
// open.
TEST_F(TixDBTest, AHostHandleDoesNotReplaceAnOwnConnection) {
  auto db = Connect();
  isc_db_handle h = HostAttach();
  EXPECT_THROW(db->SetDBHandle(h), EIBClientError);
  EXPECT_TRUE(db->Database->Connected());
  EXPECT_FALSE(db->Database->HandleIsShared());
  EXPECT_TRUE(HostDetach(h));
}

// The insert is never committed, so the reconnect must end its transaction by rollback; a count of
// 0 for id 5 on the new connection proves that the row is gone.
TEST_F(TixDBTest, ReConnectRollsBackWhatIsActive) {
  auto db = Connect();
  auto t = db->CreateTransaction();
  auto ins = db->MakeQuery("insert into test_rows values (5, 'lost')", t.get());
  ins->ExecSQL();
  ASSERT_TRUE(t->InTransaction());
  ASSERT_TRUE(db->ReConnectToDB(server.user, server.password, server.Dsn(), ""));
  EXPECT_FALSE(t->InTransaction());
  EXPECT_EQ(Scalar(*db, "select count(*) from test_rows where id = 5"), "0");
}

TEST_F(TixDBTest, MakesReadCommittedTransactionsAndUnopenedQueries) {
  TixDB db;
  const std::vector<std::string> params{"read_committed", "rec_version", "nowait"};
  ASSERT_NE(db.Transaction, nullptr);
  EXPECT_EQ(db.Transaction->DefaultDatabase(), db.Database.get());
  EXPECT_EQ(db.Transaction->Params, params);

  auto t = db.CreateTransaction();
  EXPECT_EQ(t->DefaultDatabase(), db.Database.get());
  EXPECT_EQ(t->DefaultAction, TARollback);
  EXPECT_EQ(t->Params, params);
  EXPECT_FALSE(t->InTransaction());
  // Two: the component's own `Transaction` from the constructor and `t`.
  EXPECT_EQ(db.Database->TransactionCount(), 2);

  const std::string sql = "select id from guests where id = :id";
  log.Clear();
  auto q = db.MakeQuery(sql, t.get());
  EXPECT_EQ(q->Database(), db.Database.get());
  EXPECT_EQ(q->Transaction(), t.get());
  // The cap set by `MakeQuery`; a new query's own value is therefore at least 100.
  EXPECT_EQ(q->BufferChunks, 100);
  EXPECT_EQ(q->SQL(), sql);
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"TixDB.MakeQuery SQLTEXT=" + sql});
  // At info level the query text is not logged.
  log.MsgLevel = kLevelInfo;
  db.MakeQuery(sql, t.get());
  EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
