// The built library loaded as a host loads it (dlopen on Linux, LoadLibraryA on Windows), from a folder
// of its own holding its ini file; the log it writes between load and unload is read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "logging/LogTestEnv.h"
#include "platform/Env.h"
#include "tests/kit/HostLibrary.h"
#include "tests/kit/TestFolder.h"

namespace {

const auto& kLibraryBase = zvtest::kLibraryStem;
const auto& kLibraryFile = zvtest::kLibraryName;

using logtest::Lines;

// The build's path of the library, as the program under test spells paths.
std::string BuiltLibrary() { return zvtest::NativePath(ZV_LIBRARY_PATH); }

std::string Hex(uint32_t v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

class LibraryE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    env_ = zplat::GetEnv();
    savedDir_ = env_->GetCurrentDir();
    dir_ = savedDir_ + zplat::kPathDelim + "e2e-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    ASSERT_TRUE(env_->MakeDirectory(dir_));
    std::string image;
    ASSERT_TRUE(env_->ReadWholeFile(BuiltLibrary(), image)) << BuiltLibrary();
    ASSERT_TRUE(env_->WriteWholeFile(Path(kLibraryFile), image));
  }
  void TearDown() override {
    for (zplat::FileHandle h : held_) env_->Close(h);
    // Loading makes the library's folder the current directory.
    env_->ChangeDirectory(savedDir_);
    if (!HasFailure()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }

  std::string Path(const std::string& name) const { return dir_ + zplat::kPathDelim + name; }
  void WriteIni(const std::string& text) const {
    ASSERT_TRUE(env_->WriteWholeFile(Path(std::string(kLibraryBase) + ".ini"), text));
  }
  std::string Read(const std::string& path) const {
    std::string data;
    EXPECT_TRUE(env_->ReadWholeFile(path, data)) << path;
    return data;
  }
  // Loads the copy and unloads it; answers whether it loaded.
  bool LoadAndUnload() {
    void* lib = env_->LoadModule(Path(kLibraryFile));
    if (!lib) return false;
    loadedDir_ = env_->GetCurrentDir();
    env_->UnloadModule(lib);
    return true;
  }
  std::vector<std::string> LogFiles() const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_))
      if (e.is_regular_file() && e.path().extension() == ".log") found.push_back(e.path().string());
    return found;
  }
  // The opening lines of a session of the library, with the settings of the "LOG" section given.
  void ExpectSession(const std::string& file, const std::string& title, const std::vector<std::string>& notices,
                     const std::string& stampKindAfter) {
    std::vector<std::string> lines = Lines(Read(file));
    ASSERT_GE(lines.size(), 6 + notices.size()) << file;
    const std::string tid = Hex(env_->CurrentThreadId(), 8);
    const std::string ini = Path(std::string(kLibraryBase) + ".ini");
    size_t i = 0;
    EXPECT_TRUE(std::regex_match(lines[i], std::regex("={10} " + title + " at .+"))) << lines[i];
    EXPECT_EQ(lines[i++].size(), 79u);
    EXPECT_EQ(lines[i++], "MODULE: " + Path(kLibraryFile) + ", file version: " + ZV_PROJECT_VERSION);
    EXPECT_EQ(lines[i++], "MAIN THREAD ID: " + tid);
    for (const std::string& n : notices) EXPECT_EQ(lines[i++], n);
    EXPECT_EQ(lines[i++], stampKindAfter);
    // The stamps end in the thread: at least four hexadecimal digits.
    std::string thread = Hex(env_->CurrentThreadId(), 4);
    for (const char* detail : {"Ininame=", "IniFileName="}) {
      std::string want = " " + thread + "> " + detail + ini;
      EXPECT_TRUE(lines[i].size() > want.size() && lines[i].compare(lines[i].size() - want.size(), want.size(), want) == 0)
          << lines[i] << " vs " << want;
      ++i;
    }
    // Whatever the other parts logged, the session ends with the closing banner and an empty line.
    ASSERT_GE(lines.size(), i + 2);
    const std::string& closing = lines[lines.size() - 2];
    EXPECT_TRUE(std::regex_match(closing, std::regex("={10} LOGGING SESSION FINISHED at .+"))) << closing;
    EXPECT_EQ(closing.size(), 79u);
    EXPECT_EQ(lines.back(), "");
  }

  zplat::Env* env_ = nullptr;
  std::string dir_, savedDir_, loadedDir_;
  std::vector<zplat::FileHandle> held_;
};

TEST_F(LibraryE2E, WritesItsLogFromTheLogSection) {
  WriteIni("[LOG]\r\nname=e2e.log\r\nByMonthes=0\r\nByDays=0\r\nByHours=0\r\nLevel=5\r\nDebugLevel=0\r\n"
           "StampKind=48\r\n");
  ASSERT_TRUE(LoadAndUnload());
  EXPECT_EQ(loadedDir_, dir_);
  ExpectSession(Path("e2e.log"), "LOGGING SESSION STARTED \\(5/0/48\\)",
                {"MESSAGE LEVEL SET TO 5", "DEBUG LEVEL SET TO 0", "STAMP KIND SET TO 48: (Date,Time)"},
                "STAMP KIND SET TO 4144: (Date,Time,ThreadID)");
}

TEST_F(LibraryE2E, WithoutLogSectionWritesIntoMonthFolders) {
  WriteIni("[Other]\r\nx=1\r\n");
  ASSERT_TRUE(LoadAndUnload());
  std::vector<std::string> files = LogFiles();
  ASSERT_EQ(files.size(), 1u);
  std::regex name(".*[/\\\\]LOG[/\\\\]\\[\\d{4}-\\d\\d\\]\\.log[/\\\\]" + std::string(kLibraryBase) +
                  "'\\d{4}-\\d\\d-\\d\\d=\\d\\d\\.log");
  EXPECT_TRUE(std::regex_match(files[0], name)) << files[0];
  ExpectSession(files[0], "LOGGING SESSION STARTED \\(10/10/304\\)",
                {"MESSAGE LEVEL SET TO 10", "DEBUG LEVEL SET TO 10", "STAMP KIND SET TO 304: (Date,Time,OSTime)"},
                "STAMP KIND SET TO 4400: (Date,Time,OSTime,ThreadID)");
}

TEST_F(LibraryE2E, HeldLogFileContinuesUnderTheFirstAlternativeName) {
  ASSERT_TRUE(env_->MakeDirectory(Path("LOG")));
  const std::string held = Path("LOG") + zplat::kPathDelim + "e2e.log";
  uint32_t err = 0;
  zplat::FileHandle h = env_->OpenShared(held, true, false, err);
  ASSERT_NE(h, zplat::kInvalidFile) << err;
  held_.push_back(h);
  WriteIni("[LOG]\r\nname=" + held + "\r\nByMonthes=0\r\nByDays=0\r\nByHours=0\r\nLevel=5\r\nDebugLevel=0\r\n"
           "StampKind=48\r\n");
  ASSERT_TRUE(LoadAndUnload());
  // In the current directory, which the start-up made the library's folder.
  ExpectSession(Path("e2e'(1).log"), "LOGGING SESSION STARTED \\(5/0/48\\)",
                {"MESSAGE LEVEL SET TO 5", "DEBUG LEVEL SET TO 0", "STAMP KIND SET TO 48: (Date,Time)"},
                "STAMP KIND SET TO 4144: (Date,Time,ThreadID)");
  EXPECT_EQ(Read(held), "");
}

TEST_F(LibraryE2E, StartUpWithoutAnyLogFileNeverEndsTheHost) {
  // A folder where the log file should be: no name can be opened.
  ASSERT_TRUE(env_->MakeDirectory(Path("blocked.log")));
  WriteIni("[LOG]\r\nname=" + Path("blocked.log") + "\r\nByMonthes=0\r\nByDays=0\r\nByHours=0\r\n");
  bool loaded = LoadAndUnload();
#ifdef _WIN32
  // Windows refuses the load cleanly.
  EXPECT_FALSE(loaded);
#else
  // A constructor cannot fail dlopen: the library runs without a log.
  EXPECT_TRUE(loaded);
#endif
  EXPECT_TRUE(LogFiles().empty());
  // The host goes on, and the library loads again once the log can be written.
  std::error_code ec;
  std::filesystem::remove(Path("blocked.log"), ec);
  ASSERT_TRUE(LoadAndUnload());
  EXPECT_EQ(LogFiles().size(), 1u);
}

}  // namespace
