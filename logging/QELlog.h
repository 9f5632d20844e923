// The system's one diagnostic channel: levelled, stamped text lines written to a rotating log file.
//
// `aTLog` filters and composes lines and serialises their output; `aTLogFile` writes them into a file that
// it names by month, day or hour and rotates; `aTLogCon` writes to standard output and `aTLogNull` nowhere.
// The database access and the fiscal bridge reach the one process-wide log through `GetGlobalLog` and write
// with `Error`, `Info`, `Detail` and `Debug`, which accept a null log and then do nothing. The library's
// start-up (`StartUp`) creates that log from the "LOG" section of the library's own ini file.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/Env.h"

// Stamp fields, in the order in which a stamp shows them.
enum : int32_t {
  kStampLevel = 1,
  kStampDate = 16,
  kStampTime = 32,
  kStampOSTime = 256,
  kStampAppTime = 512,
  kStampElapsedTime = 1024,
  kStampThreadID = 4096,
  kStampMemUsage = 8192,
  kStampMemDelta = 16384,
};

class aTLog {
 public:
  aTLog();
  aTLog(const aTLog&) = delete;
  aTLog& operator=(const aTLog&) = delete;
  virtual ~aTLog();

  // Writes Msg when the level filter lets it pass; answers Msg, or "" when it was filtered out.
  std::string Log(const std::string& Msg, int8_t Level);
  // The write path without the filter; never lets an error out.
  std::string WriteLine(const std::string& Msg, int8_t Level);
  std::string BuildStamp(int32_t Kind, int8_t Level);
  // One framed line of exactly 79 visible characters; answers it with its line end.
  std::string WriteBanner(const std::string& Title, char Fill);

  void SetMsgLevel(int8_t Level);
  void SetDebugLevel(uint8_t Level);
  void SetStampKind(int32_t Kind);
  void SetStampBit(int32_t Bit, bool On);
  void SetThreadIdStamp(bool On) { SetStampBit(kStampThreadID, On); }

  void Lock() { CritSect.lock(); }
  void Unlock() { CritSect.unlock(); }
  void DoFlush() { Flush(); }

  virtual void BeforeWrite(const std::string& Msg, int8_t Level);
  virtual void AfterWrite(const std::string& Msg, int8_t Level);
  virtual void WriteText(const std::string& Text);
  virtual void Flush();
  virtual bool Close();

  int8_t MsgLevel = 3;
  uint8_t DebugLevel = 0;
  int32_t StampKind = kStampLevel | kStampDate | kStampTime;
  bool StampOn = true;
  uint32_t LastTick = 0;
  int32_t LastMem = 0;
  uintptr_t OwnerModule = 0;
  std::string LineEnd = "\r\n";
  bool AutoFlush = false;

 protected:
  std::recursive_mutex CritSect;
};

// The level calls: each may be given a null log and then answers "" and writes nothing.
std::string Log(aTLog* L, const std::string& Msg, int8_t Level);
std::string Error(aTLog* L, const std::string& Msg);   // level 2
std::string Info(aTLog* L, const std::string& Msg);    // level 4
std::string Detail(aTLog* L, const std::string& Msg);  // level 5
std::string Debug(aTLog* L, const std::string& Msg);   // level 50

class aTLogFile : public aTLog {
 public:
  explicit aTLogFile(const std::string& Name);
  ~aTLogFile() override;

  // Opens the file (alternative names on a sharing violation); Name receives the name actually opened.
  // Raises EQEL (code 1) when no file can be opened.
  virtual bool Open(std::string& Name, bool Continuation, bool ComputeName);
  void WriteText(const std::string& Text) override;
  void Flush() override;
  bool Close() override;
  void WriteRaw(const std::string& Text);
  std::string CurrentFileName();
  std::string CurrentFileName(const std::string& Source);

  bool Append = true;
  bool DirectWrite = false;
  bool TryAnotherName = true;
  zplat::FileHandle Handle = zplat::kInvalidFile;
  std::string Name;
  std::string FileName;
  bool ByMonths = false;
  bool ByDays = false;
  bool ByHours = false;
  double NextRotation = 99999.0;
};

class aTLogCon : public aTLog {
 public:
  void WriteText(const std::string& Text) override;
};

class aTLogNull : public aTLog {
 public:
  void WriteText(const std::string& Text) override;
};

std::string ResolveLogFileName(const std::string& Name, bool ByMonths, bool ByDays, bool ByHours);

// The process-wide log.
aTLog* GetGlobalLog();
aTLog* SetGlobalLog(aTLog* Log);
bool FreeGlobalLog();

// Configuration from "LOG." keys.
extern const char* const kLogDefaultParams;
void ApplyLogParams(aTLogFile* Log, std::string Params);
std::string LogParamsFromIni(const std::string& IniFile, const std::string& Section);
std::string LogParamsFromLogSection(const std::string& IniFile);
aTLogFile* CreateLogFile(const std::string& Name, const std::string& Params);

// Runs when the library is loaded, after the support library's start-up; `ShutDown` at unload.
void StartUp();
void ShutDown();
