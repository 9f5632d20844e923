/*
 * Turns ini settings into a parameter string, builds and opens a file log from it, and installs
 * that log for the whole process at library load. Settings pass through two layers of defaults:
 * those for ini files are filled in first, and the built-in ones are merged in when the parameters
 * are applied.
 */
#include <memory>
#include <string>
#include <vector>

#include "logging/QELlog.h"
#include "support/QELFiles.h"
#include "support/QELParamStr.h"
#include "support/QELstr.h"

const char* const kLogDefaultParams =
    "&LOG.NAME=QEL.LOG&LOG.DIRECTWRITE=0&LOG.APPEND=1&LOG.TRYANOTHERNAME=1&LOG.LEVEL=3&LOG.DEBUGLEVEL=0&LOG.STAMP=1&LOG.STAMPKIND=49&LOG.AUTOFLUSH=0&LOG.BYMONTHES=0&LOG.BYDAYS=0&LOG.BYHOURS=0";

namespace {

// The name with its last part's extension replaced by Ext (or Ext appended when it has none).
std::string ChangeFileExt(const std::string& Name, const std::string& Ext) {
  size_t start = FileNameStart(Name);
  size_t dot = Name.rfind('.');
  // A dot in a folder name is no extension: "C:\v1.2\app" gets Ext appended instead of being cut
  // at "v1".
  if (dot == std::string::npos || dot < start) return Name + Ext;
  return Name.substr(0, dot) + Ext;
}

std::string ExtractFileName(const std::string& Name) {
  size_t start = FileNameStart(Name);
  return Name.substr(start);
}

}  // namespace

void ApplyLogParams(aTLogFile* Log, std::string Params) {
  if (!Log) return;
  MergeParamsKeep(Params, kLogDefaultParams);
  // This field and the next two are read only by Open, so changing them on an open log has no
  // effect on the current file.
  Log->DirectWrite = GetParamBoolOrFalse(Params, "LOG.DIRECTWRITE");
  Log->Append = GetParamBoolOrFalse(Params, "LOG.APPEND");
  Log->TryAnotherName = GetParamBoolOrFalse(Params, "LOG.TRYANOTHERNAME");
  Log->SetMsgLevel(static_cast<int8_t>(GetParamIntOrZero(Params, "LOG.LEVEL") & 0xFF));
  Log->SetDebugLevel(static_cast<uint8_t>(GetParamIntOrZero(Params, "LOG.DEBUGLEVEL") & 0xFF));
  Log->StampOn = GetParamBoolOrFalse(Params, "LOG.STAMP");
  Log->SetStampKind(GetParamIntOrZero(Params, "LOG.STAMPKIND"));
  Log->AutoFlush = GetParamBoolOrFalse(Params, "LOG.AUTOFLUSH");
  // The rotation flags shape the next file name at once, but the time of the next rotation is
  // computed only in Open.
  Log->ByMonths = GetParamBoolOrFalse(Params, "LOG.BYMONTHES");
  Log->ByDays = GetParamBoolOrFalse(Params, "LOG.BYDAYS");
  Log->ByHours = GetParamBoolOrFalse(Params, "LOG.BYHOURS");
}

std::string LogParamsFromIni(const std::string& IniFile, const std::string& Section) {
  std::string result;
  std::vector<std::string> lines;
  TIniFile(IniFile).ReadSectionValues(Section, lines);
  for (const std::string& line : lines) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // The line is cut at its first "=", so a value may contain further ones: "NAME=a=b" sets
    // LOG.NAME to "a=b".
    SetParamStr(result, "LOG." + line.substr(0, eq), line.substr(eq + 1));
  }
  // The keys whose ini default differs from the built-in one, in this order.
  static const struct {
    const char* Key;
    int32_t Default;
  } kIniDefaults[] = {
      {"LOG.LEVEL", 10}, {"LOG.DEBUGLEVEL", 10}, {"LOG.ByMonthes", 1},
      {"LOG.ByDays", 1}, {"LOG.BYHOURS", 1},     {"LOG.STAMPKIND", 304},
  };
  // Writing the values back makes these keys present, so a level missing from the ini becomes 10
  // and not the built-in 3. The stamp default 304 is 16 + 32 + 256: date, time and OS time.
  for (const auto& d : kIniDefaults) SetParamInteger(result, d.Key, GetParamInt(result, d.Key, d.Default));
  return result;
}

std::string LogParamsFromLogSection(const std::string& IniFile) { return LogParamsFromIni(IniFile, "LOG"); }

aTLogFile* CreateLogFile(const std::string& Name, const std::string& Params) {
  std::string name = Name.empty() ? ChangeFileExt(ModuleFileName(), ".log") : Name;
  // Held by unique_ptr so that the log is destroyed if Open throws; it becomes global only after a
  // successful open.
  auto log = std::make_unique<aTLogFile>(name);
  // Still closed: the rotation flags shape the name, the notices go nowhere.
  ApplyLogParams(log.get(), Params);
  log->Open(name, false, true);
  // Now the notices follow the header lines in the file.
  ApplyLogParams(log.get(), Params);
  if (!GetGlobalLog()) SetGlobalLog(log.get());
  return log.release();
}

void StartUp() {
  const std::string library = ModuleFileName();
  const std::string folder = GetModuleDirectory();
  // Comes before the log is created, because alternative log names are opened relative to the
  // current directory.
  zplat::GetEnv()->ChangeDirectory(folder);

  const std::string iniName = ChangeFileExt(library, ".ini");
  SetDefaultIniFileName(iniName);

  const std::string defaultLogName =
      folder + "LOG" + zplat::kPathDelim + ChangeFileExt(ExtractFileName(library), ".log");
  // The file name is taken from here; ApplyLogParams does not read LOG.NAME.
  const std::string logName = DefaultIniReadString("LOG", "name", defaultLogName);
  const std::string params = LogParamsFromLogSection(GetDefaultIniFileName());
  // CreateLogFile registers its log only when there is none yet; this call installs the new one in
  // either case.
  SetGlobalLog(CreateLogFile(logName, params));

  aTLog* log = GetGlobalLog();
  // Has to follow the creation, since applying the parameters sets the whole stamp mask anew.
  if (log) log->SetThreadIdStamp(true);
  Detail(log, "Ininame=" + iniName);
  Detail(log, "IniFileName=" + GetDefaultIniFileName());
}

// The answer is dropped, so unloading without a log needs no special case.
void ShutDown() { FreeGlobalLog(); }
