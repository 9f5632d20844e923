// The fixture of the printing, report, correction-receipt, order and command tests: the test kit's
// environment, folder, capturing log and fake lower driver 0, with the library placed in the folder and a
// driver file "kassa.ini" initialised on request.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "bridge/BridgeState.h"
#include "bridge/Lifecycle.h"
#include "bridge/driver/Callback.h"
#include "bridge/driver/DriverFile.h"
#include "bridge/driver/ErrorText.h"
#include "bridge/driver/Zolvane.h"
#include "tests/kit/CaptureLog.h"
#include "tests/kit/FakeDriver.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/TestEnv.h"

class PrintingTest : public ::testing::Test {
 protected:
  PrintingTest() : log(10), globalLog(&log) {}

  void SetUp() override {
    zvtest::ResetFakeDrivers();
#ifdef _WIN32
    env.ModuleFile = folder.Path("Zolvane.dll");
#else
    env.ModuleFile = folder.Path("zolvane.so");
#endif
    env.ChangeDirectory(folder.Dir());
    ResetBridgeState();
    BridgeStart();
    log.Clear();
  }
  void TearDown() override { DoDone(); }

  // "kassa.ini" for fake driver 0 with these lines after its DriverName (further sections may follow),
  // initialised; the log and the sleeps are then cleared.
  TFiscRegDriver* Init(const std::string& MainLines, std::set<std::string> Entries = zvtest::kAllEntries) {
    zvtest::AddFakeDriver(env, "fr0", 0, std::move(Entries));
    folder.Write("kassa.ini", "[Main]\r\nDriverName=fr0\r\n" + MainLines);
    folder.Write("paramxml.xml", "<xmlConfig></xmlConfig>");
    EXPECT_TRUE(InitFisc("kassa.ini"));
    log.Clear();
    env.Sleeps.clear();
    return BridgeState().CurrentDriver;
  }
  // The blocks that fake driver 0 printed, converted to windows-1251.
  std::vector<std::string> Blocks() {
    std::vector<std::string> out;
    for (const zvtest::UnfiscalCall& c : fr().Prints) out.push_back(env.Utf8ToAnsi(c.Block));
    return out;
  }
  // The documents that fake driver 0 received, converted to windows-1251.
  std::vector<std::string> Documents() {
    std::vector<std::string> out;
    for (const zvtest::DocumentCall& c : fr().Documents) out.push_back(env.Utf8ToAnsi(c.Text));
    return out;
  }
  static zvtest::FakeDriver& fr() { return zvtest::FakeDrivers[0]; }

  zvtest::TestEnv env;
  zvtest::TempFolder folder;
  zvtest::CaptureLog log;
  zvtest::ScopedGlobalLog globalLog;
};

inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
