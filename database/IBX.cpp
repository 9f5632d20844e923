#include "database/IBX.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "platform/Env.h"
#include "platform/Mutex.h"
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

uint32_t ReadLittleEndian(const char* p, int length) {
  uint32_t v = 0;
  // Starts at the last, most significant byte: the bytes 2C 01 give 0x01, then 0x012C, which is
  // 300. The result holds 32 bits, so length must not exceed 4.
  for (int i = length - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

// An XSQLDA with room for n variables, zero-filled.
std::vector<std::max_align_t> MakeDescriptor(int n) {
  if (n < 1) n = 1;
  size_t bytes = XSQLDA_LENGTH(n);
  // The storage is made of max_align_t elements so that the descriptor placed in it is correctly
  // aligned; the byte count is rounded up to whole elements.
  std::vector<std::max_align_t> mem((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
  std::memset(static_cast<void*>(mem.data()), 0, mem.size() * sizeof(std::max_align_t));
  XSQLDA* da = reinterpret_cast<XSQLDA*>(mem.data());
  da->version = SQLDA_VERSION1;
  // sqln tells the client how many variables fit. The client reports the number it needs in sqld,
  // and Execute compares the two to decide whether to describe again.
  da->sqln = static_cast<ISC_SHORT>(n);
  return mem;
}
XSQLDA* Descriptor(std::vector<std::max_align_t>& mem) { return reinterpret_cast<XSQLDA*>(mem.data()); }
std::vector<std::max_align_t> MakeArea(size_t bytes) {
  // At least one element is allocated even for 0 bytes, so an empty text value still has a valid
  // data address.
  std::vector<std::max_align_t> mem((std::max<size_t>(bytes, 1) + sizeof(std::max_align_t) - 1) /
                                    sizeof(std::max_align_t));
  std::memset(static_cast<void*>(mem.data()), 0, mem.size() * sizeof(std::max_align_t));
  return mem;
}

// A scaled integer in decimal, without trailing zeros of its fraction.
std::string ScaledText(int64_t value, int scale) {
  bool negative = value < 0;
  // Negating in unsigned arithmetic also works for the smallest int64_t, whose positive
  // counterpart does not fit in the signed type.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  if (scale < 0) {
    size_t places = static_cast<size_t>(-scale);
    // Pads with zeros so that a digit remains before the point: 5 with scale -2 becomes "005",
    // then "0.05".
    if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
    digits.insert(digits.size() - places, 1, '.');
    while (digits.back() == '0') digits.pop_back();
    // The point stops the removal of zeros, so zeros of the whole part survive: 1000 with scale -2
    // goes from "10.00" to "10." and then "10", while 1250 gives "12.5".
    if (digits.back() == '.') digits.pop_back();
  } else if (scale > 0 && magnitude != 0) {
    digits.append(static_cast<size_t>(scale), '0');
  }
  return negative && magnitude != 0 ? "-" + digits : digits;
}

template <typename T>
std::string ShortestText(T value) {
  char buf[64];
  // to_chars writes the shortest digits that read back as the same value and ignores the locale.
  // It adds no terminating zero, hence the string built from two pointers.
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

template <typename T>
T ReadValue(const std::string& data) {
  T v{};
  // Copying avoids an unaligned read from the string's bytes. Data shorter than T leaves the
  // remaining bytes zero.
  std::memcpy(&v, data.data(), std::min(sizeof v, data.size()));
  return v;
}

// The numbers are the client interface's own answers to isc_info_sql_stmt_type, so they must not
// be renumbered.
enum StatementType { kSelect = 1, kExecProcedure = 8, kSelectForUpdate = 12 };

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// Digits and '$' may continue a parameter name but not start one, so ":1" is not taken for a named
// parameter.
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$'; }

}  // namespace

// ---- the client library ----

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

// Ends in an exception on every path. Callers depend on that: after a failed attach, for instance,
// Open would otherwise go on to store the handle. Status must still hold the vector of the failed
// call.
void IBDataBaseError(const ISC_STATUS* Status) {
  const TIBClientLibrary& lib = IBClient();
  std::string msg;
  // fb_interpret moves p forward through the status vector, one message per call, and answers 0 at
  // the end. Status itself stays at the start for the code lookups below.
  const ISC_STATUS* p = Status;
  char buf[1024];
  // One line of text, so that a logged message stays on its line.
  while (lib.fb_interpret(buf, sizeof buf, &p) > 0) {
    if (!msg.empty()) msg += ' ';
    msg += buf;
  }
  if (!msg.empty() && msg.back() == '.') msg.pop_back();
  int32_t sqlCode = static_cast<int32_t>(lib.isc_sqlcode(Status));
  // A first element of 1 marks the second as a server error code; otherwise there is no such code
  // and 0 is reported.
  int32_t gdsCode = Status[0] == 1 ? static_cast<int32_t>(Status[1]) : 0;
  throw EIBInterBaseError(sqlCode, gdsCode, msg);
}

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
    // The first matching line wins. The name is compared without regard to case but otherwise as
    // written, without the trimming and prefix removal of LineName. A missing name and an empty
    // value both give an empty string.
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
    // Asks the server a small question, since a set handle alone does not prove that the
    // connection still works. The answer must begin with the requested item.
    answered = IBClient().isc_database_info(status, &handle_, sizeof items, items, sizeof result, result) == 0 &&
               result[0] == isc_info_base_level;
  } catch (...) {
    answered = false;
  }
  // A silent connection is dropped at once, so a false result also means that the queries have
  // lost their rows and the transactions have ended.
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
  // A borrowed handle may be replaced, after its queries and transactions have been closed, but an
  // owned connection must be closed by the caller first. Passing null leaves the object
  // disconnected.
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
  // An active transaction was started on the old database's connection, so it must end before the
  // link moves.
  if (InTransaction()) throw EIBClientError("Cannot change the database of an active transaction");
  if (db_) db_->Detach(this);
  db_ = Database;
  if (db_) db_->Attach(this);
}

void TIBTransaction::StartTransaction() {
  if (InTransaction()) throw EIBClientError("Transaction is already active");
  if (!db_) throw EIBClientError("Database not assigned");
  // Checked before the parameters are read, because the block below passes the address of the
  // database's handle to the client.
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
    // The version byte is written only ahead of the first option. With no options the block stays
    // empty, is passed as null with length 0, and the server applies its default transaction
    // settings.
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

// ---- TIBParam ----

void TIBParam::SetString(const std::string& Value) {
  // kind_ alone decides which value is sent, so a text or number left from an earlier call has no
  // effect.
  kind_ = Kind::Text;
  text_ = Value;
}

void TIBParam::SetInteger(int32_t Value) {
  kind_ = Kind::Integer;
  integer_ = Value;
}

void TIBParam::Clear() {
  // A cleared parameter is sent as SQL NULL, which differs from an empty text set with SetString.
  kind_ = Kind::Null;
  text_.clear();
  integer_ = 0;
}

// ---- TIBField ----

const std::string& TIBField::FieldName() const {
  static const std::string none;
  size_t i = static_cast<size_t>(index_);
  // Once the query is closed its columns are gone, and the name is empty instead of an access past
  // the list.
  return i < query_->columns_.size() ? query_->columns_[i].name : none;
}

bool TIBField::IsNull() const {
  // A field holds no data but looks up the query's current row on each call, so the same field
  // follows Next. Without a current row it reads as null.
  const TIBQuery::Cell* c = query_->CurrentCell(index_);
  return !c || c->null;
}

std::string TIBField::AsString() const {
  const TIBQuery::Cell* c = query_->CurrentCell(index_);
  if (!c || c->null) return std::string();
  const TIBQuery::Column& col = query_->columns_[static_cast<size_t>(index_)];
  switch (col.type) {
    case SQL_TEXT:
    case SQL_VARYING:
      return c->data;
    case SQL_SHORT:
      return ScaledText(ReadValue<int16_t>(c->data), col.scale);
    case SQL_LONG:
      return ScaledText(ReadValue<int32_t>(c->data), col.scale);
    case SQL_INT64:
      return ScaledText(ReadValue<int64_t>(c->data), col.scale);
    case SQL_FLOAT:
      return ShortestText(ReadValue<float>(c->data));
    case SQL_DOUBLE:
      return ShortestText(ReadValue<double>(c->data));
    case SQL_BOOLEAN:
      return TrueFalseText(ReadValue<unsigned char>(c->data));
    default:
      throw EIBClientError("Column " + col.name + " cannot be read as text");
  }
}

int32_t TIBField::AsInteger() const {
  const TIBQuery::Cell* c = query_->CurrentCell(index_);
  if (!c || c->null) return 0;
  const TIBQuery::Column& col = query_->columns_[static_cast<size_t>(index_)];
  // Unscaled integers are converted directly with a range check. Everything else goes through the
  // text form: a NUMERIC holding 1200 with scale -2 reads as "12" and gives 12, while 1250 reads
  // as "12.5" and raises EConvertError.
  if (col.scale == 0 && (col.type == SQL_SHORT || col.type == SQL_LONG || col.type == SQL_INT64)) {
    int64_t v = col.type == SQL_SHORT  ? ReadValue<int16_t>(c->data)
                : col.type == SQL_LONG ? ReadValue<int32_t>(c->data)
                                       : ReadValue<int64_t>(c->data);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
      throw EConvertError("'" + std::to_string(v) + "' is not a valid integer value");
    return static_cast<int32_t>(v);
  }
  std::string text = AsString();
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end && *p == ' ') ++p;
  if (p < end && *p == '+') ++p;
  int32_t v = 0;
  auto r = std::from_chars(p, end, v);
  // The number must use up the whole text: " +42" gives 42, but an empty text, trailing characters
  // or a value outside 32 bits raise EConvertError.
  if (p == end || r.ec != std::errc() || r.ptr != end)
    throw EConvertError("'" + text + "' is not a valid integer value");
  return v;
}

// ---- TIBQuery ----

TIBQuery::~TIBQuery() {
  // The statement is dropped first, then both lists forget this query, so that neither owner later
  // closes a destroyed object.
  CloseQuietly();
  if (tr_) tr_->Detach(this);
  if (db_) db_->Detach(this);
}

void TIBQuery::SetDatabase(TIBDatabase* Database) {
  if (Database == db_) return;
  // The open statement belongs to the old connection, so it is dropped before the link changes.
  // Assigning the database already in use leaves an open result alone.
  CloseQuietly();
  if (db_) db_->Detach(this);
  db_ = Database;
  if (db_) db_->Attach(this);
}

void TIBQuery::SetTransaction(TIBTransaction* Transaction) {
  if (Transaction == tr_) return;
  CloseQuietly();
  if (tr_) tr_->Detach(this);
  tr_ = Transaction;
  if (tr_) tr_->Attach(this);
}

void TIBQuery::SetSQL(const std::string& SQL) {
  CloseQuietly();
  sql_ = SQL;
  // Parameters are rebuilt from the new text: values set earlier are lost, and references from
  // Params or ParamByName are no longer valid.
  preparedSql_.clear();
  params_.clear();
  markers_.clear();
  // Each marker records which parameter it takes, and a repeated name shares one. "select :a, :A,
  // ?" becomes "select ?, ?, ?" with two parameters and the markers 0, 0, 1. A bare '?' has no
  // name and makes a new parameter each time.
  auto addMarker = [this](const std::string& name) {
    int index = -1;
    if (!name.empty())
      for (size_t i = 0; i < params_.size(); ++i)
        if (SameText(params_[i].name_, name)) index = static_cast<int>(i);
    if (index < 0) {
      params_.emplace_back();
      params_.back().name_ = name;
      index = static_cast<int>(params_.size()) - 1;
    }
    markers_.push_back(index);
    preparedSql_ += '?';
  };
  size_t i = 0, n = SQL.size();
  while (i < n) {
    char c = SQL[i];
    // Quoted parts and comments are copied unchanged, so a ':' or '?' inside them is not taken for
    // a parameter.
    if (c == '\'' || c == '"') {  // a literal or a quoted name, a doubled quote standing for itself
      size_t j = i + 1;
      while (j < n) {
        if (SQL[j] == c) {
          // A doubled quote does not end the literal: in 'it''s' the scan steps over both middle
          // quotes and stops at the last one.
          if (j + 1 < n && SQL[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // Steps past the closing quote; for an unterminated literal the position is limited to the
      // end of the text and the server reports the error.
      j = std::min(j + 1, n);
      preparedSql_.append(SQL, i, j - i);
      i = j;
    } else if (c == '-' && i + 1 < n && SQL[i + 1] == '-') {
      size_t j = SQL.find('\n', i);
      j = j == std::string::npos ? n : j;
      preparedSql_.append(SQL, i, j - i);
      i = j;
    } else if (c == '/' && i + 1 < n && SQL[i + 1] == '*') {
      size_t j = SQL.find("*/", i + 2);
      j = j == std::string::npos ? n : j + 2;
      preparedSql_.append(SQL, i, j - i);
      i = j;
    } else if (c == ':' && i + 1 < n && IsNameStart(SQL[i + 1])) {
      size_t j = i + 1;
      while (j < n && IsNameChar(SQL[j])) ++j;
      addMarker(SQL.substr(i + 1, j - i - 1));
      i = j;
    } else if (c == '?') {
      addMarker(std::string());
      ++i;
    } else {
      preparedSql_ += c;
      ++i;
    }
  }
}

TIBParam& TIBQuery::Params(int Index) {
  if (Index < 0 || Index >= ParamCount()) throw EIBClientError("Parameter index out of bounds");
  return params_[static_cast<size_t>(Index)];
}

TIBParam& TIBQuery::ParamByName(const std::string& Name) {
  // Parameters from a bare '?' have no name and can be reached only by index through Params.
  for (TIBParam& p : params_)
    if (!p.name_.empty() && SameText(p.name_, Name)) return p;
  throw EIBClientError("Parameter '" + Name + "' not found");
}

void TIBQuery::Open() { Execute(true); }

void TIBQuery::ExecSQL() {
  // If Execute throws it has already closed the query. Otherwise Close drops the statement, so any
  // rows the statement produced are discarded.
  Execute(false);
  Close();
}

void TIBQuery::Close() { CloseQuietly(); }

void TIBQuery::CloseQuietly() noexcept {
  if (stmt_) {
    // Runs from destructors and while other errors are being handled, so a failure to drop the
    // statement is ignored and the local state is cleared regardless.
    try {
      ISC_STATUS_ARRAY status{};
      IBClient().isc_dsql_free_statement(status, &stmt_, DSQL_drop);
    } catch (...) {
    }
  }
  stmt_ = nullptr;
  rows_.clear();
  exhausted_ = true;
  // The column descriptions go along with the rows, so after closing FieldByName finds nothing.
  columns_.clear();
  outDa_.clear();
  outData_.clear();
  outInd_.clear();
}

// The checks come first and change nothing, so that a query that cannot run leaves its last rows as they were.
void TIBQuery::CheckCanExecute() const {
  if (!db_) throw EIBClientError("Database not assigned");
  if (!tr_) throw EIBClientError("Transaction not assigned");
  if (tr_->DefaultDatabase() != db_) throw EIBClientError("The transaction belongs to another database");
  if (!db_->Connected()) throw EIBClientError("Database is not connected");
  if (TrimBlanks(sql_).empty()) throw EIBClientError("Empty query");
}

// The server's kind of statement decides how it runs and whether it answers rows.
int TIBQuery::PrepareStatement() {
  const TIBClientLibrary& lib = IBClient();
  ISC_STATUS_ARRAY status{};
  // A length of 0 makes the client read up to the terminating zero.
  unsigned short length = preparedSql_.size() < 65536 ? static_cast<unsigned short>(preparedSql_.size()) : 0;
  if (lib.isc_dsql_prepare(status, &tr_->handle_, &stmt_, length, preparedSql_.c_str(), SQL_DIALECT_V6, nullptr))
    IBDataBaseError(status);

  const char typeItem[] = {isc_info_sql_stmt_type};
  char typeAnswer[16] = {};
  if (lib.isc_dsql_sql_info(status, &stmt_, sizeof typeItem, typeItem, sizeof typeAnswer, typeAnswer))
    IBDataBaseError(status);
  int type = 0;
  if (typeAnswer[0] == isc_info_sql_stmt_type) {
    int length = static_cast<int>(ReadLittleEndian(typeAnswer + 1, 2));
    if (length > 0 && length <= 4) type = static_cast<int>(ReadLittleEndian(typeAnswer + 3, length));
  }
  return type;
}

// The output areas are laid out once per statement, as the client fills them row after row.
int TIBQuery::DescribeColumns() {
  const TIBClientLibrary& lib = IBClient();
  ISC_STATUS_ARRAY status{};
  outDa_ = MakeDescriptor(8);
  if (lib.isc_dsql_describe(status, &stmt_, SQLDA_VERSION1, Descriptor(outDa_))) IBDataBaseError(status);
  int columns = Descriptor(outDa_)->sqld;
  if (columns > Descriptor(outDa_)->sqln) {
    outDa_ = MakeDescriptor(columns);
    if (lib.isc_dsql_describe(status, &stmt_, SQLDA_VERSION1, Descriptor(outDa_))) IBDataBaseError(status);
  }
  outData_.resize(static_cast<size_t>(columns));
  outInd_.assign(static_cast<size_t>(columns), 0);
  for (int k = 0; k < columns; ++k) {
    XSQLVAR& v = Descriptor(outDa_)->sqlvar[k];
    Column col;
    col.name.assign(v.aliasname, static_cast<size_t>(std::clamp<int>(v.aliasname_length, 0, sizeof v.aliasname)));
    col.type = static_cast<int16_t>(v.sqltype & ~1);
    col.scale = v.sqlscale;
    columns_.push_back(col);
    size_t bytes = static_cast<size_t>(std::max<int>(v.sqllen, 0)) + (col.type == SQL_VARYING ? 2 : 0);
    outData_[static_cast<size_t>(k)] = MakeArea(bytes);
    v.sqldata = reinterpret_cast<ISC_SCHAR*>(outData_[static_cast<size_t>(k)].data());
    v.sqlind = &outInd_[static_cast<size_t>(k)];
  }
  return columns;
}

// The parameters, bound as text or as a 32-bit integer that the server converts to their own types.
void TIBQuery::BindParameters(Inputs& In) {
  const TIBClientLibrary& lib = IBClient();
  ISC_STATUS_ARRAY status{};
  In.da = MakeDescriptor(8);
  if (lib.isc_dsql_describe_bind(status, &stmt_, SQLDA_VERSION1, Descriptor(In.da))) IBDataBaseError(status);
  int inputs = Descriptor(In.da)->sqld;
  if (inputs > Descriptor(In.da)->sqln) {
    In.da = MakeDescriptor(inputs);
    if (lib.isc_dsql_describe_bind(status, &stmt_, SQLDA_VERSION1, Descriptor(In.da))) IBDataBaseError(status);
  }
  if (inputs != static_cast<int>(markers_.size()))
    throw EIBClientError("The statement takes " + std::to_string(inputs) + " parameters, its text marks " +
                         std::to_string(markers_.size()));
  In.data.resize(static_cast<size_t>(inputs));
  In.ind.assign(static_cast<size_t>(inputs), 0);
  for (int k = 0; k < inputs; ++k) {
    XSQLVAR& v = Descriptor(In.da)->sqlvar[k];
    const TIBParam& p = params_[static_cast<size_t>(markers_[static_cast<size_t>(k)])];
    int16_t described = static_cast<int16_t>(v.sqltype & ~1);
    std::vector<std::max_align_t>& area = In.data[static_cast<size_t>(k)];
    switch (p.kind_) {
      case TIBParam::Kind::Null:
        area = MakeArea(static_cast<size_t>(std::max<int>(v.sqllen, 0)) + 2);
        v.sqltype = static_cast<ISC_SHORT>(described | 1);
        In.ind[static_cast<size_t>(k)] = -1;
        break;
      case TIBParam::Kind::Text:
        if (p.text_.size() > 32767) throw EIBClientError("The value of a parameter is too long");
        area = MakeArea(p.text_.size());
        if (!p.text_.empty()) std::memcpy(area.data(), p.text_.data(), p.text_.size());
        // A text parameter keeps the character set of a text column; to a number it goes as plain bytes.
        if (described != SQL_TEXT && described != SQL_VARYING) v.sqlsubtype = 0;
        v.sqltype = SQL_TEXT | 1;
        v.sqlscale = 0;
        v.sqllen = static_cast<ISC_SHORT>(p.text_.size());
        break;
      case TIBParam::Kind::Integer:
        area = MakeArea(sizeof(int32_t));
        std::memcpy(area.data(), &p.integer_, sizeof(int32_t));
        v.sqltype = SQL_LONG | 1;
        v.sqlscale = 0;
        v.sqlsubtype = 0;
        v.sqllen = sizeof(int32_t);
        break;
    }
    v.sqldata = reinterpret_cast<ISC_SCHAR*>(area.data());
    v.sqlind = &In.ind[static_cast<size_t>(k)];
  }
}

void TIBQuery::Execute(bool readRows) {
  CheckCanExecute();
  CloseQuietly();
  if (!tr_->InTransaction()) tr_->StartTransaction();
  const TIBClientLibrary& lib = IBClient();
  ISC_STATUS_ARRAY status{};
  isc_db_handle dbh = db_->handle_;
  if (lib.isc_dsql_allocate_statement(status, &dbh, &stmt_)) {
    stmt_ = nullptr;
    IBDataBaseError(status);
  }
  try {
    int type = PrepareStatement();
    int columns = DescribeColumns();
    bool answersRows = type == kSelect || type == kSelectForUpdate || (type == kExecProcedure && columns > 0);
    if (readRows && !answersRows) throw EIBClientError("The statement answers no rows");
    Inputs inputs;
    BindParameters(inputs);
    const XSQLDA* in = !inputs.ind.empty() ? Descriptor(inputs.da) : nullptr;

    if (type == kExecProcedure && columns > 0) {
      if (lib.isc_dsql_execute2(status, &tr_->handle_, &stmt_, SQLDA_VERSION1, in, Descriptor(outDa_)))
        IBDataBaseError(status);
      if (readRows) rows_.push_back(ReadOutput());
      exhausted_ = true;
    } else {
      if (lib.isc_dsql_execute(status, &tr_->handle_, &stmt_, SQLDA_VERSION1, in)) IBDataBaseError(status);
      exhausted_ = !readRows || !answersRows;
      if (!exhausted_) FetchChunk();
    }
  } catch (...) {
    CloseQuietly();
    throw;
  }
}

void TIBQuery::FetchChunk() {
  const TIBClientLibrary& lib = IBClient();
  // A BufferChunks of 0 or less still fetches one row; otherwise Next could report the end while
  // rows remain.
  int32_t chunk = std::max<int32_t>(BufferChunks, 1);
  for (int32_t n = 0; n < chunk && !exhausted_; ++n) {
    ISC_STATUS_ARRAY status{};
    ISC_STATUS r = lib.isc_dsql_fetch(status, &stmt_, SQLDA_VERSION1, Descriptor(outDa_));
    // The client answers 100 at the end of the cursor, which is not an error. With chunks of 100
    // and 250 rows, the third call takes 50 rows and then meets this answer.
    if (r == 100) {
      exhausted_ = true;
      break;
    }
    if (r) IBDataBaseError(status);
    // Each fetch overwrites the same output buffers, so the row is copied out before the next one.
    rows_.push_back(ReadOutput());
  }
}

TIBQuery::Row TIBQuery::ReadOutput() {
  Row row;
  XSQLDA* da = Descriptor(outDa_);
  for (int k = 0; k < da->sqld && k < da->sqln; ++k) {
    const XSQLVAR& v = da->sqlvar[k];
    Cell cell;
    // The indicator has a meaning only when the null bit of the type is set, so that bit is tested
    // first.
    cell.null = (v.sqltype & 1) && *v.sqlind < 0;
    if (!cell.null) {
      size_t capacity = static_cast<size_t>(std::max<int>(v.sqllen, 0));
      if ((v.sqltype & ~1) == SQL_VARYING) {
        uint16_t length = 0;
        std::memcpy(&length, v.sqldata, sizeof length);
        // The text starts after the two-byte length, and the length is limited to the described
        // size so that the copy stays inside the buffer.
        cell.data.assign(v.sqldata + 2, std::min<size_t>(length, capacity));
      } else {
        // Other types are copied in full: raw number bytes for ReadValue, or a CHAR with its
        // padding.
        cell.data.assign(v.sqldata, capacity);
      }
    }
    row.push_back(std::move(cell));
  }
  return row;
}

void TIBQuery::Next() {
  if (rows_.empty()) return;
  rows_.pop_front();
  // The next chunk is fetched only when the queue runs empty, so a call to Next can reach the
  // server and raise its error. Past the last row Next does nothing.
  if (rows_.empty() && !exhausted_) FetchChunk();
}

const TIBQuery::Cell* TIBQuery::CurrentCell(int Index) const {
  // Null stands for no current row or no such column, and the field readers turn it into a null
  // value, not an error.
  if (rows_.empty() || Index < 0 || Index >= static_cast<int>(columns_.size())) return nullptr;
  const Row& row = rows_.front();
  return Index >= 0 && Index < static_cast<int>(row.size()) ? &row[static_cast<size_t>(Index)] : nullptr;
}

TIBField TIBQuery::Fields(int Index) const {
  if (Index < 0 || Index >= FieldCount()) throw EIBClientError("Field index out of bounds");
  return TIBField(this, Index);
}

TIBField TIBQuery::FieldByName(const std::string& Name) const {
  // Names are the column aliases, compared without regard to case; when two columns share one, the
  // first is returned and the other can be reached only by index.
  for (size_t i = 0; i < columns_.size(); ++i)
    if (SameText(columns_[i].name, Name)) return TIBField(this, static_cast<int>(i));
  throw EIBClientError("Field '" + Name + "' not found");
}
