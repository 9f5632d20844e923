#include "logging/QELlog.h"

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

std::string LevelColumn(int8_t Level) {
  if (Level >= kLevelDebug) {
    const char* digits = "0123456789ABCDEF";
    std::string hex;
    for (unsigned v = static_cast<unsigned>(Level - kLevelDebug);; v /= 16) {
      hex.insert(hex.begin(), digits[v % 16]);
      if (v < 16) break;
    }
    return "*" + hex;
  }
  std::string col = PadLeftSpaces(std::to_string(Level), 2, true);
  switch (Level) {
    case 1: col[0] = 'F'; break;
    case 2: col[0] = 'E'; break;
    case 3: col[0] = 'w'; break;
    default: break;
  }
  return col;
}

}  // namespace

// ---- aTLog ----

aTLog::aTLog() : OwnerModule(zplat::GetEnv()->ModuleInstance()) {}

aTLog::~aTLog() {
  aTLog* self = this;
  gGlobalLog.compare_exchange_strong(self, nullptr);
}

std::string aTLog::Log(const std::string& Msg, int8_t Level) {
  int8_t msgLevel = MsgLevel.load(std::memory_order_relaxed);
  bool pass = Level <= msgLevel ||
              (Level >= kLevelDebug && Level - kLevelDebug < DebugLevel.load(std::memory_order_relaxed));
  if (!pass) return std::string();
  return WriteLine(Msg, Level);
}

std::string aTLog::WriteLine(const std::string& Msg, int8_t Level) {
  try {
    BeforeWrite(Msg, Level);
  } catch (...) {
  }
  try {
    std::string stamp = StampOn ? BuildStamp(StampKind, Level) : std::string();
    {
      std::lock_guard<zplat::RecursiveMutex> guard(CritSect);
      WriteText(stamp + "> " + Msg + LineEnd);
    }
    if (AutoFlush) DoFlush();
  } catch (...) {
    // The message is lost; the caller goes on.
  }
  try {
    AfterWrite(Msg, Level);
  } catch (...) {
  }
  return Msg;
}

std::string aTLog::BuildStamp(int32_t Kind, int8_t Level) {
  zplat::Env* env = zplat::GetEnv();
  std::string stamp;
  auto add = [&stamp](const std::string& field) {
    if (!stamp.empty()) stamp += ' ';
    stamp += field;
  };
  if (Kind & kStampLevel) add(LevelColumn(Level));
  // One reading of the clock serves both fields: the calendar conversion is the dearest part of a line, and
  // a line written at midnight cannot pair the new day's date with the old day's time.
  const double now = Kind & (kStampDate | kStampTime) ? env->Now() : 0;
  if (Kind & kStampDate) add(env->ShortDateText(now));
  if (Kind & kStampTime) add(env->LongTimeText(now));
  if (Kind & kStampOSTime) add(OSTimeStr());
  if (Kind & kStampAppTime) add(AppTimeStr());
  if (Kind & kStampElapsedTime) {
    uint32_t now = env->TickCount();
    uint32_t prev = LastTick.exchange(now);
    add(PadLeftSpaces(std::to_string(prev == 0 ? 0u : now - prev), 6, true));
  }
  if (Kind & kStampThreadID) add(IntToHexBytes(static_cast<int32_t>(env->CurrentThreadId()), 2));
  if (Kind & kStampMemUsage)
    add(PadLeftSpaces(std::to_string(static_cast<uint32_t>(GetUsedVirtualMemory())), 9, true));
  if (Kind & kStampMemDelta) {
    int32_t mem = GetUsedVirtualMemory();
    int32_t prev = LastMem.exchange(mem);
    int32_t delta = static_cast<int32_t>(static_cast<uint32_t>(mem) - static_cast<uint32_t>(prev));
    add(PadLeftSpaces(std::to_string(delta), 8, true));
  }
  return stamp;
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
