// The database components of the connection component `TixDB` (uIxDB.h), over the client library's ISC API:
// a connection (`TIBDatabase`), a transaction (`TIBTransaction`), a query (`TIBQuery`) with its bound
// parameters and its columns, and the errors they raise (`EIBInterBaseError` for what the server or the
// client library reports, `EIBClientError` for what the components find themselves). They hold exactly what
// the connection component and the fiscal bridge's lookups use.
//
// The client library (`zplat::kIBClientLibraryName`: gds32.dll, libfbclient.so.2) is loaded through the Env on first
// use and is never unloaded: it runs threads of its own. Its declarations come from ibase.h; nothing of it is
// linked. Texts pass through as bytes in the connection's character set, which is windows-1251 for the
// system's own connection.
//
// A connection either attaches by itself (database name and the parameter lines "user_name=", "password=",
// "lc_ctype=") or shares a handle that its host attached (`SetHandle`); a shared handle is never detached,
// giving it up only forgets it. Closing a connection closes its queries and ends its active transactions
// with their default action. None of these objects is meant for use by two threads at once.
#pragma once

#include <ibase.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Mutex.h"
#include "support/ForeignCall.h"
#include "support/QELstr.h"

// ---- errors ----

class EIBError : public Exception {
 public:
  using Exception::Exception;
};

// A failure reported in a status vector: its message is the client's own interpretation of the vector, its
// parts joined by blanks, without a final full stop.
class EIBInterBaseError : public EIBError {
 public:
  EIBInterBaseError(int32_t SQLCode, int32_t IBErrorCode, const std::string& Msg)
      : EIBError(Msg), SQLCode(SQLCode), IBErrorCode(IBErrorCode) {}
  int32_t SQLCode;      // isc_sqlcode of the vector
  int32_t IBErrorCode;  // the vector's first error code
};

// A misuse that the components find before the server is asked, or a client library that cannot be loaded.
class EIBClientError : public EIBError {
 public:
  using EIBError::EIBError;
};

// ---- the client library ----

// The entry points used, resolved by name; each is called guarded (support/ForeignCall.h).
struct TIBClientLibrary {
  TForeignEntry<decltype(&::isc_attach_database)> isc_attach_database;
  TForeignEntry<decltype(&::isc_detach_database)> isc_detach_database;
  TForeignEntry<decltype(&::isc_database_info)> isc_database_info;
  TForeignEntry<decltype(&::isc_start_multiple)> isc_start_multiple;
  TForeignEntry<decltype(&::isc_commit_transaction)> isc_commit_transaction;
  TForeignEntry<decltype(&::isc_rollback_transaction)> isc_rollback_transaction;
  TForeignEntry<decltype(&::isc_dsql_allocate_statement)> isc_dsql_allocate_statement;
  TForeignEntry<decltype(&::isc_dsql_prepare)> isc_dsql_prepare;
  TForeignEntry<decltype(&::isc_dsql_sql_info)> isc_dsql_sql_info;
  TForeignEntry<decltype(&::isc_dsql_describe)> isc_dsql_describe;
  TForeignEntry<decltype(&::isc_dsql_describe_bind)> isc_dsql_describe_bind;
  TForeignEntry<decltype(&::isc_dsql_execute)> isc_dsql_execute;
  TForeignEntry<decltype(&::isc_dsql_execute2)> isc_dsql_execute2;
  TForeignEntry<decltype(&::isc_dsql_fetch)> isc_dsql_fetch;
  TForeignEntry<decltype(&::isc_dsql_free_statement)> isc_dsql_free_statement;
  TForeignEntry<decltype(&::isc_sqlcode)> isc_sqlcode;
  TForeignEntry<decltype(&::fb_interpret)> fb_interpret;
};

// The loaded library; raises EIBClientError when it cannot be loaded or lacks an entry point (and tries
// again on the next call).
const TIBClientLibrary& IBClient();

// Raises the EIBInterBaseError that a failed call's status vector describes.
[[noreturn]] void IBDataBaseError(const ISC_STATUS* Status);

// ---- components ----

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

// A parameter of a query: a name (":name" in the SQL text; "" for a "?") and a value. Unset values are null.
class TIBParam {
 public:
  const std::string& Name() const { return name_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  void SetString(const std::string& Value);
  void SetInteger(int32_t Value);
  void Clear();

 private:
  friend class TIBQuery;
  enum class Kind { Null, Text, Integer };
  std::string name_;
  Kind kind_ = Kind::Null;
  std::string text_;
  int32_t integer_ = 0;
};

// A column of a query, read in the current row. Without a current row (no row found, or past the last) it
// reads as null: "" and 0.
class TIBField {
 public:
  const std::string& FieldName() const;
  bool IsNull() const;
  // Text columns as their bytes, numbers in decimal with "." before a fraction, Booleans "True"/"False".
  std::string AsString() const;
  // Integer columns as they are; any other column through its text, which must be a whole number within
  // 32 bits (else EConvertError).
  int32_t AsInteger() const;

 private:
  friend class TIBQuery;
  TIBField(const TIBQuery* Query, int Index) : query_(Query), index_(Index) {}
  const TIBQuery* query_;
  int index_;
};

class TIBQuery {
 public:
  TIBQuery() = default;
  TIBQuery(const TIBQuery&) = delete;
  TIBQuery& operator=(const TIBQuery&) = delete;
  ~TIBQuery();

  TIBDatabase* Database() const { return db_; }
  void SetDatabase(TIBDatabase* Database);
  TIBTransaction* Transaction() const { return tr_; }
  void SetTransaction(TIBTransaction* Transaction);
  // How many rows are fetched from the server at a time.
  int32_t BufferChunks = 1000;

  const std::string& SQL() const { return sql_; }
  // Closes the query and makes its parameters anew from the ":name" and "?" markers of the text (markers
  // inside quotes and comments excepted); a name used twice is one parameter.
  void SetSQL(const std::string& SQL);
  int ParamCount() const { return static_cast<int>(params_.size()); }
  TIBParam& Params(int Index);
  // Without regard to case; raises EIBClientError for a name that the text does not hold.
  TIBParam& ParamByName(const std::string& Name);

  // Runs a statement that answers rows and stands on the first (Eof when there is none). A transaction
  // that is not active is started. Raises for a statement that answers no rows.
  void Open();
  // Runs any statement without reading rows.
  void ExecSQL();
  void Close();
  bool Active() const { return stmt_ != nullptr; }
  bool Eof() const { return rows_.empty(); }
  void Next();

  int FieldCount() const { return static_cast<int>(columns_.size()); }
  TIBField Fields(int Index) const;
  // Without regard to case; raises EIBClientError for a column that the open query lacks.
  TIBField FieldByName(const std::string& Name) const;

 private:
  friend class TIBDatabase;
  friend class TIBTransaction;
  friend class TIBField;
  struct Column {
    std::string name;
    int16_t type = 0;  // without the null flag
    int16_t scale = 0;
  };
  struct Cell {
    bool null = true;
    std::string data;  // the value's bytes: text without its length, numbers in the client's byte order
  };
  using Row = std::vector<Cell>;

  // The parameters' descriptor, value areas and null indicators, alive until the statement has run.
  struct Inputs {
    std::vector<std::max_align_t> da;
    std::vector<std::vector<std::max_align_t>> data;
    std::vector<int16_t> ind;
  };

  void Execute(bool readRows);
  void CheckCanExecute() const;
  int PrepareStatement();
  int DescribeColumns();
  void BindParameters(Inputs& In);
  void FetchChunk();
  Row ReadOutput();
  void CloseQuietly() noexcept;
  const Cell* CurrentCell(int Index) const;

  TIBDatabase* db_ = nullptr;
  TIBTransaction* tr_ = nullptr;
  std::string sql_;
  std::string preparedSql_;  // the text with every marker as "?"
  std::vector<TIBParam> params_;
  std::vector<int> markers_;  // parameter index of each "?" in preparedSql_
  isc_stmt_handle stmt_ = nullptr;
  std::vector<Column> columns_;
  // The output descriptor, each column's value area and null indicator, as the client fills them.
  std::vector<std::max_align_t> outDa_;
  std::vector<std::vector<std::max_align_t>> outData_;
  std::vector<int16_t> outInd_;
  std::deque<Row> rows_;
  bool exhausted_ = true;
};
