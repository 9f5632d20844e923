#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/BridgeState.h"
#include "bridge/hostdb/HostAttach.h"
#include "database/IBX.h"
#include "database/uIxDB.h"
#include "logging/LogTestEnv.h"
#include "logging/QELlog.h"
#include "platform/Library.h"
#include "support/QELFiles.h"

namespace {

using logtest::Lines;

class LibMainTest : public logtest::LogTest {
 protected:
  // Cuts the library's file name at its last dot, so x.so gives x.ini in the test folder.
  std::string Ini() const { return Path(LibraryFileName().substr(0, LibraryFileName().rfind('.')) + ".ini"); }
};

TEST_F(LibMainTest, LoadStartsTheLogAndUnloadClosesIt) {
  Write(Ini(), "[LOG]\r\nname=run.log\r\nByMonthes=0\r\nByDays=0\r\nByHours=0\r\nStampKind=0\r\nLevel=5\r\n");
  ASSERT_TRUE(zplat::LibraryLoaded());
  EXPECT_EQ(zplat::Env::Default()->GetCurrentDir() + zplat::kPathDelim, Dir());
  EXPECT_EQ(GetDefaultIniFileName(), Ini());
  ASSERT_NE(GetGlobalLog(), nullptr);
  Error(GetGlobalLog(), "working");

  // Moved on from 11:47 so that the closing banner must take its own time, not repeat the opening
  // one.
  env_.MoveTo(2026, 12, 19, 20, 0, 0);
  zplat::LibraryUnloading();
  EXPECT_EQ(GetGlobalLog(), nullptr);
  EXPECT_EQ(GetDefaultIniFileName(), "");
  std::vector<std::string> lines = Lines(Read(Path("run.log")));
  // Guards the indexing from the end below; the last element is the empty piece after the final
  // line break.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "========== LOGGING SESSION STARTED (5/10/0) at 19.12.2026 11:47:00 ============");
  EXPECT_EQ(lines[lines.size() - 3], "1A2B> working");
  EXPECT_EQ(lines[lines.size() - 2],
            "========== LOGGING SESSION FINISHED at 19.12.2026 20:00:00 ====================");
  EXPECT_EQ(lines.back(), "");

  // A second notice of unloading finds nothing left to do.
  const std::string written = Read(Path("run.log"));
  zplat::LibraryUnloading();
  EXPECT_EQ(Read(Path("run.log")), written);
}

TEST_F(LibMainTest, StartUpWithoutALogFileAnswersFalseAndLeavesNoLog) {
  // Persistent, so every further attempt to open a log file fails as well.
  env_.Inject(zvtest::Service::Open, {.Error = zplat::kErrorAccessDenied, .Persistent = true});
  EXPECT_FALSE(zplat::LibraryLoaded());
  EXPECT_EQ(GetGlobalLog(), nullptr);
  EXPECT_EQ(Error(GetGlobalLog(), "nowhere"), "");
  // What did start is there: the library's folder and its ini.
  EXPECT_EQ(zplat::Env::Default()->GetCurrentDir() + zplat::kPathDelim, Dir());
  EXPECT_EQ(GetDefaultIniFileName(), Ini());
  zplat::LibraryUnloading();
  EXPECT_EQ(GetDefaultIniFileName(), "");
}

// The database object goes only with an unload that the process outlives and that may close a
// connection: not under the loader lock, and never at the process end, where even the bridge state stays.
TEST_F(LibMainTest, OnlyAnUnloadThatMayDetachFreesTheDatabaseObject) {
  using zplat::Unloading;
  struct Case {
    Unloading How;
    bool StateKept;
    bool ObjectFreed;
  } cases[] = {
      {Unloading::Outlived, false, true},
      {Unloading::OutlivedUnderLoaderLock, false, false},
      {Unloading::ProcessExit, true, false},
      {Unloading::ProcessExitAfterLoadedLibraries, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.How));
    ASSERT_TRUE(zplat::LibraryLoaded());
    TixDB* db = &CreateGlobalDB();
    // A freed object leaves the transactions of its connection without a database.
    TIBTransaction probe;
    probe.SetDefaultDatabase(db->Database.get());
    zplat::LibraryUnloading(c.How);
    EXPECT_EQ(BridgeState()._ixDB == db, c.StateKept);
    EXPECT_EQ(probe.DefaultDatabase() == nullptr, c.ObjectFreed);
    // What the end of the process would take.
    if (!c.StateKept && !c.ObjectFreed) delete db;
    ResetBridgeState();
  }
}

}  // namespace
