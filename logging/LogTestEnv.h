// Test fixtures for the log: an environment with a clock that tests move, fixed locale texts, a chosen
// library path, and injectable faults of the file services; and a fresh folder per test. Used by the
// tests of logging/ and of the library's start-up.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "logging/QELlog.h"
#include "platform/Env.h"
#include "support/QELFiles.h"
#include "support/QELstr.h"

namespace logtest {

// Date as "dd.mm.yyyy" and time as "hh:mm:ss", as a Russian locale shows them.
inline std::string DateText(double when) {
  zplat::DateTimeParts p = zplat::DecodeDateTime(when);
  return PadLeft(std::to_string(p.day), '0', 2, false) + "." + PadLeft(std::to_string(p.month), '0', 2, false) +
         "." + std::to_string(p.year);
}
inline std::string TimeText(double when) {
  zplat::DateTimeParts p = zplat::DecodeDateTime(when);
  return PadLeft(std::to_string(p.hour), '0', 2, false) + ":" + PadLeft(std::to_string(p.minute), '0', 2, false) +
         ":" + PadLeft(std::to_string(p.second), '0', 2, false);
}

class FakeEnv : public zplat::EnvWrapper {
 public:
  FakeEnv() : EnvWrapper(zplat::Env::Default()) {}

  double now = zplat::EncodeDateTime(2026, 12, 19, 11, 47, 0, 0);
  uint32_t tick = 1234;
  uint32_t threadId = 0x1A2B;
  int32_t memory = 1000000;
  std::string moduleFile;  // "" keeps the real one
  uintptr_t moduleInstance = 0;  // 0 keeps the real one
  uint16_t version[4] = {2, 14, 0, 3};
  bool failWrites = false;
  // Answers true (and sets the error) to make an open of that path fail.
  std::function<bool(const std::string& path, uint32_t& error)> openFault;
  std::vector<std::string> opened;  // every path given to OpenShared, in order
  bool lastAppend = false, lastWriteThrough = false;
  int writes = 0;
  int flushes = 0;

  void MoveTo(int y, int m, int d, int h, int mi, int s) { now = zplat::EncodeDateTime(y, m, d, h, mi, s, 0); }

  double Now() override { return now; }
  uint32_t TickCount() override { return tick; }
  std::string ShortDateText(double when) override { return DateText(when); }
  std::string LongTimeText(double when) override { return TimeText(when); }
  uint32_t CurrentThreadId() override { return threadId; }
  int32_t UsedVirtualMemory() override { return memory; }
  std::string ModuleFileName() override { return moduleFile.empty() ? target()->ModuleFileName() : moduleFile; }
  uintptr_t ModuleInstance() override { return moduleInstance ? moduleInstance : target()->ModuleInstance(); }
  zplat::FileHandle OpenShared(const std::string& p, bool append, bool writeThrough, uint32_t& error) override {
    opened.push_back(p);
    lastAppend = append;
    lastWriteThrough = writeThrough;
    if (openFault && openFault(p, error)) return zplat::kInvalidFile;
    return target()->OpenShared(p, append, writeThrough, error);
  }
  bool ProductVersion(uint16_t parts[4]) override {
    for (int i = 0; i < 4; ++i) parts[i] = version[i];
    return true;
  }
  bool Write(zplat::FileHandle f, const void* data, size_t size) override {
    ++writes;
    if (failWrites) return false;
    return target()->Write(f, data, size);
  }
  bool Flush(zplat::FileHandle f) override {
    ++flushes;
    return target()->Flush(f);
  }
};

// Installs a FakeEnv for the test's life, in a fresh folder (under the current directory) that holds the
// stand-in library path; restores the environment and the current directory afterwards.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    savedDir_ = zplat::Env::Default()->GetCurrentDir();
    dir_ = savedDir_ + zplat::kPathDelim + "zv-" + info->test_suite_name() + "-" + info->name();
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(dir_), ec);
    std::filesystem::create_directories(std::filesystem::path(dir_));
    env_.moduleFile = Path(LibraryFileName());
    previous_ = zplat::SetEnv(&env_);
    ResetAppTimeStartForTests();
  }
  void TearDown() override {
    if (aTLog* log = GetGlobalLog(); log && log->OwnerModule == env_.ModuleInstance()) FreeGlobalLog();
    SetGlobalLog(nullptr);
    SetDefaultIniFileName("");
    zplat::SetEnv(previous_ == zplat::Env::Default() ? nullptr : previous_);
    zplat::Env::Default()->ChangeDirectory(savedDir_);
    if (!HasFailure()) {
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::path(dir_), ec);
    }
  }

  static std::string LibraryFileName() {
#ifdef _WIN32
    return "Zolvane.dll";
#else
    return "zolvane.so";
#endif
  }
  // A path inside the test's folder; "/" in Rel becomes the platform's separator.
  std::string Path(const std::string& Rel) const {
    std::string p = dir_ + zplat::kPathDelim;
    for (char c : Rel) p += c == '/' ? zplat::kPathDelim : c;
    return p;
  }
  std::string Dir() const { return dir_ + zplat::kPathDelim; }
  std::string Read(const std::string& path) const {
    std::string data;
    zplat::Env::Default()->ReadWholeFile(path, data);
    return data;
  }
  void Write(const std::string& path, const std::string& data) const {
    ASSERT_TRUE(zplat::Env::Default()->WriteWholeFile(path, data)) << path;
  }
  void MakeDir(const std::string& path) const { ASSERT_TRUE(zplat::Env::Default()->MakeDirectory(path)) << path; }
  bool Exists(const std::string& path) const { return zplat::Env::Default()->FileExists(path); }

  FakeEnv env_;

 private:
  zplat::Env* previous_ = nullptr;
  std::string savedDir_;
  std::string dir_;
};

// The lines of a text split at CR LF (the last one without its line end).
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find("\r\n", pos);
    if (eol == std::string::npos) {
      out.push_back(text.substr(pos));
      break;
    }
    out.push_back(text.substr(pos, eol - pos));
    pos = eol + 2;
  }
  return out;
}

}  // namespace logtest
