#include "bridge/driver/DriverFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/BridgeFixture_test.h"
#include "bridge/BridgeState.h"
#include "bridge/Lifecycle.h"
#include "bridge/driver/Zolvane.h"

namespace {

using zvtest::FakeDrivers;

using DriverFileTest = BridgeTest;

TEST_F(DriverFileTest, RetriesOfARefusingDriverKeepOneReferenceToItsLibrary) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  zvtest::AddFakeDriver(Env, "fr1", 1);
  WriteDriver("kassa.ini", "fr0");
  Write("paramxml.xml", "<xmlConfig/>");
  FakeDrivers[0].InitResult = 5;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(InitFisc("kassa.ini"));
  // Each retry loads before it releases the reference of the try before, so the library stays in memory.
  EXPECT_EQ(Env.Loads, (std::vector<std::string>{"fr0", "fr0", "fr0"}));
  EXPECT_EQ(Env.Unloads, (std::vector<std::string>{"fr0", "fr0"}));
  EXPECT_EQ(Env.References("fr0"), 1);
  EXPECT_EQ(FakeDrivers[0].InitXml.size(), 3u);

  // A retry whose library no longer loads keeps nothing of the old one, entry points included.
  WriteDriver("kassa.ini", "missing");
  EXPECT_FALSE(InitFisc("kassa.ini"));
  TFiscRegDriver* d = BridgeState().DriverList.Objects(0);
  EXPECT_EQ(d->DrvHandle, nullptr);
  EXPECT_EQ(d->ZFKDone, nullptr);
  EXPECT_EQ(Env.Unloads.size(), 3u);

  // Another library named on the next try: the object holds that one alone, and Done releases it.
  WriteDriver("kassa.ini", "fr1");
  FakeDrivers[1].InitResult = 7;
  EXPECT_FALSE(InitFisc("kassa.ini"));
  DoDone();
  EXPECT_EQ(Env.Unloads, (std::vector<std::string>{"fr0", "fr0", "fr0", "fr1"}));
  EXPECT_EQ(Env.References("fr0"), 0);
  EXPECT_EQ(Env.References("fr1"), 0);
  EXPECT_EQ(FakeDrivers[1].DoneCalls, 1);
}

}  // namespace
