#include "logging/QELlog.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/QELFiles.h"
#include "support/QELstr.h"

namespace {

// Constant-initialised, so that a start-up running before this unit's dynamic initialisers finds it.
std::atomic<aTLog*> gGlobalLog{nullptr};

struct StampName {
  int32_t Bit;
  const char* Name;
};
// The order here is the order in which the SetStampKind notice lists the names, the same as the
// fields have in a stamp.
constexpr StampName kStampNames[] = {
    {kStampLevel, "Level"},         {kStampDate, "Date"},         {kStampTime, "Time"},
    {kStampOSTime, "OSTime"},       {kStampAppTime, "AppTime"},   {kStampElapsedTime, "ElapsedTime"},
    {kStampThreadID, "ThreadID"},   {kStampMemUsage, "MemUsage"}, {kStampMemDelta, "MemDelta"},
};

// Text as a stamp field padded to Width with Fill: right-aligned, a longer text keeping only its last Width
// characters.
template <typename TOut>
void AppendPadded(TOut& Out, std::string_view Text, size_t Width, char Fill) {
  if (Text.size() >= Width) {
    Out.append(Text.substr(Text.size() - Width));
    return;
  }
  Out.append(Width - Text.size(), Fill);
  Out.append(Text);
}

template <typename T>
std::string_view DecimalText(T Value, char (&Buf)[24]) {
  std::to_chars_result r = std::to_chars(Buf, Buf + sizeof Buf, Value);
  return std::string_view(Buf, static_cast<size_t>(r.ptr - Buf));
}

// Upper-case hexadecimal with at least MinDigits digits.
template <typename TOut>
void AppendHex(TOut& Out, uint32_t Value, size_t MinDigits) {
  char buf[8];
  size_t n = 0;
  do {
    buf[n++] = "0123456789ABCDEF"[Value & 15];
    Value >>= 4;
  } while (Value != 0);
  if (n < MinDigits) Out.append(MinDigits - n, '0');
  while (n > 0) Out += buf[--n];
}

template <typename TOut>
void AppendLevelColumn(TOut& Out, int8_t Level) {
  if (Level >= 0 && Level < 10) {  // one digit, the fatal, error and warning levels marked before it
    Out += Level >= 1 && Level <= 3 ? "FEw"[Level - 1] : ' ';
    Out += static_cast<char>('0' + Level);
    return;
  }
  if (Level >= kLevelDebug) {
    Out += '*';
    AppendHex(Out, static_cast<unsigned>(Level - kLevelDebug), 1);
    return;
  }
  char buf[24];
  AppendPadded(Out, DecimalText(static_cast<int>(Level), buf), 2, ' ');
}

// The last nine decimal digits of Value, zeros before: what a decimal text padded and cut to nine shows.
template <typename TOut>
void AppendNineDigits(TOut& Out, uint32_t Value) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  Value %= 1000000000u;
  char buf[9];
  buf[0] = static_cast<char>('0' + Value / 100000000u);
  uint32_t rest = Value % 100000000u;
  for (int pair = 3; pair >= 0; --pair) {
    const uint32_t two = rest % 100;
    rest /= 100;
    buf[1 + 2 * pair] = kPairs[2 * two];
    buf[2 + 2 * pair] = kPairs[2 * two + 1];
  }
  Out.append(std::string_view(buf, sizeof buf));
}

// A line's stamp on the stack, so that a line costs no heap for it. A stamp longer than it holds (a date
// or time text of unusual length) is noticed, and the line is then stamped on the heap.
class TStampText {
 public:
  size_t size() const { return Size_; }
  char& operator[](size_t I) { return Text_[I]; }
  bool Overflow() const { return Overflow_; }
  std::string_view View() const { return std::string_view(Text_, Size_); }
  void append(std::string_view S) {
    if (S.size() > sizeof Text_ - Size_) {
      Overflow_ = true;
      return;
    }
    std::memcpy(Text_ + Size_, S.data(), S.size());
    Size_ += S.size();
  }
  void append(size_t N, char C) {
    if (N > sizeof Text_ - Size_) {
      Overflow_ = true;
      return;
    }
    while (N-- > 0) Text_[Size_++] = C;
  }
  TStampText& operator+=(char C) {
    if (Size_ < sizeof Text_)
      Text_[Size_++] = C;
    else
      Overflow_ = true;
    return *this;
  }

 private:
  char Text_[200];
  size_t Size_ = 0;
  bool Overflow_ = false;
};

// The largest line whose buffer a log keeps for the next line.
constexpr size_t kKeptLineSize = 65536;

// Text made Size characters long, for the caller to overwrite whole: what it holds already is not filled
// first, so that a kept buffer costs only the copies of the new line.
char* SizeForOverwrite(std::string& Text, size_t Size) {
  Text.resize(Size);
  return &Text[0];
}

// Src copied to At; answers the end of the copy.
char* CopyTo(char* At, std::string_view Src) {
  if (Src.size() <= 2) {  // the line end: a call of the library's copy costs more
    for (char c : Src) *At++ = c;
    return At;
  }
  std::memcpy(At, Src.data(), Src.size());
  return At + Src.size();
}

}  // namespace

// ---- aTLog ----

aTLog::aTLog() : OwnerModule(zplat::GetEnv()->ModuleInstance()) {}

aTLog::~aTLog() {
  aTLog* self = this;
  // Clears the global pointer only while it still points to this object; another log installed
  // meanwhile stays.
  gGlobalLog.compare_exchange_strong(self, nullptr);
}

bool aTLog::Passes(int8_t Level) const {
  return Level <= MsgLevel.load(std::memory_order_relaxed) ||
         (Level >= kLevelDebug && Level - kLevelDebug < DebugLevel.load(std::memory_order_relaxed));
}

std::string aTLog::Log(const std::string& Msg, int8_t Level) {
  if (!Passes(Level)) return std::string();
  return WriteLine(Msg, Level);
}

std::string aTLog::WriteLine(const std::string& Msg, int8_t Level) {
  PutLine(Msg, Level);
  return Msg;
}

void aTLog::PutLine(const std::string& Msg, int8_t Level) {
  try {
    BeforeWrite(Msg, Level);
  } catch (...) {
  }
  try {
    // One hold of the lock serves the stamp, whose kept parts are the log's own, and the output; lines
    // leave in the order of their stamps. The line is put together in the object's own buffer, whose
    // memory serves line after line. A line written from inside the output (by a subclass) and a stamp
    // too long for the stack get buffers of their own.
    {
      std::lock_guard<zplat::RecursiveMutex> guard(CritSect);
      std::string own;
      std::string& line = LineBusy_ ? own : Line_;
      struct TRelease {
        aTLog& Log;
        bool Held;
        ~TRelease() {
          Log.LineMoment_ = NAN;
          if (!Held) return;
          Log.LineBusy_ = false;
          if (Log.Line_.capacity() > kKeptLineSize) std::string().swap(Log.Line_);
        }
      } release{*this, !LineBusy_};
      LineBusy_ = true;
      TStampText stamp;
      std::string heapStamp;
      double moment = NAN;
      if (StampOn) {
        AppendStampTo(stamp, StampKind, Level, &moment);
        if (stamp.Overflow()) AppendStampTo(heapStamp, StampKind, Level, &moment);
      }
      const std::string_view stampText = stamp.Overflow() ? std::string_view(heapStamp) : stamp.View();
      char* at = SizeForOverwrite(line, stampText.size() + 2 + Msg.size() + LineEnd.size());
      at = CopyTo(CopyTo(CopyTo(at, stampText), "> "), Msg);
      CopyTo(at, LineEnd);
      LineMoment_ = moment;
      WriteText(line);
    }
    if (AutoFlush) DoFlush();
  } catch (...) {
    // The message is lost; the caller goes on.
  }
  try {
    AfterWrite(Msg, Level);
  } catch (...) {
  }
}

std::string aTLog::BuildStamp(int32_t Kind, int8_t Level) {
  std::string stamp;
  AppendStamp(stamp, Kind, Level);
  return stamp;
}

void aTLog::AppendStamp(std::string& Out, int32_t Kind, int8_t Level) {
  std::lock_guard<zplat::RecursiveMutex> guard(CritSect);
  AppendStampTo(Out, Kind, Level);
}

template <typename TOut>
void aTLog::AppendStampTo(TOut& Out, int32_t Kind, int8_t Level, double* Moment) {
  zplat::Env* env = zplat::GetEnv();
  const size_t start = Out.size();
  // One blank between fields, none before the first.
  auto next = [&Out, start] {
    if (Out.size() > start) Out += ' ';
  };
  char buf[24];
  if (Kind & kStampLevel) {
    next();
    AppendLevelColumn(Out, Level);
  }
  if (Kind & (kStampDate | kStampTime)) AppendDateTime(Out, start, Kind, env, Moment);
  if (Kind & kStampOSTime) {
    next();
    AppendNineDigits(Out, env->TickCount());
  }
  if (Kind & kStampAppTime) {
    next();
    Out.append(std::string_view(AppTimeStr()));
  }
  if (Kind & kStampElapsedTime) {
    uint32_t now = env->TickCount();
    uint32_t prev = LastTick.exchange(now);
    next();
    AppendPadded(Out, DecimalText(prev == 0 ? 0u : now - prev, buf), 6, ' ');
  }
  if (Kind & kStampThreadID) {
    next();
    const uint32_t id = env->CurrentThreadId();
    if (!ThreadText_.Known || ThreadText_.Id != id) {
      ThreadText_.Known = false;
      ThreadText_.Text.clear();
      AppendHex(ThreadText_.Text, id, 4);
      ThreadText_.Id = id;
      ThreadText_.Known = true;
    }
    Out.append(std::string_view(ThreadText_.Text));
  }
  if (Kind & kStampMemUsage) {
    next();
    AppendPadded(Out, DecimalText(static_cast<uint32_t>(GetUsedVirtualMemory()), buf), 9, ' ');
  }
  if (Kind & kStampMemDelta) {
    int32_t mem = GetUsedVirtualMemory();
    int32_t prev = LastMem.exchange(mem);
    int32_t delta = static_cast<int32_t>(static_cast<uint32_t>(mem) - static_cast<uint32_t>(prev));
    next();
    AppendPadded(Out, DecimalText(delta, buf), 8, ' ');
  }
}

template <typename TOut>
void aTLog::AppendDateTime(TOut& Out, size_t Start, int32_t Kind, zplat::Env* Env, double* Moment) {
  // One reading of the clock serves both fields, so that a line written at midnight cannot pair the new
  // day's date with the old day's time.
  const double now = Env->Now();
  if (Moment) *Moment = now;
  TStampTexts& kept = StampTexts_;
  if (kept.Env != Env || !(now >= kept.From && now <= kept.To)) {
    const zplat::MomentSecond second = zplat::SecondOf(now);
    if (kept.Env != Env || !(kept.Second == second)) {
      kept.Env = nullptr;  // stays unknown when a text fails
      kept.From = 1;
      kept.To = 0;
      kept.Date = Env->ShortDateText(now);
      kept.Time = Env->LongTimeText(now);
      kept.Env = Env;
      kept.Second = second;
    }
    // The readings that certainly fall into this second: from its first millisecond to its next to last,
    // well inside the half milliseconds where the rounding of a reading moves it to the next second. Days
    // before the epoch and the last day of the range are left to the whole comparison.
    if (second.day >= 0 && second.day < 2958465.0 && second.second < 86400) {
      kept.From = zplat::MomentOf(second.day, second.second * 1000.0 + 1);
      kept.To = zplat::MomentOf(second.day, second.second * 1000.0 + 998);
    }
  }
  if (Kind & kStampDate) {
    if (Out.size() > Start) Out += ' ';
    Out.append(std::string_view(kept.Date));
  }
  if (Kind & kStampTime) {
    if (Out.size() > Start) Out += ' ';
    Out.append(std::string_view(kept.Time));
  }
}

std::string aTLog::WriteBanner(const std::string& Title, char Fill) {
  std::lock_guard<zplat::RecursiveMutex> guard(CritSect);
  std::string stamp = BuildStamp((StampKind & (kStampOSTime | kStampAppTime)) | kStampDate | kStampTime, 0);
  std::string core = PadRight(" " + Title + " at " + stamp + " ", Fill, 69, true);
  std::string line = std::string(10, Fill) + core + LineEnd;
  WriteText(line);
  if (AutoFlush) DoFlush();
  return line;
}

void aTLog::SetMsgLevel(int8_t Level) {
  std::lock_guard<zplat::RecursiveMutex> guard(CritSect);
  WriteText("MESSAGE LEVEL SET TO " + std::to_string(Level) + LineEnd);
  MsgLevel = Level;
}

void aTLog::SetDebugLevel(uint8_t Level) {
  std::lock_guard<zplat::RecursiveMutex> guard(CritSect);
  WriteText("DEBUG LEVEL SET TO " + std::to_string(Level) + LineEnd);
  DebugLevel = Level;
}

void aTLog::SetStampKind(int32_t Kind) {
  std::lock_guard<zplat::RecursiveMutex> guard(CritSect);
  StampKind = Kind;
  std::string names;
  for (const StampName& n : kStampNames) {
    if (!(Kind & n.Bit)) continue;
    names += names.empty() ? "(" : ",";
    names += n.Name;
  }
  if (!names.empty()) names += ")";
  WriteText("STAMP KIND SET TO " + std::to_string(Kind) + ": " + names + LineEnd);
}

void aTLog::SetStampBit(int32_t Bit, bool On) {
  int32_t kind = StampKind;
  SetStampKind(On ? kind | Bit : kind & ~Bit);
}

void aTLog::BeforeWrite(const std::string&, int8_t) {}
void aTLog::AfterWrite(const std::string&, int8_t) {}
void aTLog::WriteText(const std::string&) {}
void aTLog::Flush() {}
bool aTLog::Close() { return true; }

// ---- the calls on a possibly missing log ----

std::string Log(aTLog* L, const std::string& Msg, int8_t Level) { return L ? L->Log(Msg, Level) : std::string(); }
std::string Error(aTLog* L, const std::string& Msg) { return Log(L, Msg, kLevelError); }
std::string Info(aTLog* L, const std::string& Msg) { return Log(L, Msg, kLevelInfo); }
std::string Detail(aTLog* L, const std::string& Msg) { return Log(L, Msg, kLevelDetail); }
std::string Debug(aTLog* L, const std::string& Msg) { return Log(L, Msg, kLevelDebug); }

void PutLine(aTLog* L, const std::string& Msg, int8_t Level) {
  if (L && L->Passes(Level)) L->PutLine(Msg, Level);
}

void aTLog::PutParts(TLogParts Parts, int8_t Level) {
  // The pieces joined in the log's own buffer, whose memory serves line after line; a line of another
  // thread, or one written from inside the output, while it is taken joins into a text of its own.
  std::string own;
  struct TRelease {
    aTLog& Log;
    bool Held;
    ~TRelease() {
      if (!Held) return;
      if (Log.Msg_.capacity() > kKeptLineSize) std::string().swap(Log.Msg_);
      Log.MsgBusy_.store(false, std::memory_order_release);
    }
  } release{*this, !MsgBusy_.exchange(true, std::memory_order_acquire)};
  std::string& msg = release.Held ? Msg_ : own;
  try {
    size_t size = 0;
    for (std::string_view p : Parts) size += p.size();
    char* at = SizeForOverwrite(msg, size);
    for (std::string_view p : Parts) at = CopyTo(at, p);
  } catch (...) {
    return;  // as a line whose output fails: lost, and the caller goes on
  }
  PutLine(msg, Level);
}

void Log(aTLog* L, TLogParts Parts, int8_t Level) {
  if (L && L->Passes(Level)) L->PutParts(Parts, Level);
}
void Error(aTLog* L, TLogParts Parts) { Log(L, Parts, kLevelError); }
void Info(aTLog* L, TLogParts Parts) { Log(L, Parts, kLevelInfo); }
void Detail(aTLog* L, TLogParts Parts) { Log(L, Parts, kLevelDetail); }
void Debug(aTLog* L, TLogParts Parts) { Log(L, Parts, kLevelDebug); }

TLogNumber::TLogNumber(int64_t Value) {
  // In 32 bits where the number fits: a 64-bit division is a call of its own on a 32-bit target.
  std::to_chars_result r = Value >= INT32_MIN && Value <= INT32_MAX
                               ? std::to_chars(Text_, Text_ + sizeof Text_, static_cast<int32_t>(Value))
                               : std::to_chars(Text_, Text_ + sizeof Text_, Value);
  Size_ = static_cast<size_t>(r.ptr - Text_);
}

void SetMsgLevel(aTLog* L, int8_t Level) {
  if (L) L->SetMsgLevel(Level);
}
void SetDebugLevel(aTLog* L, uint8_t Level) {
  if (L) L->SetDebugLevel(Level);
}
void SetStampKind(aTLog* L, int32_t Kind) {
  if (L) L->SetStampKind(Kind);
}
void Lock(aTLog* L) {
  if (L) L->Lock();
}
void Unlock(aTLog* L) {
  if (L) L->Unlock();
}
void DoFlush(aTLog* L) {
  if (L) L->DoFlush();
}

// ---- console and null logs ----

void aTLogCon::WriteText(const std::string& Text) {
  // Written by length, so a zero byte in the text does not cut it short.
  std::fwrite(Text.data(), 1, Text.size(), stdout);
  std::fflush(stdout);
}

void aTLogNull::WriteText(const std::string&) {}

// ---- the process-wide log ----

aTLog* GetGlobalLog() { return gGlobalLog.load(std::memory_order_acquire); }

aTLog* SetGlobalLog(aTLog* Log) { return gGlobalLog.exchange(Log, std::memory_order_acq_rel); }

bool FreeGlobalLog() {
  aTLog* log = gGlobalLog.load(std::memory_order_acquire);
  if (!log || log->OwnerModule != zplat::GetEnv()->ModuleInstance()) return false;
  // Cleared before the object goes, so that no caller reaches it half destroyed.
  aTLog* expected = log;
  // The base destructor clears the pointer too, but only after the derived destructor has run,
  // which for a file log still writes the closing banner.
  gGlobalLog.compare_exchange_strong(expected, nullptr);
  delete log;
  return true;
}
