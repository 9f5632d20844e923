// A connection to a database (`TIBDatabase`) and its transactions (`TIBTransaction`), used by the
// connection component `TixDB` (uIxDB.h) and by the queries (IBQuery.h).
//
// A connection either attaches by itself (database name and the parameter lines "user_name=", "password=",
// "lc_ctype=") or shares a handle that its host attached (`SetHandle`); a shared handle is never detached,
// giving it up only forgets it. Closing a connection closes its queries and ends its active transactions
// with their default action. None of these objects is meant for use by two threads at once.
#pragma once

#include <string>
#include <vector>

#include "database/IBClient.h"
#include "platform/Mutex.h"

class TIBTransaction;
class TIBQuery;

enum TTransactionAction { TARollback, TACommit };

class TIBDatabase {
 public:
  TIBDatabase() = default;
  TIBDatabase(const TIBDatabase&) = delete;
  TIBDatabase& operator=(const TIBDatabase&) = delete;
  // Closes the connection (errors ignored) and leaves its transactions and queries without a database.
  ~TIBDatabase();

  std::string DatabaseName;
  // Connection parameter lines "name=value": user_name, password, lc_ctype (with or without "isc_dpb_").
  std::vector<std::string> Params;
  // The value of the first line of that name (without regard to case), "" when there is none.
  std::string ParamValue(const std::string& Name) const;

  bool Connected() const { return handle_ != nullptr; }
  void SetConnected(bool Value);
  // Attaches with DatabaseName and Params; raises when connected already, when the name is missing, and
  // on every failure of the attachment.
  void Open();
  // Closes queries, ends active transactions, detaches an own connection (a failed detach raises and keeps
  // it) or forgets a shared one.
  void Close();
  // The same, ignoring every error; afterwards the component is disconnected.
  void ForceClose();
  // True only when connected and the server answers a request for database information; a connection
  // that fails the request is force-closed.
  bool TestConnected();
  void CloseDataSets();

  // Takes a handle that another party attached. A shared handle held before is given up first; an own
  // open connection raises. A null handle leaves the component unattached.
  void SetHandle(isc_db_handle Value);
  isc_db_handle Handle() const { return handle_; }
  bool HandleIsShared() const { return shared_; }

  int TransactionCount() const;
  TIBTransaction* Transactions(int Index) const;

 private:
  friend class TIBTransaction;
  friend class TIBQuery;
  void InternalClose(bool Force);
  void Attach(TIBTransaction* T);
  void Detach(TIBTransaction* T);
  void Attach(TIBQuery* Q);
  void Detach(TIBQuery* Q);

  isc_db_handle handle_ = nullptr;
  bool shared_ = false;
  // Transactions and queries of several threads may come and go at once.
  mutable zplat::Mutex listLock_;
  std::vector<TIBTransaction*> transactions_;
  std::vector<TIBQuery*> queries_;
};

class TIBTransaction {
 public:
  TIBTransaction() = default;
  TIBTransaction(const TIBTransaction&) = delete;
  TIBTransaction& operator=(const TIBTransaction&) = delete;
  // An active transaction ends with DefaultAction, errors ignored.
  ~TIBTransaction();

  TIBDatabase* DefaultDatabase() const { return db_; }
  // Raises while the transaction is active.
  void SetDefaultDatabase(TIBDatabase* Database);
  // How an active transaction ends when it is freed or its database closes.
  TTransactionAction DefaultAction = TACommit;
  // Transaction parameter lines: "read_committed", "rec_version", "nowait" (with or without "isc_tpb_").
  std::vector<std::string> Params;

  bool InTransaction() const { return handle_ != nullptr; }
  // Raises when active already, without a connected database, or for a parameter line it does not know.
  void StartTransaction();
  // Both close the transaction's queries first; a failure raises and leaves the transaction active.
  void Commit();
  void Rollback();
  isc_tr_handle Handle() const { return handle_; }

 private:
  friend class TIBDatabase;
  friend class TIBQuery;
  void EndTransaction(TTransactionAction Action, bool Force);
  void Attach(TIBQuery* Q);
  void Detach(TIBQuery* Q);

  TIBDatabase* db_ = nullptr;
  isc_tr_handle handle_ = nullptr;
  mutable zplat::Mutex listLock_;
  std::vector<TIBQuery*> queries_;
};
