// `TixDB`: the system's one connection to the host's database. It either shares a connection handle that
// the host attached (`SetDBHandle`; such a handle is never detached) or connects by itself with a database
// name, user name, password and character set (`ReConnectToDB`); `CheckConnected` tests the connection
// and reconnects with the stored settings, always in "WIN1251", when it was lost. It hands out
// read-committed transactions and unopened queries for the fiscal bridge's lookups. Connection failures are
// recorded through `HandleDBException` (uixExceptions.h) and answered as false; the password is never
// logged.
//
// Also here: the start-up and shut-down of the database access, which the library's load and unload run.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "database/IBX.h"
#include "platform/Mutex.h"

class TixDB {
 public:
  TixDB();
  TixDB(const TixDB&) = delete;
  TixDB& operator=(const TixDB&) = delete;
  ~TixDB();

  // Closes whatever is open (errors of that pass to the caller) and connects; a failure of the connection
  // itself is logged and answered as false. An empty CharSet means "WIN1251".
  bool ReConnectToDB(const std::string& UserName, const std::string& Password, const std::string& DBName,
                     const std::string& CharSet);
  // Never raises.
  bool CheckConnected();
  // A new transaction of `Database` (read_committed, rec_version, nowait; rolled back unless committed),
  // owned by the caller.
  std::unique_ptr<TIBTransaction> CreateTransaction();
  // A new unopened query of `Database` in Transaction, owned by the caller.
  std::unique_ptr<TIBQuery> MakeQuery(const std::string& SQL, TIBTransaction* Transaction);
  // Shares the host's handle (a null one changes nothing) and tests it.
  void SetDBHandle(isc_db_handle Handle);

  using TNotifyEvent = std::function<void(TixDB& Sender)>;

  zplat::Mutex QueryLock;  // guards the making of transactions and queries
  std::unique_ptr<TIBDatabase> Database;
  TNotifyEvent OnBeforeReconnect;  // at the start of ReConnectToDB
  TNotifyEvent OnAfterReconnect;   // after its connection attempt, also a failed one
  TNotifyEvent OnAfterCheck;       // at the end of CheckConnected
  std::unique_ptr<TIBTransaction> Transaction;
};

// The database access's part of the library's load: the exception list and the idle 60000 ms timer.
void DatabaseStartUp();
// Its part of the unload: the timer is killed and the exception list freed.
void DatabaseShutDown();
