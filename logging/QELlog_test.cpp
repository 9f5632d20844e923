#include "logging/QELlog.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "logging/LogTestEnv.h"
#include "platform/Thread.h"

namespace {

using logtest::LogTest;

using zvtest::CaptureLog;

class LogObjectTest : public LogTest {};

// A level passes when it is at most MsgLevel, or when it lies from 50 up to but not including 50 +
// DebugLevel. With 3/11, level 60 passes since 60 < 61; with 3/10 it does not. Levels are signed
// bytes, so a MsgLevel of -56 blocks errors at 2 while debug lines can still pass.
TEST_F(LogObjectTest, LevelFilter) {
  struct Case {
    int msgLevel, debugLevel, level;
    bool passes;
  } cases[] = {
      {3, 0, 2, true},    {3, 0, 3, true},      {3, 0, 4, false},     {3, 0, 5, false},   {3, 0, 50, false},
      {3, 1, 50, true},   {3, 1, 51, false},    {3, 2, 51, true},     {3, 11, 60, true},  {3, 10, 60, false},
      {100, 0, 50, true}, {100, 0, 101, false}, {10, 10, 5, true},    {-56, 0, 2, false}, {-56, 10, 50, true},
      {-56, 0, 50, false}, {127, 0, 127, true}, {-128, 0, -128, true}, {3, 0, -5, true},
  };
  for (const Case& c : cases) {
    CaptureLog log;
    log.MsgLevel = static_cast<int8_t>(c.msgLevel);
    log.DebugLevel = static_cast<uint8_t>(c.debugLevel);
    log.StampOn = false;
    std::string answer = log.Log("msg", static_cast<int8_t>(c.level));
    SCOPED_TRACE(testing::Message() << c.msgLevel << "/" << c.debugLevel << " level " << c.level);
    EXPECT_EQ(answer, c.passes ? "msg" : "");
    EXPECT_EQ(log.Text(), c.passes ? "> msg\r\n" : "");
  }
}

TEST_F(LogObjectTest, LevelCallsWriteAtTheirLevels) {
  CaptureLog log;
  log.MsgLevel = 100;
  log.StampKind = kStampLevel;
  Error(&log, "e");
  Info(&log, "i");
  Detail(&log, "d");
  Debug(&log, "g");
  Log(&log, "w", 3);
  Log(&log, "f", 1);
  EXPECT_EQ(log.Text(), "E2> e\r\n 4> i\r\n 5> d\r\n*0> g\r\nw3> w\r\nF1> f\r\n");
}

// The starting kind 49 is level (1) plus date and time (48), and MsgLevel 3 lets errors at 2
// through but not info at 4.
TEST_F(LogObjectTest, InitialSettingsWriteOnlyErrors) {
  CaptureLog log;
  EXPECT_EQ(log.MsgLevel, 3);
  EXPECT_EQ(log.DebugLevel, 0);
  EXPECT_EQ(log.StampKind, 49);
  EXPECT_EQ(Error(&log, "boom"), "boom");
  EXPECT_EQ(Info(&log, "i"), "");
  EXPECT_EQ(Detail(&log, "d"), "");
  EXPECT_EQ(Debug(&log, "g"), "");
  EXPECT_EQ(log.Text(), "E2 19.12.2026 11:47:00> boom\r\n");
}

// Levels 1 to 3 get a letter. From 50 on, the column is a star and the hex value of level - 50: 60
// gives *A, 66 gives *10 and 127 gives *4D, so it is three characters wide from 66. Other levels
// keep only their last two characters, which is why -56 shows as 56.
TEST_F(LogObjectTest, LevelColumn) {
  struct Case {
    int level;
    const char* column;
  } cases[] = {
      {1, "F1"},  {2, "E2"},  {3, "w3"},  {4, " 4"},  {5, " 5"},   {0, " 0"},   {12, "12"},
      {49, "49"}, {50, "*0"}, {51, "*1"}, {60, "*A"}, {65, "*F"},  {66, "*10"}, {127, "*4D"},
      {-5, "-5"}, {-56, "56"},
  };
  CaptureLog log;
  for (const Case& c : cases) EXPECT_EQ(log.BuildStamp(kStampLevel, static_cast<int8_t>(c.level)), c.column) << c.level;
}

// Numbers too long for their field keep the last digits: the tick count 1234567890 loses its
// leading 1, and a memory value of -1 is taken as unsigned 4294967295 and shows nine digits of it.
// The thread id is padded to four hex digits but not cut, as 0x12345 shows. Bits with no field add
// nothing, not even a space.
TEST_F(LogObjectTest, StampFields) {
  struct Case {
    int32_t kind;
    uint32_t tick;
    uint32_t thread;
    int32_t memory;
    const char* stamp;
  } cases[] = {
      {kStampDate, 1, 1, 1, "19.12.2026"},
      {kStampTime, 1, 1, 1, "11:47:00"},
      {kStampOSTime, 1234, 1, 1, "000001234"},
      {kStampOSTime, 1234567890, 1, 1, "234567890"},
      {kStampOSTime, 4000000000u, 1, 1, "000000000"},
      {kStampThreadID, 1, 0x1A2B, 1, "1A2B"},
      {kStampThreadID, 1, 0xAB, 1, "00AB"},
      {kStampThreadID, 1, 0x12345, 1, "12345"},
      {kStampMemUsage, 1, 1, 1000000, "  1000000"},
      {kStampMemUsage, 1, 1, -1, "294967295"},
      {2 | 4 | 8 | 64 | 128 | 2048 | 32768, 1, 1, 1, ""},
      {0, 1, 1, 1, ""},
      {kStampLevel | kStampDate | kStampTime, 1, 1, 1, "E2 19.12.2026 11:47:00"},
      {kStampDate | kStampTime | kStampOSTime | kStampThreadID, 5000, 0xBEEF, 1, "19.12.2026 11:47:00 000005000 BEEF"},
      {kStampLevel | kStampTime | kStampMemUsage | kStampThreadID, 1, 7, 42, "E2 11:47:00 0007        42"},
  };
  for (const Case& c : cases) {
    env_.Tick = c.tick;
    env_.ThreadId = c.thread;
    env_.Memory = c.memory;
    CaptureLog log;
    EXPECT_EQ(log.BuildStamp(c.kind, 2), c.stamp) << c.kind;
  }
}

// A clock that moves on by a millisecond at every reading.
class SteppingClock : public zvtest::TestEnv {
 public:
  // Time is counted in days, so a millisecond is 1/86400000. The value before the step is
  // returned, which makes the first reading the time that was set.
  double Now() override {
    double now = NowValue;
    NowValue += 1.0 / 86400000;
    return now;
  }
};

// A second reading would fall on midnight of the 20th, so reading date and time apart could give
// 19.12.2026 00:00:00, a day off.
TEST_F(LogObjectTest, DateAndTimeFromOneReadingAtMidnight) {
  SteppingClock clock;
  clock.MoveTo(2026, 12, 19, 23, 59, 59, 999);
  CaptureLog log;
  EXPECT_EQ(log.BuildStamp(kStampDate | kStampTime, 2), "19.12.2026 23:59:59");
}

TEST_F(LogObjectTest, AllFieldsInTableOrder) {
  env_.Tick = 777;
  env_.ThreadId = 0x42;
  env_.Memory = 5000;
  CaptureLog log;
  // All bits are set, so all nine fields appear. Application and elapsed time are 0 at their first
  // reading, but the memory delta counts from 0 and so equals the usage of 5000.
  log.StampKind = -1;
  log.MsgLevel = 10;
  Info(&log, "x");
  EXPECT_EQ(log.Text(), " 4 19.12.2026 11:47:00 000000777 000000000      0 0042      5000     5000> x\r\n");
}

// The first field is 0, and each one after it is the difference from the one before, in its last
// six digits: 1234567 shows as 234567. Unsigned subtraction carries over the wrap of the tick
// counter: from 4294967000 to 200 is 296 + 200 = 496.
TEST_F(LogObjectTest, ElapsedTimeCountsFromThePreviousField) {
  CaptureLog log;
  struct Step {
    uint32_t tick;
    const char* field;
  } steps[] = {
      {1000, "     0"}, {1250, "   250"}, {1250, "     0"}, {1250 + 1234567, "234567"}, {4294967000u, "731183"},
      {200, "   496"},
  };
  for (const Step& s : steps) {
    env_.Tick = s.tick;
    EXPECT_EQ(log.BuildStamp(kStampElapsedTime, 2), s.field) << s.tick;
  }
  // Other fields and other logs leave the count alone.
  env_.Tick = 900;
  log.BuildStamp(kStampOSTime, 2);
  CaptureLog other;
  EXPECT_EQ(other.BuildStamp(kStampElapsedTime, 2), "     0");
  EXPECT_EQ(log.BuildStamp(kStampElapsedTime, 2), "   700");
}

TEST_F(LogObjectTest, MemDeltaIsSignedAgainstThePreviousField) {
  CaptureLog log;
  struct Step {
    int32_t memory;
    const char* field;
  } steps[] = {
      {1000000, " 1000000"}, {998000, "   -2000"}, {998000, "       0"}, {1098000, "  100000"},
  };
  for (const Step& s : steps) {
    env_.Memory = s.memory;
    EXPECT_EQ(log.BuildStamp(kStampMemDelta, 2), s.field) << s.memory;
  }
}

TEST_F(LogObjectTest, AppTimeCountsFromTheFirstAppTimeField) {
  CaptureLog log;
  env_.Tick = 50000;
  EXPECT_EQ(log.BuildStamp(kStampAppTime, 2), "000000000");
  env_.Tick = 51500;
  EXPECT_EQ(log.BuildStamp(kStampAppTime, 2), "000001500");
  CaptureLog other;  // the origin belongs to the process, not to the log
  env_.Tick = 52000;
  EXPECT_EQ(other.BuildStamp(kStampAppTime, 2), "000002000");
}

// The date and time texts are made once a second: each line still shows the second the clock names then,
// also across midnight, backwards and in another environment.
TEST_F(LogObjectTest, StampsFollowTheClockFromLineToLine) {
  struct Step {
    int day, hour, minute, second, msec;
    const char* stamp;
  } steps[] = {
      {19, 11, 47, 0, 0, "19.12.2026 11:47:00"},     {19, 11, 47, 0, 999, "19.12.2026 11:47:00"},
      {19, 11, 47, 1, 0, "19.12.2026 11:47:01"},     {19, 23, 59, 59, 999, "19.12.2026 23:59:59"},
      {20, 0, 0, 0, 0, "20.12.2026 00:00:00"},       {19, 11, 47, 1, 500, "19.12.2026 11:47:01"},
  };
  CaptureLog log;
  log.StampKind = kStampDate | kStampTime;
  for (const Step& s : steps) {
    env_.MoveTo(2026, 12, s.day, s.hour, s.minute, s.second, s.msec);
    log.Clear();
    Error(&log, "m");
    EXPECT_EQ(log.Text(), std::string(s.stamp) + "> m\r\n") << s.stamp;
  }
  // The last half millisecond of a day rounds into the next one, as the date routines count it.
  env_.NowValue = zplat::EncodeDateTime(2026, 12, 20, 0, 0, 0, 0) - 0.0004 / 86400;
  log.Clear();
  Error(&log, "m");
  EXPECT_EQ(log.Text(), "20.12.2026 00:00:00> m\r\n");

  class OtherTexts : public zvtest::TestEnv {
   public:
    std::string ShortDateText(double) override { return "D"; }
    std::string LongTimeText(double) override { return "T"; }
  } other;
  other.NowValue = env_.NowValue;
  log.Clear();
  Error(&log, "m");
  EXPECT_EQ(log.Text(), "D T> m\r\n");
}

// Line after line the stamp shows the date and time texts of its own reading, whatever second the line
// before showed: readings close to the edges of seconds, where a reading's rounding moves it into the
// next second, forwards, backwards and mixed, on an ordinary day, across midnight and before the epoch.
TEST_F(LogObjectTest, EveryStampShowsTheSecondOfItsOwnReading) {
  const double kMs = 1.0 / 86400000;
  const double starts[] = {zplat::EncodeDateTime(2026, 12, 19, 11, 47, 0, 0),
                           zplat::EncodeDateTime(2026, 12, 20, 0, 0, 0, 0),
                           zplat::EncodeDateTime(1899, 12, 29, 23, 59, 59, 0)};
  const double offsets[] = {-1.0,   -0.6,  -0.5001, -0.4999, -0.0001, 0.0,   0.0001, 0.4999, 0.5001, 1.0,
                            1.0001, 500.0, 997.9,   998.0,   998.01,  998.5, 999.0,  999.4,  999.4999, 999.5001,
                            999.6,  999.9, 1000.0,  1000.6,  1998.6,  1999.5};
  std::vector<double> readings;
  for (double start : starts)
    for (double offset : offsets) readings.push_back(start + offset * kMs);
  std::vector<double> order = readings;
  order.insert(order.end(), readings.rbegin(), readings.rend());
  for (size_t i = 0; i < readings.size(); i += 7) order.push_back(readings[(i * 11) % readings.size()]);
  CaptureLog log;
  log.StampKind = kStampDate | kStampTime;
  for (double now : order) {
    env_.NowValue = now;
    const std::string expected = env_.ShortDateText(now) + " " + env_.LongTimeText(now) + "> m\r\n";
    log.Clear();
    Error(&log, "m");
    ASSERT_EQ(log.Text(), expected) << std::fixed << now;
    log.Clear();
    Error(&log, {"m"});
    ASSERT_EQ(log.Text(), expected) << std::fixed << now;
  }
}

// Empty date or time texts, as a user locale may give, leave their blanks where the fields stand.
TEST_F(LogObjectTest, EmptyDateAndTimeTexts) {
  class Texts : public zvtest::TestEnv {
   public:
    std::string Date, Time;
    std::string ShortDateText(double) override { return Date; }
    std::string LongTimeText(double) override { return Time; }
  };
  struct Case {
    const char *date, *time;
    int32_t kind;
    const char* line;
  } cases[] = {
      {"", "T", kStampDate | kStampTime, "T> m\r\n"},
      {"", "T", kStampLevel | kStampDate | kStampTime, "E2  T> m\r\n"},
      {"D", "", kStampDate | kStampTime, "D > m\r\n"},
      {"D", "T", kStampLevel | kStampDate | kStampTime, "E2 D T> m\r\n"},
      {"D", "T", kStampTime, "T> m\r\n"},
      {"D", "T", kStampDate, "D> m\r\n"},
      {"", "", kStampDate | kStampTime | kStampOSTime, "000001234> m\r\n"},
  };
  for (const Case& c : cases) {
    Texts texts;
    texts.Date = c.date;
    texts.Time = c.time;
    CaptureLog log;
    log.StampKind = c.kind;
    Error(&log, "m");
    EXPECT_EQ(log.Text(), c.line) << c.date << "/" << c.time << " " << c.kind;
  }
}

TEST_F(LogObjectTest, MessagesInPiecesAreFilteredAndJoined) {
  CaptureLog log(4);
  Info(&log, {"[Item]: Quantity = ", TLogNumber(-1234567890123), " (", TLogNumber(0), ")"});
  Detail(&log, {"not ", "written"});
  Error(&log, {"E"});
  Debug(&log, {"not ", "written either"});
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{"[Item]: Quantity = -1234567890123 (0)", "E"}));
  EXPECT_EQ(log.Text(), "> [Item]: Quantity = -1234567890123 (0)\r\n> E\r\n");
  Info(nullptr, {"on ", "no log"});
}

// A line that the output itself writes, as a subclass may, comes out whole beside the one being written.
TEST_F(LogObjectTest, LineWrittenFromInsideTheOutput) {
  class Echo : public CaptureLog {
   public:
    Echo() : CaptureLog(10) {}
    void WriteText(const std::string& Text) override {
      if (!Inside_) {
        Inside_ = true;
        Info(this, "inner " + Text.substr(2, 5));
        Inside_ = false;
      }
      CaptureLog::WriteText(Text);
    }

   private:
    bool Inside_ = false;
  } log;
  Info(&log, "outer line");
  Info(&log, "second line");
  EXPECT_EQ(log.Text(), "> inner outer\r\n> outer line\r\n> inner secon\r\n> second line\r\n");
}

// An empty stamp leaves no space before the > sign, whether stamps are off, the kind is 0, or its
// bits name no field.
TEST_F(LogObjectTest, LinesWithoutStamp) {
  struct Case {
    bool stampOn;
    int32_t kind;
    const char* line;
  } cases[] = {
      {false, 49, "> m\r\n"},
      {true, 0, "> m\r\n"},
      {true, 2, "> m\r\n"},
      {true, kStampThreadID, "1A2B> m\r\n"},
  };
  for (const Case& c : cases) {
    CaptureLog log;
    log.StampOn = c.stampOn;
    log.StampKind = c.kind;
    Error(&log, "m");
    EXPECT_EQ(log.Text(), c.line) << c.stampOn << " " << c.kind;
  }
}

// Notices carry no stamp and ignore the level filter: SetMsgLevel(-56) still writes its line. Each
// case starts from kind 49, so turning on the thread id gives 49 + 4096 = 4145 and removing the
// level gives 48.
TEST_F(LogObjectTest, Notices) {
  struct Case {
    std::function<void(aTLog&)> set;
    const char* text;
  } cases[] = {
      {[](aTLog& l) { l.SetMsgLevel(10); }, "MESSAGE LEVEL SET TO 10\r\n"},
      {[](aTLog& l) { l.SetMsgLevel(-56); }, "MESSAGE LEVEL SET TO -56\r\n"},
      {[](aTLog& l) { l.SetDebugLevel(200); }, "DEBUG LEVEL SET TO 200\r\n"},
      {[](aTLog& l) { l.SetStampKind(4145); }, "STAMP KIND SET TO 4145: (Level,Date,Time,ThreadID)\r\n"},
      {[](aTLog& l) { l.SetStampKind(304); }, "STAMP KIND SET TO 304: (Date,Time,OSTime)\r\n"},
      {[](aTLog& l) { l.SetStampKind(4400); }, "STAMP KIND SET TO 4400: (Date,Time,OSTime,ThreadID)\r\n"},
      {[](aTLog& l) { l.SetStampKind(0); }, "STAMP KIND SET TO 0: \r\n"},
      {[](aTLog& l) { l.SetStampKind(2); }, "STAMP KIND SET TO 2: \r\n"},
      {[](aTLog& l) { l.SetStampKind(-1); },
       "STAMP KIND SET TO -1: (Level,Date,Time,OSTime,AppTime,ElapsedTime,ThreadID,MemUsage,MemDelta)\r\n"},
      {[](aTLog& l) { l.SetThreadIdStamp(true); }, "STAMP KIND SET TO 4145: (Level,Date,Time,ThreadID)\r\n"},
      // Written even when nothing changes.
      {[](aTLog& l) { l.SetThreadIdStamp(false); }, "STAMP KIND SET TO 49: (Level,Date,Time)\r\n"},
      {[](aTLog& l) { l.SetStampBit(kStampLevel, false); }, "STAMP KIND SET TO 48: (Date,Time)\r\n"},
  };
  for (const Case& c : cases) {
    CaptureLog log;
    log.AutoFlush = true;
    c.set(log);
    EXPECT_EQ(log.Text(), c.text);
    EXPECT_EQ(log.Flushes, 0);  // notices are not flushed
  }
}

TEST_F(LogObjectTest, NoticesChangeTheSettings) {
  CaptureLog log;
  log.SetMsgLevel(-56);
  log.SetDebugLevel(10);
  log.SetStampKind(0);
  EXPECT_EQ(log.MsgLevel, -56);
  EXPECT_EQ(log.DebugLevel, 10);
  EXPECT_EQ(log.StampKind, 0);
  log.Clear();
  Error(&log, "hidden");
  Debug(&log, "shown");
  EXPECT_EQ(log.Text(), "> shown\r\n");
}

// A banner is ten fill characters, the title, date and time and any tick counts, then fill up to
// 79 characters, where a longer one is cut. In the first case 10 + 1 + 32 + 4 + 19 + 1 = 67, which
// leaves 12 fill characters; a title of 100 characters keeps 68. Date and time appear even with
// kind 0.
TEST_F(LogObjectTest, Banners) {
  struct Case {
    int32_t kind;
    std::string title;
    char fill;
    std::string line;
  } cases[] = {
      {49, "LOGGING SESSION STARTED (3/0/49)", '=',
       "========== LOGGING SESSION STARTED (3/0/49) at 19.12.2026 11:47:00 ============"},
      // Only date, time and the two tick counts ever appear in a banner.
      {-1, "LOGGING SESSION FINISHED", '=',
       "========== LOGGING SESSION FINISHED at 19.12.2026 11:47:00 000001234 000000000 "},
      {kStampOSTime, "logging session, continuation (10/10/304)", '.',
       ".......... logging session, continuation (10/10/304) at 19.12.2026 11:47:00 000"},
      {0, "", '*', "**********  at 19.12.2026 11:47:00 " + std::string(44, '*')},
      {0, std::string(100, 'x'), '#', "########## " + std::string(68, 'x')},
  };
  for (const Case& c : cases) {
    ResetAppTimeStartForTests();
    CaptureLog log;
    log.StampKind = c.kind;
    std::string answer = log.WriteBanner(c.title, c.fill);
    EXPECT_EQ(answer, c.line + "\r\n");
    EXPECT_EQ(log.Text(), answer);
    EXPECT_EQ(c.line.size(), 79u);
    EXPECT_EQ(log.LastTick, 0u);  // a banner takes no elapsed time
  }
}

TEST_F(LogObjectTest, AutoFlushFlushesLinesAndBanners) {
  CaptureLog log;
  Error(&log, "a");
  log.WriteBanner("t", '=');
  EXPECT_EQ(log.Flushes, 0);
  log.AutoFlush = true;
  Error(&log, "b");
  Info(&log, "filtered");
  log.WriteBanner("t", '=');
  EXPECT_EQ(log.Flushes, 2);
}

// A message call swallows failures of hooks and output. It still answers the message when the
// output fails, a failing hook before the output does not stop the line, and the lock is released
// in each case.
TEST_F(LogObjectTest, FailingHooksAndOutputNeverReachTheCaller) {
  struct Case {
    bool before, write, after;
    const char* text;
  } cases[] = {
      {true, false, false, "> m\r\n"},
      {false, true, false, ""},
      {false, false, true, "> m\r\n"},
      {true, true, true, ""},
  };
  for (const Case& c : cases) {
    CaptureLog log;
    log.StampOn = false;
    log.FailBefore = c.before;
    log.FailWrite = c.write;
    log.FailAfter = c.after;
    EXPECT_EQ(Error(&log, "m"), "m");
    EXPECT_EQ(log.Text(), c.text);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"m"});  // the after-hook runs after a failed output too
    EXPECT_TRUE(log.FreeForOthers());
  }
}

// Notices and banners, unlike messages, pass output errors on, so their callers must be ready for
// them; the lock is still released.
TEST_F(LogObjectTest, NoticesAndBannersLetOutputErrorsPass) {
  CaptureLog log;
  log.FailWrite = true;
  EXPECT_THROW(log.SetMsgLevel(7), std::runtime_error);
  EXPECT_TRUE(log.FreeForOthers());
  EXPECT_THROW(log.SetStampKind(7), std::runtime_error);
  EXPECT_EQ(log.StampKind, 7);  // set before its notice
  EXPECT_THROW(log.WriteBanner("t", '='), std::runtime_error);
  EXPECT_TRUE(log.FreeForOthers());
}

TEST_F(LogObjectTest, EveryCallOnNoLogDoesNothing) {
  aTLog* none = nullptr;
  EXPECT_EQ(Log(none, "m", 2), "");
  EXPECT_EQ(Error(none, "m"), "");
  EXPECT_EQ(Info(none, "m"), "");
  EXPECT_EQ(Detail(none, "m"), "");
  EXPECT_EQ(Debug(none, "m"), "");
  SetMsgLevel(none, 10);
  SetDebugLevel(none, 10);
  SetStampKind(none, 10);
  Lock(none);
  Unlock(none);
  DoFlush(none);
  EXPECT_EQ(GetGlobalLog(), nullptr);
}

TEST_F(LogObjectTest, FreeCallsReachAnExistingLog) {
  CaptureLog log;
  SetMsgLevel(&log, 5);
  SetDebugLevel(&log, 1);
  SetStampKind(&log, 0);
  DoFlush(&log);
  Lock(&log);
  EXPECT_FALSE(log.FreeForOthers());
  Unlock(&log);
  EXPECT_TRUE(log.FreeForOthers());
  EXPECT_EQ(log.Text(), "MESSAGE LEVEL SET TO 5\r\nDEBUG LEVEL SET TO 1\r\nSTAMP KIND SET TO 0: \r\n");
  EXPECT_EQ(log.Flushes, 1);
}

TEST_F(LogObjectTest, LinesOfThreadsNeverInterleave) {
  CaptureLog log;
  log.StampKind = kStampThreadID;
  const std::string msg(200, 'q');
  std::vector<zplat::Thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 300; ++i) Error(&log, msg);
    });
  for (zplat::Thread& t : threads) t.join();
  std::vector<std::string> lines = zvtest::Lines(log.Text());
  ASSERT_EQ(lines.size(), 1200u);
  for (const std::string& l : lines) ASSERT_EQ(l, "1A2B> " + msg);
}

TEST_F(LogObjectTest, ConsoleAndNullLogs) {
  aTLogCon con;
  con.StampOn = false;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Error(&con, "to the console"), "to the console");
  EXPECT_EQ(Info(&con, "filtered"), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "> to the console\r\n");

  aTLogNull null;
  EXPECT_EQ(Error(&null, "gone"), "gone");
  EXPECT_EQ(Info(&null, "filtered"), "");
}

TEST_F(LogObjectTest, OwnerIsTheCreatingModule) {
  env_.Instance = 0x1000;
  CaptureLog log;
  EXPECT_EQ(log.OwnerModule, 0x1000u);
}

// Ownership is taken from the module instance at creation, so foreign belongs to 0x2000 and
// FreeGlobalLog, run as 0x1000, leaves it alone. SetGlobalLog hands back the log it replaces and
// the caller must free it, hence the delete below.
TEST_F(LogObjectTest, ProcessWideLog) {
  EXPECT_FALSE(FreeGlobalLog());  // none yet

  env_.Instance = 0x2000;
  auto* foreign = new CaptureLog;
  env_.Instance = 0x1000;
  EXPECT_EQ(SetGlobalLog(foreign), nullptr);
  EXPECT_FALSE(FreeGlobalLog());  // another module's log stays
  EXPECT_EQ(GetGlobalLog(), foreign);

  auto* own = new CaptureLog;
  EXPECT_EQ(SetGlobalLog(own), foreign);  // answered, not freed
  delete foreign;
  EXPECT_TRUE(FreeGlobalLog());
  EXPECT_EQ(GetGlobalLog(), nullptr);

  // Destroying the process-wide log in any way clears the reference.
  {
    CaptureLog scoped;
    SetGlobalLog(&scoped);
  }
  // Otherwise the global reference would point at a destroyed object.
  EXPECT_EQ(GetGlobalLog(), nullptr);
}

}  // namespace
