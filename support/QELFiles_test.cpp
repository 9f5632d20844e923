#include "support/QELFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/Env.h"

namespace {

using Lines = std::vector<std::string>;

// An environment whose module path, version and system reader a test decides.
class FakeEnv : public zplat::EnvWrapper {
 public:
  FakeEnv() : EnvWrapper(zplat::Env::Default()) {}

  std::string ModuleFileName() override { return moduleFile; }
  bool ProductVersion(uint16_t parts[4]) override {
    if (!hasVersion) return false;
    for (int i = 0; i < 4; ++i) parts[i] = version[i];
    return true;
  }
  bool ProfileString(const std::string& f, const std::string& s, const std::string& k, std::string& v) override {
    if (!fakeProfile) return EnvWrapper::ProfileString(f, s, k, v);
    auto it = profile.find(k);
    if (it == profile.end()) return false;
    v = it->second;
    return true;
  }
  std::vector<std::string> ProfileSection(const std::string& f, const std::string& s) override {
    return fakeProfile ? profileSection : EnvWrapper::ProfileSection(f, s);
  }

  std::string moduleFile;
  bool hasVersion = true;
  uint16_t version[4] = {};
  bool fakeProfile = false;
  std::map<std::string, std::string> profile;  // the system reader's keys of every section
  Lines profileSection;
};

class WithFakeEnv : public ::testing::Test {
 protected:
  void SetUp() override { zplat::SetEnv(&env_); }
  void TearDown() override { zplat::SetEnv(nullptr); }
  FakeEnv env_;
};

#ifdef _WIN32
const char kModule[] = "C:\\pos\\bin\\Zolvane.dll";
const char kModuleDir[] = "C:\\pos\\bin\\";
#else
const char kModule[] = "/opt/pos/bin/zolvane.so";
const char kModuleDir[] = "/opt/pos/bin/";
#endif

using ModulePaths = WithFakeEnv;

TEST_F(ModulePaths, ModuleNameAndFolder) {
  env_.moduleFile = kModule;
  EXPECT_EQ(GetModuleFileNameStr(), kModule);
  EXPECT_EQ(ModuleFileName(), kModule);
  EXPECT_EQ(GetModuleDirectory(), kModuleDir);
  env_.moduleFile = "zolvane.so";
  EXPECT_EQ(GetModuleDirectory(), "");
#ifdef _WIN32
  env_.moduleFile = "C:Zolvane.dll";
  EXPECT_EQ(GetModuleDirectory(), "C:");
#endif
}

TEST_F(ModulePaths, ExpandToModuleDir) {
  env_.moduleFile = kModule;
  struct Case {
    std::string name, want;
  } cases[] = {
      {"zolvane.msg", std::string(kModuleDir) + "zolvane.msg"},
      {"", kModuleDir},
#ifdef _WIN32
      {"sub\\zolvane.msg", std::string(kModuleDir) + "zolvane.msg"},
      {"..\\a\\b\\zolvane.msg", std::string(kModuleDir) + "zolvane.msg"},
      {"D:\\cfg\\zolvane.msg", "D:\\cfg\\zolvane.msg"},
      {"D:zolvane.msg", "D:zolvane.msg"},
#else
      {"sub/zolvane.msg", std::string(kModuleDir) + "zolvane.msg"},
      {"../a/b/zolvane.msg", std::string(kModuleDir) + "zolvane.msg"},
      {"/etc/cfg/zolvane.msg", "/etc/cfg/zolvane.msg"},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandToModuleDir(c.name), c.want) << c.name;
}

TEST(Paths, ExtractFileBaseName) {
  struct Case {
    std::string name, want;
  } cases[] = {
#ifdef _WIN32
      {"C:\\x\\app.day.log", "app.day"},
      {"C:\\x\\readme", "readme"},
      {"C:\\x\\.ini", ""},
      {"C:\\x.y\\readme", "readme"},  // a dot in a folder name is not an extension
      {"C:app.log", "app"},
#else
      {"/x/app.day.log", "app.day"},
      {"/x/readme", "readme"},
      {"/x/.ini", ""},
      {"/x.y/readme", "readme"},
#endif
      {"app.log", "app"},
      {"app.", "app"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtractFileBaseName(c.name), c.want) << c.name;
}

TEST(Paths, NormalizePathCollapsesDoubledSeparators) {
  const std::string d(1, zplat::kPathDelim);
  EXPECT_EQ(NormalizePath("a" + d + d + "b" + d + d + d + "c"), "a" + d + "b" + d + "c");
  EXPECT_EQ(NormalizePath(d + d + "srv" + d + "share"), d + d + "srv" + d + "share");
}

TEST(Process, UsedVirtualMemoryIsPositive) { EXPECT_GT(GetUsedVirtualMemory(), 0); }

TEST(DefaultIni, SetAndGet) {
  std::string saved = GetDefaultIniFileName();
  SetDefaultIniFileName("lib.ini");
  EXPECT_EQ(GetDefaultIniFileName(), "lib.ini");
  SetDefaultIniFileName("");
  EXPECT_EQ(GetDefaultIniFileName(), "");
  SetDefaultIniFileName(saved);
}

using Version = WithFakeEnv;

TEST_F(Version, PacksLowEightBitsOfEachPart) {
  struct Case {
    bool has;
    uint16_t parts[4];
    uint32_t want;
  } cases[] = {
      {true, {2, 14, 0, 3}, 0x020E0003u},
      {true, {258, 14 + 512, 0x100, 0xFFFF}, 0x020E00FFu},
      {true, {0, 0, 0, 0}, 0u},
      {false, {1, 2, 3, 4}, 0u},
  };
  for (const Case& c : cases) {
    env_.hasVersion = c.has;
    for (int i = 0; i < 4; ++i) env_.version[i] = c.parts[i];
    EXPECT_EQ(GetModuleVersion(), c.want) << c.parts[0];
  }
}

TEST(VersionText, FourDecimalParts) {
  struct Case {
    uint32_t version;
    std::string want;
  } cases[] = {
      {0, "0.0.0.0"},
      {0x020E0003u, "2.14.0.3"},
      {0xFFFFFFFFu, "255.255.255.255"},
      {0x0A000100u, "10.0.1.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetVersionText(c.version), c.want) << c.version;
}

TEST(VersionText, ThisBuildHasAVersion) {
  // Test programs carry the library's version resource on Windows; Linux uses the build's version.
  EXPECT_NE(GetModuleVersion(), 0u);
  std::string text = GetVersionText(GetModuleVersion());
  EXPECT_EQ(std::count(text.begin(), text.end(), '.'), 3) << text;
}

// A folder for test files in the system's temporary folder (or the build tree), shared by every run. Each
// process names its files after its thread id, so that runs at the same time keep apart, and removes them.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    zplat::Env* env = zplat::GetEnv();
    const char* base = nullptr;
    for (const char* var : {"TMPDIR", "TEMP", "TMP", "ZV_BUILD_DIR"})
      if ((base = std::getenv(var)) != nullptr && *base) break;
#ifdef _WIN32
    std::string root = base && *base ? base : env->GetCurrentDir();
#else
    std::string root = base && *base ? base : "/tmp";
#endif
    if (root.empty() || !zplat::IsFolderEnd(root.back())) root += zplat::kPathDelim;
    dir_ = root + "zv_qelfiles_test";
    if (!env->DirectoryExists(dir_)) env->MakeDirectory(dir_);
    ASSERT_TRUE(env->DirectoryExists(dir_)) << dir_;
    dir_ += zplat::kPathDelim;
    tag_ = std::to_string(env->CurrentThreadId()) + "_";
    cwd_ = env->GetCurrentDir();
  }
  void TearDown() override {
    zplat::Env* env = zplat::GetEnv();
    env->ChangeDirectory(cwd_);
    for (const std::string& f : written_) env->RemoveFile(dir_ + f);
  }
  // Writes a file into the folder and answers its name without the folder.
  std::string WriteLocal(const std::string& name, const std::string& text) {
    std::string local = tag_ + name;
    EXPECT_TRUE(zplat::GetEnv()->WriteWholeFile(dir_ + local, text)) << dir_ + local;
    written_.push_back(local);
    return local;
  }
  // The same, answering the full name.
  std::string Write(const std::string& name, const std::string& text) { return dir_ + WriteLocal(name, text); }
  std::string dir_, tag_, cwd_;
  Lines written_;
};

using EnsureDirectoryTest = TempFolder;

TEST_F(EnsureDirectoryTest, MakesOneLevelOnlyWhenAsked) {
  zplat::Env* env = zplat::GetEnv();
  const std::string d(1, zplat::kPathDelim);
  EXPECT_TRUE(EnsureDirectory(dir_.substr(0, dir_.size() - 1), false));
  EXPECT_TRUE(EnsureDirectory(dir_, false));  // with its separator at the end

  std::string missing = dir_ + tag_ + "new";
  env->RemoveFolder(missing);
  EXPECT_FALSE(EnsureDirectory(missing, false));
  EXPECT_FALSE(env->DirectoryExists(missing));
  EXPECT_TRUE(EnsureDirectory(missing, true));
  EXPECT_TRUE(env->DirectoryExists(missing));
  EXPECT_TRUE(EnsureDirectory(missing, false));
  EXPECT_TRUE(env->RemoveFolder(missing));

  std::string deep = dir_ + tag_ + "missing" + d + "b";
  EXPECT_FALSE(EnsureDirectory(deep, true));
  EXPECT_FALSE(env->DirectoryExists(dir_ + tag_ + "missing"));

  // A plain file is not a folder, and cannot be made one.
  std::string file = Write("plain.txt", "x");
  EXPECT_FALSE(EnsureDirectory(file, false));
  EXPECT_FALSE(EnsureDirectory(file, true));
}

using IniFiles = TempFolder;

const char kConfig[] =
    "; the library's settings\r\n"
    "orphan=before any section\r\n"
    "[Main]\r\n"
    "Hex = 0x10\r\n"
    "Dollar=$1F\r\n"
    "Neg=-12\r\n"
    "Spaced=  7  \r\n"
    "Word=abc\r\n"
    "Quoted=\"12\"\r\n"
    "Text=\"  two words  \"\r\n"
    "Empty=\r\n"
    "Name=Value=with equals\r\n"
    "Name=second occurrence\r\n"
    "  ; a comment\r\n"
    "\r\n"
    "no equals sign here\r\n"
    "[Other]\r\n"
    "Hex=5\r\n"
    "[main]\r\n"
    "Late=only in the second Main\r\n";

TEST_F(IniFiles, IntegersByTheTwoReaderRule) {
  std::string ini = Write("cfg.ini", kConfig);
  struct Case {
    std::string section, key;
    int32_t def, want;
  } cases[] = {
      {"Main", "Hex", -1, 16},  {"MAIN", "hex", -1, 16},   {"Main", "Dollar", -1, 31},
      {"Main", "Neg", -1, -12}, {"Main", "Spaced", -1, 7}, {"Main", "Word", 99, 99},
      {"Main", "Quoted", -1, 12},  // the system reader removes the quotes, so its value reads
      {"Main", "Empty", 3, 3},  {"Main", "Missing", 4, 4}, {"Nowhere", "Hex", 5, 5},
      {"Other", "Hex", -1, 5},  {"Main", "Late", 6, 6},    {"Main", "orphan", 8, 8},
  };
  for (const Case& c : cases) EXPECT_EQ(IniReadInteger(ini, c.section, c.key, c.def), c.want) << c.section << "." << c.key;
  EXPECT_EQ(IniReadInteger(dir_ + "missing.ini", "Main", "Hex", 42), 42);
}

TEST_F(IniFiles, TextsByTheTwoReaderRule) {
  std::string ini = Write("cfg.ini", kConfig);
  struct Case {
    std::string section, key, want;
  } cases[] = {
      {"Main", "Hex", "0x10"},
      {"main", "TEXT", "  two words  "},  // quotes removed, the blanks inside them kept
      {"Main", "Quoted", "12"},
      {"Main", "Empty", ""},  // present with an empty value: not the default
      {"Main", "Name", "Value=with equals"},
      {"Main", "Missing", "dflt"},
      {"Nowhere", "Hex", "dflt"},
      {"Other", "Hex", "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(IniReadString(ini, c.section, c.key, "dflt"), c.want) << c.section << "." << c.key;
  EXPECT_EQ(IniReadString(dir_ + "missing.ini", "Main", "Hex", "dflt"), "dflt");
}

TEST_F(IniFiles, MemoryReaderAlone) {
  std::string ini = Write("cfg.ini", kConfig);
  auto mem = OpenIniFile(ini, 1);
  EXPECT_EQ(mem->ReadString("Main", "Quoted", ""), "\"12\"");  // kept as written
  EXPECT_EQ(mem->ReadInteger("Main", "Quoted", -1), -1);
  EXPECT_EQ(mem->ReadString("main", "hex", ""), "0x10");
  EXPECT_EQ(mem->ReadString("Main", "Spaced", ""), "7");
  EXPECT_EQ(mem->ReadString("Main", "Empty", "dflt"), "");
  EXPECT_EQ(mem->ReadString("Main", "Late", "dflt"), "dflt");     // the first section of a name counts
  EXPECT_EQ(mem->ReadString("Main", "no equals sign here", "d"), "d");
  EXPECT_EQ(mem->ReadString("Other", "Hex", ""), "5");
  Lines main;
  mem->ReadSectionValues("MAIN", main);
  EXPECT_EQ(main, (Lines{"Hex=0x10", "Dollar=$1F", "Neg=-12", "Spaced=7", "Word=abc", "Quoted=\"12\"",
                         "Text=\"  two words  \"", "Empty=", "Name=Value=with equals", "Name=second occurrence",
                         "no equals sign here"}));
}

TEST_F(IniFiles, MemoryReaderLineEndsAndNationalNames) {
  // Lone CR and lone LF end lines too; section and key names match without regard to case in windows-1251.
  std::string ini = Write("ends.ini", "[A]\rx=1\ny=2\r\n[Раздел]\nКлюч=знач\n[B]\r\n[ C ]\nz = 3");
  auto mem = OpenIniFile(ini, 1);
  EXPECT_EQ(mem->ReadInteger("a", "X", 0), 1);
  EXPECT_EQ(mem->ReadInteger("A", "y", 0), 2);
  EXPECT_EQ(mem->ReadString("РАЗДЕЛ", "ключ", ""), "знач");
  EXPECT_EQ(mem->ReadInteger("c", "Z", 0), 3);  // a name in brackets is trimmed; the last line needs no end
  Lines b{"stale"};
  mem->ReadSectionValues("B", b);
  EXPECT_TRUE(b.empty());
}

TEST_F(IniFiles, BareNameIsFoundOnlyByTheMemoryReader) {
  // The system reader looks for a name without a folder in the system folder; the memory reader opens it in
  // the current folder, and so fills in every value.
  std::string local = WriteLocal("local.ini", "[S]\r\nK=\"quoted\"\r\nN=0x20\r\n[List]\r\n a = 1 \r\n;x=2\r\nplain\r\n");
  ASSERT_TRUE(zplat::GetEnv()->ChangeDirectory(dir_));
  EXPECT_EQ(IniReadString(local, "S", "K", "d"), "\"quoted\"");
  EXPECT_EQ(IniReadInteger(local, "S", "N", 0), 32);
  EXPECT_EQ(IniReadString(local, "S", "Missing", "d"), "d");
  Lines list;
  IniReadSectionValues(local, "List", list);
  EXPECT_EQ(list, (Lines{"a=1", "plain"}));

  std::string saved = GetDefaultIniFileName();
  SetDefaultIniFileName(local);
  EXPECT_EQ(DefaultIniReadInteger("s", "n", 0), 32);
  EXPECT_EQ(DefaultIniReadString("S", "K", "d"), "\"quoted\"");
  SetDefaultIniFileName(saved);
}

TEST_F(IniFiles, SectionValuesFromTheSystemReader) {
  std::string ini = Write("cfg.ini", kConfig + std::string("[Empty]\r\n"));
  Lines list{"stale"};
  IniReadSectionValues(ini, "other", list);
  EXPECT_EQ(list, (Lines{"Hex=5"}));
  IniReadSectionValues(ini, "Main", list);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front(), "Hex=0x10");
  EXPECT_NE(std::find(list.begin(), list.end(), "Quoted=12"), list.end());  // as a read of the key gives it
  IniReadSectionValues(ini, "Nowhere", list);
  EXPECT_TRUE(list.empty());
  IniReadSectionValues(ini, "Empty", list);
  EXPECT_TRUE(list.empty());
  IniReadSectionValues(dir_ + "missing.ini", "Main", list);
  EXPECT_TRUE(list.empty());
}

// The rule itself, with a system reader that answers what the test says.
class TwoReaderRule : public IniFiles {
 protected:
  void SetUp() override {
    IniFiles::SetUp();
    env_.fakeProfile = true;
    zplat::SetEnv(&env_);
  }
  void TearDown() override {
    zplat::SetEnv(nullptr);
    IniFiles::TearDown();
  }
  FakeEnv env_;
};

TEST_F(TwoReaderRule, SystemValueWinsMemoryFillsGaps) {
  std::string ini = Write("rule.ini", "[S]\r\nA=5\r\nB=6\r\nC=7\r\nT=file\r\n");
  env_.profile = {{"A", "50"}, {"B", "not a number"}, {"T", ""}, {"X", "0x1"}};
  struct Case {
    std::string key;
    int32_t want;
  } ints[] = {
      {"A", 50},  // found by the system reader
      {"B", 6},   // found there but does not read: the memory reader's value
      {"C", 7},   // not found there
      {"X", 1},   // not in the file at all
      {"Y", -1},  // nowhere: the default
  };
  for (const Case& c : ints) EXPECT_EQ(IniReadInteger(ini, "S", c.key, -1), c.want) << c.key;
  EXPECT_EQ(IniReadString(ini, "S", "T", "d"), "");  // an empty value found by the system reader wins
  EXPECT_EQ(IniReadString(ini, "S", "C", "d"), "7");
  EXPECT_EQ(IniReadString(ini, "S", "B", "d"), "not a number");
  EXPECT_EQ(IniReadString(ini, "S", "Y", "d"), "d");
}

TEST_F(TwoReaderRule, SectionsFallBackOnlyWhenTheSystemReaderGivesNothing) {
  std::string ini = Write("rule.ini", "[S]\r\n k1 = v1 \r\n\r\n; note\r\nbare\r\n");
  Lines list;
  env_.profileSection = {"k1=from system"};
  IniReadSectionValues(ini, "S", list);
  EXPECT_EQ(list, (Lines{"k1=from system"}));
  env_.profileSection.clear();
  IniReadSectionValues(ini, "S", list);
  EXPECT_EQ(list, (Lines{"k1=v1", "bare"}));
  IniReadSectionValues(ini, "T", list);
  EXPECT_TRUE(list.empty());
}

}  // namespace
