// The test environment: one `Env` for every unit test, over the real one (platform/Env.h's `EnvWrapper`).
//
// What it changes, and how a test steers it:
// - Time. The clock stands still until the test moves it (`NowValue`, `Tick`, `MoveTo`, `Advance`). A sleep
//   does not wait: it is recorded in `Sleeps` and moves the clock by its length, so a busy wait of ten
//   one-second polls takes no time and leaves ten entries of 1000. The locale's date and time texts are fixed
//   ("dd.mm.yyyy", "hh:mm:ss") and the moment asked for is kept.
// - Who is asking. Thread id, used memory, module file and instance and the version resource answer the
//   values set here; the module file and instance start as the real ones, the version as the real one
//   until `Version` is set.
// - The system's ini reader, when `FakeProfile` is set: `Profile` (key to value, every section) and
//   `ProfileLines` (the answer for every section), whether the reader reads the file or is given its bytes.
// - Libraries. `AddModule` makes a library that `LoadModule` hands out by name without touching the disk
//   (tests/kit/FakeDriver.h makes fake lower drivers this way). A name not added fails to load unless
//   `ForwardModules` lets it reach the real loader. Loads, unloads and the references still held are
//   recorded by name either way.
// - The idle timer is recorded (`TimerStarts`, `TimerStops`), never started.
// - Faults, in the manner of SQLite's test VFS: every call of a `Service` is counted, and `Inject` arms a
//   countdown on it that fails the Nth call from now on, once or for good, with a chosen error:
//       env.Inject(zvtest::Service::Open, {.Nth = 2, .Error = zplat::kErrorAccessDenied, .Persistent = true});
//   fails the second open from now and every open after it, as a disk that is taken away would. A failed
//   call does not reach the real environment. Files and folders, reading and writing the whole file,
//   loading and finding symbols can fail; see `Service` for what a failure looks like to the caller.
//
// Everything else goes to the real environment: files and folders are real (use tests/kit/TempFolder.h).
// While it lives a TestEnv is the current environment (`zplat::GetEnv()`); its end restores the one before.
// Calls may come from any thread (each is taken under a lock of the TestEnv's own); the test reads and sets
// the public values while no other thread is calling.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Env.h"
#include "platform/Mutex.h"

namespace zvtest {

// The services whose calls are counted and can be made to fail, and what a failure looks like.
enum class Service {
  Open,            // OpenShared: kInvalidFile, with the fault's error in its error argument
  Write,           // Write: false, nothing written
  Flush,           // Flush: false
  ReadFile,        // ReadWholeFile: false, nothing read
  WriteFile,       // WriteWholeFile: false, nothing written, kFaultReason as the reason
  MakeFolder,      // MakeDirectory: false, nothing made
  RemoveFile,      // RemoveFile: false, the file stays
  RemoveFolder,    // RemoveFolder: false, the folder stays
  ListFiles,       // ListFiles: no names
  ChangeFolder,    // ChangeDirectory: false, the current directory stays
  LoadModule,      // LoadModule: nullptr, nothing loaded
  FindSymbol,      // FindSymbol: nullptr
  ProductVersion,  // ProductVersion: false, as for a module without a version resource
};
inline constexpr int kServiceCount = static_cast<int>(Service::ProductVersion) + 1;
// The system's message that a failed WriteWholeFile reports.
inline constexpr char kFaultReason[] = "Injected fault";

// One armed countdown.
struct Fault {
  // The call that fails first, counted from the moment of `Inject` among the calls that match: 1 is the next.
  int Nth = 1;
  // The error that a failed open reports (the other services have no error to report).
  uint32_t Error = zplat::kErrorAccessDenied;
  // False: only the Nth call fails and later ones pass again. True: the Nth and every later one fail.
  bool Persistent = false;
  // When not empty, only calls whose path (for Write and Flush: the path the handle was opened with; for
  // LoadModule the module name, for FindSymbol the symbol name) holds this text count and can fail.
  std::string PathPart;
};

class TestEnv : public zplat::EnvWrapper {
 public:
  // Becomes the current environment.
  TestEnv();
  // Makes the environment before it current again.
  ~TestEnv() override;

  // ---- the clock ----
  double NowValue = zplat::EncodeDateTime(2026, 12, 19, 11, 47, 0, 0);  // what Now() answers
  uint32_t Tick = 1234;                                                // what TickCount() answers
  std::vector<uint32_t> Sleeps;  // every SleepMs, in order
  double DateAskedFor = -1;      // the moment of the last ShortDateText
  double TimeAskedFor = -1;      // the moment of the last LongTimeText
  // Sets the date and time; the tick count stays.
  void MoveTo(int Year, int Month, int Day, int Hour, int Minute, int Second, int MSec = 0);
  // Runs time forward by Ms: the tick count (wrapping at 2^32) and the date and time together.
  void Advance(uint32_t Ms);

  // ---- who is asking ----
  uint32_t ThreadId = 0x1A2B;
  int32_t Memory = 1000000;   // UsedVirtualMemory
  std::string ModuleFile;     // ModuleFileName; starts as the real one
  uintptr_t Instance = 0;     // ModuleInstance; starts as the real one
  std::optional<std::array<uint16_t, 4>> Version;  // ProductVersion; the real one while empty

  // ---- the system's ini reader ----
  bool FakeProfile = false;                    // answer from the two below instead of the real reader
  std::map<std::string, std::string> Profile;  // ProfileString: key to value, whatever file and section
  std::vector<std::string> ProfileLines;       // ProfileSection: the lines of any section

  // ---- files ----
  std::vector<std::string> Opened;  // every path given to OpenShared, in order (failed opens too)
  bool LastAppend = false, LastWriteThrough = false;  // the flags of the last OpenShared

  // ---- libraries ----
  // A library that LoadModule(Name) answers without loading anything; Symbols answers its entry points
  // (nullptr: not offered). Adding a name again replaces it. Answers the handle that LoadModule will give.
  void* AddModule(const std::string& Name, std::function<void*(const std::string& Symbol)> Symbols);
  bool ForwardModules = false;        // names not added go to the real loader
  std::vector<std::string> Loads;     // every name given to LoadModule, in order (failed loads too)
  std::vector<std::string> Unloads;   // the libraries unloaded (added or forwarded), by name, in order
  // Successful loads minus unloads of a name: the references the code under test still holds.
  int References(const std::string& Name) const;
  // The name of an added library's handle or a forwarded one's; "" for any other value.
  std::string ModuleName(const void* Handle) const;

  // ---- the idle timer ----
  std::vector<uint32_t> TimerStarts;
  int TimerStops = 0;

  // ---- faults ----
  // Arms the countdown of a service, replacing the one it had.
  void Inject(Service S, Fault F);
  // Disarms a service's countdown; its count of calls goes on.
  void Heal(Service S);
  void HealAll();
  // Every call of the service so far (since this TestEnv was made), failed ones included.
  int Calls(Service S) const;
  // The calls that the injected faults made fail.
  int Failures(Service S) const;

  // ---- the Env ----
  double Now() override;
  uint32_t TickCount() override;
  void SleepMs(uint32_t Ms) override;
  std::string ShortDateText(double When) override;
  std::string LongTimeText(double When) override;
  uint32_t CurrentThreadId() override;
  int32_t UsedVirtualMemory() override;
  std::string ModuleFileName() override;
  uintptr_t ModuleInstance() override;
  bool ChangeDirectory(const std::string& Dir) override;
  bool MakeDirectory(const std::string& Path) override;
  bool RemoveFile(const std::string& Path) override;
  bool RemoveFolder(const std::string& Path) override;
  std::vector<std::string> ListFiles(const std::string& Dir, const std::string& Suffix) override;
  bool ReadWholeFile(const std::string& Path, std::string& Data) override;
  using EnvWrapper::WriteWholeFile;
  bool WriteWholeFile(const std::string& Path, const std::string& Data, std::string& Reason) override;
  zplat::FileHandle OpenShared(const std::string& Path, bool Append, bool WriteThrough, uint32_t& Error) override;
  bool Write(zplat::FileHandle F, const void* Data, size_t Size) override;
  bool Flush(zplat::FileHandle F) override;
  bool Close(zplat::FileHandle F) override;
  bool ProfileString(const std::string& File, const std::string& Section, const std::string& Key,
                     std::string& Value) override;
  std::vector<std::string> ProfileSection(const std::string& File, const std::string& Section) override;
  bool ProfileStringIn(const std::string& File, const std::string* Data, const std::string& Section,
                       const std::string& Key, std::string& Value) override;
  std::vector<std::string> ProfileSectionIn(const std::string& File, const std::string* Data,
                                            const std::string& Section) override;
  bool ProductVersion(uint16_t Parts[4]) override;
  void* LoadModule(const std::string& Name) override;
  void* FindSymbol(void* Lib, const std::string& Name) override;
  void UnloadModule(void* Lib) override;
  void StartIdleTimer(uint32_t Ms) override;
  void StopIdleTimer() override;

 private:
  struct Countdown {
    bool Armed = false;
    Fault F;
    int Seen = 0;  // matching calls since Inject
  };
  struct FakeModule {
    std::string Name;
    std::function<void*(const std::string&)> Symbols;
  };
  // Counts a call of S on Path and answers whether it must fail.
  bool Fails(Service S, const std::string& Path);
  FakeModule* FakeOf(const void* Handle);
  const FakeModule* FakeOf(const void* Handle) const;

  std::array<Countdown, kServiceCount> Faults_{};
  std::array<int, kServiceCount> Calls_{};
  std::array<int, kServiceCount> Failures_{};
  std::deque<FakeModule> Modules_;  // a deque: each element's address is its handle and never moves
  std::map<zplat::FileHandle, std::string> OpenPaths_;
  std::map<void*, std::string> RealModules_;  // forwarded loads, by handle
  std::map<std::string, int> References_;
  zplat::Env* Previous_ = nullptr;
  zplat::RecursiveMutex Mutex_;
};

}  // namespace zvtest
