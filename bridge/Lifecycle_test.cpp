#include "bridge/Lifecycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bridge/BridgeFixture_test.h"
#include "bridge/BridgeState.h"
#include "bridge/driver/ErrorText.h"
#include "bridge/driver/Status.h"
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
  // 500 ms is the pause `DoneDriver` makes between `ZFKDone` and the unloading.
  EXPECT_EQ(std::count(Env.Sleeps.begin(), Env.Sleeps.end(), 500u), 0);
  EXPECT_EQ(Log.Lines(), (std::vector<std::string>{"[Done]"}));
  // The bridge's own part is done all the same.
  EXPECT_EQ(BridgeState().DriverList.Count(), 0);
  EXPECT_EQ(GetCurrentDriver(), nullptr);
}

// ---- Init ----

using InitTest = BridgeTest;

TEST_F(InitTest, MergeDriversAreTriedInOrderUntilOneSucceeds) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  zvtest::AddFakeDriver(Env, "fr1", 1);
  zvtest::AddFakeDriver(Env, "fr2", 2);
  WriteDriver("one.ini", "fr0");
  WriteDriver("two.ini", "fr1");
  WriteDriver("three.ini", "fr2");
  Write("paramxml.xml", "<xmlConfig/>");
  Write("zolvane.ini", "[Merge]\r\nFirst= one.ini \r\nSecond=two.ini\r\nThird=three.ini\r\n");
  FakeDrivers[0].InitResult = 7;
  BridgeState().LastFiscReg = "Second";

  EXPECT_TRUE(DoInit());
  EXPECT_EQ(BridgeState().LastFiscReg, "");
  EXPECT_EQ(BridgeState().DriverList.Count(), 2);
  EXPECT_EQ(BridgeState().CurrentDriver->IniName, "two.ini");
  EXPECT_TRUE(FakeDrivers[2].InitXml.empty());
  EXPECT_TRUE(Log.Has("[Init]"));
  EXPECT_TRUE(Log.Has("[Init]: IniFileName = " + Path("zolvane.ini")));
  EXPECT_TRUE(Log.Has("[Init]: IniFileName exists"));
  EXPECT_TRUE(Log.Has("[Init]: Drivers = First=one.ini\r\nSecond=two.ini\r\nThird=three.ini\r\n"));
  EXPECT_TRUE(Log.Has("[Init]: DriverIniFileName = one.ini"));
  EXPECT_TRUE(Log.Has("[Init]: InitFisc; DriverIniFileName = two.ini"));
  EXPECT_FALSE(Log.Has("[Init]: DriverIniFileName = three.ini"));

  // A second Init tries the failing one again, then finds the second one initialised.
  FakeDrivers[0].InitXml.clear();
  FakeDrivers[1].InitXml.clear();
  EXPECT_TRUE(DoInit());
  EXPECT_EQ(FakeDrivers[0].InitXml.size(), 1u);
  EXPECT_TRUE(FakeDrivers[1].InitXml.empty());
  EXPECT_EQ(BridgeState().CurrentDriver->IniName, "two.ini");
}

TEST_F(InitTest, WithoutMergeTheBridgeIniItselfIsTheDriverFile) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  Write("paramxml.xml", "<xmlConfig/>");
  WriteDriver("zolvane.ini", "fr0");
  EXPECT_TRUE(DoInit());
  EXPECT_TRUE(Log.Has("[Init]: Merge does not exist; DriverIniFileName = zolvane.ini"));
  EXPECT_EQ(BridgeState().CurrentDriver->IniName, "zolvane.ini");
}

TEST_F(InitTest, WithoutBridgeIniEveryIniFileIsTriedByName) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  zvtest::AddFakeDriver(Env, "fr1", 1);
  Write("paramxml.xml", "<xmlConfig/>");
  WriteDriver("b.ini", "fr1");
  WriteDriver("a.ini", "fr0");
  WriteDriver("c.ini", "fr1");
  Write("notes.txt", "");
  FakeDrivers[0].InitResult = 1;
  EXPECT_TRUE(DoInit());
  EXPECT_TRUE(Log.Has("[Init]: IniFileName does not exist"));
  EXPECT_EQ(BridgeState().DriverList.Count(), 2);
  EXPECT_EQ(BridgeState().DriverList.Strings(0), "a.ini");
  EXPECT_EQ(BridgeState().CurrentDriver->IniName, "b.ini");
  EXPECT_TRUE(Log.Has("[Init]: InitFisc; DriverIniFileName = b.ini"));
}

TEST_F(InitTest, EveryDriverFailingAnswersFalseAndLeavesTheFirstObject) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  Write("paramxml.xml", "<xmlConfig/>");
  WriteDriver("one.ini", "fr0");
  Write("zolvane.ini", "[Merge]\r\nA=one.ini\r\nB=missing.ini\r\n");
  FakeDrivers[0].InitResult = 9;
  EXPECT_FALSE(DoInit());
  EXPECT_EQ(BridgeState().DriverList.Count(), 2);
  EXPECT_EQ(BridgeState().CurrentDriver, nullptr);
  ASSERT_EQ(GetCurrentDriver(), BridgeState().DriverList.Objects(0));
  EXPECT_EQ(GetLastErrorText(GetCurrentDriver()), "ФР не инициализирован");
  // Nothing initialised, no Merge line at all, no ini file: False.
  DoDone();
  Write("zolvane.ini", "[Other]\r\n");
  EXPECT_FALSE(DoInit());
}

// ---- Done ----

using DoneTest = BridgeTest;

TEST_F(DoneTest, ShutsDownFromLastToFirstWithPausesAndFreesEverything) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  zvtest::AddFakeDriver(Env, "fr1", 1);
  Write("paramxml.xml", "<xmlConfig/>");
  WriteDriver("one.ini", "fr0");
  WriteDriver("two.ini", "fr1");
  WriteDriver("none.ini", "missing");
  Write("zolvane.ini", "[Merge]\r\nA=none.ini\r\nB=one.ini\r\nC=two.ini\r\n");
  FakeDrivers[0].InitResult = 4;  // loaded, not initialised
  ASSERT_TRUE(DoInit());
  ASSERT_EQ(BridgeState().DriverList.Count(), 3);
  Env.Sleeps.clear();
  Log.Clear();

  DoDone();
  EXPECT_EQ(zvtest::DoneOrder, (std::vector<int>{1, 0}));
  EXPECT_EQ(Env.Unloads, (std::vector<std::string>{"fr1", "fr0"}));
  EXPECT_EQ(Env.Sleeps, (std::vector<uint32_t>{500, 500}));
  EXPECT_EQ(BridgeState().DriverList.Count(), 0);
  EXPECT_EQ(BridgeState().CurrentDriver, nullptr);
  EXPECT_EQ(GetCurrentDriver(), nullptr);
  EXPECT_EQ(FakeDrivers[1].Numbers, (std::set<int32_t>{1}));
  const std::vector<std::string> one = {"[Done]", "[Done]: Will call ZFKDone", "[Done]: ZFKDone was executed",
                                        "[Done]: Free DrvHandle"};
  std::vector<std::string> expected = one;
  expected.insert(expected.end(), one.begin(), one.end());
  expected.push_back("[Done]");  // the driver whose library never loaded
  EXPECT_EQ(Log.Lines(), expected);

  // After Done every export answers as for no driver and reaches nothing.
  EXPECT_EQ(DoGetPaperStatus(GetCurrentDriver()), 0);
  EXPECT_EQ(DoOpenDrawer(GetCurrentDriver(), 1), 999);
  EXPECT_EQ(GetLastErrorText(GetCurrentDriver()), "ФР не инициализирован");
  EXPECT_TRUE(FakeDrivers[1].Masks.empty());

  // A second Done (as at process detach) finds nothing to do.
  DoDone();
  EXPECT_EQ(Env.Sleeps.size(), 2u);
}

TEST_F(DoneTest, ZFKDoneMissingOrFailingDoesNotStopTheUnloading) {
  std::set<std::string> noDone = zvtest::kAllEntries;
  noDone.erase("ZFKDone");
  InitDriver("a.ini", 0, noDone);
  InitDriver("b.ini", 1);
  FakeDrivers[1].DoneThrows = true;
  Env.Sleeps.clear();
  DoDone();
  EXPECT_TRUE(Log.Has("[Done]: ZFKDone: done failed"));
  EXPECT_EQ(zvtest::DoneOrder, (std::vector<int>{1}));
  EXPECT_EQ(Env.Unloads, (std::vector<std::string>{"fr1", "fr0"}));
  EXPECT_EQ(Env.Sleeps, (std::vector<uint32_t>{500, 500}));
}

TEST_F(DoneTest, InitAfterDoneStartsAfresh) {
  InitDriver("a.ini", 0);
  DoDone();
  EXPECT_TRUE(InitFisc("a.ini"));
  EXPECT_EQ(FakeDrivers[0].InitXml.size(), 2u);
  EXPECT_EQ(BridgeState().DriverList.Count(), 1);
}

TEST_F(DoneTest, DetachRunsDoneAndTheExitStepClosesTheLog) {
  InitDriver("a.ini", 0);
  LibDllProc(2);  // other reasons do nothing
  EXPECT_EQ(BridgeState().DriverList.Count(), 1);
  LibDllProc(0);
  EXPECT_EQ(BridgeState().DriverList.Count(), 0);
  EXPECT_EQ(FakeDrivers[0].DoneCalls, 1);
  // The module's own log is left to the log's shut-down, which writes its closing banner; another
  // module's log is closed.
  LibExitProc();
  EXPECT_EQ(Log.Closes, 0);
  Log.OwnerModule = Env.ModuleInstance() + 1;
  LibExitProc();
  EXPECT_EQ(Log.Closes, 1);
}

TEST_F(DoneTest, BridgeStartLogsItsFoldersAndEmptiesTheList) {
  InitDriver("a.ini", 0);
  Log.Clear();
  BridgeStart();
  EXPECT_EQ(BridgeState().ModuleNameDir, Dir);
  EXPECT_EQ(BridgeState().DLLIniFile, Path("zolvane.ini"));
  EXPECT_EQ(Log.Lines(), (std::vector<std::string>{"ModuleNameDir = " + Dir, "DLLIniFile = " + Path("zolvane.ini")}));
  EXPECT_EQ(BridgeState().CurrentDriver, nullptr);
  EXPECT_EQ(BridgeState().DriverList.Count(), 0);
}

// ---- SetInstance and SetFiscReg ----

using SetFiscRegTest = BridgeTest;

TEST_F(SetFiscRegTest, SetInstanceOnlyLogs) {
  EXPECT_EQ(DoSetInstance("&ReceiptInstanceGUID=x"), 0);
  EXPECT_EQ(DoSetInstance(nullptr), 0);
  EXPECT_TRUE(Log.Has("[SetInstance]: ParamStr = &ReceiptInstanceGUID=x"));
}

TEST_F(SetFiscRegTest, SwitchesAfterAPauseAndRemembersTheName) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  zvtest::AddFakeDriver(Env, "fr1", 1);
  Write("paramxml.xml", "<xmlConfig/>");
  WriteDriver("one.ini", "fr0", "CutAfterPrint=0\r\n");
  WriteDriver("two.ini", "fr1", "CutAfterPrint=1\r\n");
  Write("zolvane.ini", "[Merge]\r\nFirst=one.ini\r\nSecond=two.ini\r\n");
  ASSERT_TRUE(DoInit());
  TFiscRegDriver* first = BridgeState().CurrentDriver;

  // Blank right after Init: the same as the cleared name.
  Env.Sleeps.clear();
  EXPECT_TRUE(DoSetFiscReg("   "));
  EXPECT_TRUE(Env.Sleeps.empty());
  EXPECT_EQ(BridgeState().CurrentDriver, first);

  Log.Clear();
  EXPECT_TRUE(DoSetFiscReg(" Second "));
  EXPECT_EQ(Env.Sleeps, (std::vector<uint32_t>{200}));
  EXPECT_EQ(BridgeState().CurrentDriver->IniName, "two.ini");
  EXPECT_EQ(BridgeState().LastFiscReg, "Second");
  EXPECT_TRUE(BridgeState().CutAfterPrint);
  EXPECT_EQ(Log.Lines().front(), "*");
  EXPECT_TRUE(Log.Has("SetFiscReg :: CALL"));
  EXPECT_TRUE(Log.Has("[SetFiscReg] : InParam: NewFiscReg=Second"));
  EXPECT_TRUE(Log.Has("SetFiscReg : Result = True"));
  EXPECT_TRUE(Log.Has("SetFiscReg :: EXIT"));

  // The same name again: at once. Letter case counts.
  EXPECT_TRUE(DoSetFiscReg("Second"));
  EXPECT_EQ(Env.Sleeps.size(), 1u);
  EXPECT_TRUE(Log.Has("[SetFiscReg] : NewFiscReg is LastFiscReg"));

  // Back to an initialised driver: made current without reading its file.
  EXPECT_TRUE(DoSetFiscReg("First"));
  EXPECT_EQ(BridgeState().CurrentDriver, first);
  EXPECT_TRUE(BridgeState().CutAfterPrint);
  EXPECT_EQ(FakeDrivers[0].InitXml.size(), 1u);
  EXPECT_EQ(Env.Sleeps.size(), 2u);
}

TEST_F(SetFiscRegTest, UnlistedNameUsesItsIniFileAndFailureKeepsTheName) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  zvtest::AddFakeDriver(Env, "fr1", 1);
  Write("paramxml.xml", "<xmlConfig/>");
  WriteDriver("one.ini", "fr0");
  WriteDriver("kassa2.ini", "fr1");
  Write("zolvane.ini", "[Merge]\r\nFirst=one.ini\r\n");
  ASSERT_TRUE(DoInit());

  EXPECT_TRUE(DoSetFiscReg("kassa2"));
  EXPECT_EQ(BridgeState().CurrentDriver->IniName, "kassa2.ini");
  EXPECT_EQ(BridgeState().LastFiscReg, "kassa2");

  TFiscRegDriver* before = BridgeState().CurrentDriver;
  EXPECT_FALSE(DoSetFiscReg("nosuch"));
  EXPECT_EQ(BridgeState().LastFiscReg, "kassa2");
  EXPECT_EQ(BridgeState().CurrentDriver, before);
  EXPECT_TRUE(Log.Has("SetFiscReg : Result = False"));
  EXPECT_EQ(BridgeState().DriverList.IndexOf("nosuch.ini"), 2);
}

TEST_F(SetFiscRegTest, LastNameAnswersTrueEvenAfterDoneUntilInitClearsIt) {
  InitDriver("one.ini", 0);
  ASSERT_TRUE(DoSetFiscReg("one"));
  DoDone();
  Env.Sleeps.clear();
  EXPECT_TRUE(DoSetFiscReg("one"));
  EXPECT_TRUE(Env.Sleeps.empty());
  EXPECT_EQ(GetCurrentDriver(), nullptr);
  DoInit();
  EXPECT_EQ(BridgeState().LastFiscReg, "");
}

}  // namespace
