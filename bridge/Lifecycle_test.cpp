#include "bridge/Lifecycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bridge/BridgeFixture_test.h"
#include "bridge/BridgeState.h"
#include "bridge/driver/Zolvane.h"

namespace {

using zvtest::FakeDrivers;

using LifecycleTest = BridgeTest;

TEST_F(LifecycleTest, AShutDownAtProcessEndCallsAndReleasesNoLowerDriver) {
  ASSERT_NE(InitDriver("kassa.ini", 0), nullptr);
  Log.Clear();
  BridgeState().ProcessEnding = true;
  LibDllProc(0);
  EXPECT_EQ(FakeDrivers[0].DoneCalls, 0);
  EXPECT_TRUE(Env.Unloads.empty());
  EXPECT_EQ(std::count(Env.Sleeps.begin(), Env.Sleeps.end(), 500u), 0);
  EXPECT_EQ(Log.Lines(), (std::vector<std::string>{"[Done]"}));
  // The bridge's own part is done all the same.
  EXPECT_EQ(BridgeState().DriverList.Count(), 0);
  EXPECT_EQ(GetCurrentDriver(), nullptr);
}

}  // namespace
