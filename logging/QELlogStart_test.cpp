/*
 * Tests the start-up path of logging against files in a test folder, with date, ticks and thread
 * id at known values. The cases go from the parts to the whole: parameters applied to a closed
 * log, parameters built from an ini, a log file created, and finally StartUp with and without a
 * [LOG] section. Log text is read back from disk, and the order of header, notices and messages is
 * part of what is checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "logging/LogTestEnv.h"
#include "logging/QELlog.h"
#include "support/QELFiles.h"
#include "support/QELstr.h"

namespace {

using logtest::Lines;
using logtest::LogTest;

class LogConfigTest : public LogTest {
 protected:
  // The library's name without its extension: "zolvane" on Linux, "Zolvane" on Windows.
  static std::string LibBase() { return LibraryFileName().substr(0, LibraryFileName().rfind('.')); }
  std::string Ini() const { return Path(LibBase() + ".ini"); }
  // The three lines that open a log file; the caller passes the banner without its line break.
  std::string HeaderLines(const std::string& banner) const {
    return banner + "\r\nMODULE: " + Path(LibraryFileName()) + ", file version: 2.14.0.3\r\nMAIN THREAD ID: 00001A2B\r\n";
  }
  // The lines of the one file under `rel`, found wherever the month folder put it.
  std::string OnlyLogFile(const std::string& rel) const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Path(rel)))
      if (e.is_regular_file() && e.path().extension() == ".log") found.push_back(e.path().string());
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? std::string() : found[0];
  }
};

// Each case starts from the built-in defaults and changes a few keys. As flags, yes and x read as
// false, while 0x1, 2 and -1 read as true. A level of 200 wraps to -56 as a signed byte, and a
// debug level of 300 keeps 300 - 256 = 44. BYMONTHS is not the key the code reads, so it changes
// nothing, and of two LOG.LEVEL entries the first counts.
TEST_F(LogConfigTest, ApplyLogParams) {
  struct Case {
    const char* params;
    bool direct, append, tryAnother;
    int msg, debug;
    bool stampOn;
    int32_t kind;
    bool autoFlush, months, days, hours;
  } cases[] = {
      {"", false, true, true, 3, 0, true, 49, false, false, false, false},
      {"&LOG.APPEND=yes", false, false, true, 3, 0, true, 49, false, false, false, false},
      {"&LOG.APPEND=0x1", false, true, true, 3, 0, true, 49, false, false, false, false},
      {"&log.level=200&log.debuglevel=300", false, true, true, -56, 44, true, 49, false, false, false, false},
      {"&LOG.LEVEL=abc&LOG.STAMPKIND=", false, true, true, 0, 0, true, 0, false, false, false, false},
      {"&LOG.DIRECTWRITE=1&LOG.TRYANOTHERNAME=0&LOG.STAMP=0&LOG.STAMPKIND=4400&LOG.AUTOFLUSH=-1", true, true, false,
       3, 0, false, 4400, true, false, false, false},
      {"&LOG.BYMONTHES=1&LOG.BYDAYS=2&LOG.BYHOURS=x", false, true, true, 3, 0, true, 49, false, true, true, false},
      {"&LOG.BYMONTHS=1&LOG.BYHOURS=1", false, true, true, 3, 0, true, 49, false, false, false, true},
      {"LOG.LEVEL=10&LOG.LEVEL=2", false, true, true, 10, 0, true, 49, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    aTLogFile log(Path("app.log"));
    ApplyLogParams(&log, c.params);
    EXPECT_EQ(log.DirectWrite, c.direct);
    EXPECT_EQ(log.Append, c.append);
    EXPECT_EQ(log.TryAnotherName, c.tryAnother);
    EXPECT_EQ(log.MsgLevel, c.msg);
    EXPECT_EQ(log.DebugLevel, c.debug);
    EXPECT_EQ(log.StampOn, c.stampOn);
    EXPECT_EQ(log.StampKind, c.kind);
    EXPECT_EQ(log.AutoFlush, c.autoFlush);
    EXPECT_EQ(log.ByMonths, c.months);
    EXPECT_EQ(log.ByDays, c.days);
    EXPECT_EQ(log.ByHours, c.hours);
  }
  ApplyLogParams(nullptr, "&LOG.LEVEL=1");  // no log: nothing to configure
}

// Entries from the ini come first, in the ini's order and spelling, then the missing keys in the
// order of kIniDefaults. Keys match without regard to case, so Level fills LOG.LEVEL and no second
// one is added. Keys in that table end up as integers (0x10 becomes 16, an empty Level 10),
// whereas Append=yes passes through as text. Characters with a meaning in the parameter string are
// escaped: a&b=c#d becomes a/Ab/Ec/Nd.
TEST_F(LogConfigTest, LogParamsFromIni) {
  struct Case {
    const char* ini;  // nullptr: no file
    const char* params;
  } cases[] = {
      {nullptr, "&LOG.LEVEL=10&LOG.DEBUGLEVEL=10&LOG.ByMonthes=1&LOG.ByDays=1&LOG.BYHOURS=1&LOG.STAMPKIND=304"},
      {"[Other]\r\nLevel=1\r\n",
       "&LOG.LEVEL=10&LOG.DEBUGLEVEL=10&LOG.ByMonthes=1&LOG.ByDays=1&LOG.BYHOURS=1&LOG.STAMPKIND=304"},
      {"[LOG]\r\nLevel=abc\r\nByDays=yes\r\nByHours=0\r\nAppend=yes\r\nname=x.log\r\n",
       "&LOG.Level=10&LOG.ByDays=1&LOG.ByHours=0&LOG.Append=yes&LOG.name=x.log&LOG.DEBUGLEVEL=10&LOG.ByMonthes=1"
       "&LOG.STAMPKIND=304"},
      {"[log]\r\nLevel=\r\nStampKind= 0x10 \r\nDebugLevel=-3\r\n",
       "&LOG.Level=10&LOG.StampKind=16&LOG.DebugLevel=-3&LOG.ByMonthes=1&LOG.ByDays=1&LOG.BYHOURS=1"},
      {"[LOG]\r\nname=a&b=c#d\r\nByMonthes=0\r\n",
       "&LOG.name=a/Ab/Ec/Nd&LOG.ByMonthes=0&LOG.LEVEL=10&LOG.DEBUGLEVEL=10&LOG.ByDays=1&LOG.BYHOURS=1"
       "&LOG.STAMPKIND=304"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    // Without this, a case with no ini would read the one left by an earlier case.
    zplat::Env::Default()->RemoveFile(Ini());
    if (c.ini) Write(Ini(), c.ini);
    EXPECT_EQ(LogParamsFromIni(Ini(), "LOG"), c.params);
    EXPECT_EQ(LogParamsFromLogSection(Ini()), c.params);
  }
}

TEST_F(LogConfigTest, CreateLogFileOpensAndWritesTheNotices) {
  aTLogFile* log = CreateLogFile(Path("LOG/app.log"), "&LOG.LEVEL=10&LOG.DEBUGLEVEL=1&LOG.STAMPKIND=304");
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(GetGlobalLog(), log);
  // The banner already shows 10/1/304, so the parameters were in place before the open; the three
  // notices come from applying them again.
  EXPECT_EQ(Read(Path("LOG/app.log")),
            HeaderLines("========== LOGGING SESSION STARTED (10/1/304) at 19.12.2026 11:47:00 000001234 ") +
                "MESSAGE LEVEL SET TO 10\r\nDEBUG LEVEL SET TO 1\r\nSTAMP KIND SET TO 304: (Date,Time,OSTime)\r\n");

  // A second one does not replace the process-wide log.
  std::unique_ptr<aTLogFile> second(CreateLogFile("", ""));
  // A global log was already set, so the second one was not registered and its unique_ptr here
  // frees it.
  EXPECT_EQ(GetGlobalLog(), log);
  EXPECT_EQ(second->FileName, Path(LibBase() + ".log"));
  EXPECT_TRUE(Exists(Path(LibBase() + ".log")));
}

TEST_F(LogConfigTest, CreateLogFileLetsTheOpenErrorPass) {
  env_.Inject(zvtest::Service::Open, {.Error = zplat::kErrorAccessDenied, .Persistent = true});
  EXPECT_THROW(CreateLogFile(Path("app.log"), ""), EQEL);
  // Registration comes after the open, so a throw leaves no global log behind.
  EXPECT_EQ(GetGlobalLog(), nullptr);
}

TEST_F(LogConfigTest, StartUpWithoutLogSection) {
  StartUp();
  ASSERT_NE(GetGlobalLog(), nullptr);
  EXPECT_EQ(GetDefaultIniFileName(), Ini());
  std::string cwd = zplat::Env::Default()->GetCurrentDir();
  EXPECT_EQ(cwd + zplat::kPathDelim, Dir());
  // With no section, month, day and hour rotation are all on: the month makes the folder, and the
  // day and hour are added to the file name.
  const std::string file = Path("LOG/[2026-12].log/" + LibBase() + "'2026-12-19=11.log");
  EXPECT_EQ(static_cast<aTLogFile*>(GetGlobalLog())->FileName, file);
  const std::string stamp = "19.12.2026 11:47:00 000001234 1A2B> ";
  // SetThreadIdStamp adds 4096 to the ini default of 304, hence the second stamp notice with 4400
  // and the thread id in the stamps. The banner is cut at 79 characters, which with 10/10/304
  // falls right after the ticks, so the trailing space seen with 10/1/304 is gone.
  const std::string opening =
      HeaderLines("========== LOGGING SESSION STARTED (10/10/304) at 19.12.2026 11:47:00 000001234") +
      "MESSAGE LEVEL SET TO 10\r\nDEBUG LEVEL SET TO 10\r\n"
      "STAMP KIND SET TO 304: (Date,Time,OSTime)\r\n"
      "STAMP KIND SET TO 4400: (Date,Time,OSTime,ThreadID)\r\n" +
      stamp + "Ininame=" + Ini() + "\r\n" + stamp + "IniFileName=" + Ini() + "\r\n";
  EXPECT_EQ(Read(file), opening);

  env_.Tick = 99999;
  EXPECT_TRUE(FreeGlobalLog());
  EXPECT_EQ(GetGlobalLog(), nullptr);
  EXPECT_EQ(Read(file), opening +
                            "========== LOGGING SESSION FINISHED at 19.12.2026 11:47:00 000099999 "
                            "==========\r\n\r\n");
  EXPECT_FALSE(FreeGlobalLog());
}

// The cases also show which of the four messages pass. Level=200 becomes -56, which stops even
// errors, yet the default debug level of 10 lets debug through; Level=5 with DebugLevel=0 does the
// reverse. The relative name plain.txt lands in the library's folder because StartUp makes that
// the current one.
TEST_F(LogConfigTest, StartUpWithLogSection) {
  struct Case {
    const char* section;
    const char* nameRel;              // a "name" key of this path in the test folder; nullptr for none
    std::string file;                 // relative to the library folder
    std::vector<std::string> expect;  // the lines after the header lines; INI stands for the ini's path
  } cases[] = {
      {"Level=200\r\nByMonthes=0\r\nByDays=0\r\nByHours=0\r\n",
       nullptr,
       "LOG/" + LibBase() + ".log",
       {"MESSAGE LEVEL SET TO -56", "DEBUG LEVEL SET TO 10", "STAMP KIND SET TO 304: (Date,Time,OSTime)",
        "STAMP KIND SET TO 4400: (Date,Time,OSTime,ThreadID)", "19.12.2026 11:47:00 000001234 1A2B> debug"}},
      {"name=\r\nByMonthes=0\r\nByDays=0\r\nByHours=0\r\nLevel=5\r\nDebugLevel=0\r\nStampKind=0\r\n",
       nullptr,
       LibBase() + ".log",
       {"MESSAGE LEVEL SET TO 5", "DEBUG LEVEL SET TO 0", "STAMP KIND SET TO 0: ",
        "STAMP KIND SET TO 4096: (ThreadID)", "1A2B> Ininame=INI", "1A2B> IniFileName=INI", "1A2B> detail",
        "1A2B> info", "1A2B> error"}},
      {"Stamp=0\r\nByMonthes=0\r\nByDays=0\r\nByHours=0\r\nname=plain.txt\r\nLevel=2\r\n",
       nullptr,
       "plain.txt",
       {"MESSAGE LEVEL SET TO 2", "DEBUG LEVEL SET TO 10", "STAMP KIND SET TO 304: (Date,Time,OSTime)",
        "STAMP KIND SET TO 4400: (Date,Time,OSTime,ThreadID)", "> debug", "> error"}},
      // A folder that cannot be made (its parent is missing too) gives way to the library's folder.
      {"ByMonthes=0\r\nByDays=yes\r\nByHours=0\r\nLevel=abc\r\nDebugLevel=0\r\nStampKind=4096\r\n",
       "missing/deeper/x.log",
       "x'2026-12-19.log",
       {"MESSAGE LEVEL SET TO 10", "DEBUG LEVEL SET TO 0", "STAMP KIND SET TO 4096: (ThreadID)",
        "STAMP KIND SET TO 4096: (ThreadID)", "1A2B> Ininame=INI", "1A2B> IniFileName=INI", "1A2B> detail",
        "1A2B> info", "1A2B> error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    std::string ini = std::string("[LOG]\r\n") + c.section;
    if (c.nameRel) ini += "name=" + Path(c.nameRel) + "\r\n";
    Write(Ini(), ini);
    StartUp();
    aTLog* log = GetGlobalLog();
    ASSERT_NE(log, nullptr);
    Debug(log, "debug");
    Detail(log, "detail");
    Info(log, "info");
    Error(log, "error");
    const std::string file = Path(c.file);
    EXPECT_EQ(static_cast<aTLogFile*>(log)->FileName, file);
    std::vector<std::string> lines = Lines(Read(file));
    // Guards the index and the iterator arithmetic below, which need the three header lines.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "MODULE: " + Path(LibraryFileName()) + ", file version: 2.14.0.3");
    std::vector<std::string> rest(lines.begin() + 3, lines.end());
    std::vector<std::string> want;
    for (std::string l : c.expect) {
      // The search is case-sensitive, so Ininame=INI keeps its key and only the value is replaced.
      if (size_t p = l.find("INI"); p != std::string::npos) l.replace(p, 3, Ini());
      want.push_back(l);
    }
    EXPECT_EQ(rest, want);
    // Freed before the clean-up, so that the log is done with its file when that is deleted.
    EXPECT_TRUE(FreeGlobalLog());
    std::error_code ec;
    std::filesystem::remove_all(Path("LOG"), ec);
    zplat::Env::Default()->RemoveFile(file);
  }
}

TEST_F(LogConfigTest, StartUpWithoutLogSectionFindsTheDefaultFolder) {
  // Names of the default log lie in LOG beside the library, whatever folder the process started in.
  MakeDir(Path("elsewhere"));
  ASSERT_TRUE(zplat::Env::Default()->ChangeDirectory(Path("elsewhere")));
  StartUp();
  EXPECT_EQ(OnlyLogFile("LOG"), Path("LOG/[2026-12].log/" + LibBase() + "'2026-12-19=11.log"));
}

TEST_F(LogConfigTest, StartUpEndsWithTheErrorWhenNoFileOpens) {
  env_.Inject(zvtest::Service::Open, {.Error = zplat::kErrorAccessDenied, .Persistent = true});
  try {
    StartUp();
    FAIL() << "started";
  } catch (const EQEL& e) {
    EXPECT_EQ(e.Code, 1);
    // The error leaves CreateLogFile before anything is registered. Its message carries the full
    // rotated name, not the one StartUp passed in, and 5 is the code of the injected error.
    EXPECT_EQ(e.Message(),
              "Can't open log file\r\nName=" + Path("LOG/[2026-12].log/" + LibBase() + "'2026-12-19=11.log") +
                  "\r\nError=5");
  }
  EXPECT_EQ(GetGlobalLog(), nullptr);
  EXPECT_EQ(Error(GetGlobalLog(), "nowhere"), "");
}

}  // namespace
