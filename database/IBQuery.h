// A query over a connection and a transaction (IBDatabase.h), with its bound parameters (`TIBParam`) and
// its columns (`TIBField`); the connection component `TixDB` (uIxDB.h) and the fiscal bridge's lookups run
// their statements through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "database/IBDatabase.h"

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
