// The one seam between the library and the operating system.
//
// Every service of Windows (or of POSIX on the Linux development build) that the portable code needs goes
// through `Env`: time and sleep, files and folders, the module's own path, dynamic loading, the system ini
// reader, the version resource, text conversion. `Env::Default()` is the real one for the platform the
// library was built for (env_windows.cpp or env_posix.cpp). Tests install their own with `SetEnv` (usually
// an `EnvWrapper` that overrides a few calls) to move the clock, count sleeps or inject faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zplat {

// An open file. Invalid while closed; the value itself is the platform's.
using FileHandle = intptr_t;
constexpr FileHandle kInvalidFile = -1;

// The Windows error numbers the portable code looks at. The POSIX backend maps its own errors onto them.
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorSharingViolation = 32;
constexpr uint32_t kErrorDiskFull = 112;

// A GUID as the platform keeps it: its text form shows the three numbers in hexadecimal, then the bytes.
struct Guid {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(Guid) == 16, "a GUID is 16 bytes");

class Env {
 public:
  Env() = default;
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;
  virtual ~Env();

  // The real environment of this build. Never freed.
  static Env* Default();

  // ---- time ----
  // Local date and time as days since 30 December 1899, the fraction being the time of day.
  virtual double Now() = 0;
  // Milliseconds since the system started, wrapping at 2^32.
  virtual uint32_t TickCount() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
  // The user locale's short date and long time texts of a moment (a day number as `Now` gives it).
  virtual std::string ShortDateText(double when) = 0;
  virtual std::string LongTimeText(double when) = 0;

  // ---- process ----
  virtual uint32_t CurrentThreadId() = 0;
  // Total minus available virtual address space of the process, in bytes.
  virtual int32_t UsedVirtualMemory() = 0;
  // Full file name of the module that holds this code (the library, or a test program linking it).
  virtual std::string ModuleFileName() = 0;
  // An identity of that module, compared to tell which module created an object.
  virtual uintptr_t ModuleInstance() = 0;
  virtual std::string GetCurrentDir() = 0;
  virtual bool ChangeDirectory(const std::string& dir) = 0;

  // ---- files and folders ----
  virtual bool DirectoryExists(const std::string& path) = 0;
  virtual bool FileExists(const std::string& path) = 0;
  // Makes one folder level; false when it cannot be made (also when its parent is missing).
  virtual bool MakeDirectory(const std::string& path) = 0;
  virtual bool RemoveFile(const std::string& path) = 0;
  // Removes an empty folder.
  virtual bool RemoveFolder(const std::string& path) = 0;
  // Names (without folder) of the plain files in `dir` whose names end in `suffix`, case ignored.
  virtual std::vector<std::string> ListFiles(const std::string& dir, const std::string& suffix) = 0;
  // Reads a whole file; false when it cannot be opened or read.
  virtual bool ReadWholeFile(const std::string& path, std::string& data) = 0;
  // Creates or replaces a file with `data`, whole or not at all: false on any failure, and then the file
  // holds what it held before and `reason` holds the system's message for what failed (8-bit text, without
  // a closing full stop). The data goes first to the file named by `PartFileName`, then takes the file's
  // place.
  virtual bool WriteWholeFile(const std::string& path, const std::string& data, std::string& reason) = 0;
  // The same, for a caller that needs no reason.
  bool WriteWholeFile(const std::string& path, const std::string& data) {
    std::string reason;
    return WriteWholeFile(path, data, reason);
  }

  // A file held for writing by one writer at a time: a second writer, in this or another process, fails
  // with kErrorSharingViolation, while readers may still read it. `append` keeps what the file holds
  // (else it is emptied once held); `writeThrough` asks for writes to reach the disk before they return.
  virtual FileHandle OpenShared(const std::string& path, bool append, bool writeThrough, uint32_t& error) = 0;
  virtual bool SeekEnd(FileHandle f) = 0;
  virtual bool Write(FileHandle f, const void* data, size_t size) = 0;
  virtual bool Flush(FileHandle f) = 0;
  virtual bool Close(FileHandle f) = 0;

  // ---- configuration ----
  // The system's private-profile reader: the value of Key in Section of FileName with surrounding quotes
  // removed, at most 2047 characters; false when the key is not found. A file name without a folder is
  // looked for in the system folder, as Windows does.
  virtual bool ProfileString(const std::string& file, const std::string& section, const std::string& key,
                             std::string& value) = 0;
  // The section's lines as "key=value", in file order; empty when the section is missing or empty.
  virtual std::vector<std::string> ProfileSection(const std::string& file, const std::string& section) = 0;
  // The same two answers for a file that the caller has just read whole with ReadWholeFile (`data`, nullptr
  // when it could not be read). Where the system reader is a parse of the file (POSIX), one read of the file
  // so serves both ini readers; the Windows reader reads the file itself.
  virtual bool ProfileStringIn(const std::string& file, const std::string* data, const std::string& section,
                               const std::string& key, std::string& value) = 0;
  virtual std::vector<std::string> ProfileSectionIn(const std::string& file, const std::string* data,
                                                    const std::string& section) = 0;

  // The four product-version numbers of this module (major, minor, release, build); false when it has none.
  virtual bool ProductVersion(uint16_t parts[4]) = 0;

  // ---- identity ----
  // A new GUID: the system's own on Windows; 16 random bytes of the system's random source with the
  // version-4 and variant bits set on Linux. False when none can be made.
  virtual bool NewGuid(Guid& guid) = 0;

  // ---- dynamic loading ----
  virtual void* LoadModule(const std::string& name) = 0;
  virtual void* FindSymbol(void* lib, const std::string& name) = 0;
  virtual void UnloadModule(void* lib) = 0;

  // ---- idle timer ----
  // A window-less timer of the calling thread, started when the library is loaded and killed at unload. Its
  // ticks arrive only while that thread dispatches messages and have no work to do. Nothing on POSIX.
  virtual void StartIdleTimer(uint32_t ms) = 0;
  virtual void StopIdleTimer() = 0;

  // ---- text ----
  // windows-1251 to UTF-8 and back; a character that windows-1251 lacks becomes "?".
  virtual std::string AnsiToUtf8(const std::string& text) = 0;
  virtual std::string Utf8ToAnsi(const std::string& text) = 0;
};

// Forwards every call to another Env, so that a test overrides only what it needs.
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env* target) : target_(target) {}
  Env* target() const { return target_; }

  double Now() override { return target_->Now(); }
  uint32_t TickCount() override { return target_->TickCount(); }
  void SleepMs(uint32_t ms) override { target_->SleepMs(ms); }
  std::string ShortDateText(double when) override { return target_->ShortDateText(when); }
  std::string LongTimeText(double when) override { return target_->LongTimeText(when); }
  uint32_t CurrentThreadId() override { return target_->CurrentThreadId(); }
  int32_t UsedVirtualMemory() override { return target_->UsedVirtualMemory(); }
  std::string ModuleFileName() override { return target_->ModuleFileName(); }
  uintptr_t ModuleInstance() override { return target_->ModuleInstance(); }
  std::string GetCurrentDir() override { return target_->GetCurrentDir(); }
  bool ChangeDirectory(const std::string& d) override { return target_->ChangeDirectory(d); }
  bool DirectoryExists(const std::string& p) override { return target_->DirectoryExists(p); }
  bool FileExists(const std::string& p) override { return target_->FileExists(p); }
  bool MakeDirectory(const std::string& p) override { return target_->MakeDirectory(p); }
  bool RemoveFile(const std::string& p) override { return target_->RemoveFile(p); }
  bool RemoveFolder(const std::string& p) override { return target_->RemoveFolder(p); }
  std::vector<std::string> ListFiles(const std::string& d, const std::string& s) override {
    return target_->ListFiles(d, s);
  }
  bool ReadWholeFile(const std::string& p, std::string& data) override { return target_->ReadWholeFile(p, data); }
  using Env::WriteWholeFile;
  bool WriteWholeFile(const std::string& p, const std::string& data, std::string& reason) override {
    return target_->WriteWholeFile(p, data, reason);
  }
  FileHandle OpenShared(const std::string& p, bool append, bool writeThrough, uint32_t& error) override {
    return target_->OpenShared(p, append, writeThrough, error);
  }
  bool SeekEnd(FileHandle f) override { return target_->SeekEnd(f); }
  bool Write(FileHandle f, const void* data, size_t size) override { return target_->Write(f, data, size); }
  bool Flush(FileHandle f) override { return target_->Flush(f); }
  bool Close(FileHandle f) override { return target_->Close(f); }
  bool ProfileString(const std::string& f, const std::string& s, const std::string& k,
                     std::string& v) override {
    return target_->ProfileString(f, s, k, v);
  }
  std::vector<std::string> ProfileSection(const std::string& f, const std::string& s) override {
    return target_->ProfileSection(f, s);
  }
  bool ProfileStringIn(const std::string& f, const std::string* d, const std::string& s, const std::string& k,
                       std::string& v) override {
    return target_->ProfileStringIn(f, d, s, k, v);
  }
  std::vector<std::string> ProfileSectionIn(const std::string& f, const std::string* d, const std::string& s) override {
    return target_->ProfileSectionIn(f, d, s);
  }
  bool ProductVersion(uint16_t parts[4]) override { return target_->ProductVersion(parts); }
  bool NewGuid(Guid& g) override { return target_->NewGuid(g); }
  void* LoadModule(const std::string& n) override { return target_->LoadModule(n); }
  void* FindSymbol(void* lib, const std::string& n) override { return target_->FindSymbol(lib, n); }
  void UnloadModule(void* lib) override { target_->UnloadModule(lib); }
  void StartIdleTimer(uint32_t ms) override { target_->StartIdleTimer(ms); }
  void StopIdleTimer() override { target_->StopIdleTimer(); }
  std::string AnsiToUtf8(const std::string& t) override { return target_->AnsiToUtf8(t); }
  std::string Utf8ToAnsi(const std::string& t) override { return target_->Utf8ToAnsi(t); }

 private:
  Env* target_;
};

// The environment the library uses now: Env::Default() unless a test has set another.
Env* GetEnv();
// Makes `env` current (nullptr restores the default) and answers the previous one; the caller keeps ownership.
Env* SetEnv(Env* env);

// Days since 30 December 1899 for a calendar date and time (proleptic Gregorian), and back.
double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
// A moment from its date (EncodeDateTime at midnight) and the milliseconds into that day.
double MomentOf(double date, double dayMs);
struct DateTimeParts {
  int year, month, day, hour, minute, second, msec;
};
DateTimeParts DecodeDateTime(double when);
// The second of a moment as DecodeDateTime counts it: the day number and the second of that day (86400 when
// the milliseconds round up into the next day). Moments of one second have the same date and time texts.
struct MomentSecond {
  double day;
  int32_t second;
  bool operator==(const MomentSecond&) const = default;
};
MomentSecond SecondOf(double when);

// The 38-character text form of a GUID: "{", then 8, 4, 4, 4 and 12 upper-case hexadecimal digits joined by
// "-", then "}".
std::string GuidToString(const Guid& guid);

// The folder separator of this platform's paths ("\" on Windows, "/" on Linux).
#ifdef _WIN32
constexpr char kPathDelim = '\\';
#else
constexpr char kPathDelim = '/';
#endif
// The file name of the database client library, loaded by the database access on first need.
#ifdef _WIN32
inline constexpr char kIBClientLibraryName[] = "gds32.dll";
#else
inline constexpr char kIBClientLibraryName[] = "libfbclient.so.2";
#endif
// The file beside `path` that `WriteWholeFile` writes first: the same name with its last character replaced
// by "~" ("_" when it is "~" already). No longer than the file's own name, so that every name the system
// takes can be written; files whose names differ before their last character (such as "a.xml" and
// "b.xml") never share it.
std::string PartFileName(const std::string& path);
// Whether a character ends the folder part of a path ("\" or ":" on Windows, "/" on Linux).
bool IsFolderEnd(char c);
// Whether a file name is absolute: it holds ":" on Windows, it begins with "/" on Linux.
bool IsAbsolutePath(const std::string& name);

}  // namespace zplat
