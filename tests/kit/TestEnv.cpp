/*
 * Replaces the process-wide platform environment from construction to destruction, so that a test
 * controls what the code under test sees. The clock, thread number, memory figure and idle timer
 * are answered from fields alone, while file, profile and library calls go on to the default
 * environment unless a fake or an injected fault takes them. Calls that can be made to fail ask
 * Fails first, which counts them and decides. Several methods call it with Mutex_ already held, so
 * that lock must stay recursive.
 */
#include "tests/kit/TestEnv.h"

#include <cstdio>

namespace zvtest {

namespace {
constexpr double kMsPerDay = 86400000.0;

// Faults_, Calls_ and Failures_ are all indexed by this number, so each needs an element for every
// Service value.
int Index(Service S) { return static_cast<int>(S); }
}  // namespace

// The module's file and instance start with the real values, and a test may overwrite them
// afterwards. Calls are forwarded to the default environment even when another TestEnv was
// current, so nested ones do not chain.
TestEnv::TestEnv() : EnvWrapper(zplat::Env::Default()) {
  ModuleFile = target()->ModuleFileName();
  Instance = target()->ModuleInstance();
  Previous_ = zplat::SetEnv(this);
}

// Nested environments must end in the reverse order of their making, since each puts back the one
// it found.
TestEnv::~TestEnv() { zplat::SetEnv(Previous_ == zplat::Env::Default() ? nullptr : Previous_); }

// ---- the clock ----

void TestEnv::MoveTo(int Year, int Month, int Day, int Hour, int Minute, int Second, int MSec) {
  NowValue = zplat::EncodeDateTime(Year, Month, Day, Hour, Minute, Second, MSec);
}

// Moves both clocks together: the tick count in milliseconds and the date value in days. 43200000
// ms adds 0.5 to NowValue, half a day.
void TestEnv::Advance(uint32_t Ms) {
  Tick += Ms;
  NowValue += Ms / kMsPerDay;
}

double TestEnv::Now() { return NowValue; }
uint32_t TestEnv::TickCount() { return Tick; }

// Returns at once: the wait is recorded and the fake clocks move on by it, so code that polls
// until a timeout sees the time pass.
void TestEnv::SleepMs(uint32_t Ms) {
  std::lock_guard<zplat::RecursiveMutex> guard(Mutex_);
  Sleeps.push_back(Ms);
  Advance(Ms);
}

std::string TestEnv::ShortDateText(double When) {
  std::lock_guard<zplat::RecursiveMutex> guard(Mutex_);
  DateAskedFor = When;
  zplat::DateTimeParts p = zplat::DecodeDateTime(When);
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", p.day, p.month, p.year);
  return text;
}

std::string TestEnv::LongTimeText(double When) {
  std::lock_guard<zplat::RecursiveMutex> guard(Mutex_);
  TimeAskedFor = When;
  zplat::DateTimeParts p = zplat::DecodeDateTime(When);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", p.hour, p.minute, p.second);
  return text;
}

// ---- who is asking ----

uint32_t TestEnv::CurrentThreadId() { return ThreadId; }
int32_t TestEnv::UsedVirtualMemory() { return Memory; }
std::string TestEnv::ModuleFileName() { return ModuleFile; }
uintptr_t TestEnv::ModuleInstance() { return Instance; }

// The fault check passes an empty path, so a fault with a PathPart does not match here. Without a
// Version set by the test, the real one is answered.
bool TestEnv::ProductVersion(uint16_t Parts[4]) {
  if (Fails(Service::ProductVersion, "")) return false;
  if (!Version) return target()->ProductVersion(Parts);
  for (int i = 0; i < 4; ++i) Parts[i] = (*Version)[static_cast<size_t>(i)];
  return true;
}

// The fake profile is looked up by Key alone: the same key in two sections or files gives the same
// value. A missing key leaves Value untouched.
bool TestEnv::ProfileString(const std::string& File, const std::string& Section, const std::string& Key,
                            std::string& Value) {
  if (!FakeProfile) return target()->ProfileString(File, Section, Key, Value);
  auto it = Profile.find(Key);
  if (it == Profile.end()) return false;
  Value = it->second;
  return true;
}

std::vector<std::string> TestEnv::ProfileSection(const std::string& File, const std::string& Section) {
  return FakeProfile ? ProfileLines : target()->ProfileSection(File, Section);
}

bool TestEnv::ProfileStringIn(const std::string& File, const std::string* Data, const std::string& Section,
                              const std::string& Key, std::string& Value) {
  if (FakeProfile) return ProfileString(File, Section, Key, Value);
  return target()->ProfileStringIn(File, Data, Section, Key, Value);
}

std::vector<std::string> TestEnv::ProfileSectionIn(const std::string& File, const std::string* Data,
                                                   const std::string& Section) {
  return FakeProfile ? ProfileLines : target()->ProfileSectionIn(File, Data, Section);
}

// ---- files and folders ----

bool TestEnv::ChangeDirectory(const std::string& Dir) {
  return !Fails(Service::ChangeFolder, Dir) && target()->ChangeDirectory(Dir);
}

bool TestEnv::MakeDirectory(const std::string& Path) {
  return !Fails(Service::MakeFolder, Path) && target()->MakeDirectory(Path);
}

bool TestEnv::RemoveFile(const std::string& Path) {
  return !Fails(Service::RemoveFile, Path) && target()->RemoveFile(Path);
}

bool TestEnv::RemoveFolder(const std::string& Path) {
  return !Fails(Service::RemoveFolder, Path) && target()->RemoveFolder(Path);
}

std::vector<std::string> TestEnv::ListFiles(const std::string& Dir, const std::string& Suffix) {
  // A fault looks the same to the caller as a folder without matching files.
  if (Fails(Service::ListFiles, Dir)) return {};
  return target()->ListFiles(Dir, Suffix);
}

bool TestEnv::ReadWholeFile(const std::string& Path, std::string& Data) {
  return !Fails(Service::ReadFile, Path) && target()->ReadWholeFile(Path, Data);
}

bool TestEnv::WriteWholeFile(const std::string& Path, const std::string& Data, std::string& Reason) {
  if (Fails(Service::WriteFile, Path)) {
    Reason = kFaultReason;
    return false;
  }
  return target()->WriteWholeFile(Path, Data, Reason);
}

// Attempts are recorded before the fault check, so Opened also holds the paths that failed to
// open.
zplat::FileHandle TestEnv::OpenShared(const std::string& Path, bool Append, bool WriteThrough, uint32_t& Error) {
  std::lock_guard<zplat::RecursiveMutex> guard(Mutex_);
  Opened.push_back(Path);
  LastAppend = Append;
  LastWriteThrough = WriteThrough;
  if (Fails(Service::Open, Path)) {
    // The lock is still held from the check above, so another thread cannot inject a different
    // fault before its error code is read.
    Error = Faults_[Index(Service::Open)].F.Error;
    return zplat::kInvalidFile;
  }
  zplat::FileHandle f = target()->OpenShared(Path, Append, WriteThrough, Error);
  // Write and Flush get only a handle; this map gives them back the path that a fault's PathPart
  // is matched against.
  if (f != zplat::kInvalidFile) OpenPaths_[f] = Path;
  return f;
}

bool TestEnv::Write(zplat::FileHandle F, const void* Data, size_t Size) {
  std::lock_guard<zplat::RecursiveMutex> guard(Mutex_);
  auto it = OpenPaths_.find(F);
  return !Fails(Service::Write, it == OpenPaths_.end() ? "" : it->second) && target()->Write(F, Data, Size);
}

bool TestEnv::Flush(zplat::FileHandle F) {
  std::lock_guard<zplat::RecursiveMutex> guard(Mutex_);
  auto it = OpenPaths_.find(F);
  return !Fails(Service::Flush, it == OpenPaths_.end() ? "" : it->second) && target()->Flush(F);
}

bool TestEnv::Close(zplat::FileHandle F) {
  std::lock_guard<zplat::RecursiveMutex> guard(Mutex_);
  OpenPaths_.erase(F);
  return target()->Close(F);
}

// ---- libraries ----

void* TestEnv::AddModule(const std::string& Name, std::function<void*(const std::string&)> Symbols) {
  std::lock_guard<zplat::RecursiveMutex> guard(Mutex_);
  for (FakeModule& m : Modules_)
    if (m.Name == Name) {
      m.Symbols = std::move(Symbols);
      return &m;
    }
  Modules_.push_back(FakeModule{Name, std::move(Symbols)});
  // The element's address serves as the library handle, so Modules_ must keep its elements in
  // place as it grows.
  return &Modules_.back();
}

TestEnv::FakeModule* TestEnv::FakeOf(const void* Handle) {
  for (FakeModule& m : Modules_)
    if (&m == Handle) return &m;
  return nullptr;
}

const TestEnv::FakeModule* TestEnv::FakeOf(const void* Handle) const {
  for (const FakeModule& m : Modules_)
    if (&m == Handle) return &m;
  return nullptr;
}

int TestEnv::References(const std::string& Name) const {
  auto it = References_.find(Name);
  return it == References_.end() ? 0 : it->second;
}

std::string TestEnv::ModuleName(const void* Handle) const {
  if (const FakeModule* m = FakeOf(Handle)) return m->Name;
  auto it = RealModules_.find(const_cast<void*>(Handle));
  return it == RealModules_.end() ? "" : it->second;
}

// A fault comes first, then a fake of that name, then the real library if ForwardModules is set. A
// fake therefore hides a real library of the same name. References_ rises only on success, Loads
// on every attempt.
void* TestEnv::LoadModule(const std::string& Name) {
  std::lock_guard<zplat::RecursiveMutex> guard(Mutex_);
  Loads.push_back(Name);
  if (Fails(Service::LoadModule, Name)) return nullptr;
  for (FakeModule& m : Modules_)
    if (m.Name == Name) {
      ++References_[Name];
      return &m;
    }
  if (!ForwardModules) return nullptr;
  void* lib = target()->LoadModule(Name);
  if (lib) {
    RealModules_[lib] = Name;
    ++References_[Name];
  }
  return lib;
}

// Faults match on the symbol's name here, not the library's. A fake without a Symbols function
// offers no symbols.
void* TestEnv::FindSymbol(void* Lib, const std::string& Name) {
  std::lock_guard<zplat::RecursiveMutex> guard(Mutex_);
  if (Fails(Service::FindSymbol, Name)) return nullptr;
  if (FakeModule* m = FakeOf(Lib)) return m->Symbols ? m->Symbols(Name) : nullptr;
  return target()->FindSymbol(Lib, Name);
}

void TestEnv::UnloadModule(void* Lib) {
  std::lock_guard<zplat::RecursiveMutex> guard(Mutex_);
  // Taken as a copy before the entry can be erased below. After two loads of a real library, the
  // first unload leaves a count of 1 and keeps the entry; the second reaches 0 and drops it.
  std::string name = ModuleName(Lib);
  if (!name.empty()) {
    Unloads.push_back(name);
    // A real library's handle may come back for another one once it is gone.
    if (--References_[name] <= 0 && !FakeOf(Lib)) RealModules_.erase(Lib);
  }
  // A fake's handle is an address inside Modules_ and must not reach the platform's unloader.
  if (!FakeOf(Lib)) target()->UnloadModule(Lib);
}

// ---- the idle timer ----

void TestEnv::StartIdleTimer(uint32_t Ms) {
  // No timer runs; the request is only recorded.
  std::lock_guard<zplat::RecursiveMutex> guard(Mutex_);
  TimerStarts.push_back(Ms);
}

void TestEnv::StopIdleTimer() {
  std::lock_guard<zplat::RecursiveMutex> guard(Mutex_);
  ++TimerStops;
}

// ---- faults ----

void TestEnv::Inject(Service S, Fault F) {
  std::lock_guard<zplat::RecursiveMutex> guard(Mutex_);
  Countdown& c = Faults_[Index(S)];
  c.Armed = true;
  c.F = std::move(F);
  // Counting starts afresh, so Nth is relative to this injection. The totals in Calls_ and
  // Failures_ carry on.
  c.Seen = 0;
}

void TestEnv::Heal(Service S) {
  std::lock_guard<zplat::RecursiveMutex> guard(Mutex_);
  Faults_[Index(S)].Armed = false;
}

void TestEnv::HealAll() {
  std::lock_guard<zplat::RecursiveMutex> guard(Mutex_);
  for (Countdown& c : Faults_) c.Armed = false;
}

int TestEnv::Calls(Service S) const { return Calls_[Index(S)]; }
int TestEnv::Failures(Service S) const { return Failures_[Index(S)]; }

// Every call raises Calls_, but only one that matches an armed fault's PathPart raises Seen. With
// Nth 2 and PathPart ".log", opening a.ini, a.log and b.log fails at b.log, where Seen is 2 and
// Calls_ 3. A further c.log fails only if the fault is Persistent.
bool TestEnv::Fails(Service S, const std::string& Path) {
  std::lock_guard<zplat::RecursiveMutex> guard(Mutex_);
  ++Calls_[Index(S)];
  Countdown& c = Faults_[Index(S)];
  if (!c.Armed) return false;
  if (!c.F.PathPart.empty() && Path.find(c.F.PathPart) == std::string::npos) return false;
  ++c.Seen;
  bool fail = c.F.Persistent ? c.Seen >= c.F.Nth : c.Seen == c.F.Nth;
  if (fail) ++Failures_[Index(S)];
  return fail;
}

}  // namespace zvtest
