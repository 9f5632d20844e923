// The stand-in host's own database connection and its callback, as a point-of-sale host has them: the
// host attaches to its database through the client library (the same one the bridge loads, so a handle
// means the same connection to both), hands the bridge its callback and handle in the `PosInit` string
// ("callback" and "DBHandle", both as decimal integers), and answers the bridge's "GET_DBHANDLE" with its
// handle, attaching again first when its connection was lost. Used by the demo host, the end-to-end tests
// and the bridge's database tests.
#pragma once

#include <ibase.h>

#include <cstdint>
#include <string>

#include "platform/Env.h"

#if defined(_WIN32)
#include <windows.h>
#define HOSTDB_STDCALL __stdcall
#else
#include <dlfcn.h>
#define HOSTDB_STDCALL __attribute__((stdcall))
#endif

namespace standin {

class HostDatabase {
 public:
  HostDatabase() = default;
  HostDatabase(const HostDatabase&) = delete;
  HostDatabase& operator=(const HostDatabase&) = delete;
  ~HostDatabase() {
    Detach();
    if (Current() == this) Current() = nullptr;
  }

  // Attaches in WIN1251 and becomes the connection that the callback answers; false when the client
  // library is missing (as under Wine) or the attachment fails.
  bool Attach(const std::string& Dsn, const std::string& User, const std::string& Password) {
    dsn_ = Dsn;
    user_ = User;
    password_ = Password;
    Current() = this;
    return Reattach();
  }
  void Detach() {
    if (!handle_ || !Client()) return;
    ISC_STATUS_ARRAY status{};
    Client()->detach(status, &handle_);
    handle_ = 0;
  }
  // Whether the server still answers on the connection.
  bool Alive() {
    if (!handle_ || !Client()) return false;
    const char items[] = {isc_info_base_level, isc_info_end};
    char result[32] = {};
    ISC_STATUS_ARRAY status{};
    return Client()->info(status, &handle_, sizeof items, items, sizeof result, result) == 0;
  }
  isc_db_handle Handle() const { return handle_; }
  // The handle as the decimal integer that the host writes into its strings.
  std::string HandleText() const { return std::to_string(static_cast<int32_t>(reinterpret_cast<uintptr_t>(handle_))); }
  // How often the bridge asked for the handle.
  int Calls = 0;

  // The host's callback: "GET_DBHANDLE" answers the live handle of the current connection, 0 when there is
  // none; any other name answers 0.
  static intptr_t HOSTDB_STDCALL Callback(const char* Name, int32_t) {
    HostDatabase* db = Current();
    if (!db || !Name || std::string(Name) != "GET_DBHANDLE") return 0;
    ++db->Calls;
    if (!db->Alive()) {
      db->Forget();
      db->Reattach();
    }
    return static_cast<intptr_t>(reinterpret_cast<uintptr_t>(db->handle_));
  }
  static std::string CallbackText() {
    return std::to_string(static_cast<int32_t>(reinterpret_cast<uintptr_t>(&HostDatabase::Callback)));
  }
  // The `PosInit` string of a host with this connection.
  std::string PosInitParams() const { return "&callback=" + CallbackText() + "&DBHandle=" + HandleText(); }

 private:
  struct TClient {
    decltype(&::isc_attach_database) attach = nullptr;
    decltype(&::isc_detach_database) detach = nullptr;
    decltype(&::isc_database_info) info = nullptr;
  };
  static const TClient* Client() {
    static TClient client;
    static bool tried = false;
    if (!tried) {
      tried = true;
#if defined(_WIN32)
      HMODULE lib = LoadLibraryA(zplat::kIBClientLibraryName);
      auto find = [lib](const char* n) { return lib ? reinterpret_cast<void*>(GetProcAddress(lib, n)) : nullptr; };
#else
      void* lib = dlopen(zplat::kIBClientLibraryName, RTLD_NOW | RTLD_GLOBAL);
      auto find = [lib](const char* n) { return lib ? dlsym(lib, n) : nullptr; };
#endif
      client.attach = reinterpret_cast<decltype(client.attach)>(find("isc_attach_database"));
      client.detach = reinterpret_cast<decltype(client.detach)>(find("isc_detach_database"));
      client.info = reinterpret_cast<decltype(client.info)>(find("isc_database_info"));
    }
    return client.attach && client.detach && client.info ? &client : nullptr;
  }
  static HostDatabase*& Current() {
    static HostDatabase* current = nullptr;
    return current;
  }
  bool Reattach() {
    if (!Client() || handle_) return handle_ != 0;
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    auto add = [&dpb](int code, const std::string& value) {
      dpb += static_cast<char>(code);
      dpb += static_cast<char>(value.size());
      dpb += value;
    };
    add(isc_dpb_user_name, user_);
    add(isc_dpb_password, password_);
    add(isc_dpb_lc_ctype, "WIN1251");
    ISC_STATUS_ARRAY status{};
    if (Client()->attach(status, static_cast<short>(dsn_.size()), dsn_.data(), &handle_, static_cast<short>(dpb.size()),
                         dpb.data()) != 0)
      handle_ = 0;
    return handle_ != 0;
  }
  // A connection that the server ended is given up (its handle freed) without asking the server.
  void Forget() {
    if (!handle_) return;
    ISC_STATUS_ARRAY status{};
    Client()->detach(status, &handle_);
    handle_ = 0;
  }

  std::string dsn_, user_, password_;
  isc_db_handle handle_ = 0;
};

}  // namespace standin
