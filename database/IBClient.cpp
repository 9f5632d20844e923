#include "database/IBClient.h"

#include <mutex>
#include <string>
#include <type_traits>

#include "platform/Env.h"
#include "platform/Mutex.h"

const TIBClientLibrary& IBClient() {
  static zplat::Mutex lock;
  static TIBClientLibrary lib;
  static bool loaded = false;
  std::lock_guard<zplat::Mutex> guard(lock);
  if (loaded) return lib;
  zplat::Env* env = zplat::GetEnv();
  void* module = env->LoadModule(zplat::kIBClientLibraryName);
  if (!module) throw EIBClientError(std::string("The client library ") + zplat::kIBClientLibraryName + " cannot be loaded");
  TIBClientLibrary found;
  std::string missing;
  auto bind = [&](auto& entry, const char* name) {
    entry = reinterpret_cast<typename std::remove_reference_t<decltype(entry)>::TEntry>(env->FindSymbol(module, name));
    if (!entry && missing.empty()) missing = name;
  };
  bind(found.isc_attach_database, "isc_attach_database");
  bind(found.isc_detach_database, "isc_detach_database");
  bind(found.isc_database_info, "isc_database_info");
  bind(found.isc_start_multiple, "isc_start_multiple");
  bind(found.isc_commit_transaction, "isc_commit_transaction");
  bind(found.isc_rollback_transaction, "isc_rollback_transaction");
  bind(found.isc_dsql_allocate_statement, "isc_dsql_allocate_statement");
  bind(found.isc_dsql_prepare, "isc_dsql_prepare");
  bind(found.isc_dsql_sql_info, "isc_dsql_sql_info");
  bind(found.isc_dsql_describe, "isc_dsql_describe");
  bind(found.isc_dsql_describe_bind, "isc_dsql_describe_bind");
  bind(found.isc_dsql_execute, "isc_dsql_execute");
  bind(found.isc_dsql_execute2, "isc_dsql_execute2");
  bind(found.isc_dsql_fetch, "isc_dsql_fetch");
  bind(found.isc_dsql_free_statement, "isc_dsql_free_statement");
  bind(found.isc_sqlcode, "isc_sqlcode");
  bind(found.fb_interpret, "fb_interpret");
  if (!missing.empty()) {
    env->UnloadModule(module);
    throw EIBClientError(std::string("The client library ") + zplat::kIBClientLibraryName + " lacks " + missing);
  }
  // Never unloaded: the library's own threads outlive every caller.
  lib = found;
  loaded = true;
  return lib;
}

void IBDataBaseError(const ISC_STATUS* Status) {
  const TIBClientLibrary& lib = IBClient();
  std::string msg;
  const ISC_STATUS* p = Status;
  char buf[1024];
  // One line of text, so that a logged message stays on its line.
  while (lib.fb_interpret(buf, sizeof buf, &p) > 0) {
    if (!msg.empty()) msg += ' ';
    msg += buf;
  }
  if (!msg.empty() && msg.back() == '.') msg.pop_back();
  int32_t sqlCode = static_cast<int32_t>(lib.isc_sqlcode(Status));
  int32_t gdsCode = Status[0] == 1 ? static_cast<int32_t>(Status[1]) : 0;
  throw EIBInterBaseError(sqlCode, gdsCode, msg);
}
