// The system calls of the receipt benchmark's floor, made directly: no buffering, no case search, no
// conversion of names. Each routine is one step that the bridge library cannot avoid: a folder tested, a
// file read whole, a file replaced by one written beside it and renamed, a file removed, a log line written
// with one call, and the process's CPU time. Used by tests/receipt_bench.cpp.
#pragma once

#include <cstddef>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

namespace benchfloor {

#if defined(_WIN32)

inline bool FolderExists(const char* path) {
  DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The whole file into `data`, whose memory is kept from call to call.
inline bool ReadAll(const char* path, std::string& data) {
  data.clear();
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  char buf[65536];
  DWORD n = 0;
  bool ok;
  while ((ok = ReadFile(h, buf, sizeof buf, &n, nullptr)) && n > 0) data.append(buf, n);
  CloseHandle(h);
  return ok;
}

inline bool ReplaceBeside(const char* path, const char* part, const char* data, size_t size) {
  HANDLE h = CreateFileA(part, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  bool ok = WriteFile(h, data, static_cast<DWORD>(size), &n, nullptr) && n == size;
  ok = CloseHandle(h) && ok;
  return ok && MoveFileExA(part, path, MOVEFILE_REPLACE_EXISTING);
}

inline bool Remove(const char* path) { return DeleteFileA(path); }

class LogFile {
 public:
  explicit LogFile(const char* path)
      : h_(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr)) {
    if (h_ != INVALID_HANDLE_VALUE) SetFilePointer(h_, 0, nullptr, FILE_END);
  }
  ~LogFile() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  bool Open() const { return h_ != INVALID_HANDLE_VALUE; }
  void Write(const char* data, size_t size) {
    DWORD n = 0;
    WriteFile(h_, data, static_cast<DWORD>(size), &n, nullptr);
  }

 private:
  HANDLE h_;
};

inline double CpuSeconds() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  auto seconds = [](const FILETIME& t) {
    return static_cast<double>(static_cast<unsigned long long>(t.dwHighDateTime) << 32 | t.dwLowDateTime) * 1e-7;
  };
  return seconds(kernel) + seconds(user);
}

#else

inline bool FolderExists(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The whole file into `data`, whose memory is kept from call to call: its size first, then one read.
inline bool ReadAll(const char* path, std::string& data) {
  data.clear();
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  if (ok) {
    data.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < data.size()) {
      ssize_t n = ::read(fd, &data[got], data.size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    data.resize(got);
  }
  ::close(fd);
  return ok;
}

inline bool ReplaceBeside(const char* path, const char* part, const char* data, size_t size) {
  int fd = ::open(part, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = ::write(fd, data, size) == static_cast<ssize_t>(size);
  ok = ::close(fd) == 0 && ok;
  return ok && ::rename(part, path) == 0;
}

inline bool Remove(const char* path) { return ::unlink(path) == 0; }

class LogFile {
 public:
  explicit LogFile(const char* path) : fd_(::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666)) {}
  ~LogFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  bool Open() const { return fd_ >= 0; }
  void Write(const char* data, size_t size) {
    if (::write(fd_, data, size) < 0) return;  // as the library's log, a failing write is not examined
  }

 private:
  int fd_;
};

inline double CpuSeconds() {
  struct timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

#endif

}  // namespace benchfloor
