// The temporary folder of every unit test: a fresh, empty folder of the test's own, removed at its end.
//
//     zvtest::TempFolder folder;                       // <temp>/zv-tests/<Suite>.<Test>-<process>
//     std::string ini = folder.Write("drv/a.ini", "[Main]\r\n");  // makes drv/, answers the full path
//     EXPECT_EQ(folder.Read(ini), "[Main]\r\n");
//
// It lies in the system's temporary folder, named for the running test and this process, so that test
// programs running at the same time keep apart. It saves the current directory when it is made and puts
// it back at its end, so a test may change into it. A test that failed leaves its folder in place to be
// looked at; the next run of the same test empties it first. The file calls go to the real environment,
// never through a TestEnv's faults.
#pragma once

#include <string>

namespace zvtest {

class TempFolder {
 public:
  // Named for the running test; Name replaces the test's name (outside a test, it is required).
  TempFolder();
  explicit TempFolder(const std::string& Name);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder, without a separator at the end.
  const std::string& Dir() const { return Dir_; }
  // A path inside the folder; "/" in Rel becomes the platform's separator. Path("") ends in a separator.
  std::string Path(const std::string& Rel) const;
  // Writes a file at Rel (making its folders) and answers its full path; a failure fails the test.
  std::string Write(const std::string& Rel, const std::string& Data) const;
  // Makes a folder at Rel with its parents and answers its full path.
  std::string MakeDir(const std::string& Rel) const;

  // What a file holds ("" when it cannot be read), and whether it exists: full paths, anywhere.
  static std::string Read(const std::string& Path);
  static bool Exists(const std::string& Path);

 private:
  void Make(const std::string& Name);
  std::string Dir_;
  std::string SavedDir_;
};

}  // namespace zvtest
