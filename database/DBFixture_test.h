// Fixtures of the database tests: the private Firebird server that tools/firebird.sh runs for the test
// command (its settings, a connection string, and stopping and starting it during a test). The log and the
// clock come from the test kit (tests/kit).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/uIxDB.h"
#include "database/uixExceptions.h"
#include "logging/QELlog.h"
#include "platform/Env.h"
#include "standins/host/ServerSettings.h"
#include "tests/kit/CaptureLog.h"

namespace dbtest {

// The database access started for one test and ended after it.
class DatabaseAccess : public ::testing::Test {
 protected:
  void SetUp() override { DatabaseStartUp(); }
  void TearDown() override { DatabaseShutDown(); }
};

// The settings that tools/firebird.sh wrote for this build's server.
using Server = standin::ServerSettings;

// Tests against the server: the database access started, a log capturing lines, and the server's settings.
class ServerTest : public DatabaseAccess {
 protected:
  void SetUp() override {
    DatabaseAccess::SetUp();
    ASSERT_TRUE(server.loaded) << "no server settings: run through ctest, which starts the server "
                                  "(ZV_FIREBIRD_SETTINGS names its connection.conf)";
  }
  // A component connected as SYSDBA in the given character set.
  std::unique_ptr<TixDB> Connect(const std::string& charSet = "") {
    auto db = std::make_unique<TixDB>();
    EXPECT_TRUE(db->ReConnectToDB(server.user, server.password, server.Dsn(), charSet));
    return db;
  }
  // The first column of the first row of a query, run in a transaction of its own.
  static std::string Scalar(TixDB& db, const std::string& sql) {
    auto t = db.CreateTransaction();
    auto q = db.MakeQuery(sql, t.get());
    q->Open();
    return q->Fields(0).AsString();
  }
  // The character set of the component's attachment, as the server sees it.
  static std::string CharSetOf(TixDB& db) {
    std::string name = Scalar(db,
                              "select c.rdb$character_set_name from mon$attachments a join rdb$character_sets c "
                              "on c.rdb$character_set_id = a.mon$character_set_id "
                              "where a.mon$attachment_id = current_connection");
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
  }

  Server& server = Server::Get();
  zvtest::GlobalCaptureLog log{kLevelDetail};
};

}  // namespace dbtest
