// The capturing log of every unit test: an `aTLog` (logging/QELlog.h) that keeps what it is given instead of
// writing it anywhere, so that a test reads back the lines the code under test logged.
//
//     zvtest::CaptureLog log(10);            // every line up to level 10, without stamps
//     zvtest::ScopedGlobalLog current(&log); // the process-wide log while it lives
//     // (zvtest::GlobalCaptureLog log(10); is the two in one)
//     ...
//     EXPECT_TRUE(log.Has("[Init]: Done"));  // one whole message
//
// It keeps two views: `Text` is the raw output with stamps and line ends, exactly as a file log would hold
// it; `Entries` are the messages with their levels, as the log's hooks saw them. Switches make its output
// and hooks fail, to show that a failing log never fails its caller. Lines written by any thread are kept
// (under a lock of its own, so that a test can watch the log's own lock).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "logging/QELlog.h"
#include "platform/Mutex.h"

namespace zvtest {

// A text split at CR LF, the last line without its line end (and none for a text that ends in one).
std::vector<std::string> Lines(const std::string& Text);

class CaptureLog : public aTLog {
 public:
  // With the log's own defaults (level 3, stamps on).
  CaptureLog() = default;
  // Every message up to Level passes, without stamps: "> message" lines.
  explicit CaptureLog(int8_t Level);

  // ---- what was written ----
  std::string Text() const;
  // The lines of Text, each without the "> " that an unstamped line begins with.
  std::vector<std::string> Lines() const;
  // Those of Lines that begin with Prefix.
  std::vector<std::string> LinesStarting(const std::string& Prefix) const;
  // Whether Msg was written as a whole unstamped line, and how often.
  bool Has(const std::string& Msg) const;
  size_t Count(const std::string& Msg) const;
  // The level and message of every line, in order, as the write hook saw them (banners and notices, which
  // bypass the hooks, are only in Text).
  std::vector<std::pair<int, std::string>> Entries() const;
  // The messages of Entries alone.
  std::vector<std::string> Messages() const;
  // Whether a line of that message went through the hooks.
  bool Logged(const std::string& Msg) const;
  // Forgets what was written and the counts.
  void Clear();

  int Flushes = 0;  // calls of Flush
  int Closes = 0;   // calls of Close (which always succeeds)

  // ---- failures ----
  bool FailWrite = false;   // the output throws, as a full disk would make it
  bool FailBefore = false;  // the hook before the write throws
  bool FailAfter = false;   // the hook after the write throws (the message is still kept in Entries)

  // Whether another thread could take the log's own lock now.
  bool FreeForOthers();

  void BeforeWrite(const std::string& Msg, int8_t Level) override;
  void AfterWrite(const std::string& Msg, int8_t Level) override;
  void WriteText(const std::string& Text) override;
  void Flush() override;
  bool Close() override;

 private:
  mutable zplat::Mutex Mutex_;
  std::string Text_;
  std::vector<std::pair<int, std::string>> Entries_;
};

// Makes a log the process-wide one while it lives, and the one before it current again at its end.
class ScopedGlobalLog {
 public:
  explicit ScopedGlobalLog(aTLog* Log) : Previous_(SetGlobalLog(Log)) {}
  ~ScopedGlobalLog() { SetGlobalLog(Previous_); }
  ScopedGlobalLog(const ScopedGlobalLog&) = delete;
  ScopedGlobalLog& operator=(const ScopedGlobalLog&) = delete;

 private:
  aTLog* Previous_;
};

// A CaptureLog that is the process-wide log while it lives: what a test of code that logs through
// GetGlobalLog wants.
class GlobalCaptureLog : public CaptureLog {
 public:
  explicit GlobalCaptureLog(int8_t Level = 10) : CaptureLog(Level), Scope_(this) {}

 private:
  ScopedGlobalLog Scope_;
};

}  // namespace zvtest
