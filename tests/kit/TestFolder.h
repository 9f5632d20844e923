// The folder of an end-to-end test, as a host's folder: a fresh folder for each test, copies of built
// libraries under chosen names, scenario and ini files written into it, and the journals of the simulated
// registers read back. Used by the stand-ins' own tests, by the end-to-end tests of the bridge library and
// its benchmarks; the demo host reads the journals with ReadFileBytes. It makes no system call, so that a
// host among the stand-ins may use it too.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/kit/Journal.h"

namespace zvtest {

// A path as the platform's own calls take it: under Wine a Unix path from the build becomes one on drive Z:.
inline std::string NativePath(std::string p) {
#if defined(_WIN32)
  if (!p.empty() && p[0] == '/') {
    for (char& c : p)
      if (c == '/') c = '\\';
    p = "Z:" + p;
  }
#endif
  return p;
}

inline std::string ReadFileBytes(const std::string& path) {
  std::string data;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    std::fclose(f);
  }
  return data;
}

inline bool WriteFileBytes(const std::string& path, const std::string& data) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  return std::fclose(f) == 0 && ok;
}

// A fresh folder below the folder the process started in (the bridge library moves the current folder to
// its own when it loads).
class TestFolder {
 public:
  explicit TestFolder(const std::string& name) {
    static const std::filesystem::path root = std::filesystem::current_path() / "zv_standin_tmp";
    std::error_code ec;
    path_ = root / name;
    std::filesystem::remove_all(path_, ec);
    std::filesystem::create_directories(path_, ec);
  }
  ~TestFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  std::string Path() const { return path_.string(); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

  // Copies a built library (its path as the build gives it) into the folder under `name`.
  std::string Install(const std::string& built, const std::string& name) const {
    std::error_code ec;
    std::filesystem::copy_file(NativePath(built), path_ / name, std::filesystem::copy_options::overwrite_existing, ec);
    return File(name);
  }
  bool Write(const std::string& name, const std::string& data) const { return WriteFileBytes(File(name), data); }
  std::string Read(const std::string& name) const { return ReadFileBytes(File(name)); }
  // The journal of the register installed as `base` + the library suffix.
  std::vector<JournalEntry> Journal(const std::string& base) const { return ParseJournal(Read(base + ".journal")); }
  void ClearJournal(const std::string& base) const {
    std::error_code ec;
    std::filesystem::remove(path_ / (base + ".journal"), ec);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace zvtest
