#include "database/IBDatabase.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "database/IBQuery.h"
#include "support/QELCase.h"
#include "support/QELstr.h"

namespace {

// The name of a parameter line ("name=value" or a bare name), lower case, without the constant's prefix.
std::string LineName(const std::string& line, const char* prefix) {
  std::string name = LowerCase(TrimBlanks(line.substr(0, line.find('='))));
  size_t n = std::strlen(prefix);
  if (name.compare(0, n, prefix) == 0) name.erase(0, n);
  return name;
}

}  // namespace

// ---- TIBDatabase ----

TIBDatabase::~TIBDatabase() {
  try {
    ForceClose();
  } catch (...) {
  }
  std::lock_guard<zplat::Mutex> guard(listLock_);
  for (TIBTransaction* t : transactions_) t->db_ = nullptr;
  for (TIBQuery* q : queries_) q->db_ = nullptr;
}

std::string TIBDatabase::ParamValue(const std::string& Name) const {
  for (const std::string& line : Params) {
    size_t eq = line.find('=');
    if (eq != std::string::npos && SameText(line.substr(0, eq), Name)) return line.substr(eq + 1);
  }
  return std::string();
}

void TIBDatabase::SetConnected(bool Value) {
  if (Value && !Connected()) Open();
  if (!Value && Connected()) Close();
}

void TIBDatabase::Open() {
  if (Connected()) throw EIBClientError("Database is already connected");
  if (TrimBlanks(DatabaseName).empty()) throw EIBClientError("Database name is missing");
  if (DatabaseName.size() > 32767) throw EIBClientError("Database name is too long");
  std::string dpb(1, static_cast<char>(isc_dpb_version1));
  for (const std::string& line : Params) {
    std::string name = LineName(line, "isc_dpb_");
    if (name.empty()) continue;
    size_t eq = line.find('=');
    std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    int code;
    if (name == "user_name")
      code = isc_dpb_user_name;
    else if (name == "password")
      code = isc_dpb_password;
    else if (name == "lc_ctype")
      code = isc_dpb_lc_ctype;
    else
      throw EIBClientError("DPB Constant (isc_dpb_" + name + ") is unknown");
    // The value is not quoted in the message: it may be the password.
    if (value.size() > 255) throw EIBClientError("The connection parameter " + name + " is too long");
    dpb += static_cast<char>(code);
    dpb += static_cast<char>(value.size());
    dpb += value;
  }
  const TIBClientLibrary& lib = IBClient();
  ISC_STATUS_ARRAY status{};
  isc_db_handle h = nullptr;
  if (lib.isc_attach_database(status, static_cast<short>(DatabaseName.size()), DatabaseName.data(), &h,
                              static_cast<short>(dpb.size()), dpb.data()))
    IBDataBaseError(status);
  handle_ = h;
  shared_ = false;
}

void TIBDatabase::Close() {
  if (Connected()) InternalClose(false);
}

void TIBDatabase::ForceClose() {
  if (Connected()) InternalClose(true);
}

void TIBDatabase::InternalClose(bool Force) {
  CloseDataSets();
  std::vector<TIBTransaction*> transactions;
  {
    std::lock_guard<zplat::Mutex> guard(listLock_);
    transactions = transactions_;
  }
  for (TIBTransaction* t : transactions) {
    if (!t->InTransaction()) continue;
    try {
      t->EndTransaction(t->DefaultAction, Force);
    } catch (...) {
      if (!Force) throw;
    }
  }
  if (!shared_) {
    ISC_STATUS_ARRAY status{};
    isc_db_handle h = handle_;
    bool failed = false;
    try {
      failed = IBClient().isc_detach_database(status, &h) != 0;
    } catch (...) {
      // A forced close forgets the handle whatever the client does, a fault inside it included.
      if (!Force) throw;
    }
    if (failed && !Force) IBDataBaseError(status);
  }
  handle_ = nullptr;
  shared_ = false;
}

bool TIBDatabase::TestConnected() {
  if (!Connected()) return false;
  bool answered = false;
  try {
    const char items[] = {isc_info_base_level, isc_info_end};
    char result[32] = {};
    ISC_STATUS_ARRAY status{};
    answered = IBClient().isc_database_info(status, &handle_, sizeof items, items, sizeof result, result) == 0 &&
               result[0] == isc_info_base_level;
  } catch (...) {
    answered = false;
  }
  if (!answered) ForceClose();
  return answered;
}

void TIBDatabase::CloseDataSets() {
  std::vector<TIBQuery*> queries;
  {
    std::lock_guard<zplat::Mutex> guard(listLock_);
    queries = queries_;
  }
  for (TIBQuery* q : queries) q->CloseQuietly();
}

void TIBDatabase::SetHandle(isc_db_handle Value) {
  if (shared_)
    Close();
  else if (Connected())
    throw EIBClientError("Database is already connected");
  handle_ = Value;
  shared_ = Value != nullptr;
}

int TIBDatabase::TransactionCount() const {
  std::lock_guard<zplat::Mutex> guard(listLock_);
  return static_cast<int>(transactions_.size());
}

TIBTransaction* TIBDatabase::Transactions(int Index) const {
  std::lock_guard<zplat::Mutex> guard(listLock_);
  if (Index < 0 || Index >= static_cast<int>(transactions_.size())) throw EIBClientError("List index out of bounds");
  return transactions_[static_cast<size_t>(Index)];
}

void TIBDatabase::Attach(TIBTransaction* T) {
  std::lock_guard<zplat::Mutex> guard(listLock_);
  transactions_.push_back(T);
}
void TIBDatabase::Detach(TIBTransaction* T) {
  std::lock_guard<zplat::Mutex> guard(listLock_);
  transactions_.erase(std::remove(transactions_.begin(), transactions_.end(), T), transactions_.end());
}
void TIBDatabase::Attach(TIBQuery* Q) {
  std::lock_guard<zplat::Mutex> guard(listLock_);
  queries_.push_back(Q);
}
void TIBDatabase::Detach(TIBQuery* Q) {
  std::lock_guard<zplat::Mutex> guard(listLock_);
  queries_.erase(std::remove(queries_.begin(), queries_.end(), Q), queries_.end());
}

// ---- TIBTransaction ----

TIBTransaction::~TIBTransaction() {
  if (InTransaction()) {
    try {
      EndTransaction(DefaultAction, true);
    } catch (...) {
    }
  }
  {
    std::lock_guard<zplat::Mutex> guard(listLock_);
    for (TIBQuery* q : queries_) q->tr_ = nullptr;
  }
  if (db_) db_->Detach(this);
}

void TIBTransaction::SetDefaultDatabase(TIBDatabase* Database) {
  if (Database == db_) return;
  if (InTransaction()) throw EIBClientError("Cannot change the database of an active transaction");
  if (db_) db_->Detach(this);
  db_ = Database;
  if (db_) db_->Attach(this);
}

void TIBTransaction::StartTransaction() {
  if (InTransaction()) throw EIBClientError("Transaction is already active");
  if (!db_) throw EIBClientError("Database not assigned");
  if (!db_->Connected()) throw EIBClientError("Database is not connected");
  std::string tpb;
  for (const std::string& line : Params) {
    std::string name = LineName(line, "isc_tpb_");
    if (name.empty()) continue;
    int code;
    if (name == "read_committed")
      code = isc_tpb_read_committed;
    else if (name == "rec_version")
      code = isc_tpb_rec_version;
    else if (name == "nowait")
      code = isc_tpb_nowait;
    else
      throw EIBClientError("TPB Constant (isc_tpb_" + name + ") is unknown");
    if (tpb.empty()) tpb += static_cast<char>(isc_tpb_version3);
    tpb += static_cast<char>(code);
  }
  // The transaction existence block of isc_start_multiple.
  struct {
    isc_db_handle* db;
    ISC_LONG tpbLength;
    const char* tpb;
  } teb{&db_->handle_, static_cast<ISC_LONG>(tpb.size()), tpb.empty() ? nullptr : tpb.data()};
  const TIBClientLibrary& lib = IBClient();
  ISC_STATUS_ARRAY status{};
  isc_tr_handle h = nullptr;
  if (lib.isc_start_multiple(status, &h, 1, &teb)) IBDataBaseError(status);
  handle_ = h;
}

void TIBTransaction::Commit() {
  if (!InTransaction()) throw EIBClientError("Transaction is not active");
  EndTransaction(TACommit, false);
}

void TIBTransaction::Rollback() {
  if (!InTransaction()) throw EIBClientError("Transaction is not active");
  EndTransaction(TARollback, false);
}

void TIBTransaction::EndTransaction(TTransactionAction Action, bool Force) {
  std::vector<TIBQuery*> queries;
  {
    std::lock_guard<zplat::Mutex> guard(listLock_);
    queries = queries_;
  }
  for (TIBQuery* q : queries) q->CloseQuietly();
  const TIBClientLibrary& lib = IBClient();
  ISC_STATUS_ARRAY status{};
  isc_tr_handle h = handle_;
  ISC_STATUS failed =
      Action == TACommit ? lib.isc_commit_transaction(status, &h) : lib.isc_rollback_transaction(status, &h);
  if (failed && !Force) IBDataBaseError(status);
  handle_ = nullptr;
}

void TIBTransaction::Attach(TIBQuery* Q) {
  std::lock_guard<zplat::Mutex> guard(listLock_);
  queries_.push_back(Q);
}
void TIBTransaction::Detach(TIBQuery* Q) {
  std::lock_guard<zplat::Mutex> guard(listLock_);
  queries_.erase(std::remove(queries_.begin(), queries_.end(), Q), queries_.end());
}
