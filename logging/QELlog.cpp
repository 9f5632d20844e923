#include "logging/QELlog.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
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
  if (Level >= kLevelDebug) {
    Out += '*';
    AppendHex(Out, static_cast<unsigned>(Level - kLevelDebug), 1);
    return;
  }
  char buf[24];
  const size_t at = Out.size();
  AppendPadded(Out, DecimalText(static_cast<int>(Level), buf), 2, ' ');
  if (Out.size() <= at) return;
  switch (Level) {
    case 1: Out[at] = 'F'; break;
    case 2: Out[at] = 'E'; break;
    case 3: Out[at] = 'w'; break;
    default: break;
  }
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
    for (char c : S) Text_[Size_++] = c;  // a few characters at a time
  }
  void append(size_t N, char C) {
    if (N > sizeof Text_ - Size_) {
      Overflow_ = true;
      return;
    }
    while (N-- > 0) Text_[Size_++] = C;
  }
  TStampText& operator+=(char C) {
    append(1, C);
    return *this;
  }

 private:
  char Text_[200];
  size_t Size_ = 0;
  bool Overflow_ = false;
};

// The largest line whose buffer a log keeps for the next line.
constexpr size_t kKeptLineSize = 65536;

}  // namespace

// ---- aTLog ----

aTLog::aTLog() : OwnerModule(zplat::GetEnv()->ModuleInstance()) {}

aTLog::~aTLog() {
  aTLog* self = this;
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
    // The stamp first, before the lock is taken; then the line is put together in the object's own
    // buffer, whose memory serves line after line. A line written from inside the output (by a subclass)
    // and a stamp too long for the stack get buffers of their own.
    TStampText stamp;
    std::string heapStamp;
    double moment = NAN;
    if (StampOn) {
      AppendStampTo(stamp, StampKind, Level, &moment);
      if (stamp.Overflow()) AppendStampTo(heapStamp, StampKind, Level, &moment);
    }
    const std::string_view stampText = stamp.Overflow() ? std::string_view(heapStamp) : stamp.View();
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
      line.clear();
      line.reserve(stampText.size() + 2 + Msg.size() + LineEnd.size());
      line.append(stampText).append("> ", 2).append(Msg).append(LineEnd);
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

void aTLog::AppendStamp(std::string& Out, int32_t Kind, int8_t Level) { AppendStampTo(Out, Kind, Level); }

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
    AppendPadded(Out, DecimalText(env->TickCount(), buf), 9, '0');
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
    AppendHex(Out, env->CurrentThreadId(), 4);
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
  const zplat::MomentSecond second = zplat::SecondOf(now);
  std::lock_guard<zplat::Mutex> hold(StampTextsLock_);
  if (StampTexts_.Env != Env || !(StampTexts_.Second == second)) {
    StampTexts_.Env = nullptr;  // stays unknown when a text fails
    StampTexts_.Date = Env->ShortDateText(now);
    StampTexts_.Time = Env->LongTimeText(now);
    StampTexts_.Env = Env;
    StampTexts_.Second = second;
  }
  if (Kind & kStampDate) {
    if (Out.size() > Start) Out += ' ';
    Out.append(std::string_view(StampTexts_.Date));
  }
  if (Kind & kStampTime) {
    if (Out.size() > Start) Out += ' ';
    Out.append(std::string_view(StampTexts_.Time));
  }
}

std::string aTLog::WriteBanner(const std::string& Title, char Fill) {
  std::string stamp = BuildStamp((StampKind & (kStampOSTime | kStampAppTime)) | kStampDate | kStampTime, 0);
  std::string core = PadRight(" " + Title + " at " + stamp + " ", Fill, 69, true);
  std::string line = std::string(10, Fill) + core + LineEnd;
  std::lock_guard<zplat::RecursiveMutex> guard(CritSect);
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
    msg.clear();
    msg.reserve(size);
    for (std::string_view p : Parts) msg.append(p);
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
  gGlobalLog.compare_exchange_strong(expected, nullptr);
  delete log;
  return true;
}
