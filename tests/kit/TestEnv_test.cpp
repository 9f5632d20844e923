/*
 * Checks the test kit itself: the environment, the temporary folder and the capturing log. The
 * environment tests steer a `TestEnv` through its own members but mostly call it through
 * `zplat::GetEnv()`, the way code under test reaches it, so they also rely on its having made
 * itself current. File tests work in a real temporary folder, which lets them tell a call that was
 * stopped from one that reached the disk.
 */
#include "tests/kit/TestEnv.h"

#include <gtest/gtest.h>

#include "tests/kit/CaptureLog.h"
#include "tests/kit/TempFolder.h"

namespace {

using zvtest::Fault;
using zvtest::Service;
using zvtest::TestEnv;

TEST(TestEnv, IsCurrentWhileItLives) {
  zplat::Env* before = zplat::GetEnv();
  {
    TestEnv outer;
    EXPECT_EQ(zplat::GetEnv(), &outer);
    {
      // Each environment remembers the one it replaced, so the two scopes unwind one step at a
      // time.
      TestEnv inner;
      EXPECT_EQ(zplat::GetEnv(), &inner);
    }
    EXPECT_EQ(zplat::GetEnv(), &outer);
  }
  EXPECT_EQ(zplat::GetEnv(), before);
}

TEST(TestEnv, SleepsMoveTheClockInsteadOfWaiting) {
  TestEnv env;
  // One second before the new year, so that ten seconds of sleep carry through every field:
  // 23:59:59 becomes 00:00:09 on 1 January 2027.
  env.MoveTo(2026, 12, 31, 23, 59, 59);
  env.Tick = 4294967000u;
  zplat::Env* e = zplat::GetEnv();
  for (int i = 0; i < 10; ++i) e->SleepMs(1000);
  EXPECT_EQ(env.Sleeps, std::vector<uint32_t>(10, 1000));
  // Both sides wrap alike: 4294967000 + 10000 - 4294967296 = 9704.
  EXPECT_EQ(e->TickCount(), 4294967000u + 10000u);  // wrapped at 2^32
  zplat::DateTimeParts p = zplat::DecodeDateTime(e->Now());
  EXPECT_EQ(p.year, 2027);
  EXPECT_EQ(p.second, 9);
  EXPECT_EQ(e->ShortDateText(e->Now()), "01.01.2027");
  EXPECT_EQ(e->LongTimeText(e->Now()), "00:00:09");
  // Exact equality of doubles holds because nothing moved the clock in between and the moment is
  // stored unchanged.
  EXPECT_EQ(env.DateAskedFor, e->Now());
}

// The countdown of SQLite's test VFS: the Nth matching call from the injection fails, then either only that
// one or every later one too.
TEST(TestEnv, FaultsCountDownOnceOrPersistently) {
  zvtest::TempFolder folder;
  TestEnv env;
  struct Case {
    Fault fault;
    std::vector<bool> fails;  // of six writes of the whole file, in order
  } cases[] = {
      {{.Nth = 1}, {true, false, false, false, false, false}},
      {{.Nth = 3}, {false, false, true, false, false, false}},
      {{.Nth = 3, .Persistent = true}, {false, false, true, true, true, true}},
      {{.Nth = 2, .Persistent = true, .PathPart = "b.txt"}, {false, false, false, true, false, true}},
  };
  for (const Case& c : cases) {
    // Replaces the fault of the case before and restarts its count, so the cases need no healing
    // between them.
    env.Inject(Service::WriteFile, c.fault);
    // The total runs on across the cases, so each is measured as a difference.
    int failuresBefore = env.Failures(Service::WriteFile);
    for (size_t i = 0; i < c.fails.size(); ++i) {
      // Odd calls write b.txt. In the last case only calls 1, 3 and 5 match, so the second match
      // is call 3, and 3 and 5 fail.
      std::string path = folder.Path(i % 2 ? "b.txt" : "a.txt");
      EXPECT_EQ(zplat::GetEnv()->WriteWholeFile(path, "x"), !c.fails[i]) << c.fault.Nth << " call " << i;
    }
    EXPECT_EQ(env.Failures(Service::WriteFile) - failuresBefore, std::count(c.fails.begin(), c.fails.end(), true));
  }
  // Four cases of six writes, with failed and unmatched calls counted too.
  EXPECT_EQ(env.Calls(Service::WriteFile), 24);
  env.HealAll();
  EXPECT_TRUE(zplat::GetEnv()->WriteWholeFile(folder.Path("a.txt"), "x"));
}

TEST(TestEnv, FailedCallsNeverReachTheDisk) {
  zvtest::TempFolder folder;
  TestEnv env;
  zplat::Env* e = zplat::GetEnv();
  // `Nth` defaults to 1 and the fault is not persistent, so the opens further down pass without
  // healing.
  env.Inject(Service::Open, {.Error = zplat::kErrorDiskFull});
  uint32_t error = 0;
  EXPECT_EQ(e->OpenShared(folder.Path("a.log"), false, false, error), zplat::kInvalidFile);
  EXPECT_EQ(error, zplat::kErrorDiskFull);
  EXPECT_FALSE(zvtest::TempFolder::Exists(folder.Path("a.log")));
  EXPECT_EQ(env.Opened, std::vector<std::string>{folder.Path("a.log")});

  // A write fault names the file through the path its handle was opened with.
  zplat::FileHandle a = e->OpenShared(folder.Path("a.log"), false, false, error);
  zplat::FileHandle b = e->OpenShared(folder.Path("b.log"), false, false, error);
  ASSERT_NE(a, zplat::kInvalidFile);
  ASSERT_NE(b, zplat::kInvalidFile);
  // Both files are already open, so the fault can only find b.log through the path stored for its
  // handle.
  env.Inject(Service::Write, {.Persistent = true, .PathPart = "b.log"});
  EXPECT_TRUE(e->Write(a, "1", 1));
  EXPECT_FALSE(e->Write(b, "2", 1));
  e->Close(a);
  e->Close(b);
  EXPECT_EQ(zvtest::TempFolder::Read(folder.Path("a.log")), "1");
  // The open created the file, but the failed write put nothing in it.
  EXPECT_EQ(zvtest::TempFolder::Read(folder.Path("b.log")), "");

  // A default fault fails just the next call, so the second attempt below makes the folder.
  env.Inject(Service::MakeFolder, {});
  EXPECT_FALSE(e->MakeDirectory(folder.Path("new")));
  EXPECT_FALSE(e->DirectoryExists(folder.Path("new")));
  EXPECT_TRUE(e->MakeDirectory(folder.Path("new")));
}

TEST(TestEnv, FakeModulesAreLoadedByNameAndCounted) {
  TestEnv env;
  // Static, so the lambda can name it without a capture; only its address is used, as the symbol's
  // value.
  static int marker;
  void* handle = env.AddModule("lib", [](const std::string& s) -> void* { return s == "f" ? &marker : nullptr; });
  zplat::Env* e = zplat::GetEnv();
  EXPECT_EQ(e->LoadModule("missing"), nullptr);
  EXPECT_EQ(e->LoadModule("lib"), handle);
  EXPECT_EQ(e->LoadModule("lib"), handle);
  EXPECT_EQ(env.References("lib"), 2);
  EXPECT_EQ(e->FindSymbol(handle, "f"), &marker);
  EXPECT_EQ(e->FindSymbol(handle, "g"), nullptr);
  env.Inject(Service::FindSymbol, {.PathPart = "f"});
  EXPECT_EQ(e->FindSymbol(handle, "f"), nullptr);
  // The next load passes and raises the references from 2 to 3; the one after fails and adds none,
  // so two unloads leave 1.
  env.Inject(Service::LoadModule, {.Nth = 2});
  EXPECT_EQ(e->LoadModule("lib"), handle);
  EXPECT_EQ(e->LoadModule("lib"), nullptr);
  e->UnloadModule(handle);
  e->UnloadModule(handle);
  EXPECT_EQ(env.References("lib"), 1);
  // Five attempts are listed, including the two that failed: "missing" and the last "lib".
  EXPECT_EQ(env.Loads, (std::vector<std::string>{"missing", "lib", "lib", "lib", "lib"}));
  EXPECT_EQ(env.Unloads, (std::vector<std::string>{"lib", "lib"}));
  EXPECT_EQ(env.ModuleName(handle), "lib");
}

TEST(TestEnv, ForwardedModulesAreRealAndCountedByName) {
#ifdef _WIN32
  const std::string name = "kernel32.dll", symbol = "GetTickCount";
#else
  const std::string name = "libm.so.6", symbol = "cos";
#endif
  TestEnv env;
  zplat::Env* e = zplat::GetEnv();
  EXPECT_EQ(e->LoadModule(name), nullptr);  // only added names, unless forwarding is asked for
  env.ForwardModules = true;
  void* lib = e->LoadModule(name);
  ASSERT_NE(lib, nullptr);
  EXPECT_NE(e->FindSymbol(lib, symbol), nullptr);
  EXPECT_EQ(env.References(name), 1);
  // Has to come before the unload, since a real handle's name is forgotten when its last reference
  // goes.
  EXPECT_EQ(env.ModuleName(lib), name);
  e->UnloadModule(lib);
  EXPECT_EQ(env.References(name), 0);
  EXPECT_EQ(env.Unloads, std::vector<std::string>{name});
}

TEST(TempFolder, IsFreshAndPutsTheCurrentDirectoryBack) {
  std::string saved = zplat::Env::Default()->GetCurrentDir();
  std::string dir;
  {
    zvtest::TempFolder folder;
    dir = folder.Dir();
    std::string file = folder.Write("sub/a.txt", "text");
    EXPECT_EQ(zvtest::TempFolder::Read(file), "text");
    // Leaves the current directory inside the folder about to be deleted. Windows refuses to
    // remove a current directory, so the folder's end has to step out of it first.
    ASSERT_TRUE(zplat::Env::Default()->ChangeDirectory(folder.Path("sub")));
  }
  EXPECT_EQ(zplat::Env::Default()->GetCurrentDir(), saved);
  EXPECT_FALSE(zplat::Env::Default()->DirectoryExists(dir));
  zvtest::TempFolder again;
  // The same path is used again, so the empty listing below shows that the earlier sub/a.txt is
  // gone.
  EXPECT_EQ(again.Dir(), dir);
  EXPECT_TRUE(zplat::Env::Default()->ListFiles(again.Dir(), "").empty());
}

TEST(CaptureLog, KeepsTextAndEntries) {
  zvtest::CaptureLog log(10);
  zvtest::ScopedGlobalLog global(&log);
  Error(GetGlobalLog(), "first");
  Debug(GetGlobalLog(), "filtered out");
  Log(GetGlobalLog(), "second", 10);
  log.WriteBanner("b", '=');
  // The two messages and the banner; the filtered debug text adds none.
  EXPECT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.LinesStarting("sec"), std::vector<std::string>{"second"});
  EXPECT_TRUE(log.Has("first"));
  EXPECT_FALSE(log.Has("filtered out"));
  // Entries pair a number with the text: 2 for the `Error` call, and the 10 passed to `Log`. The
  // banner is a line but not an entry.
  EXPECT_EQ(log.Entries(), (std::vector<std::pair<int, std::string>>{{2, "first"}, {10, "second"}}));
  // With writing made to fail, `Error` still returns its text and `Logged` finds it, while `Has`
  // does not: the two look at different records.
  log.FailWrite = true;
  EXPECT_EQ(Error(GetGlobalLog(), "lost"), "lost");
  EXPECT_TRUE(log.Logged("lost"));
  EXPECT_FALSE(log.Has("lost"));
  log.Clear();
  EXPECT_EQ(log.Text(), "");
}

}  // namespace
