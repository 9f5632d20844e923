/*
 * Checks the file log against real files in a temporary folder, with the clock, the thread id and
 * disk faults controlled through the test environment. The tests open a log, write through it,
 * move the clock or inject a fault, and mostly compare whole file contents, so a stray byte fails
 * them. The expected text is largely built by Header, which reproduces the three lines that Open
 * writes. When a log is closed matters throughout, because its destructor adds a closing banner to
 * a file still open.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "logging/LogTestEnv.h"
#include "logging/QELlog.h"
#include "support/QELstr.h"

namespace {

using logtest::Lines;
using logtest::LogTest;

// The handles in holders_ play the other writer: they keep files locked until TearDown, or the
// test itself, closes them.
class LogFileTest : public LogTest {
 protected:
  // A file log of the name, configured and opened as the start-up does it.
  std::unique_ptr<aTLogFile> OpenLog(const std::string& rel, bool months = false, bool days = false,
                                     bool hours = false) {
    auto log = std::make_unique<aTLogFile>(Path(rel));
    // The flags must be set before Open, which uses them for both the name and the rotation time.
    log->ByMonths = months;
    log->ByDays = days;
    log->ByHours = hours;
    // A variable of its own, because Open writes the name it tried last into it.
    std::string name = Path(rel);
    EXPECT_TRUE(log->Open(name, false, true));
    return log;
  }
  // Uses the fixture's present thread id, so it must be called while env_.ThreadId is what it was
  // at the opening. "(3/0/49)" is the default message level, debug level and stamp kind, 49 being
  // 1 + 16 + 32 for level, date and time.
  std::string Header(const std::string& date, const std::string& time, const std::string& title = "LOGGING SESSION STARTED (3/0/49)",
                     char fill = '=') {
    std::string core = " " + title + " at " + date + " " + time + " ";
    return std::string(10, fill) + PadRight(core, fill, 69, true) + "\r\n" + "MODULE: " + Path(LibraryFileName()) +
           ", file version: 2.14.0.3\r\nMAIN THREAD ID: " + IntToHex8(static_cast<int32_t>(env_.ThreadId)) + "\r\n";
  }
  std::vector<zplat::FileHandle> holders_;
  void Hold(const std::string& path) {
    uint32_t err = 0;
    // Goes through the default environment, not env_, so this opening does not count in
    // env_.Opened.
    zplat::FileHandle h = zplat::Env::Default()->OpenShared(path, true, false, err);
    ASSERT_NE(h, zplat::kInvalidFile) << path << " " << err;
    holders_.push_back(h);
  }
  void TearDown() override {
    for (zplat::FileHandle h : holders_) zplat::Env::Default()->Close(h);
    LogTest::TearDown();
  }
};

// Besides plain names this shows the fallbacks. "missing/deeper" would need two new levels and
// only one is made, so the file lands in the library's folder. A file standing in the way makes
// the month folder take the next of its ten names, and with all ten blocked LOG itself is used.
TEST_F(LogFileTest, ResolveLogFileName) {
  struct Case {
    const char* name;
    bool months, days, hours;
    std::vector<std::string> blockers;  // files standing where folders would be made
    const char* want;                   // relative to the test folder, which is also the library's
  } cases[] = {
      {"LOG/app.log", false, false, false, {}, "LOG/app.log"},
      {"NEW/app.log", false, false, false, {}, "NEW/app.log"},
      {"LOG/app.log", true, true, true, {}, "LOG/[2026-12].log/app'2026-12-19=11.log"},
      {"LOG/app.log", true, false, false, {}, "LOG/[2026-12].log/app.log"},
      {"LOG/app.log", false, true, false, {}, "LOG/app'2026-12-19.log"},
      {"LOG/app.log", false, false, true, {}, "LOG/app'2026-12-19=11.log"},
      {"LOG/app.log", false, true, true, {}, "LOG/app'2026-12-19=11.log"},
      {"LOG/app.day.log", false, true, false, {}, "LOG/app.day'2026-12-19.log"},
      {"LOG/readme", false, true, false, {}, "LOG/readme'2026-12-19"},
      {"LOG/.log", false, true, false, {}, "LOG/'2026-12-19.log"},
      {"app.log", false, false, false, {}, "app.log"},
      {"app.log", true, false, false, {}, "[2026-12].log/app.log"},
      {"missing/deeper/app.log", false, false, false, {}, "app.log"},
      {"LOG/app.log", true, false, false, {"LOG/[2026-12].log"}, "LOG/[2026-12]1.log.log/app.log"},
      {"LOG/app.log",
       true,
       false,
       false,
       {"LOG/[2026-12].log", "LOG/[2026-12]1.log.log", "LOG/[2026-12]2.log.log", "LOG/[2026-12]3.log.log",
        "LOG/[2026-12]4.log.log", "LOG/[2026-12]5.log.log", "LOG/[2026-12]6.log.log", "LOG/[2026-12]7.log.log",
        "LOG/[2026-12]8.log.log", "LOG/[2026-12]9.log.log"},
       "LOG/app.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeDir(Path("LOG"));
    for (const std::string& b : c.blockers) Write(Path(b), "");
    std::string got = ResolveLogFileName(Path(c.name), c.months, c.days, c.hours);
    EXPECT_EQ(got, Path(c.want));
    std::string folder = got.substr(0, got.rfind(zplat::kPathDelim));
    EXPECT_TRUE(zplat::Env::Default()->DirectoryExists(folder)) << folder;
    std::error_code ec;
    // LOG goes with its blockers, so each case finds only what it sets up itself.
    for (const char* made : {"LOG", "NEW", "[2026-12].log"}) std::filesystem::remove_all(Path(made), ec);
  }
}

TEST_F(LogFileTest, DatePartsAreZeroPadded) {
  // Month 1, day 5 and hour 3 have one digit each, so a missing zero would show.
  env_.MoveTo(2027, 1, 5, 3, 0, 0);
  EXPECT_EQ(ResolveLogFileName(Path("app.log"), true, true, true), Path("[2027-01].log/app'2027-01-05=03.log"));
}

TEST_F(LogFileTest, CreatedClosedWithTheNameResolvedWithoutRotation) {
  aTLogFile log(Path("LOG/app.log"));
  EXPECT_EQ(log.Handle, zplat::kInvalidFile);
  EXPECT_EQ(log.Name, Path("LOG/app.log"));
  EXPECT_EQ(log.FileName, Path("LOG/app.log"));
  // The field's initial value; Open replaces it by 999999.0 or a real rotation time.
  EXPECT_EQ(log.NextRotation, 99999.0);
  EXPECT_TRUE(log.Append);
  EXPECT_FALSE(log.DirectWrite);
  EXPECT_TRUE(log.TryAnotherName);
  EXPECT_FALSE(Exists(Path("LOG/app.log")));
  EXPECT_TRUE(env_.Opened.empty());
}

TEST_F(LogFileTest, OpenWritesTheSessionHeader) {
  auto log = OpenLog("LOG/app.log");
  EXPECT_EQ(log->FileName, Path("LOG/app.log"));
  // No rotation flag is set, so the value that Open puts in first remains.
  EXPECT_EQ(log->NextRotation, 999999.0);
  EXPECT_TRUE(env_.LastAppend);
  EXPECT_FALSE(env_.LastWriteThrough);
  EXPECT_EQ(Read(Path("LOG/app.log")), Header("19.12.2026", "11:47:00"));
  // Already open: answered at once, nothing opened again.
  std::string again = Path("LOG/other.log");
  EXPECT_TRUE(log->Open(again, false, true));
  EXPECT_EQ(env_.Opened.size(), 1u);
}

TEST_F(LogFileTest, OpenModes) {
  struct Case {
    bool append, direct;
    const char* before;
  } cases[] = {{true, false, "old\r\n"}, {false, false, ""}, {true, true, "old\r\n"}};
  // The field before is what must remain of the old content: all of it when appending, nothing
  // otherwise.
  for (const Case& c : cases) {
    Write(Path("app.log"), "old\r\n");
    {
      aTLogFile log(Path("app.log"));
      log.Append = c.append;
      log.DirectWrite = c.direct;
      std::string name = Path("app.log");
      log.Open(name, false, true);
      EXPECT_EQ(env_.LastAppend, c.append);
      EXPECT_EQ(env_.LastWriteThrough, c.direct);
      Error(&log, "new");
      // Closed before the destructor runs, so the closing banner is dropped and the file ends with
      // the line.
      log.Close();
    }
    EXPECT_EQ(Read(Path("app.log")), c.before + Header("19.12.2026", "11:47:00") + "E2 19.12.2026 11:47:00> new\r\n");
  }
}

TEST_F(LogFileTest, HeldFileContinuesInTheCurrentDirectory) {
  MakeDir(Path("LOG"));
  MakeDir(Path("cwd"));
  // A current directory apart from LOG shows that the alternative name does not keep the
  // original's folder.
  ASSERT_TRUE(zplat::Env::Default()->ChangeDirectory(Path("cwd")));
  Hold(Path("LOG/app.log"));
  auto log = OpenLog("LOG/app.log");
  EXPECT_EQ(log->FileName, "app'(1).log");
  EXPECT_EQ(env_.Opened, (std::vector<std::string>{Path("LOG/app.log"), "app'(1).log"}));
  Error(log.get(), "line");
  EXPECT_EQ(Read(Path("cwd/app'(1).log")), Header("19.12.2026", "11:47:00") + "E2 19.12.2026 11:47:00> line\r\n");
  EXPECT_EQ(Read(Path("LOG/app.log")), "");
}

TEST_F(LogFileTest, TenHeldNamesRaiseTheSecondMessage) {
  // Here the current directory is the test folder, so the alternatives '(1) to '(9) meet the held
  // files.
  ASSERT_TRUE(zplat::Env::Default()->ChangeDirectory(Dir()));
  Hold(Path("app.log"));
  for (int i = 1; i <= 9; ++i) Hold(Path("app'(" + std::to_string(i) + ").log"));
  aTLogFile log(Path("app.log"));
  std::string name = Path("app.log");
  try {
    log.Open(name, false, true);
    FAIL() << "opened " << name;
  } catch (const EQEL& e) {
    EXPECT_EQ(e.Code, 1);
    EXPECT_EQ(e.Message(), "Amount of attempts to open log file has been expired\r\nLast tried name = app'(9).log\r\nLast error = 32");
  }
  EXPECT_EQ(env_.Opened.size(), 10u);
  EXPECT_EQ(log.Handle, zplat::kInvalidFile);
  // Open sets FileName only after success, so the constructor's name is still there. The rotation
  // stays put off, hence the line below is dropped without a new attempt, yet its text is
  // answered.
  EXPECT_EQ(log.FileName, Path("app.log"));
  EXPECT_EQ(log.NextRotation, 999999.0);
  EXPECT_EQ(Error(&log, "dropped"), "dropped");
}

// Alternatives are tried only for a sharing violation with TryAnotherName on. The first case turns
// the flag off and the others fail with other codes, so each stops after one attempt.
TEST_F(LogFileTest, OpenFailuresRaiseTheFirstMessage) {
  struct Case {
    bool tryAnother;
    uint32_t error;
    bool hold;
  } cases[] = {{false, 32, true}, {true, 5, false}, {true, 3, false}, {true, 112, false}};
  for (const Case& c : cases) {
    env_.Opened.clear();
    // The refusals counted are those of injected faults, so the difference is 0 for a file that is
    // really held and 1 for an injected error.
    int refused = env_.Failures(zvtest::Service::Open);
    // Held by another writer for real, or refused by the disk through the test environment's fault.
    if (c.hold) Hold(Path("app.log"));
    if (!c.hold) env_.Inject(zvtest::Service::Open, {.Error = c.error, .Persistent = true});
    aTLogFile log(Path("app.log"));
    log.TryAnotherName = c.tryAnother;
    std::string name = Path("app.log");
    try {
      log.Open(name, false, true);
      FAIL() << "opened";
    } catch (const EQEL& e) {
      EXPECT_EQ(e.Code, 1);
      EXPECT_EQ(e.Message(), "Can't open log file\r\nName=" + Path("app.log") + "\r\nError=" + std::to_string(c.error));
    }
    EXPECT_EQ(env_.Opened.size(), 1u);
    EXPECT_EQ(log.Handle, zplat::kInvalidFile);
    EXPECT_EQ(env_.Failures(zvtest::Service::Open) - refused, c.hold ? 0 : 1);
    // The next case needs the name free and openings working again. The list is cleared so that
    // TearDown does not close the same handles a second time.
    env_.Heal(zvtest::Service::Open);
    for (zplat::FileHandle h : holders_) zplat::Env::Default()->Close(h);
    holders_.clear();
  }
}

// Each case writes once in the last second of a period and once a second into the next. The last
// case has all three flags on at 23:10 on 31 December, where the coming hour is also a new day and
// month, so folder, date and hour change together.
TEST_F(LogFileTest, RotationUnderAMovedClock) {
  struct Case {
    bool months, days, hours;
    int openAt[6], stillAt[6], nextAt[6];
    const char *oldName, *newName, *nextDate, *nextTime;
    double nextRotation;
  } cases[] = {
      {false, true, false, {2026, 12, 19, 11, 47, 0}, {2026, 12, 19, 23, 59, 59}, {2026, 12, 20, 0, 0, 1},
       "LOG/app'2026-12-19.log", "LOG/app'2026-12-20.log", "20.12.2026", "00:00:01",
       zplat::EncodeDateTime(2026, 12, 20, 0, 0, 0, 0)},
      {false, false, true, {2026, 12, 19, 11, 47, 0}, {2026, 12, 19, 11, 59, 59}, {2026, 12, 19, 12, 0, 1},
       "LOG/app'2026-12-19=11.log", "LOG/app'2026-12-19=12.log", "19.12.2026", "12:00:01",
       zplat::EncodeDateTime(2026, 12, 19, 12, 0, 0, 0)},
      {true, false, false, {2026, 12, 19, 11, 47, 0}, {2026, 12, 31, 23, 59, 59}, {2027, 1, 1, 0, 0, 1},
       "LOG/[2026-12].log/app.log", "LOG/[2027-01].log/app.log", "01.01.2027", "00:00:01",
       zplat::EncodeDateTime(2027, 1, 1, 0, 0, 0, 0)},
      {true, true, true, {2026, 12, 31, 23, 10, 0}, {2026, 12, 31, 23, 59, 59}, {2027, 1, 1, 0, 0, 1},
       "LOG/[2026-12].log/app'2026-12-31=23.log", "LOG/[2027-01].log/app'2027-01-01=00.log", "01.01.2027",
       "00:00:01", zplat::EncodeDateTime(2027, 1, 1, 0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newName);
    env_.ThreadId = 0x1A2B;
    env_.MoveTo(c.openAt[0], c.openAt[1], c.openAt[2], c.openAt[3], c.openAt[4], c.openAt[5]);
    auto log = OpenLog("LOG/app.log", c.months, c.days, c.hours);
    EXPECT_DOUBLE_EQ(log->NextRotation, c.nextRotation);
    // Taken from the file, since the fixture's thread id changes before the comparison.
    std::string header = Read(Path(c.oldName));
    env_.MoveTo(c.stillAt[0], c.stillAt[1], c.stillAt[2], c.stillAt[3], c.stillAt[4], c.stillAt[5]);
    // Assigned directly, because SetStampKind would write a notice into the file. Without fields a
    // line is just "> " and the message.
    log->StampKind = 0;
    Error(log.get(), "before");
    // The first write after the rotation time, on another thread, moves on.
    env_.MoveTo(c.nextAt[0], c.nextAt[1], c.nextAt[2], c.nextAt[3], c.nextAt[4], c.nextAt[5]);
    env_.ThreadId = 0xC0DE;
    Error(log.get(), "after");
    EXPECT_EQ(log->FileName, Path(c.newName));
    EXPECT_EQ(Read(Path(c.oldName)), header + "> before\r\n...next file is: " + Path(c.newName) + "\r\n");
    // Header now uses the id 0xC0DE: the thread line of a continued file names the thread whose
    // write caused the rotation. The title ends in 0 because the stamp kind was cleared above.
    EXPECT_EQ(Read(Path(c.newName)),
              Header(c.nextDate, c.nextTime, "logging session, continuation (3/0/0)", '.') +
                  "...previous file is: " + Path(c.oldName) + "\r\n> after\r\n");
    // The log goes before its folder, as its destructor still writes to the file there.
    log.reset();
    std::error_code ec;
    std::filesystem::remove_all(Path("LOG"), ec);
  }
}

TEST_F(LogFileTest, WithoutRotationFlagsTheFileNeverChanges) {
  auto log = OpenLog("LOG/app.log");
  env_.MoveTo(2030, 6, 1, 8, 0, 0);
  log->StampKind = 0;
  // Open's 999999.0 was not replaced by a flag, and the clock in 2030 does not reach it.
  Error(log.get(), "years later");
  EXPECT_EQ(Read(Path("LOG/app.log")), Header("19.12.2026", "11:47:00") + "> years later\r\n");
}

TEST_F(LogFileTest, RotationWhoseOpenFailsClosesTheLogForGood) {
  auto log = OpenLog("LOG/app.log", false, true, false);
  log->StampKind = 0;
  env_.Inject(zvtest::Service::Open, {.Error = zplat::kErrorAccessDenied, .Persistent = true});
  env_.MoveTo(2026, 12, 20, 0, 0, 1);
  // The old file gets its "next file" line and is closed before Open fails. WriteLine swallows the
  // EQEL, so the caller still gets its text, and FileName keeps the old name.
  EXPECT_EQ(Error(log.get(), "lost"), "lost");
  EXPECT_EQ(log->Handle, zplat::kInvalidFile);
  EXPECT_EQ(log->NextRotation, 999999.0);
  EXPECT_EQ(log->FileName, Path("LOG/app'2026-12-19.log"));
  size_t attempts = env_.Opened.size();
  env_.Heal(zvtest::Service::Open);
  env_.MoveTo(2026, 12, 21, 0, 0, 1);
  EXPECT_EQ(Error(log.get(), "later"), "later");
  // These two reach WriteText without going through WriteLine, so the check below covers notices
  // and banners as well.
  log->SetMsgLevel(3);
  log->WriteBanner("t", '=');
  EXPECT_EQ(env_.Opened.size(), attempts);  // no further rotation is tried
  EXPECT_EQ(Read(Path("LOG/app'2026-12-19.log")),
            Header("19.12.2026", "11:47:00") + "...next file is: " + Path("LOG/app'2026-12-20.log") + "\r\n");
  EXPECT_FALSE(Exists(Path("LOG/app'2026-12-20.log")));
  EXPECT_FALSE(Exists(Path("LOG/app'2026-12-21.log")));
}

TEST_F(LogFileTest, FailingWritesNeverFailACall) {
  auto log = OpenLog("LOG/app.log");
  // 100 lets level 50 through the ordinary filter while DebugLevel is still 0; AutoFlush brings
  // the flush into the path as well.
  log->MsgLevel = 100;
  log->AutoFlush = true;
  env_.Inject(zvtest::Service::Write, {.Persistent = true});
  int before = env_.Calls(zvtest::Service::Write);
  EXPECT_EQ(Error(log.get(), "e"), "e");
  EXPECT_EQ(Debug(log.get(), "d"), "d");
  // Neither of these catches errors itself; they succeed because WriteRaw ignores the result of
  // the write.
  log->SetStampKind(0);
  log->WriteBanner("t", '=');
  EXPECT_GT(env_.Calls(zvtest::Service::Write), before);
  EXPECT_EQ(Read(Path("LOG/app.log")), Header("19.12.2026", "11:47:00"));
  log.reset();  // the closing banner fails too, quietly
}

TEST_F(LogFileTest, ClosedLogDropsTextUntilARotationIsDue) {
  auto log = OpenLog("LOG/app.log", false, true, false);
  log->StampKind = 0;
  EXPECT_TRUE(log->Close());
  // The first Close reset the handle, so the second has nothing to close and answers false.
  EXPECT_FALSE(log->Close());
  EXPECT_EQ(Error(log.get(), "dropped"), "dropped");
  log->Flush();
  EXPECT_EQ(Read(Path("LOG/app'2026-12-19.log")), Header("19.12.2026", "11:47:00"));
  // Close left NextRotation alone, so the first write after midnight finds the rotation due and
  // opens the new day's file.
  env_.MoveTo(2026, 12, 20, 9, 0, 0);
  Error(log.get(), "reopened");
  // No "next file" line here: the handle was already invalid when WriteRaw was asked to write it.
  EXPECT_EQ(Read(Path("LOG/app'2026-12-19.log")), Header("19.12.2026", "11:47:00"));
  EXPECT_EQ(Read(Path("LOG/app'2026-12-20.log")),
            Header("20.12.2026", "09:00:00", "logging session, continuation (3/0/0)", '.') +
                "...previous file is: " + Path("LOG/app'2026-12-19.log") + "\r\n> reopened\r\n");
}

TEST_F(LogFileTest, DestroyWritesTheClosingBanner) {
  auto log = OpenLog("LOG/app.log");
  int flushes = env_.Calls(zvtest::Service::Flush);
  log->Flush();
  EXPECT_EQ(env_.Calls(zvtest::Service::Flush), flushes + 1);
  env_.MoveTo(2026, 12, 19, 18, 5, 9);
  log.reset();
  // The inner part is 1 + 24 + 4 + 19 + 1 = 49 characters, so 20 fill characters bring it to 69.
  // The empty line is the CR LF that the destructor writes after the banner.
  EXPECT_EQ(Read(Path("LOG/app.log")), Header("19.12.2026", "11:47:00") +
                                           "========== LOGGING SESSION FINISHED at 19.12.2026 18:05:09 " +
                                           std::string(20, '=') + "\r\n\r\n");

  // Closed already: the banner and the empty line go nowhere.
  log = OpenLog("LOG/closed.log");
  log->Close();
  log.reset();
  // The clock still stands at 18:05:09 from above, and the file holds the opening header and
  // nothing more.
  EXPECT_EQ(Read(Path("LOG/closed.log")), Header("19.12.2026", "18:05:09"));
}

}  // namespace
