// The fixture of the log's tests: the kit's test environment (tests/kit) set up as a library at a known
// place would see it (a clock at 19.12.2026 11:47:00, version 2.14.0.3, the library file in the test's
// own folder), and the log's process-wide state put back after each test. Used by the tests of logging/.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logging/QELlog.h"
#include "platform/Env.h"
#include "support/QELFiles.h"
#include "support/QELstr.h"
#include "tests/kit/CaptureLog.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/TestEnv.h"

namespace logtest {

using zvtest::Lines;

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.Version = {2, 14, 0, 3};
    env_.ModuleFile = Path(LibraryFileName());
    ResetAppTimeStartForTests();
  }
  void TearDown() override {
    if (aTLog* log = GetGlobalLog(); log && log->OwnerModule == env_.ModuleInstance()) FreeGlobalLog();
    SetGlobalLog(nullptr);
    SetDefaultIniFileName("");
  }

  static std::string LibraryFileName() {
#ifdef _WIN32
    return "Zolvane.dll";
#else
    return "zolvane.so";
#endif
  }
  // A path inside the test's folder; "/" in Rel becomes the platform's separator.
  std::string Path(const std::string& Rel) const { return folder_.Path(Rel); }
  // The test's folder, with a separator at the end.
  std::string Dir() const { return folder_.Path(""); }
  static std::string Read(const std::string& path) { return zvtest::TempFolder::Read(path); }
  void Write(const std::string& path, const std::string& data) const {
    ASSERT_TRUE(zplat::Env::Default()->WriteWholeFile(path, data)) << path;
  }
  void MakeDir(const std::string& path) const { ASSERT_TRUE(zplat::Env::Default()->MakeDirectory(path)) << path; }
  static bool Exists(const std::string& path) { return zvtest::TempFolder::Exists(path); }

  // The folder first: the environment ends before it, and it puts the current directory back.
  zvtest::TempFolder folder_;
  zvtest::TestEnv env_;
};

}  // namespace logtest
