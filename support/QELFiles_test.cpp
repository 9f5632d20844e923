#include "support/QELFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Env.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/TestEnv.h"

namespace {

using Lines = std::vector<std::string>;

// The test environment answers the module path, version and system reader that a test decides.
class WithTestEnv : public ::testing::Test {
 protected:
  zvtest::TestEnv env_;
};

#ifdef _WIN32
const char kModule[] = "C:\\pos\\bin\\Zolvane.dll";
const char kModuleDir[] = "C:\\pos\\bin\\";
#else
const char kModule[] = "/opt/pos/bin/zolvane.so";
const char kModuleDir[] = "/opt/pos/bin/";
#endif

using ModulePaths = WithTestEnv;

TEST_F(ModulePaths, ModuleNameAndFolder) {
  env_.ModuleFile = kModule;
  EXPECT_EQ(GetModuleFileNameStr(), kModule);
  EXPECT_EQ(ModuleFileName(), kModule);
  EXPECT_EQ(GetModuleDirectory(), kModuleDir);
  env_.ModuleFile = "zolvane.so";
  EXPECT_EQ(GetModuleDirectory(), "");
#ifdef _WIN32
  env_.ModuleFile = "C:Zolvane.dll";
  EXPECT_EQ(GetModuleDirectory(), "C:");
#endif
}

TEST_F(ModulePaths, ExpandToModuleDir) {
  env_.ModuleFile = kModule;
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

using Version = WithTestEnv;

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
    if (c.has)
      env_.Heal(zvtest::Service::ProductVersion);
    else
      env_.Inject(zvtest::Service::ProductVersion, {.Persistent = true});
    env_.Version = {c.parts[0], c.parts[1], c.parts[2], c.parts[3]};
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

// A fresh folder per test; dir_ ends in a separator.
class InFolder : public ::testing::Test {
 protected:
  // Writes a file into the folder and answers its name without the folder.
  std::string WriteLocal(const std::string& name, const std::string& text) {
    folder_.Write(name, text);
    return name;
  }
  // The same, answering the full name.
  std::string Write(const std::string& name, const std::string& text) { return folder_.Write(name, text); }
  zvtest::TempFolder folder_;
  const std::string dir_ = folder_.Path("");
};

using EnsureDirectoryTest = InFolder;

TEST_F(EnsureDirectoryTest, MakesOneLevelOnlyWhenAsked) {
  zplat::Env* env = zplat::GetEnv();
  const std::string d(1, zplat::kPathDelim);
  EXPECT_TRUE(EnsureDirectory(dir_.substr(0, dir_.size() - 1), false));
  EXPECT_TRUE(EnsureDirectory(dir_, false));  // with its separator at the end

  std::string missing = dir_ + "new";
  env->RemoveFolder(missing);
  EXPECT_FALSE(EnsureDirectory(missing, false));
  EXPECT_FALSE(env->DirectoryExists(missing));
  EXPECT_TRUE(EnsureDirectory(missing, true));
  EXPECT_TRUE(env->DirectoryExists(missing));
  EXPECT_TRUE(EnsureDirectory(missing, false));
  EXPECT_TRUE(env->RemoveFolder(missing));

  std::string deep = dir_ + "missing" + d + "b";
  EXPECT_FALSE(EnsureDirectory(deep, true));
  EXPECT_FALSE(env->DirectoryExists(dir_ + "missing"));

  // A plain file is not a folder, and cannot be made one.
  std::string file = Write("plain.txt", "x");
  EXPECT_FALSE(EnsureDirectory(file, false));
  EXPECT_FALSE(EnsureDirectory(file, true));
}

using IniFiles = InFolder;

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
  void SetUp() override { env_.FakeProfile = true; }
  zvtest::TestEnv env_;
};

TEST_F(TwoReaderRule, SystemValueWinsMemoryFillsGaps) {
  std::string ini = Write("rule.ini", "[S]\r\nA=5\r\nB=6\r\nC=7\r\nT=file\r\n");
  env_.Profile = {{"A", "50"}, {"B", "not a number"}, {"T", ""}, {"X", "0x1"}};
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
  env_.ProfileLines = {"k1=from system"};
  IniReadSectionValues(ini, "S", list);
  EXPECT_EQ(list, (Lines{"k1=from system"}));
  env_.ProfileLines.clear();
  IniReadSectionValues(ini, "S", list);
  EXPECT_EQ(list, (Lines{"k1=v1", "bare"}));
  IniReadSectionValues(ini, "T", list);
  EXPECT_TRUE(list.empty());
}

}  // namespace
