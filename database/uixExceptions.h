// The record of recent database errors. Code that catches a database failure hands it to
// `HandleDBException` with the name of its own procedure: the error is kept in the process-wide, thread-safe
// `TIBExceptionList` (which holds only the errors of the last ten seconds, plus items marked `Keep`), one
// "EXCEPTION " line about it goes to the log, and the caller gets a text fit for a user. The connection
// component (uIxDB.h) and the fiscal bridge's printing of prepared XML use it.
//
// The process-wide list exists from the database access's start-up to its shut-down (`DatabaseStartUp`,
// `DatabaseShutDown` in uIxDB.h); without it the handler does nothing.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Mutex.h"

class TIBExceptionItem {
 public:
  int32_t Code = 0;
  std::string SQLText;
  std::string Message;
  uint32_t Tick = 0;  // the tick count (ms) when it was recorded
  bool Keep = false;  // spared by the purge
};

class TIBExceptionList {
 public:
  TIBExceptionList() = default;
  TIBExceptionList(const TIBExceptionList&) = delete;
  TIBExceptionList& operator=(const TIBExceptionList&) = delete;
  virtual ~TIBExceptionList();

  // Records E (nothing at all when E is missing), writes its log line, then purges with 10000 ms.
  void Add(const std::string& ProcName, const std::exception* E, int32_t Code, const std::string& SQLText);
  // Frees every item without Keep that is older than MaxAge ms (ages in unsigned 32-bit arithmetic).
  void Purge(uint32_t MaxAge);
  virtual void Clear();
  // Takes Item out and frees it; an item that the list does not hold is left alone.
  virtual void Remove(TIBExceptionItem* Item);

  // The items, oldest first, with the list's lock held until `UnlockList`.
  std::vector<std::unique_ptr<TIBExceptionItem>>& LockList();
  void UnlockList();

 private:
  zplat::Mutex lock_;
  std::vector<std::unique_ptr<TIBExceptionItem>> items_;
};

// The process-wide list, or nullptr outside the database access's life.
TIBExceptionList* GetIBExceptionList();
void CreateIBExceptionList();
void FreeIBExceptionList();

// Records and logs E in the process-wide list and answers its user text in Text ("" without the list).
void HandleDBException(const std::string& ProcName, const std::exception* E, std::string& Text);
// The message of E, or, when the message holds the parameter key "msg", that key's decoded value cut
// before the server's note "At procedure 'SYS$EXCEPTION'". "" for a missing E.
std::string DescribeDBException(const std::exception* E);

// The class name of an error (its dynamic type) and its message.
std::string ExceptionClassName(const std::exception& E);
std::string ExceptionMessage(const std::exception& E);
