// The fixture of the bridge's unit tests, on the test kit (tests/kit): each test gets a fresh folder standing
// for the library's own (and current while it runs), the kit's test environment with the fake lower drivers
// of tests/kit/FakeDriver.h behind it, and a capturing log as the process-wide log.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bridge/BridgeState.h"
#include "bridge/Lifecycle.h"
#include "bridge/driver/Callback.h"
#include "bridge/driver/DriverFile.h"
#include "bridge/driver/ErrorText.h"
#include "bridge/driver/Zolvane.h"
#include "logging/QELlog.h"
#include "platform/Env.h"
#include "support/QELstr.h"
#include "tests/kit/CaptureLog.h"
#include "tests/kit/FakeDriver.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/TestEnv.h"

inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// A fresh library folder per test, the fake drivers behind the Env, the capture log as the process log.
class BridgeTest : public ::testing::Test {
 protected:
  // The clock stands at StartTime when a test starts; without one, where the kit's clock starts.
  explicit BridgeTest(std::optional<double> StartTime = 45000.25) : StartTime_(StartTime) {}

  void SetUp() override {
    Dir = Folder.Dir();
#ifdef _WIN32
    Env.ModuleFile = Folder.Path("zolvane.dll");
#else
    Env.ModuleFile = Folder.Path("zolvane.so");
#endif
    if (StartTime_) Env.NowValue = *StartTime_;
    zvtest::ResetFakeDrivers();
    Env.ChangeDirectory(Dir);
    ResetBridgeState();
    BridgeStart();
    Log.Clear();
  }

  void TearDown() override { DoDone(); }

  // A file in the library folder (Name may hold a sub-folder written with "/").
  void Write(const std::string& Name, const std::string& Data) { Folder.Write(Name, Data); }
  std::string Path(const std::string& Name) const { return Folder.Path(Name); }

  // A driver file whose lower driver is DriverName, with more lines for "Main" and other sections.
  void WriteDriver(const std::string& File, const std::string& DriverName, const std::string& MainLines = "",
                   const std::string& Rest = "") {
    Write(File, "[Main]\r\nDriverName=" + DriverName + "\r\n" + MainLines + Rest);
  }

  // Fake driver M ("frM"), offering Entries, and a driver file naming it, initialised.
  TFiscRegDriver* InitDriver(const std::string& File, int M, std::set<std::string> Entries = zvtest::kAllEntries,
                             const std::string& MainLines = "") {
    std::string drv = "fr" + std::to_string(M);
    zvtest::AddFakeDriver(Env, drv, M, std::move(Entries));
    WriteDriver(File, drv, MainLines);
    if (!zvtest::TempFolder::Exists(Path("paramxml.xml"))) Write("paramxml.xml", "<xmlConfig></xmlConfig>");
    EXPECT_TRUE(InitFisc(File));
    return BridgeState().CurrentDriver;
  }

  // In this order: the folder outlives the environment and puts the current directory back last.
  zvtest::TempFolder Folder;
  zvtest::TestEnv Env;
  zvtest::GlobalCaptureLog Log{10};
  std::string Dir;

 private:
  std::optional<double> StartTime_;
};
