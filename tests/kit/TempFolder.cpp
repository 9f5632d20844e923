/*
 * Makes a folder for one test and removes it again. Both constructors end in Make, which empties
 * and creates the folder and remembers the current directory; the destructor restores that
 * directory and then deletes the folder unless the test failed. Path turns a relative name into a
 * full one, and Write and MakeDir build on it.
 */
#include "tests/kit/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "platform/Env.h"

namespace zvtest {

namespace {
namespace fs = std::filesystem;

// Letters, digits, "." and "-" stay; anything else (the "/" of a parameterised test) becomes "_".
std::string Clean(const std::string& name) {
  // "Sum/Add.Works/0" becomes "Sum_Add.Works_0", a single folder name instead of nested ones.
  std::string out = name;
  for (char& c : out)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
      c = '_';
  return out;
}

bool TestFailed() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test there is no info, which counts as not failed, so the folder is removed.
  return info && info->result()->Failed();
}
}  // namespace

TempFolder::TempFolder() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  Make(info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-a-test");
}

TempFolder::TempFolder(const std::string& Name) { Make(Name); }

void TempFolder::Make(const std::string& Name) {
  // The real environment's thread id of the main thread tells this process from the others.
  std::string leaf = Clean(Name) + "-" + std::to_string(zplat::Env::Default()->CurrentThreadId());
  fs::path dir = fs::temp_directory_path() / "zv-tests" / leaf;
  std::error_code ec;
  // Its error is not looked at: create_directories sets ec anew, and only that result is checked.
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  EXPECT_FALSE(ec) << dir.string() << ": " << ec.message();
  Dir_ = dir.string();
  while (Dir_.size() > 1 && zplat::IsFolderEnd(Dir_.back())) Dir_.pop_back();
  SavedDir_ = zplat::Env::Default()->GetCurrentDir();
}

TempFolder::~TempFolder() {
  // Comes first because Windows does not remove a directory that is some process's current one.
  zplat::Env::Default()->ChangeDirectory(SavedDir_);
  if (TestFailed()) return;
  std::error_code ec;
  fs::remove_all(fs::path(Dir_), ec);
}

std::string TempFolder::Path(const std::string& Rel) const {
  std::string p = Dir_ + zplat::kPathDelim;
  for (char c : Rel) p += c == '/' ? zplat::kPathDelim : c;
  return p;
}

std::string TempFolder::Write(const std::string& Rel, const std::string& Data) const {
  std::string p = Path(Rel);
  std::error_code ec;
  // The error is not checked here; the expectation on the write below does the reporting.
  fs::create_directories(fs::path(p).parent_path(), ec);
  EXPECT_TRUE(zplat::Env::Default()->WriteWholeFile(p, Data)) << p;
  return p;
}

std::string TempFolder::MakeDir(const std::string& Rel) const {
  std::string p = Path(Rel);
  std::error_code ec;
  fs::create_directories(fs::path(p), ec);
  EXPECT_FALSE(ec) << p << ": " << ec.message();
  return p;
}

std::string TempFolder::Read(const std::string& Path) {
  std::string data;
  zplat::Env::Default()->ReadWholeFile(Path, data);
  return data;
}

bool TempFolder::Exists(const std::string& Path) { return zplat::Env::Default()->FileExists(Path); }

}  // namespace zvtest
