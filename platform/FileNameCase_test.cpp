// Letter case ignored in file names on Linux, as Windows ignores it; Windows does so itself.
#ifndef _WIN32
#include "platform/FileNameCase.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/Env.h"

namespace zplat {
namespace {

namespace fs = std::filesystem;

class FileNameCase : public ::testing::Test {
 protected:
  FileNameCase()
      : dir_(fs::temp_directory_path() / ("zv-filenamecase-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Drivers" / "Sub");
    Write("Drivers/Kassa1.ini", "[Main]\nDriverName=Fr1\n");
    Write("Drivers/Sub/ParamXML.xml", "x");
    Write("twin.ini", "lower");
    Write("Twin.ini", "capital");
  }
  ~FileNameCase() override { fs::remove_all(dir_); }
  void Write(const std::string& rel, const std::string& data) { std::ofstream(dir_ / rel, std::ios::binary) << data; }
  std::string P(const std::string& rel) const { return (dir_ / rel).string(); }
  std::string Read(const std::string& rel) {
    std::string data;
    EXPECT_TRUE(GetEnv()->ReadWholeFile(P(rel), data)) << rel;
    return data;
  }

  fs::path dir_;
};

TEST_F(FileNameCase, ResolvesEachComponentAndKeepsWhatDoesNotExist) {
  struct Case {
    const char* asked;
    const char* found;
  } cases[] = {
      {"Drivers/Kassa1.ini", "Drivers/Kassa1.ini"},
      {"drivers/kassa1.ini", "Drivers/Kassa1.ini"},
      {"DRIVERS/SUB/paramxml.XML", "Drivers/Sub/ParamXML.xml"},
      {"drivers/./sub/../Kassa1.INI", "Drivers/./Sub/../Kassa1.ini"},
      {"drivers//kassa1.ini", "Drivers//Kassa1.ini"},
      {"drivers/new.log", "Drivers/new.log"},            // a file about to be made keeps its name
      {"drivers/NewFolder/a.ini", "Drivers/NewFolder/a.ini"},
      {"drivers/kassa1.ini.bak", "Drivers/kassa1.ini.bak"},
  };
  for (const Case& c : cases) EXPECT_EQ(FindFileNameCase(P(c.asked)), P(c.found)) << c.asked;
  EXPECT_EQ(FindFileNameCase(""), "");
  EXPECT_EQ(FindFileNameCase("/"), "/");
}

TEST_F(FileNameCase, AnExactNameWinsOverOneThatDiffersInCase) {
  EXPECT_EQ(FindFileNameCase(P("twin.ini")), P("twin.ini"));
  EXPECT_EQ(FindFileNameCase(P("Twin.ini")), P("Twin.ini"));
  EXPECT_EQ(FindFileNameCase(P("TWIN.INI")), P("Twin.ini"));  // the first in byte order
  EXPECT_EQ(Read("twin.ini"), "lower");
  EXPECT_EQ(Read("Twin.ini"), "capital");
}

TEST_F(FileNameCase, EveryFileServiceOfTheEnvTakesTheExactlyNamedFileFirst) {
  Write("twin.ini", "[S]\nK=lower\n");
  Write("Twin.ini", "[S]\nK=capital\n");
  fs::create_directories(dir_ / "box");
  fs::create_directories(dir_ / "Box");
  Write("box/f.txt", "in lower");
  Env* env = GetEnv();
  EXPECT_EQ(Read("twin.ini"), "[S]\nK=lower\n");
  EXPECT_EQ(Read("Twin.ini"), "[S]\nK=capital\n");
  std::string value;
  ASSERT_TRUE(env->ProfileString(P("Twin.ini"), "S", "K", value));
  EXPECT_EQ(value, "capital");
  std::string bytes = Read("twin.ini");
  ASSERT_TRUE(env->ProfileStringIn(P("twin.ini"), &bytes, "S", "K", value));
  EXPECT_EQ(value, "lower");
  EXPECT_TRUE(env->FileExists(P("box/f.txt")));
  EXPECT_FALSE(env->FileExists(P("Box/f.txt")));  // the folder of exactly that name holds no such file
  EXPECT_TRUE(env->RemoveFile(P("Twin.ini")));
  EXPECT_EQ(Read("twin.ini"), "[S]\nK=lower\n");
  EXPECT_EQ(Read("TWIN.INI"), "[S]\nK=lower\n");  // now the one left, whatever the case asked for
}

TEST_F(FileNameCase, EveryFileServiceOfTheEnvFindsTheFile) {
  Env* env = GetEnv();
  EXPECT_TRUE(env->FileExists(P("drivers/KASSA1.INI")));
  EXPECT_TRUE(env->DirectoryExists(P("drivers/sub")));
  EXPECT_EQ(Read("DRIVERS/kassa1.ini"), "[Main]\nDriverName=Fr1\n");
  std::string value;
  ASSERT_TRUE(env->ProfileString(P("drivers/kassa1.ini"), "main", "drivername", value));
  EXPECT_EQ(value, "Fr1");
  EXPECT_EQ(env->ProfileSection(P("drivers/kassa1.ini"), "Main"), std::vector<std::string>{"DriverName=Fr1"});
  EXPECT_EQ(env->ListFiles(P("DRIVERS/SUB"), ".xml"), std::vector<std::string>{"ParamXML.xml"});

  // Writing an existing file under another case replaces that file, as on Windows.
  ASSERT_TRUE(env->WriteWholeFile(P("drivers/sub/paramxml.xml"), "y"));
  EXPECT_EQ(Read("Drivers/Sub/ParamXML.xml"), "y");
  EXPECT_FALSE(fs::exists(dir_ / "Drivers/Sub/paramxml.xml"));
  uint32_t error = 0;
  FileHandle f = env->OpenShared(P("drivers/KASSA1.ini"), true, false, error);
  ASSERT_NE(f, kInvalidFile) << error;
  EXPECT_TRUE(env->SeekEnd(f));
  EXPECT_TRUE(env->Write(f, "z", 1));
  EXPECT_TRUE(env->Close(f));
  EXPECT_EQ(Read("Drivers/Kassa1.ini"), "[Main]\nDriverName=Fr1\nz");

  // A folder that exists under another case is not made again; a new one keeps the name asked for.
  EXPECT_FALSE(env->MakeDirectory(P("drivers/SUB")));
  EXPECT_TRUE(env->MakeDirectory(P("drivers/Logs")));
  EXPECT_TRUE(fs::is_directory(dir_ / "Drivers/Logs"));
  EXPECT_TRUE(env->RemoveFolder(P("DRIVERS/LOGS")));
  EXPECT_TRUE(env->RemoveFile(P("drivers/sub/PARAMXML.XML")));
  EXPECT_FALSE(fs::exists(dir_ / "Drivers/Sub/ParamXML.xml"));

  std::string cwd = env->GetCurrentDir();
  ASSERT_TRUE(env->ChangeDirectory(P("drivers")));
  EXPECT_TRUE(env->FileExists("KASSA1.ini"));
  EXPECT_TRUE(env->ChangeDirectory(cwd));
}

}  // namespace
}  // namespace zplat
#endif
