// The settings of a private Firebird server that tools/firebird.sh runs (its connection.conf: host=, port=,
// database=, user=, password=, dir= lines), a connection string for it, and stopping and starting it.
// Used by the database tests, the bridge's database and end-to-end tests and the demo host; a program that
// writes the library's own connection (`DatabaseSection`) links the support library.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/DesX.h"

namespace standin {

struct ServerSettings {
  std::string host, port, database, user, password, dir;
  bool loaded = false;  // every setting needed to connect was there

  static ServerSettings Read(const std::string& Path) {
    ServerSettings s;
    std::ifstream in(Path);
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
  // The server of the test command, whose connection.conf ZV_FIREBIRD_SETTINGS names.
  static ServerSettings& Get() {
    static ServerSettings s = Read(std::getenv("ZV_FIREBIRD_SETTINGS") ? std::getenv("ZV_FIREBIRD_SETTINGS") : "");
    return s;
  }

  // host/port:path, as the client library takes it.
  std::string Dsn() const { return DsnOf(database); }
  std::string DsnOf(const std::string& Path) const { return host + "/" + port + ":" + Path; }

  // Section "database" of the library's own ini naming this server: the library's own connection, its
  // password stored as a deployment stores it (DES under the shipped key text "KQV", then Base64).
  std::string DatabaseSection() const {
    std::vector<uint8_t> cipher(password.size() + 8);
    int32_t n = DESCrypt(true, reinterpret_cast<const uint8_t*>("KQV"), 3,
                         reinterpret_cast<const uint8_t*>(password.data()), static_cast<int32_t>(password.size()),
                         cipher.data(), static_cast<int32_t>(cipher.size()));
    std::string stored = Base64Encode(std::string(reinterpret_cast<const char*>(cipher.data()), static_cast<size_t>(n)));
    return "[database]\r\ndbname=" + Dsn() + "\r\ndbuser=" + user + "\r\nDBPassword=" + stored + "\r\n";
  }

  // Runs a command of tools/firebird.sh on this server ("stop", "resume", "restart"); true on success. The
  // test command gives the source folder in ZV_SOURCE_DIR.
  bool Control(const std::string& Command) const {
    const char* source = std::getenv("ZV_SOURCE_DIR");
    if (!source) return false;
    std::string line = "bash '" + std::string(source) + "/tools/firebird.sh' " + Command + " '" + dir + "'";
    return std::system(line.c_str()) == 0;
  }
};

}  // namespace standin
