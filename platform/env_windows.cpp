// The Win32 backend of Env: the real platform of the product.
#include <windows.h>
#include <objbase.h>

#include <new>
#include <string>
#include <vector>

#include "platform/Env.h"

namespace zplat {
namespace {

// Implements the platform calls of Env over the ANSI Win32 API and hands out the one instance
// through Env::Default. The free helpers convert dates and code pages for the class, while
// OwnModule and WriteAll inside it serve the module and file methods. File handles travel as
// FileHandle values cast to and from HANDLE, so the caller owns each open file and must close it.
// The object's own state is the idle timer id; the other methods work from their arguments and the
// system.
SYSTEMTIME ToSystemTime(double when) {
  DateTimeParts p = DecodeDateTime(when);
  SYSTEMTIME st{};
  // Win32 date formatting accepts years from 1601 on, so an earlier year is raised to that floor.
  st.wYear = static_cast<WORD>(p.year < 1601 ? 1601 : p.year);
  st.wMonth = static_cast<WORD>(p.month);
  st.wDay = static_cast<WORD>(p.day);
  st.wHour = static_cast<WORD>(p.hour);
  st.wMinute = static_cast<WORD>(p.minute);
  st.wSecond = static_cast<WORD>(p.second);
  st.wMilliseconds = static_cast<WORD>(p.msec);
  // Day of the week, for formats that show it: 30 December 1899 was a Saturday.
  long days = static_cast<long>(when);
  // SYSTEMTIME counts days from Sunday as 0. Day 0 gives 13 % 7 = 6, Saturday; day -1 gives 12 % 7
  // = 5, Friday. The added 7 keeps the remainder of a negative day from going below zero.
  st.wDayOfWeek = static_cast<WORD>(((days % 7) + 7 + 6) % 7);
  return st;
}

// Goes through UTF-16, calling each API twice: first without a buffer to measure, then to fill.
// Lengths are passed explicitly, so no terminator is counted or stored. Empty input and a failed
// measurement both give an empty string.
std::string Convert(const std::string& text, UINT from, UINT to) {
  if (text.empty()) return std::string();
  int wide = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (wide <= 0) return std::string();
  std::vector<wchar_t> w(static_cast<size_t>(wide));
  MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), w.data(), wide);
  // WideCharToMultiByte rejects a default character when the target is UTF-8, so "?" is supplied
  // just for the other code pages.
  const char* fallback = to == CP_UTF8 ? nullptr : "?";
  int n = WideCharToMultiByte(to, 0, w.data(), wide, nullptr, 0, fallback, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(to, 0, w.data(), wide, out.data(), n, fallback, nullptr);
  return out;
}

class WindowsEnv final : public Env {
 public:
  double Now() override {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return EncodeDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
  }
  uint32_t TickCount() override { return GetTickCount(); }
  void SleepMs(uint32_t ms) override { Sleep(ms); }
  std::string ShortDateText(double when) override {
    SYSTEMTIME st = ToSystemTime(when);
    char buf[128];
    int n = GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buf, sizeof buf);
    // The returned count includes the terminator and is 0 on failure, when buf holds nothing
    // usable.
    return n > 0 ? std::string(buf) : std::string();
  }
  std::string LongTimeText(double when) override {
    SYSTEMTIME st = ToSystemTime(when);
    char buf[128];
    int n = GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, buf, sizeof buf);
    return n > 0 ? std::string(buf) : std::string();
  }

  uint32_t CurrentThreadId() override { return GetCurrentThreadId(); }
  int32_t UsedVirtualMemory() override {
    MEMORYSTATUS ms{};
    ms.dwLength = sizeof ms;
    GlobalMemoryStatus(&ms);
    return static_cast<int32_t>(ms.dwTotalVirtual - ms.dwAvailVirtual);
  }
  std::string ModuleFileName() override {
    char buf[1024] = {};
    DWORD n = GetModuleFileNameA(OwnModule(), buf, sizeof buf);
    // A path that does not fit makes n equal the buffer size; it is then cut to 1023 characters.
    return std::string(buf, n < sizeof buf ? n : sizeof buf - 1).c_str();
  }
  uintptr_t ModuleInstance() override { return reinterpret_cast<uintptr_t>(OwnModule()); }
  std::string GetCurrentDir() override {
    char buf[MAX_PATH * 2];
    DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
    // For a buffer that is too small the call returns the size it needs, not a length, hence the
    // upper bound on n.
    return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
  }
  bool ChangeDirectory(const std::string& dir) override { return SetCurrentDirectoryA(dir.c_str()) != 0; }

  bool DirectoryExists(const std::string& path) override {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
  }
  bool FileExists(const std::string& path) override {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
  }
  bool MakeDirectory(const std::string& path) override { return CreateDirectoryA(path.c_str(), nullptr) != 0; }
  bool RemoveFile(const std::string& path) override { return DeleteFileA(path.c_str()) != 0; }
  bool RemoveFolder(const std::string& path) override { return RemoveDirectoryA(path.c_str()) != 0; }
  std::vector<std::string> ListFiles(const std::string& dir, const std::string& suffix) override {
    std::vector<std::string> names;
    std::string base = dir.empty() ? std::string() : dir;
    if (!base.empty() && base.back() != '\\' && base.back() != ':') base += '\\';
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((base + "*" + suffix).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
  }
  bool ReadWholeFile(const std::string& path, std::string& data) override {
    data.clear();
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    char buf[65536];
    DWORD got = 0;
    bool ok = true;
    for (;;) {
      if (!::ReadFile(h, buf, sizeof buf, &got, nullptr)) {
        ok = false;
        break;
      }
      if (got == 0) break;
      data.append(buf, got);
    }
    CloseHandle(h);
    return ok;
  }
  bool WriteWholeFile(const std::string& path, const std::string& data, std::string& reason) override {
    // Written beside the file and put in its place only when whole, so that a disk filling up in the
    // middle of the write leaves the file as it was.
    const std::string part = PartFileName(path);
    HANDLE h = CreateFileA(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      reason = ErrorMessage(GetLastError());
      return false;
    }
    bool ok = WriteAll(h, data.data(), data.size());
    DWORD error = ok ? 0 : GetLastError();
    if (!CloseHandle(h) && ok) {
      ok = false;
      error = GetLastError();
    }
    if (ok && MoveFileExA(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    if (ok) error = GetLastError();
    DeleteFileA(part.c_str());
    reason = ErrorMessage(error);
    return false;
  }

  FileHandle OpenShared(const std::string& path, bool append, bool writeThrough, uint32_t& error) override {
    error = 0;
    // Appending keeps the contents but still starts at offset 0, so SeekEnd must come before the
    // first write. Without append an existing file is emptied. Others may read the file meanwhile
    // but not open it for writing.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           append ? OPEN_ALWAYS : CREATE_ALWAYS, writeThrough ? FILE_FLAG_WRITE_THROUGH : 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      error = GetLastError();
      return kInvalidFile;
    }
    return reinterpret_cast<FileHandle>(h);
  }
  bool SeekEnd(FileHandle f) override {
    return SetFilePointer(reinterpret_cast<HANDLE>(f), 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER;
  }
  bool Write(FileHandle f, const void* data, size_t size) override {
    return WriteAll(reinterpret_cast<HANDLE>(f), static_cast<const char*>(data), size);
  }
  bool Flush(FileHandle f) override { return FlushFileBuffers(reinterpret_cast<HANDLE>(f)) != 0; }
  bool Close(FileHandle f) override { return f != kInvalidFile && CloseHandle(reinterpret_cast<HANDLE>(f)) != 0; }

  bool ProfileString(const std::string& file, const std::string& section, const std::string& key,
                     std::string& value) override {
    // A default that no file holds tells a missing key from an empty one.
    static const char kMissing[] = "\x01\x02zv-missing\x02\x01";
    char buf[2048];
    DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), kMissing, buf, sizeof buf, file.c_str());
    std::string v(buf, n);
    // A missing key leaves value as the caller set it; a key present with no text sets it to
    // empty.
    if (v == kMissing) return false;
    value = v;
    return true;
  }
  std::vector<std::string> ProfileSection(const std::string& file, const std::string& section) override {
    std::vector<std::string> out;
    std::vector<char> keys(65536);
    // A null key name asks for all key names of the section, each ended by a zero byte.
    DWORD n = GetPrivateProfileStringA(section.c_str(), nullptr, "", keys.data(), static_cast<DWORD>(keys.size()),
                                       file.c_str());
    // With keys A and BC the buffer holds A, 0, B, C, 0 and n is 5; i goes 0, 2, 5 and the loop
    // ends.
    for (DWORD i = 0; i < n;) {
      std::string key(keys.data() + i);
      i += static_cast<DWORD>(key.size()) + 1;
      if (key.empty()) break;
      std::string value;
      ProfileString(file, section, key, value);
      out.push_back(key + "=" + value);
    }
    return out;
  }

  // The system's reader reads the file itself.
  bool ProfileStringIn(const std::string& file, const std::string*, const std::string& section,
                       const std::string& key, std::string& value) override {
    return ProfileString(file, section, key, value);
  }
  std::vector<std::string> ProfileSectionIn(const std::string& file, const std::string*,
                                            const std::string& section) override {
    return ProfileSection(file, section);
  }

  bool ProductVersion(uint16_t parts[4]) override {
    std::string path = ModuleFileName();
    DWORD dummy = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &dummy);
    if (size == 0) return false;
    std::vector<char> info(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, info.data())) return false;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    // The root block is the fixed version record. The pointer leads into info, which must stay
    // alive while it is read.
    if (!VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &len) || !fixed) return false;
    // Each 32-bit half packs two numbers, high word first: 0x00020005 gives 2 and 5.
    parts[0] = HIWORD(fixed->dwProductVersionMS);
    parts[1] = LOWORD(fixed->dwProductVersionMS);
    parts[2] = HIWORD(fixed->dwProductVersionLS);
    parts[3] = LOWORD(fixed->dwProductVersionLS);
    return true;
  }

  bool NewGuid(Guid& guid) override {
    GUID g;
    if (FAILED(CoCreateGuid(&g))) return false;
    guid.Data1 = g.Data1;
    guid.Data2 = g.Data2;
    guid.Data3 = g.Data3;
    for (int i = 0; i < 8; ++i) guid.Data4[i] = g.Data4[i];
    return true;
  }

  void* LoadModule(const std::string& name) override { return reinterpret_cast<void*>(LoadLibraryA(name.c_str())); }
  void* FindSymbol(void* lib, const std::string& name) override {
    return lib ? reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(lib), name.c_str())) : nullptr;
  }
  void UnloadModule(void* lib) override {
    if (lib) ::FreeLibrary(static_cast<HMODULE>(lib));
  }

  void StartIdleTimer(uint32_t ms) override {
    // Without a window, SetTimer picks a new id each time, so the old timer must be stopped or it
    // would run on with its id lost.
    StopIdleTimer();
    // With no window and no callback, WM_TIMER goes to the message queue of the calling thread,
    // which has to pump messages to see it.
    idleTimer_ = ::SetTimer(nullptr, 0, ms, nullptr);
  }
  void StopIdleTimer() override {
    if (idleTimer_) ::KillTimer(nullptr, idleTimer_);
    idleTimer_ = 0;
  }

  // Ansi here is fixed to code page 1251, whatever the system's own ANSI page is. In the other
  // direction, characters that 1251 lacks may come out as "?".
  std::string AnsiToUtf8(const std::string& text) override { return Convert(text, 1251, CP_UTF8); }
  std::string Utf8ToAnsi(const std::string& text) override { return Convert(text, CP_UTF8, 1251); }

 private:
  // Zero means that no timer is running.
  UINT_PTR idleTimer_ = 0;

  static HMODULE OwnModule() {
    HMODULE h = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&OwnModule), &h);
    return h;
  }
  // The system's message for an error number in windows-1251, without the line end and the full stop
  // that close it.
  static std::string ErrorMessage(DWORD error) {
    wchar_t buf[512];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, buf,
                             sizeof buf / sizeof buf[0], nullptr);
    while (n > 0 && (buf[n - 1] <= L' ' || buf[n - 1] == L'.')) --n;
    if (n == 0) return "System error " + std::to_string(error);
    int size = WideCharToMultiByte(1251, 0, buf, static_cast<int>(n), nullptr, 0, "?", nullptr);
    std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(1251, 0, buf, static_cast<int>(n), text.data(), size, "?", nullptr);
    return text;
  }
  static bool WriteAll(HANDLE h, const char* p, size_t n) {
    while (n > 0) {
      DWORD w = 0;
      if (!::WriteFile(h, p, static_cast<DWORD>(n), &w, nullptr) || w == 0) return false;
      p += w;
      n -= w;
    }
    return true;
  }
};

}  // namespace

Env* Env::Default() {
  // In static storage and never destroyed: it serves to the very last call of an unload, and leaves nothing
  // on the heap when the library is unloaded.
  alignas(WindowsEnv) static unsigned char storage[sizeof(WindowsEnv)];
  // The static pointer makes the construction happen once, on the first call, and having no
  // destructor it leaves nothing to run at exit.
  static WindowsEnv* env = new (storage) WindowsEnv;
  return env;
}

}  // namespace zplat
