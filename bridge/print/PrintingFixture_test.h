// The fixture of the printing, report, correction-receipt, order and command tests: the bridge fixture with
// the kit's clock as it starts (the documents they compare carry its time) and fake lower driver 0 behind a
// driver file "kassa.ini", initialised on request.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bridge/BridgeFixture_test.h"
#include "bridge/BridgeState.h"
#include "bridge/driver/DriverFile.h"
#include "bridge/driver/Zolvane.h"
#include "tests/kit/FakeDriver.h"

class PrintingTest : public BridgeTest {
 protected:
  PrintingTest() : BridgeTest(std::nullopt) {}

  // "kassa.ini" for fake driver 0 with these lines after its DriverName (further sections may follow),
  // initialised; the log and the sleeps are then cleared.
  TFiscRegDriver* Init(const std::string& MainLines, std::set<std::string> Entries = zvtest::kAllEntries) {
    zvtest::AddFakeDriver(Env, "fr0", 0, std::move(Entries));
    Folder.Write("kassa.ini", "[Main]\r\nDriverName=fr0\r\n" + MainLines);
    Folder.Write("paramxml.xml", "<xmlConfig></xmlConfig>");
    EXPECT_TRUE(InitFisc("kassa.ini"));
    Log.Clear();
    Env.Sleeps.clear();
    return BridgeState().CurrentDriver;
  }
  // The blocks that fake driver 0 printed, converted to windows-1251.
  std::vector<std::string> Blocks() {
    std::vector<std::string> out;
    for (const zvtest::UnfiscalCall& c : fr().Prints) out.push_back(Env.Utf8ToAnsi(c.Block));
    return out;
  }
  // The documents that fake driver 0 received, converted to windows-1251.
  std::vector<std::string> Documents() {
    std::vector<std::string> out;
    for (const zvtest::DocumentCall& c : fr().Documents) out.push_back(Env.Utf8ToAnsi(c.Text));
    return out;
  }
  static zvtest::FakeDriver& fr() { return zvtest::FakeDrivers[0]; }
};
