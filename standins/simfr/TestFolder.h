// Test helpers around the simulated register: a fresh folder for each test, copies of built libraries
// under chosen names, scenario and ini files written into it, libraries loaded from it, journals read back,
// whether a library is still loaded, and other programs run.
// Used by the stand-in's own tests and by the end-to-end tests of the bridge library; the demo host reads
// the journals with ReadFileBytes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/wait.h>
#endif

#include "standins/simfr/Journal.h"

namespace simfr {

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

// A loaded library, unloaded at the end of its scope.
class Module {
 public:
  explicit Module(const std::string& path) {
#if defined(_WIN32)
    handle_ = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
#else
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
  }
  ~Module() { Unload(); }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  bool Loaded() const { return handle_ != nullptr; }
  void* Handle() const { return handle_; }
  void* Find(const char* name) const {
    if (!handle_) return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
    return dlsym(handle_, name);
#endif
  }
  // An export by its ordinal; only Windows libraries have them.
  void* FindOrdinal(int ordinal) const {
#if defined(_WIN32)
    if (!handle_) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), MAKEINTRESOURCEA(ordinal)));
#else
    (void)ordinal;
    return nullptr;
#endif
  }
  template <typename Fn>
  Fn Get(const char* name) const {
    return reinterpret_cast<Fn>(Find(name));
  }
  void Unload() {
    if (!handle_) return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
    handle_ = nullptr;
  }

 private:
  void* handle_ = nullptr;
};

// Whether the library of that path is loaded in this process now.
inline bool IsLoaded(const std::string& path) {
#if defined(_WIN32)
  return GetModuleHandleA(path.c_str()) != nullptr;
#else
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
#endif
}

// Runs a command line and answers the program's exit code (128 + the signal when a signal ended it).
inline int RunProgram(const std::string& commandLine) {
  std::fflush(nullptr);
  int status = std::system(commandLine.c_str());
#if defined(_WIN32)
  return status;
#else
  if (status == -1) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#endif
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

#if defined(_WIN32)
inline constexpr char kLibSuffix[] = ".dll";
#else
inline constexpr char kLibSuffix[] = ".so";
#endif

}  // namespace simfr
