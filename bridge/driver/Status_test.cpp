#include "bridge/driver/Status.h"
#include "bridge/driver/Zolvane.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bridge/BridgeFixture_test.h"

namespace {

using zvtest::FakeDrivers;

std::set<std::string> Without(const std::string& Entry) {
  std::set<std::string> e = zvtest::kAllEntries;
  e.erase(Entry);
  return e;
}

void SetSerial(ZFKStatus& S, uint8_t Length, const std::string& Chars) {
  S.SerialNum.Length = Length;
  std::memset(S.SerialNum.Chars, 0, sizeof S.SerialNum.Chars);
  std::memcpy(S.SerialNum.Chars, Chars.data(), std::min(Chars.size(), sizeof S.SerialNum.Chars));
}

// ---- the record and its dump ----

TEST(ZFKStatusTest, FreshRecordAndItsDump) {
  ZFKStatus s = NewZFKStatus();
  EXPECT_EQ(s.Size, 108u);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&s);
  for (size_t i = 4; i < sizeof s; ++i) EXPECT_EQ(bytes[i], 0) << i;

  const std::string expected =
      "ZFKStatus:            \r\n"
      "  Size:               108\r\n"
      "  NotReady:           False\r\n"
      "  Busy:               False\r\n"
      "  CannotPrintUnfiscal:False\r\n"
      "  QueueSize:          0\r\n"
      "  DrawerOpened:       False\r\n"
      "  ShiftState:         ssShiftClosed\r\n"
      "  SerialNum:          \r\n"
      "  LastShiftNum:       0\r\n"
      "  LastDocNum:         0\r\n"
      "  LastReceiptNum:     0\r\n"
      "  SaledValue:         0\r\n"
      "  CashRegValue:       0\r\n"
      "  PaperStatus:        0\r\n"
      "  XMLBuffer:          \r\n"
      "  XMLBufferSize:      0\r\n"
      "  EKLZNearEnd:        False\r\n"
      "  OFDUnsentCount:     0\r\n"
      "  OFDOldestUnsent:    0\r\n"
      "  OFDOldestUnsentTime:0\r\n"
      "  InternalDate:       0\r\n"
      "  InternalTime:       0";
  EXPECT_EQ(ZFKStatusToStr(s), expected);
}

TEST(ZFKStatusTest, DumpOfFilledFields) {
  char answer[] = "<Answer/>";
  struct Case {
    void (*Fill)(ZFKStatus&, char*);
    std::string Line;
  };
  const Case cases[] = {
      {[](ZFKStatus& s, char*) { s.ShiftState = 1; }, "  ShiftState:         ssShiftOpened"},
      {[](ZFKStatus& s, char*) { s.ShiftState = 2; }, "  ShiftState:         ssShiftOpened24hoursExceeded"},
      {[](ZFKStatus& s, char*) { s.ShiftState = 7; }, "  ShiftState:         7"},
      {[](ZFKStatus& s, char*) { s.Busy = 5; }, "  Busy:               True"},
      {[](ZFKStatus& s, char*) { SetSerial(s, 6, "123456789"); }, "  SerialNum:          123456"},
      {[](ZFKStatus& s, char*) { SetSerial(s, 200, std::string(40, 'S')); },
       "  SerialNum:          " + std::string(35, 'S')},
      {[](ZFKStatus& s, char*) { s.SaledValue = -9000000000LL; }, "  SaledValue:         -9000000000"},
      {[](ZFKStatus& s, char*) { s.LastShiftNum = 65535; }, "  LastShiftNum:       65535"},
      {[](ZFKStatus& s, char* a) { s.XMLBuffer = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(a)); },
       "  XMLBuffer:          <Answer/>"},
      {[](ZFKStatus& s, char* a) {
         s.XMLBuffer = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(a));
         s.XMLBufferSize = 3;  // no zero byte within the size: read no further
       },
       "  XMLBuffer:          <An"},
  };
  for (const Case& c : cases) {
    ZFKStatus s = NewZFKStatus();
    c.Fill(s, answer);
    std::string dump = ZFKStatusToStr(s);
    EXPECT_NE(dump.find("\r\n" + c.Line + "\r\n"), std::string::npos) << c.Line << "\n" << dump;
  }
}

// ---- the busy wait ----

using WaitBusyTest = BridgeTest;

TEST_F(WaitBusyTest, PollsAtMostTenTimesOneSecondApart) {
  struct Case {
    int BusyPolls;
    size_t Polls;
    size_t Sleeps;
  };
  const Case cases[] = {{0, 1, 0}, {3, 4, 3}, {9, 10, 9}, {10, 10, 10}, {50, 10, 10}};
  TFiscRegDriver* d = InitDriver("a.ini", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.BusyPolls);
    FakeDrivers[0].Masks.clear();
    FakeDrivers[0].BusyPolls = c.BusyPolls;
    Env.Sleeps.clear();
    Log.Clear();
    WaitBusy(d);
    EXPECT_EQ(FakeDrivers[0].Masks, std::vector<int32_t>(c.Polls, 0x0002));
    EXPECT_EQ(Env.Sleeps, std::vector<uint32_t>(c.Sleeps, 1000));
    EXPECT_EQ(Log.Count("[WaitBusy]: Driver is Busy"), c.Sleeps);
    EXPECT_EQ(Log.Has("[WaitBusy]: Driver is not Busy"), c.BusyPolls < 10);
    std::vector<std::string> lines = Log.Lines();
    EXPECT_EQ(lines.front(), "[WaitBusy]: Begin");
    EXPECT_EQ(lines.back(), "[WaitBusy]: End");
  }
  EXPECT_TRUE(FakeDrivers[0].AllFresh);
}

TEST_F(WaitBusyTest, WithoutStatusEntryOnlyBeginAndEnd) {
  TFiscRegDriver* d = InitDriver("a.ini", 0, Without("ZFKGetStatus"));
  Log.Clear();
  WaitBusy(d);
  WaitBusy(nullptr);
  EXPECT_EQ(Log.Lines(), (std::vector<std::string>{"[WaitBusy]: Begin", "[WaitBusy]: End", "[WaitBusy]: Begin",
                                                   "[WaitBusy]: End"}));
  EXPECT_TRUE(Env.Sleeps.empty());
}

TEST_F(WaitBusyTest, FailingStatusCallBecomesTheLastResultText) {
  TFiscRegDriver* d = InitDriver("a.ini", 0);
  FakeDrivers[0].StatusThrows = true;
  Log.Clear();
  EXPECT_NO_THROW(WaitBusy(d));
  EXPECT_EQ(d->LastResultText, "status failed");
  EXPECT_TRUE(Log.Has("[WaitBusy]: status failed"));
  EXPECT_NO_THROW(WaitForBusy(d, "PrintLine"));
  EXPECT_TRUE(Log.Has("[PrintLine]: Begin WaitForBusy"));
  EXPECT_TRUE(Log.Has("[PrintLine]: End WaitForBusy"));
}

// ---- queries ----

using QueryTest = BridgeTest;

TEST_F(QueryTest, EachQueryAsksItsMaskWithAFreshRecord) {
  TFiscRegDriver* d = InitDriver("a.ini", 0);
  FakeDrivers[0].Answer.LastDocNum = 41;
  FakeDrivers[0].Answer.LastReceiptNum = 17;
  FakeDrivers[0].Answer.PaperStatus = 3;
  FakeDrivers[0].Answer.OFDUnsentCount = 2;
  SetSerial(FakeDrivers[0].Answer, 10, "0123456789");
  struct Case {
    const char* Name;
    int32_t (*Ask)(TFiscRegDriver*);
    int32_t Mask;
    int32_t Result;
    const char* LogLine;
  };
  const Case cases[] = {
      {"doc", DoGetLastDocNumberFromDrv, 0x0800, 41, "[GetLastDocNumberFromDrv]: Result = 41"},
      {"receipt", GetLastReceiptNumberFromDrv, 0x1000, 17, "[GetLastReceiptNumberFromDrv]: Result = 17"},
      {"paper", DoGetPaperStatus, 0x0020, 3, "[GetPaperStatus] Result = 3"},
      {"unsent", GetOFDUnsentCount, 0x4000, 2, "[GetOFDUnsentCount] Result = 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FakeDrivers[0].Masks.clear();
    Log.Clear();
    EXPECT_EQ(c.Ask(d), c.Result);
    EXPECT_EQ(FakeDrivers[0].Masks, std::vector<int32_t>{c.Mask});
    EXPECT_TRUE(Log.Has(c.LogLine));
  }
  std::string serial = "x";
  FakeDrivers[0].Masks.clear();
  GetFiscalSerialNum(d, serial);
  EXPECT_EQ(serial, "0123456789");
  EXPECT_EQ(FakeDrivers[0].Masks, std::vector<int32_t>{0x4200});
  EXPECT_TRUE(Log.Has("[GetFiscalSerialNum] ZFKStatus.SerialNum = 0123456789"));
  EXPECT_TRUE(Log.Has("[GetFiscalSerialNum] :: EXIT.   Result = True"));
  EXPECT_TRUE(FakeDrivers[0].AllFresh);
  EXPECT_EQ(FakeDrivers[0].Numbers, (std::set<int32_t>{1}));
}

TEST_F(QueryTest, SerialNumberLengthBeyondItsFieldIsCut) {
  TFiscRegDriver* d = InitDriver("a.ini", 0);
  SetSerial(FakeDrivers[0].Answer, 255, std::string(35, '7'));
  std::string serial;
  GetFiscalSerialNum(d, serial);
  EXPECT_EQ(serial, std::string(35, '7'));
}

TEST_F(QueryTest, WithoutStatusEntryTheQueriesAnswerZeroAndCallNothing) {
  TFiscRegDriver* d = InitDriver("a.ini", 0, Without("ZFKGetStatus"));
  EXPECT_EQ(DoGetLastDocNumberFromDrv(d), 0);
  EXPECT_EQ(GetLastReceiptNumberFromDrv(d), 0);
  EXPECT_EQ(DoGetPaperStatus(d), 0);
  EXPECT_EQ(GetOFDUnsentCount(d), 0);
  EXPECT_EQ(GetOFDOldestUnsent(d), 0);
  std::string serial = "x";
  Log.Clear();
  GetFiscalSerialNum(d, serial);
  EXPECT_EQ(serial, "");
  EXPECT_EQ(Log.Lines(), (std::vector<std::string>{"[GetFiscalSerialNum] :: CALL",
                                                   "[GetFiscalSerialNum] :: EXIT.   Result = False"}));
  for (TFiscRegDriver* none : {static_cast<TFiscRegDriver*>(nullptr)}) {
    EXPECT_EQ(DoGetLastDocNumberFromDrv(none), 0);
    EXPECT_EQ(DoGetPaperStatus(none), 0);
  }
}

TEST_F(QueryTest, FailingNumberQueriesAnswerZeroAndKeepTheMessage) {
  TFiscRegDriver* d = InitDriver("a.ini", 0);
  FakeDrivers[0].StatusThrows = true;
  EXPECT_EQ(DoGetLastDocNumberFromDrv(d), 0);
  EXPECT_TRUE(Log.Has("[GetLastDocNumberFromDrv]: Error=status failed"));
  d->LastResultText = "";
  EXPECT_EQ(GetLastReceiptNumberFromDrv(d), 0);
  EXPECT_EQ(d->LastResultText, "status failed");
  EXPECT_TRUE(Log.Has("[GetLastReceiptNumberFromDrv]: Error=status failed"));
  // The paper state of a failing call: 0, the message kept, the Result line still written.
  d->LastResultText = "";
  Log.Clear();
  EXPECT_EQ(DoGetPaperStatus(d), 0);
  EXPECT_EQ(d->LastResultText, "status failed");
  EXPECT_TRUE(Log.Has("[GetPaperStatus] Result = 0"));
  // Serial number and OFD questions let the error reach their caller.
  std::string serial;
  EXPECT_THROW(GetFiscalSerialNum(d, serial), Exception);
  EXPECT_THROW(GetOFDUnsentCount(d), Exception);
  EXPECT_THROW(GetOFDOldestUnsent(d), Exception);
}

TEST_F(QueryTest, PaperStatusAlwaysOkAsksNothing) {
  TFiscRegDriver* d = InitDriver("a.ini", 0, zvtest::kAllEntries, "PaperStatusAlwaysOK=1\r\n");
  FakeDrivers[0].Answer.PaperStatus = 4;
  EXPECT_EQ(DoGetPaperStatus(d), 0);
  EXPECT_TRUE(FakeDrivers[0].Masks.empty());
  EXPECT_TRUE(Log.Has("[GetPaperStatus] Result = 0"));
}

TEST_F(QueryTest, OldestUnsentCountsWholeDaysToToday) {
  TFiscRegDriver* d = InitDriver("a.ini", 0);
  struct Case {
    double Now;
    int32_t Oldest;
    int32_t Days;
  };
  const Case cases[] = {
      {45000.0, 44994, 6}, {45000.999, 44994, 6}, {45001.001, 44994, 7}, {45000.5, 0, 0},
      {45000.5, -3, 0},    {45000.5, 45002, -2},  {45000.5, 45000, 0},
  };
  for (const Case& c : cases) {
    Env.NowValue = c.Now;
    FakeDrivers[0].Answer.OFDOldestUnsent = c.Oldest;
    EXPECT_EQ(GetOFDOldestUnsent(d), c.Days) << c.Now << " " << c.Oldest;
  }
  EXPECT_TRUE(Log.Has("[GetOFDOldestUnsent] ZFKStatus.OFDOldestUnsent = 45000"));
  EXPECT_TRUE(Log.Has("[GetOFDOldestUnsent] Result = -2"));
}

// ---- the OFD warning ----

using WarningTest = BridgeTest;

TEST_F(WarningTest, WarnsWhenOldEnoughAndSomethingIsUnsent) {
  struct Case {
    int32_t WarningDays;
    int32_t Unsent;
    int32_t OldestDaysAgo;  // -1000: none
    int32_t Result;
    std::string Text;
  };
  const std::string head = "Существуют неотправленные документы в ОФД, количество чеков: ";
  const Case cases[] = {
      {5, 3, 6, 0, head + "3; дней: 6"},
      {5, 3, 5, 0, head + "3; дней: 5"},
      {5, 3, 4, 999, ""},
      {5, 0, 6, 999, ""},
      {0, 2, -1000, 0, head + "2; дней: 0"},
      {5, 3, -2, 999, ""},
      {-5, 1, -2, 0, head + "1; дней: -2"},
      {5, 2147483647, 6, 0, head + "2147483647; дней: 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    zvtest::ResetFakeDrivers();
    TFiscRegDriver* d = InitDriver("w" + std::to_string(c.WarningDays) + ".ini", 0, zvtest::kAllEntries,
                                   "OFDWarningDays=" + std::to_string(c.WarningDays) + "\r\n");
    Env.NowValue = 45000.6;
    FakeDrivers[0].Answer.OFDUnsentCount = c.Unsent;
    FakeDrivers[0].Answer.OFDOldestUnsent = c.OldestDaysAgo == -1000 ? 0 : 45000 - c.OldestDaysAgo;
    char dest[128];
    std::memset(dest, '#', sizeof dest);
    EXPECT_EQ(DoGetLastWarningMessage(d, dest), c.Result);
    if (c.Result == 0) {
      EXPECT_EQ(std::string(dest), c.Text);
      EXPECT_LE(c.Text.size(), 90u);
    } else {
      EXPECT_EQ(dest[0], '#');
    }
    EXPECT_EQ(FakeDrivers[0].Masks, (std::vector<int32_t>{0x4000, 0x4000}));
    EXPECT_TRUE(Log.Has("[GetLastWarningMessage] OFDUnsentCount = " + std::to_string(c.Unsent)));
  }
}

TEST_F(WarningTest, NotInitialisedFailingOrNoBufferAnswers999) {
  TFiscRegDriver* d = InitDriver("a.ini", 0);
  FakeDrivers[0].Answer.OFDUnsentCount = 3;
  FakeDrivers[0].Answer.OFDOldestUnsent = 1;
  char dest[128] = "untouched";
  EXPECT_EQ(DoGetLastWarningMessage(d, nullptr), 999);

  FakeDrivers[0].StatusThrows = true;
  Log.Clear();
  EXPECT_EQ(DoGetLastWarningMessage(d, dest), 999);
  EXPECT_FALSE(Log.Has("[GetLastWarningMessage] OFDUnsentCount = 3"));
  EXPECT_EQ(Log.Text().find("status failed"), std::string::npos);  // dropped without a line
  FakeDrivers[0].StatusThrows = false;

  d->Initialized = false;
  FakeDrivers[0].Masks.clear();
  EXPECT_EQ(DoGetLastWarningMessage(d, dest), 999);
  EXPECT_TRUE(FakeDrivers[0].Masks.empty());
  EXPECT_EQ(DoGetLastWarningMessage(nullptr, dest), 999);
  EXPECT_STREQ(dest, "untouched");
}

// ---- drawer and pass-through ----

using DrawerTest = BridgeTest;

TEST_F(DrawerTest, OpensThroughTheEntryEvenWhenNotInitialised) {
  TFiscRegDriver* d = InitDriver("a.ini", 0);
  FakeDrivers[0].DrawerResult = 0;
  Log.Clear();
  EXPECT_EQ(DoOpenDrawer(d, 2), 0);
  EXPECT_EQ(FakeDrivers[0].Drawers, std::vector<int32_t>{2});
  EXPECT_EQ(Log.Lines(), (std::vector<std::string>{"[OpenDrawer]: DrawerNum = 2", "[OpenDrawer]: Result = 0"}));

  d->Initialized = false;
  FakeDrivers[0].DrawerResult = 12;
  EXPECT_EQ(DoOpenDrawer(d, 1), 12);
  EXPECT_EQ(FakeDrivers[0].Drawers.size(), 2u);
  EXPECT_EQ(d->LastResultText, "0");  // not touched

  TFiscRegDriver* nodrawer = InitDriver("b.ini", 1, Without("ZFKOpenDrawer"));
  Log.Clear();
  EXPECT_EQ(DoOpenDrawer(nodrawer, 1), 999);
  EXPECT_TRUE(Log.Has("[OpenDrawer]: Result = 999"));
  EXPECT_EQ(DoOpenDrawer(nullptr, 1), 999);
}

TEST_F(DrawerTest, GetZFKStatusPassesTheHostsValuesUnchanged) {
  TFiscRegDriver* d = InitDriver("a.ini", 0);
  ZFKStatus host;
  std::memset(&host, 0x5A, sizeof host);
  EXPECT_EQ(DoGetZFKStatus(d, 7, &host, 0x1234), 77);
  ASSERT_EQ(FakeDrivers[0].PassThrough.size(), 1u);
  EXPECT_EQ(FakeDrivers[0].PassThrough[0][0], 7);
  EXPECT_EQ(FakeDrivers[0].PassThrough[0][1], static_cast<int32_t>(reinterpret_cast<uintptr_t>(&host)));
  EXPECT_EQ(FakeDrivers[0].PassThrough[0][2], 0x1234);

  // No driver, or no entry point: 999 and the host's record as it was.
  ZFKStatus copy = host;
  EXPECT_EQ(DoGetZFKStatus(nullptr, 7, &host, 1), 999);
  TFiscRegDriver* nostatus = InitDriver("b.ini", 1, Without("ZFKGetStatus"));
  EXPECT_EQ(DoGetZFKStatus(nostatus, 7, &host, 1), 999);
  EXPECT_EQ(std::memcmp(&copy, &host, sizeof host), 0);
}

}  // namespace
