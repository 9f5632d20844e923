// The system's one diagnostic channel: levelled, stamped text lines written to a rotating log file.
//
// `aTLog` filters and composes lines and serialises their output; `aTLogFile` writes them into a file that
// it names by month, day or hour and rotates; `aTLogCon` writes to standard output and `aTLogNull` nowhere.
// The database access and the fiscal bridge reach the one process-wide log through `GetGlobalLog` and write
// with `Error`, `Info`, `Detail` and `Debug`, which accept a null log and then do nothing. The library's
// start-up (`StartUp`) creates that log from the "LOG" section of the library's own ini file.
//
// A line is the stamp, "> ", the message and CR LF. A failing output never reaches the caller of a level
// call; notices and banners let an error of the output pass.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/Env.h"
#include "platform/Mutex.h"

// Stamp fields, in the order in which a stamp shows them.
enum : int32_t {
  kStampLevel = 1,
  kStampDate = 16,
  kStampTime = 32,
  kStampOSTime = 256,
  kStampAppTime = 512,
  kStampElapsedTime = 1024,
  kStampThreadID = 4096,
  kStampMemUsage = 8192,
  kStampMemDelta = 16384,
};

// The levels at which the system writes.
enum : int8_t {
  kLevelError = 2,
  kLevelInfo = 4,
  kLevelDetail = 5,
  kLevelDebug = 50,
};

class aTLog {
 public:
  aTLog();
  aTLog(const aTLog&) = delete;
  aTLog& operator=(const aTLog&) = delete;
  virtual ~aTLog();

  // Writes Msg when the level filter lets it pass; answers Msg, or "" when it was filtered out.
  std::string Log(const std::string& Msg, int8_t Level);
  // The level filter alone.
  bool Passes(int8_t Level) const;
  // The write path without the filter; never lets an error out and always answers Msg.
  std::string WriteLine(const std::string& Msg, int8_t Level);
  // WriteLine without the answer, for callers that drop it: a copy of every line saved.
  void PutLine(const std::string& Msg, int8_t Level);
  // PutLine of the pieces joined (see `TLogParts` below).
  void PutParts(std::initializer_list<std::string_view> Parts, int8_t Level);
  std::string BuildStamp(int32_t Kind, int8_t Level);
  // BuildStamp's text appended to Out.
  void AppendStamp(std::string& Out, int32_t Kind, int8_t Level);
  // One framed line of exactly 79 visible characters; answers it with its line end.
  std::string WriteBanner(const std::string& Title, char Fill);

  // Each writes an unstamped notice of the new value.
  void SetMsgLevel(int8_t Level);
  void SetDebugLevel(uint8_t Level);
  void SetStampKind(int32_t Kind);
  // The notice is written even when the bit does not change.
  void SetStampBit(int32_t Bit, bool On);
  void SetThreadIdStamp(bool On) { SetStampBit(kStampThreadID, On); }

  void Lock() { CritSect.lock(); }
  void Unlock() { CritSect.unlock(); }
  void DoFlush() { Flush(); }

  virtual void BeforeWrite(const std::string& Msg, int8_t Level);
  virtual void AfterWrite(const std::string& Msg, int8_t Level);
  // The raw output of a finished text.
  virtual void WriteText(const std::string& Text);
  virtual void Flush();
  virtual bool Close();

  // Read by the filter of any thread without the lock, and set by callers that hold none, hence atomic.
  std::atomic<int8_t> MsgLevel{3};
  std::atomic<uint8_t> DebugLevel{0};
  std::atomic<int32_t> StampKind{kStampLevel | kStampDate | kStampTime};
  std::atomic<bool> StampOn{true};
  // The previous ElapsedTime and MemDelta values.
  std::atomic<uint32_t> LastTick{0};
  std::atomic<int32_t> LastMem{0};
  // The module whose code created the object: only that module frees the process-wide log.
  uintptr_t OwnerModule = 0;
  std::string LineEnd = "\r\n";
  std::atomic<bool> AutoFlush{false};

 protected:
  zplat::RecursiveMutex CritSect;
  // While a stamped line's output runs (under CritSect): the clock reading its stamp showed, so that the
  // output asks the clock no second time for that line; NaN for any other text.
  double LineMoment_ = NAN;

 private:
  // The date and time texts of the second that the last stamp showed: a line costs a calendar conversion
  // and two locale formats only when the clock's second has changed since (or the environment with it).
  // From and To bound readings known to be of that second, so that the next line of the same second is
  // told by two comparisons; From > To when there are none. Under CritSect, as the thread id's text.
  struct TStampTexts {
    zplat::Env* Env = nullptr;
    zplat::MomentSecond Second{0, -1};
    double From = 1, To = 0;
    std::string Date, Time;
  };
  struct TThreadText {
    bool Known = false;
    uint32_t Id = 0;
    std::string Text;
  };
  // Moment receives the clock reading of the date and time fields, when the stamp has them. Under CritSect.
  template <typename TOut>
  void AppendStampTo(TOut& Out, int32_t Kind, int8_t Level, double* Moment = nullptr);
  template <typename TOut>
  void AppendDateTime(TOut& Out, size_t Start, int32_t Kind, zplat::Env* Env, double* Moment);
  TStampTexts StampTexts_;
  TThreadText ThreadText_;
  // The buffer of the line being written, under CritSect; busy while its output runs.
  std::string Line_;
  bool LineBusy_ = false;
  // The joined message of a line given in pieces, taken by one caller at a time without the lock.
  std::string Msg_;
  std::atomic<bool> MsgBusy_{false};
};

// The calls that may be given a null log (the process-wide log before it exists or after it is gone); they
// then do nothing and the text-returning ones answer "".
std::string Log(aTLog* L, const std::string& Msg, int8_t Level);
std::string Error(aTLog* L, const std::string& Msg);   // level 2
std::string Info(aTLog* L, const std::string& Msg);    // level 4
std::string Detail(aTLog* L, const std::string& Msg);  // level 5
std::string Debug(aTLog* L, const std::string& Msg);   // level 50
// The level call for callers that drop the answer: the line written without a copy of the message.
void PutLine(aTLog* L, const std::string& Msg, int8_t Level);
void SetMsgLevel(aTLog* L, int8_t Level);
void SetDebugLevel(aTLog* L, uint8_t Level);
void SetStampKind(aTLog* L, int32_t Kind);
void Lock(aTLog* L);
void Unlock(aTLog* L);
void DoFlush(aTLog* L);

// The same level calls with the message given in pieces, which are joined only when the line passes the
// filter: what the callers on the hot paths use, so that a message costs no texts of its own on the way.
//     Info(GetGlobalLog(), {"[PrintReceiptItem]: IntQuantity = ", TLogNumber(quantity)});
using TLogParts = std::initializer_list<std::string_view>;
void Log(aTLog* L, TLogParts Parts, int8_t Level);
void Error(aTLog* L, TLogParts Parts);
void Info(aTLog* L, TLogParts Parts);
void Detail(aTLog* L, TLogParts Parts);
void Debug(aTLog* L, TLogParts Parts);

// The decimal text of a number as one piece of such a message, made without the heap.
class TLogNumber {
 public:
  explicit TLogNumber(int64_t Value);
  operator std::string_view() const { return std::string_view(Text_, Size_); }

 private:
  char Text_[24];
  size_t Size_;
};

// A log in a text file, opened so that other processes may read it while a second writer is refused.
class aTLogFile : public aTLog {
 public:
  // Resolves Name without rotation flags into FileName; the file is not opened.
  explicit aTLogFile(const std::string& Name);
  // Writes the closing banner and an empty line when the file is open, then closes it.
  ~aTLogFile() override;

  // Opens the file, trying the alternative names Base'(1)Ext to Base'(9)Ext in the current directory when
  // another writer holds it, and writes the session banner and the module and thread lines. Name receives
  // the name tried last. Answers true at once when the file is already open. Raises EQEL (code 1) when no
  // file can be opened; the log then stays closed.
  virtual bool Open(std::string& Name, bool Continuation, bool ComputeName);
  // Moves to the next file first when the rotation time has passed.
  void WriteText(const std::string& Text) override;
  void Flush() override;
  bool Close() override;
  // Writes at the file's end; a closed file drops the text, a failing write is not examined.
  void WriteRaw(const std::string& Text);
  // The name that the file would have now, from the field Name or from Source.
  std::string CurrentFileName();
  std::string CurrentFileName(const std::string& Source);

  bool Append = true;
  bool DirectWrite = false;
  bool TryAnotherName = true;
  zplat::FileHandle Handle = zplat::kInvalidFile;
  std::string Name;
  std::string FileName;
  bool ByMonths = false;
  bool ByDays = false;
  bool ByHours = false;
  // Day number after which the next write moves to the next file; 99999.0 and 999999.0 mean never.
  double NextRotation = 99999.0;
};

class aTLogCon : public aTLog {
 public:
  void WriteText(const std::string& Text) override;
};

class aTLogNull : public aTLog {
 public:
  void WriteText(const std::string& Text) override;
};

// The file that a log of this name writes now: its folder (or the library's when that cannot be had),
// optionally a month folder, optionally a date or date-and-hour suffix. May make one folder level each.
std::string ResolveLogFileName(const std::string& Name, bool ByMonths, bool ByDays, bool ByHours);

// The process-wide log: nullptr before the start-up has made it and after it is gone.
aTLog* GetGlobalLog();
// Makes Log the process-wide log and answers the previous one, which it does not free.
aTLog* SetGlobalLog(aTLog* Log);
// Destroys the process-wide log when this module created it; false when there is none or it is foreign.
bool FreeGlobalLog();

// Configuration from "LOG." keys of a parameter string.
extern const char* const kLogDefaultParams;
void ApplyLogParams(aTLogFile* Log, std::string Params);
// The "LOG." keys made from one section of an ini file, with the six keys that have ini defaults filled in.
std::string LogParamsFromIni(const std::string& IniFile, const std::string& Section);
std::string LogParamsFromLogSection(const std::string& IniFile);
// Creates, configures and opens a file log; the first one made becomes the process-wide log. An empty Name
// is the library's own path with ".log". Raises EQEL when the file cannot be opened.
aTLogFile* CreateLogFile(const std::string& Name, const std::string& Params);

// Runs when the library is loaded: the library's folder becomes the current directory, its own name with
// ".ini" the default ini file, and the process-wide log is created from that file's "LOG" section. Raises
// EQEL when no log file can be opened. `ShutDown` at unload frees the log with its closing banner.
void StartUp();
void ShutDown();
