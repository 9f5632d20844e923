#include "database/IBQuery.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <utility>

#include "support/QELCase.h"
#include "support/QELstr.h"

namespace {

uint32_t ReadLittleEndian(const char* p, int length) {
  uint32_t v = 0;
  for (int i = length - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

// An XSQLDA with room for n variables, zero-filled.
std::vector<std::max_align_t> MakeDescriptor(int n) {
  if (n < 1) n = 1;
  size_t bytes = XSQLDA_LENGTH(n);
  std::vector<std::max_align_t> mem((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
  std::memset(static_cast<void*>(mem.data()), 0, mem.size() * sizeof(std::max_align_t));
  XSQLDA* da = reinterpret_cast<XSQLDA*>(mem.data());
  da->version = SQLDA_VERSION1;
  da->sqln = static_cast<ISC_SHORT>(n);
  return mem;
}
XSQLDA* Descriptor(std::vector<std::max_align_t>& mem) { return reinterpret_cast<XSQLDA*>(mem.data()); }
std::vector<std::max_align_t> MakeArea(size_t bytes) {
  std::vector<std::max_align_t> mem((std::max<size_t>(bytes, 1) + sizeof(std::max_align_t) - 1) /
                                    sizeof(std::max_align_t));
  std::memset(static_cast<void*>(mem.data()), 0, mem.size() * sizeof(std::max_align_t));
  return mem;
}

// A scaled integer in decimal, without trailing zeros of its fraction.
std::string ScaledText(int64_t value, int scale) {
  bool negative = value < 0;
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  if (scale < 0) {
    size_t places = static_cast<size_t>(-scale);
    if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
    digits.insert(digits.size() - places, 1, '.');
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  } else if (scale > 0 && magnitude != 0) {
    digits.append(static_cast<size_t>(scale), '0');
  }
  return negative && magnitude != 0 ? "-" + digits : digits;
}

template <typename T>
std::string ShortestText(T value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

template <typename T>
T ReadValue(const std::string& data) {
  T v{};
  std::memcpy(&v, data.data(), std::min(sizeof v, data.size()));
  return v;
}

enum StatementType { kSelect = 1, kExecProcedure = 8, kSelectForUpdate = 12 };

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$'; }

}  // namespace

// ---- TIBParam ----

void TIBParam::SetString(const std::string& Value) {
  kind_ = Kind::Text;
  text_ = Value;
}

void TIBParam::SetInteger(int32_t Value) {
  kind_ = Kind::Integer;
  integer_ = Value;
}

void TIBParam::Clear() {
  kind_ = Kind::Null;
  text_.clear();
  integer_ = 0;
}

// ---- TIBField ----

const std::string& TIBField::FieldName() const {
  static const std::string none;
  size_t i = static_cast<size_t>(index_);
  return i < query_->columns_.size() ? query_->columns_[i].name : none;
}

bool TIBField::IsNull() const {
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
  if (p == end || r.ec != std::errc() || r.ptr != end)
    throw EConvertError("'" + text + "' is not a valid integer value");
  return v;
}

// ---- TIBQuery ----

TIBQuery::~TIBQuery() {
  CloseQuietly();
  if (tr_) tr_->Detach(this);
  if (db_) db_->Detach(this);
}

void TIBQuery::SetDatabase(TIBDatabase* Database) {
  if (Database == db_) return;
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
  preparedSql_.clear();
  params_.clear();
  markers_.clear();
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
    if (c == '\'' || c == '"') {  // a literal or a quoted name, a doubled quote standing for itself
      size_t j = i + 1;
      while (j < n) {
        if (SQL[j] == c) {
          if (j + 1 < n && SQL[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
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
  for (TIBParam& p : params_)
    if (!p.name_.empty() && SameText(p.name_, Name)) return p;
  throw EIBClientError("Parameter '" + Name + "' not found");
}

void TIBQuery::Open() { Execute(true); }

void TIBQuery::ExecSQL() {
  Execute(false);
  Close();
}

void TIBQuery::Close() { CloseQuietly(); }

void TIBQuery::CloseQuietly() noexcept {
  if (stmt_) {
    try {
      ISC_STATUS_ARRAY status{};
      IBClient().isc_dsql_free_statement(status, &stmt_, DSQL_drop);
    } catch (...) {
    }
  }
  stmt_ = nullptr;
  rows_.clear();
  exhausted_ = true;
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
  int32_t chunk = std::max<int32_t>(BufferChunks, 1);
  for (int32_t n = 0; n < chunk && !exhausted_; ++n) {
    ISC_STATUS_ARRAY status{};
    ISC_STATUS r = lib.isc_dsql_fetch(status, &stmt_, SQLDA_VERSION1, Descriptor(outDa_));
    if (r == 100) {
      exhausted_ = true;
      break;
    }
    if (r) IBDataBaseError(status);
    rows_.push_back(ReadOutput());
  }
}

TIBQuery::Row TIBQuery::ReadOutput() {
  Row row;
  XSQLDA* da = Descriptor(outDa_);
  for (int k = 0; k < da->sqld && k < da->sqln; ++k) {
    const XSQLVAR& v = da->sqlvar[k];
    Cell cell;
    cell.null = (v.sqltype & 1) && *v.sqlind < 0;
    if (!cell.null) {
      size_t capacity = static_cast<size_t>(std::max<int>(v.sqllen, 0));
      if ((v.sqltype & ~1) == SQL_VARYING) {
        uint16_t length = 0;
        std::memcpy(&length, v.sqldata, sizeof length);
        cell.data.assign(v.sqldata + 2, std::min<size_t>(length, capacity));
      } else {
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
  if (rows_.empty() && !exhausted_) FetchChunk();
}

const TIBQuery::Cell* TIBQuery::CurrentCell(int Index) const {
  if (rows_.empty() || Index < 0 || Index >= static_cast<int>(columns_.size())) return nullptr;
  const Row& row = rows_.front();
  return Index >= 0 && Index < static_cast<int>(row.size()) ? &row[static_cast<size_t>(Index)] : nullptr;
}

TIBField TIBQuery::Fields(int Index) const {
  if (Index < 0 || Index >= FieldCount()) throw EIBClientError("Field index out of bounds");
  return TIBField(this, Index);
}

TIBField TIBQuery::FieldByName(const std::string& Name) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (SameText(columns_[i].name, Name)) return TIBField(this, static_cast<int>(i));
  throw EIBClientError("Field '" + Name + "' not found");
}
