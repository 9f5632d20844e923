/*
 * Keeps one database connection usable and makes the transactions and queries that run on it. A
 * reconnect tears down what is open, rewrites the connection parameters and tries again; the
 * connection test reads those same parameters back to repeat the attempt. Transactions and queries
 * are given a plain pointer to the database object, so they must not be used after it is
 * destroyed. Connection errors are recorded only between start-up and shut-down, while the
 * exception list exists.
 */
#include "database/uIxDB.h"

#include <algorithm>

#include "database/uixExceptions.h"
#include "logging/QELlog.h"
#include "platform/Env.h"
#include "support/QELstr.h"

// Depends on the declaration order of the members: CreateTransaction locks QueryLock and reads
// Database, so both must be declared before Transaction.
TixDB::TixDB() : Database(std::make_unique<TIBDatabase>()), Transaction(CreateTransaction()) {}

TixDB::~TixDB() {
  Transaction.reset();
  Database.reset();
}

bool TixDB::ReConnectToDB(const std::string& UserName, const std::string& Password, const std::string& DBName,
                          const std::string& CharSet) {
  std::string set = CharSet.empty() ? "WIN1251" : CharSet;
  Info(GetGlobalLog(), "ReConnectToDB:: user_name=" + UserName + "; dbname=" + DBName);
  if (OnBeforeReconnect) OnBeforeReconnect(*this);

  // Data sets close first, then open transactions roll back, and only then the connection goes.
  // This part is outside the try block, so an error here also skips OnAfterReconnect.
  Database->CloseDataSets();
  for (int i = 0; i < Database->TransactionCount(); ++i) {
    TIBTransaction* t = Database->Transactions(i);
    if (t->InTransaction()) t->Rollback();
  }
  Database->Close();
  Database->SetConnected(false);

  Database->DatabaseName = TrimBlanks(DBName);
  Database->Params.clear();
  Database->Params.push_back("user_name=" + TrimBlanks(UserName));
  // Unlike the names, the password is passed on untrimmed, because blanks can be part of it.
  Database->Params.push_back("password=" + Password);
  Database->Params.push_back("lc_ctype=" + set);

  bool result = false;
  try {
    Database->SetConnected(true);
    result = Database->Connected();
  } catch (const std::exception& e) {
    std::string dropped;
    HandleDBException("ReConnectToDB", &e, dropped);
    result = false;
  }
  if (OnAfterReconnect) OnAfterReconnect(*this);
  if (result) Info(GetGlobalLog(), "Connected with Database " + Database->DatabaseName);
  return result;
}

bool TixDB::CheckConnected() {
  bool result = false;
  try {
    result = Database->TestConnected();
    if (!result) {
      try {
        // Local copies are needed: ReConnectToDB clears Params and sets DatabaseName while it
        // works with its arguments.
        std::string name = Database->DatabaseName;
        std::string password = Database->ParamValue("password");
        std::string user = Database->ParamValue("user_name");
        ReConnectToDB(user, password, name, std::string());
        result = Database->TestConnected();
      } catch (const std::exception& e) {
        std::string dropped;
        HandleDBException("CheckConnected", &e, dropped);
        result = false;
      }
    }
    if (OnAfterCheck) OnAfterCheck(*this);
  } catch (...) {
    // Nothing leaves the test, not even an error of a hook.
  }
  return result;
}

std::unique_ptr<TIBTransaction> TixDB::CreateTransaction() {
  std::lock_guard<zplat::Mutex> guard(QueryLock);
  auto t = std::make_unique<TIBTransaction>();
  t->SetDefaultDatabase(Database.get());
  t->DefaultAction = TARollback;
  t->Params.clear();
  t->Params = {"read_committed", "rec_version", "nowait"};
  return t;
}

// The parameter hides the member Transaction, so a null argument is not replaced by the
// component's own transaction.
std::unique_ptr<TIBQuery> TixDB::MakeQuery(const std::string& SQL, TIBTransaction* Transaction) {
  std::lock_guard<zplat::Mutex> guard(QueryLock);
  auto q = std::make_unique<TIBQuery>();
  q->SetDatabase(Database.get());
  q->SetTransaction(Transaction);
  // Only lowers the value: 1000 would become 100, while 50 would stay 50.
  q->BufferChunks = std::min<int32_t>(q->BufferChunks, 100);
  q->SetSQL(SQL);
  Detail(GetGlobalLog(), "TixDB.MakeQuery SQLTEXT=" + SQL);
  return q;
}

void TixDB::SetDBHandle(isc_db_handle Handle) {
  if (!Handle) return;
  Database->SetHandle(Handle);
  Database->TestConnected();
}

void DatabaseStartUp() {
  CreateIBExceptionList();
  zplat::GetEnv()->StartIdleTimer(60000);
}

void DatabaseShutDown() {
  zplat::GetEnv()->StopIdleTimer();
  FreeIBExceptionList();
}
