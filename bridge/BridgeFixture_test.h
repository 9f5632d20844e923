// What the bridge's unit tests share: fake lower drivers made of plain stdcall functions, an Env that hands
// them out as loaded libraries and counts sleeps instead of sleeping, a log that keeps its lines, and a
// fixture that gives each test a fresh folder standing for the library's own.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bridge/Callback.h"
#include "bridge/ErrorText.h"
#include "bridge/Zolvane.h"
#include "logging/QELlog.h"
#include "platform/Env.h"
#include "support/QELstr.h"

namespace fakefr {

// What one fake lower driver answers, and what it received.
struct State {
  // ZFKInitXML / ZFKInit
  int32_t InitResult = 0;
  std::string InitAnswer;  // UTF-8, left in the answer buffer
  bool FillWholeAnswer = false;  // leave no zero byte in the answer buffer
  std::vector<std::string> InitXml;  // UTF-8 texts that ZFKInitXML received
  std::vector<std::string> InitBytes;  // texts that ZFKInit received
  void* Callback = nullptr;
  int StartedCalls = 0;
  // ZFKGetStatus
  int BusyPolls = 0;  // answer busy to this many polls
  bool StatusThrows = false;
  ZFKStatus Answer{};  // copied into the caller's record, Size excepted
  std::vector<int32_t> Masks;
  bool AllFresh = true;  // every record arrived as a fresh one
  std::vector<std::array<int32_t, 3>> PassThrough;  // Number, record address, Fields of the last calls
  // ZFKGetLastLogicError
  ZFKLastLogicError LogicError{};
  int LogicErrorCalls = 0;
  bool LogicRecordFresh = true;
  // ZFKOpenDrawer
  int32_t DrawerResult = 0;
  std::vector<int32_t> Drawers;
  // ZFKDone
  int DoneCalls = 0;
  bool DoneThrows = false;
  // Every leading Number that a composed call passed.
  std::set<int32_t> Numbers;
};

inline constexpr int kModules = 4;
inline std::array<State, kModules> g;
// The order in which the modules' ZFKDone ran.
inline std::vector<int> DoneOrder;

inline void Reset() {
  for (State& s : g) s = State{};
  DoneOrder.clear();
}

template <int M>
int32_t ZFK_STDCALL InitXML(int32_t Number, const char* Xml, TInterfaceCallbackProc Callback, int32_t,
                            char* Answer) {
  State& s = g[M];
  s.Numbers.insert(Number);
  s.InitXml.push_back(Xml);
  s.Callback = reinterpret_cast<void*>(Callback);
  if (s.FillWholeAnswer)
    std::memset(Answer, 'x', 524288);
  else
    std::memcpy(Answer, s.InitAnswer.c_str(), s.InitAnswer.size() + 1);
  return s.InitResult;
}

template <int M>
int32_t ZFK_STDCALL InitPlain(int32_t Number, const char* Params, TInterfaceCallbackProc Callback, int32_t) {
  State& s = g[M];
  s.Numbers.insert(Number);
  s.InitBytes.push_back(Params);
  s.Callback = reinterpret_cast<void*>(Callback);
  return s.InitResult;
}

template <int M>
int32_t ZFK_STDCALL Started(int32_t Number) {
  g[M].Numbers.insert(Number);
  ++g[M].StartedCalls;
  return 0;
}

template <int M>
int32_t ZFK_STDCALL GetStatus(int32_t Number, ZFKStatus* Status, int32_t Fields) {
  State& s = g[M];
  ZFKStatus fresh;
  std::memset(&fresh, 0, sizeof fresh);
  fresh.Size = 108;
  if (Number != 1) {  // the host's own pass-through
    s.PassThrough.push_back({Number, static_cast<int32_t>(reinterpret_cast<uintptr_t>(Status)), Fields});
    return 77;
  }
  s.Numbers.insert(Number);
  s.Masks.push_back(Fields);
  if (std::memcmp(Status, &fresh, sizeof fresh) != 0) s.AllFresh = false;
  if (s.StatusThrows) throw Exception("status failed");
  uint32_t size = Status->Size;
  *Status = s.Answer;
  Status->Size = size;
  if (s.BusyPolls > 0) {
    Status->Busy = 1;
    --s.BusyPolls;
  }
  return 0;
}

template <int M>
int32_t ZFK_STDCALL GetLastLogicError(int32_t Number, ZFKLastLogicError* Error) {
  State& s = g[M];
  s.Numbers.insert(Number);
  ++s.LogicErrorCalls;
  ZFKLastLogicError fresh;
  std::memset(&fresh, 0, sizeof fresh);
  fresh.Size = 520;
  if (std::memcmp(Error, &fresh, sizeof fresh) != 0) s.LogicRecordFresh = false;
  std::memcpy(reinterpret_cast<char*>(Error) + 4, reinterpret_cast<const char*>(&s.LogicError) + 4, 516);
  return 0;
}

template <int M>
int32_t ZFK_STDCALL OpenDrawerFn(int32_t Number, int32_t DrawerNum) {
  g[M].Numbers.insert(Number);
  g[M].Drawers.push_back(DrawerNum);
  return g[M].DrawerResult;
}

template <int M>
int32_t ZFK_STDCALL DoneFn(int32_t Number) {
  State& s = g[M];
  s.Numbers.insert(Number);
  ++s.DoneCalls;
  DoneOrder.push_back(M);
  if (s.DoneThrows) throw Exception("done failed");
  return 0;
}

inline int32_t ZFK_STDCALL Unused1(int32_t, const char*, int32_t) { return 0; }
inline int32_t ZFK_STDCALL Unused2(int32_t, const char*, ZFKStatus*, int32_t*) { return 0; }
inline int32_t ZFK_STDCALL Unused3(int32_t, const char*, int32_t*) { return 0; }
inline int32_t ZFK_STDCALL Unused4(const char*) { return 0; }

template <int M>
void* Entry(const std::string& Name) {
  if (Name == "ZFKInitXML") return reinterpret_cast<void*>(&InitXML<M>);
  if (Name == "ZFKInit") return reinterpret_cast<void*>(&InitPlain<M>);
  if (Name == "ZFKStarted") return reinterpret_cast<void*>(&Started<M>);
  if (Name == "ZFKGetStatus") return reinterpret_cast<void*>(&GetStatus<M>);
  if (Name == "ZFKGetLastLogicError") return reinterpret_cast<void*>(&GetLastLogicError<M>);
  if (Name == "ZFKOpenDrawer") return reinterpret_cast<void*>(&OpenDrawerFn<M>);
  if (Name == "ZFKDone") return reinterpret_cast<void*>(&DoneFn<M>);
  if (Name == "ZFKUnfiscalPrint") return reinterpret_cast<void*>(&Unused1);
  if (Name == "ZFKFiscalDocument") return reinterpret_cast<void*>(&Unused2);
  if (Name == "ZFKMenuOperation") return reinterpret_cast<void*>(&Unused3);
  if (Name == "ZFKPosInit") return reinterpret_cast<void*>(&Unused4);
  return nullptr;
}

inline void* EntryOf(int M, const std::string& Name) {
  switch (M) {
    case 0: return Entry<0>(Name);
    case 1: return Entry<1>(Name);
    case 2: return Entry<2>(Name);
    default: return Entry<3>(Name);
  }
}

inline const std::set<std::string> kAllEntries = {
    "ZFKInit",          "ZFKInitXML",    "ZFKStarted",   "ZFKUnfiscalPrint", "ZFKFiscalDocument", "ZFKGetLastLogicError",
    "ZFKMenuOperation", "ZFKOpenDrawer", "ZFKGetStatus", "ZFKDone",          "ZFKPosInit"};

}  // namespace fakefr

// Loads the fake drivers by name, counts sleeps, fixes the clock and places the library in a test folder.
class TestEnv : public zplat::EnvWrapper {
 public:
  TestEnv() : EnvWrapper(zplat::Env::Default()) {}

  struct Module {
    int Index;
    std::set<std::string> Entries;
  };

  double NowValue = 45000.25;
  std::vector<uint32_t> Sleeps;
  std::string ModulePath;
  std::map<std::string, Module> Modules;  // by the driver name a driver file gives
  std::vector<std::string> Loads;
  std::vector<int> Unloads;

  // Module M answers to Name and offers Entries.
  void AddModule(const std::string& Name, int M, std::set<std::string> Entries = fakefr::kAllEntries) {
    Modules[Name] = Module{M, std::move(Entries)};
  }

  double Now() override { return NowValue; }
  void SleepMs(uint32_t ms) override { Sleeps.push_back(ms); }
  std::string ModuleFileName() override { return ModulePath; }
  void* LoadModule(const std::string& Name) override {
    Loads.push_back(Name);
    auto it = Modules.find(Name);
    return it == Modules.end() ? nullptr : &Handles_[static_cast<size_t>(it->second.Index)];
  }
  void* FindSymbol(void* Lib, const std::string& Name) override {
    int m = IndexOf(Lib);
    for (const auto& [name, mod] : Modules)
      if (mod.Index == m && mod.Entries.count(Name)) return fakefr::EntryOf(m, Name);
    return nullptr;
  }
  void UnloadModule(void* Lib) override { Unloads.push_back(IndexOf(Lib)); }

  int IndexOf(const void* Lib) const {
    for (size_t i = 0; i < Handles_.size(); ++i)
      if (Lib == &Handles_[i]) return static_cast<int>(i);
    return -1;
  }

 private:
  std::array<char, fakefr::kModules> Handles_{};
};

// A log that keeps its lines without stamps.
class CaptureLog : public aTLog {
 public:
  CaptureLog() {
    StampOn = false;
    MsgLevel = 10;
  }
  void WriteText(const std::string& Text) override { Text_ += Text; }
  bool Close() override {
    ++Closes;
    return true;
  }
  const std::string& Text() const { return Text_; }
  bool Has(const std::string& Msg) const { return Text_.find("> " + Msg + "\r\n") != std::string::npos; }
  size_t Count(const std::string& Msg) const {
    size_t n = 0;
    std::string line = "> " + Msg + "\r\n";
    for (size_t p = Text_.find(line); p != std::string::npos; p = Text_.find(line, p + 1)) ++n;
    return n;
  }
  // The messages in order.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < Text_.size()) {
      size_t end = Text_.find("\r\n", pos);
      if (end == std::string::npos) end = Text_.size();
      std::string l = Text_.substr(pos, end - pos);
      out.push_back(l.rfind("> ", 0) == 0 ? l.substr(2) : l);
      pos = end + 2;
    }
    return out;
  }
  void Clear() { Text_.clear(); }
  int Closes = 0;

 private:
  std::string Text_;
};

inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// A fresh library folder per test, the fake drivers behind the Env, the capture log as the process log.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    Dir_ = std::filesystem::temp_directory_path() / "zv-bridge-tests" / name;
    std::filesystem::remove_all(Dir_);
    std::filesystem::create_directories(Dir_);
    Dir = Dir_.string();
#ifdef _WIN32
    Env.ModulePath = Dir + "\\zolvane.dll";
#else
    Env.ModulePath = Dir + "/zolvane.so";
#endif
    fakefr::Reset();
    zplat::SetEnv(&Env);
    OldDir_ = Env.GetCurrentDir();
    Env.ChangeDirectory(Dir);
    OldLog_ = SetGlobalLog(&Log);
    ResetBridgeState();
    BridgeStart();
    Log.Clear();
  }

  void TearDown() override {
    DoDone();
    SetGlobalLog(OldLog_);
    Env.ChangeDirectory(OldDir_);
    zplat::SetEnv(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(Dir_, ec);
  }

  // A file in the library folder (Name may hold a sub-folder written with "/").
  void Write(const std::string& Name, const std::string& Data) {
    std::filesystem::path p = Dir_ / std::filesystem::path(Name).make_preferred();
    std::filesystem::create_directories(p.parent_path());
    ASSERT_TRUE(zplat::Env::Default()->WriteWholeFile(p.string(), Data)) << p.string();
  }
  std::string Path(const std::string& Name) const {
    return (Dir_ / std::filesystem::path(Name).make_preferred()).string();
  }

  // A driver file whose lower driver is DriverName, with more lines for "Main" and other sections.
  void WriteDriver(const std::string& File, const std::string& DriverName, const std::string& MainLines = "",
                   const std::string& Rest = "") {
    Write(File, "[Main]\r\nDriverName=" + DriverName + "\r\n" + MainLines + Rest);
  }

  // A driver file and its fake lower driver, initialised.
  TFiscRegDriver* InitDriver(const std::string& File, int M, std::set<std::string> Entries = fakefr::kAllEntries,
                             const std::string& MainLines = "") {
    std::string drv = "fr" + std::to_string(M);
    Env.AddModule(drv, M, std::move(Entries));
    WriteDriver(File, drv, MainLines);
    if (!std::filesystem::exists(Dir_ / "paramxml.xml")) Write("paramxml.xml", "<xmlConfig></xmlConfig>");
    EXPECT_TRUE(InitFisc(File));
    return BridgeState().CurrentDriver;
  }

  TestEnv Env;
  CaptureLog Log;
  std::string Dir;

 private:
  std::filesystem::path Dir_;
  std::string OldDir_;
  aTLog* OldLog_ = nullptr;
};
