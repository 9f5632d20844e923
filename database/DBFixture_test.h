// Fixtures of the database tests: a log that keeps its lines, a clock that tests move, and the private
// Firebird server that tools/firebird.sh runs for the test command (its settings, a connection string, and
// stopping and starting it during a test).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "database/uIxDB.h"
#include "database/uixExceptions.h"
#include "logging/QELlog.h"
#include "platform/Env.h"

namespace dbtest {

// A log whose lines the test reads back; installed as the process-wide log while it lives, at detail level.
class CaptureLog : public aTLog {
 public:
  CaptureLog() {
    MsgLevel = kLevelDetail;
    StampOn = false;
    previous_ = SetGlobalLog(this);
  }
  ~CaptureLog() override { SetGlobalLog(previous_); }

  void WriteText(const std::string& Text) override {
    std::lock_guard<std::mutex> guard(mutex_);
    text_ += Text;
  }
  std::string Text() {
    std::lock_guard<std::mutex> guard(mutex_);
    return text_;
  }
  // The messages, without the "> " before and the line end after each.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    std::string all = Text();
    size_t start = 0;
    while (start < all.size()) {
      size_t end = all.find("\r\n", start);
      if (end == std::string::npos) end = all.size();
      std::string line = all.substr(start, end - start);
      if (line.compare(0, 2, "> ") == 0) line.erase(0, 2);
      lines.push_back(line);
      start = end + 2;
    }
    return lines;
  }
  // The lines that begin with prefix.
  std::vector<std::string> LinesStarting(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& l : Lines())
      if (l.compare(0, prefix.size(), prefix) == 0) found.push_back(l);
    return found;
  }
  void Reset() {
    std::lock_guard<std::mutex> guard(mutex_);
    text_.clear();
  }

 private:
  std::mutex mutex_;
  std::string text_;
  aTLog* previous_ = nullptr;
};

// A tick count that the test sets; current while it lives.
class TickEnv : public zplat::EnvWrapper {
 public:
  TickEnv() : EnvWrapper(zplat::Env::Default()) { previous_ = zplat::SetEnv(this); }
  ~TickEnv() override { zplat::SetEnv(previous_ == zplat::Env::Default() ? nullptr : previous_); }
  TickEnv(const TickEnv&) = delete;
  TickEnv& operator=(const TickEnv&) = delete;

  uint32_t tick = 500000;
  std::vector<uint32_t> timerStarts;
  int timerStops = 0;

  uint32_t TickCount() override { return tick; }
  void StartIdleTimer(uint32_t ms) override { timerStarts.push_back(ms); }
  void StopIdleTimer() override { ++timerStops; }

 private:
  zplat::Env* previous_ = nullptr;
};

// The database access started for one test and ended after it.
class DatabaseAccess : public ::testing::Test {
 protected:
  void SetUp() override { DatabaseStartUp(); }
  void TearDown() override { DatabaseShutDown(); }
};

// The settings that tools/firebird.sh wrote for this build's server.
struct Server {
  std::string host, port, database, user, password, dir;
  bool loaded = false;

  static Server& Get() {
    static Server s = Load();
    return s;
  }
  // host/port:path, as the client library takes it.
  std::string Dsn() const { return host + "/" + port + ":" + database; }
  std::string DsnOf(const std::string& path) const { return host + "/" + port + ":" + path; }

  // Runs a command of tools/firebird.sh on this server ("stop", "resume", "restart"); true on success.
  bool Control(const std::string& command) const {
    const char* source = std::getenv("ZV_SOURCE_DIR");
    if (!source) return false;
    std::string line = "bash '" + std::string(source) + "/tools/firebird.sh' " + command + " '" + dir + "'";
    return std::system(line.c_str()) == 0;
  }

 private:
  static Server Load() {
    Server s;
    const char* path = std::getenv("ZV_FIREBIRD_SETTINGS");
    if (!path) return s;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string key = line.substr(0, eq), value = line.substr(eq + 1);
      if (key == "host") s.host = value;
      if (key == "port") s.port = value;
      if (key == "database") s.database = value;
      if (key == "user") s.user = value;
      if (key == "password") s.password = value;
      if (key == "dir") s.dir = value;
    }
    s.loaded = !s.host.empty() && !s.port.empty() && !s.database.empty() && !s.password.empty();
    return s;
  }
};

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
  CaptureLog log;
};

}  // namespace dbtest
