// The POSIX backend of Env, for the Linux development build.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#define _FILE_OFFSET_BITS 64
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <locale.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/Env.h"
#include "platform/FileNameCase.h"
#include "platform/asciicase_posix.h"
#include "platform/profile_posix.h"

namespace zplat {
namespace {

uint32_t MapErrno(int e) {
  switch (e) {
    case ENOENT: return kErrorPathNotFound;
    case EAGAIN:
#if EAGAIN != EWOULDBLOCK
    case EWOULDBLOCK:
#endif
      return kErrorSharingViolation;
    case ENOSPC: return kErrorDiskFull;
    default: return kErrorAccessDenied;
  }
}

// The name as given first: the case search runs only when nothing of that name exists, since an entry of
// exactly that name wins it anyway. `op` answers false and leaves errno when it fails.
template <typename Op>
bool WithNameCase(const std::string& path, Op op) {
  if (op(path.c_str())) return true;
  if (errno != ENOENT && errno != ENOTDIR) return false;
  const std::string found = FindFileNameCase(path);
  return found != path && op(found.c_str());
}

int OpenExisting(const std::string& path, int flags) {
  int fd = -1;
  WithNameCase(path, [&fd, flags](const char* p) { return (fd = ::open(p, flags)) >= 0; });
  return fd;
}

// The whole of an open file into `data`, sized by the file so that a text whose memory is large enough
// already takes it without growing; a file that is not a plain one is read to its end in pieces.
bool ReadOpenFile(int fd, std::string& data) {
  struct stat st;
  const size_t want = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
  // The caller's text is resized, not emptied first: the read overwrites it, and only what the file holds
  // beyond its present size is filled before.
  data.resize(want);
  size_t got = 0;
  ssize_t n = 0;
  while (got < want && (n = ::read(fd, &data[got], want - got)) > 0) got += static_cast<size_t>(n);
  if (n < 0) return false;
  if (want > 0) {
    data.resize(got);  // a file that shrank meanwhile: what it held
    return true;
  }
  char buf[65536];
  while ((n = ::read(fd, buf, sizeof buf)) > 0) data.append(buf, static_cast<size_t>(n));
  return n == 0;
}

// A profile file's section as read from the disk, the file's name found as the file functions find it.
bool LoadProfileSection(const std::string& file, const std::string& section, std::vector<ProfileLine>& out) {
  if (IsInSystemFolder(file)) return false;
  int fd = OpenExisting(file, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string data;
  bool read = ReadOpenFile(fd, data);
  ::close(fd);
  return read && ParseProfileSection(data, section, out);
}

std::string Convert(const char* to, const char* from, const std::string& text) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  std::string out;
  out.reserve(text.size() * 2);
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char buf[1024];
  while (inLeft > 0) {
    char* o = buf;
    size_t oLeft = sizeof buf;
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buf, static_cast<size_t>(o - buf));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // A character the target lacks, or a broken sequence: "?" as Windows writes, then the next character.
      out += '?';
      size_t skip = 1;
      if (std::strcmp(from, "UTF-8") == 0) {
        unsigned char c = static_cast<unsigned char>(*in);
        if (c >= 0xC2 && c <= 0xF4) {
          size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
          size_t i = 1;
          while (i < len && i < inLeft && (static_cast<unsigned char>(in[i]) & 0xC0) == 0x80) ++i;
          skip = i;
        }
      }
      if (skip > inLeft) skip = inLeft;
      in += skip;
      inLeft -= skip;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

// The UTF-8 of every windows-1251 byte, as the converter gives it for that byte alone.
struct Cp1251Table {
  char bytes[256][4];
  uint8_t size[256];
};

const Cp1251Table& Cp1251ToUtf8() {
  static const Cp1251Table table = [] {
    Cp1251Table t{};
    for (int c = 0; c < 256; ++c) {
      std::string utf8 = Convert("UTF-8", "CP1251", std::string(1, static_cast<char>(c)));
      if (utf8.size() > sizeof t.bytes[c]) utf8 = "?";
      std::memcpy(t.bytes[c], utf8.data(), utf8.size());
      t.size[c] = static_cast<uint8_t>(utf8.size());
    }
    return t;
  }();
  return table;
}

locale_t NewUserLocale() {
  locale_t l = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  return l ? l : newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
}

// The user's locale of the date and time texts, made at the first text and freed with the library's
// statics: a host may load and unload the library many times in one process. A text asked for after that
// (a static of another unit that logs at its end) gets a locale of its own for the one call.
std::atomic<locale_t> g_userLocale{static_cast<locale_t>(0)};
std::atomic<bool> g_userLocaleFreed{false};

struct UserLocaleRelease {
  ~UserLocaleRelease() {
    g_userLocaleFreed.store(true);
    if (locale_t l = g_userLocale.exchange(static_cast<locale_t>(0))) freelocale(l);
  }
};

// The locale to format with; `own` is set when the caller must free it.
locale_t UserLocale(bool& own) {
  static UserLocaleRelease release;
  own = false;
  if (g_userLocaleFreed.load()) {
    own = true;
    return NewUserLocale();
  }
  locale_t l = g_userLocale.load();
  if (l) return l;
  locale_t made = NewUserLocale();
  if (g_userLocale.compare_exchange_strong(l, made)) return made;
  freelocale(made);  // another thread made it first
  return l;
}

std::string FormatMoment(double when, const char* fmt) {
  DateTimeParts p = DecodeDateTime(when);
  struct tm t {};
  t.tm_year = p.year - 1900;
  t.tm_mon = p.month - 1;
  t.tm_mday = p.day;
  t.tm_hour = p.hour;
  t.tm_min = p.minute;
  t.tm_sec = p.second;
  t.tm_isdst = -1;
  // Weekday and day of the year, for formats that show them.
  long days = static_cast<long>(when);
  t.tm_wday = static_cast<int>(((days % 7) + 7 + 6) % 7);  // 30 December 1899 was a Saturday
  char buf[128];
  bool own = false;
  locale_t loc = UserLocale(own);
  size_t n = loc ? strftime_l(buf, sizeof buf, fmt, &t, loc) : strftime(buf, sizeof buf, fmt, &t);
  if (own && loc) freelocale(loc);
  return std::string(buf, n);
}

// The calling thread's identifier once asked for. A child made by fork is a new thread of a new process:
// the thread that made it asks again there.
thread_local uint32_t g_threadId = 0;
void ForgetThreadId() { g_threadId = 0; }
const int g_forkHandler = pthread_atfork(nullptr, nullptr, ForgetThreadId);

class PosixEnv final : public Env {
 public:
  double Now() override {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    // The calendar conversion costs more than the rest of a log line; every reading within one second
    // shares the day number and the time of day that the first one worked out.
    struct Second {
      time_t secs = -1;
      double date = 0, dayMs = 0;
    };
    thread_local Second lastSecond;
    Second& last = lastSecond;
    if (ts.tv_sec != last.secs) {
      time_t secs = ts.tv_sec;
      struct tm t {};
      localtime_r(&secs, &t);
      last.date = EncodeDateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, 0, 0, 0, 0);
      last.dayMs = t.tm_hour * 3600000.0 + t.tm_min * 60000.0 + t.tm_sec * 1000.0;
      last.secs = secs;
    }
    return MomentOf(last.date, last.dayMs + static_cast<int>(ts.tv_nsec / 1000000));
  }
  uint32_t TickCount() override {
    struct timespec ts;
    clock_gettime(CLOCK_BOOTTIME, &ts);
    // The milliseconds of the second in 32 bits: a 64-bit division is a call of its own on a 32-bit target.
    return static_cast<uint32_t>(ts.tv_sec) * 1000u + static_cast<uint32_t>(ts.tv_nsec / 1000000);
  }
  void SleepMs(uint32_t ms) override {
    struct timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
  }
  std::string ShortDateText(double when) override { return FormatMoment(when, "%x"); }
  std::string LongTimeText(double when) override { return FormatMoment(when, "%X"); }

  uint32_t CurrentThreadId() override {
    // Asked for at every stamped log line; a thread's identifier never changes, so the system is asked once.
    if (g_threadId == 0) g_threadId = static_cast<uint32_t>(syscall(SYS_gettid));
    return g_threadId;
  }
  int32_t UsedVirtualMemory() override {
    int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buf[64] = {};
    ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return 0;
    unsigned long pages = std::strtoul(buf, nullptr, 10);
    return static_cast<int32_t>(static_cast<uint32_t>(pages * static_cast<unsigned long>(sysconf(_SC_PAGESIZE))));
  }
  std::string ModuleFileName() override {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ModuleAnchor), &info) || !info.dli_fname) return std::string();
    char real[4096];
    if (realpath(info.dli_fname, real)) return real;
    return info.dli_fname;
  }
  uintptr_t ModuleInstance() override {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ModuleAnchor), &info)) return 0;
    return reinterpret_cast<uintptr_t>(info.dli_fbase);
  }
  std::string GetCurrentDir() override {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
  }
  bool ChangeDirectory(const std::string& dir) override {
    return WithNameCase(dir, [](const char* p) { return ::chdir(p) == 0; });
  }

  bool DirectoryExists(const std::string& path) override {
    struct stat st;
    return WithNameCase(path, [&st](const char* p) { return ::stat(p, &st) == 0; }) && S_ISDIR(st.st_mode);
  }
  bool FileExists(const std::string& path) override {
    struct stat st;
    return WithNameCase(path, [&st](const char* p) { return ::stat(p, &st) == 0; }) && S_ISREG(st.st_mode);
  }
  // Making a name needs the case search first: a folder whose name differs only in case is the one meant.
  bool MakeDirectory(const std::string& path) override { return ::mkdir(FindFileNameCase(path).c_str(), 0777) == 0; }
  bool RemoveFile(const std::string& path) override {
    return WithNameCase(path, [](const char* p) { return ::unlink(p) == 0; });
  }
  bool RemoveFolder(const std::string& path) override {
    return WithNameCase(path, [](const char* p) { return ::rmdir(p) == 0; });
  }
  std::vector<std::string> ListFiles(const std::string& dir, const std::string& suffix) override {
    std::vector<std::string> names;
    std::string folder = dir.empty() ? std::string(".") : FindFileNameCase(dir);
    DIR* d = ::opendir(folder.c_str());
    if (!d) return names;
    std::string want = LowerAscii(suffix);
    while (struct dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n.size() < want.size() || LowerAscii(n.substr(n.size() - want.size())) != want) continue;
      struct stat st;
      if (::stat((folder + "/" + n).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(n);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
  }
  bool ReadWholeFile(const std::string& path, std::string& data) override {
    int fd = OpenExisting(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      data.clear();
      return false;
    }
    bool read = ReadOpenFile(fd, data);
    ::close(fd);
    if (!read) data.clear();
    return read;
  }
  bool WriteWholeFile(const std::string& path, const std::string& data, std::string& reason) override {
    // Written beside the file and put in its place only when whole, so that a disk filling up in the
    // middle of the write leaves the file as it was.
    const std::string target = FindFileNameCase(path);
    const std::string part = PartFileName(target);
    int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      reason = ErrorMessage(errno);
      return false;
    }
    bool ok = WriteAll(fd, data.data(), data.size());
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
      ok = false;
      error = errno;
    }
    if (ok && ::rename(part.c_str(), target.c_str()) == 0) return true;
    if (ok) error = errno;
    ::unlink(part.c_str());
    reason = ErrorMessage(error);
    return false;
  }

  FileHandle OpenShared(const std::string& path, bool append, bool writeThrough, uint32_t& error) override {
    error = 0;
    int fd = ::open(FindFileNameCase(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | (writeThrough ? O_SYNC : 0), 0666);
    if (fd < 0) {
      error = MapErrno(errno);
      return kInvalidFile;
    }
    // An open-file-description lock holds off every other writer, in this process too, while plain
    // readers still read: the share rule of the Windows log files.
    struct flock lk {};
    lk.l_type = F_WRLCK;
    lk.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lk) != 0) {
      int e = errno;
      ::close(fd);
      error = (e == EAGAIN || e == EACCES) ? kErrorSharingViolation : MapErrno(e);
      return kInvalidFile;
    }
    if (!append && ::ftruncate(fd, 0) != 0) {
      error = MapErrno(errno);
      ::close(fd);
      return kInvalidFile;
    }
    return static_cast<FileHandle>(fd);
  }
  bool SeekEnd(FileHandle f) override { return ::lseek(static_cast<int>(f), 0, SEEK_END) >= 0; }
  bool Write(FileHandle f, const void* data, size_t size) override {
    return WriteAll(static_cast<int>(f), static_cast<const char*>(data), size);
  }
  bool Flush(FileHandle f) override { return ::fsync(static_cast<int>(f)) == 0; }
  bool Close(FileHandle f) override { return f != kInvalidFile && ::close(static_cast<int>(f)) == 0; }

  bool ProfileString(const std::string& file, const std::string& section, const std::string& key,
                     std::string& value) override {
    std::vector<ProfileLine> lines;
    return LoadProfileSection(file, section, lines) && FindProfileKey(lines, key, value);
  }
  std::vector<std::string> ProfileSection(const std::string& file, const std::string& section) override {
    std::vector<ProfileLine> lines;
    if (!LoadProfileSection(file, section, lines)) return {};
    return ProfileSectionList(lines);
  }
  bool ProfileStringIn(const std::string& file, const std::string* data, const std::string& section,
                       const std::string& key, std::string& value) override {
    std::vector<ProfileLine> lines;
    return ProfileSectionOf(file, data, section, lines) && FindProfileKey(lines, key, value);
  }
  std::vector<std::string> ProfileSectionIn(const std::string& file, const std::string* data,
                                            const std::string& section) override {
    std::vector<ProfileLine> lines;
    if (!ProfileSectionOf(file, data, section, lines)) return {};
    return ProfileSectionList(lines);
  }

  bool ProductVersion(uint16_t parts[4]) override {
    // Linux libraries carry no version resource: the build's own version stands in for it.
    parts[0] = ZV_VERSION_MAJOR;
    parts[1] = ZV_VERSION_MINOR;
    parts[2] = ZV_VERSION_PATCH;
    parts[3] = ZV_VERSION_TWEAK;
    return true;
  }

  bool NewGuid(Guid& guid) override {
    uint8_t bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
      ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
    }
    std::memcpy(&guid, bytes, sizeof guid);
    // A random (version 4) GUID of the standard variant, as the Windows system makes them.
    guid.Data3 = static_cast<uint16_t>((guid.Data3 & 0x0FFF) | 0x4000);
    guid.Data4[0] = static_cast<uint8_t>((guid.Data4[0] & 0x3F) | 0x80);
    return true;
  }

  void* LoadModule(const std::string& name) override {
    bool bare = name.find('/') == std::string::npos;
    void* h = dlopen(bare ? name.c_str() : FindFileNameCase(name).c_str(), RTLD_NOW | RTLD_LOCAL);
    // Windows also looks in the current folder for a name without one.
    if (!h && bare) h = dlopen(FindFileNameCase("./" + name).c_str(), RTLD_NOW | RTLD_LOCAL);
    return h;
  }
  void* FindSymbol(void* lib, const std::string& name) override { return lib ? dlsym(lib, name.c_str()) : nullptr; }
  void UnloadModule(void* lib) override {
    if (lib) dlclose(lib);
  }

  // The idle timer has no work, and POSIX has no message loop for it to reach.
  void StartIdleTimer(uint32_t) override {}
  void StopIdleTimer() override {}

  std::string AnsiToUtf8(const std::string& text) override {
    // By a table, each byte's UTF-8 made once by the converter itself: every document goes down in UTF-8,
    // and a long receipt's costs the converter many times what the table costs.
    const Cp1251Table& table = Cp1251ToUtf8();
    size_t size = 0;
    for (unsigned char c : text) size += table.size[c];
    // Each byte's four table bytes copied whole and the unused ones overwritten by the next: the room for
    // the last one's is cut off at the end.
    std::string out(size + sizeof table.bytes[0], '\0');
    char* o = &out[0];
    for (unsigned char c : text) {
      std::memcpy(o, table.bytes[c], sizeof table.bytes[c]);
      o += table.size[c];
    }
    out.resize(size);
    return out;
  }
  std::string Utf8ToAnsi(const std::string& text) override { return Convert("CP1251", "UTF-8", text); }

 private:
  static void ModuleAnchor() {}
  // The system's message for an errno value, in the library's 8-bit text.
  std::string ErrorMessage(int error) {
    char buf[256];
    return Utf8ToAnsi(strerror_r(error, buf, sizeof buf));
  }
  static bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
      ssize_t w = ::write(fd, p, n);
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      p += w;
      n -= static_cast<size_t>(w);
    }
    return true;
  }
};

}  // namespace

Env* Env::Default() {
  // In static storage and never destroyed: it serves to the very last call of an unload, and leaves nothing
  // on the heap when the library is unloaded.
  alignas(PosixEnv) static unsigned char storage[sizeof(PosixEnv)];
  static PosixEnv* env = new (storage) PosixEnv;
  return env;
}

}  // namespace zplat
