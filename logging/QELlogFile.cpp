/*
 * Works out where a log line goes on disk, opens that file, and moves on to the next one when its
 * month, day or hour is over. Opening writes a session header and sets the moment of the next
 * rotation; each later text is checked against that moment before it is written. The configured
 * `Name` stays as given, while `FileName` holds the file in use, so every rotation starts again
 * from the plain name. Rotation runs inside a write, so an idle log changes files only with its
 * next text.
 */
#include <cmath>
#include <string>

#include "logging/QELlog.h"
#include "support/QELFiles.h"
#include "support/QELstr.h"

namespace {

// The name's last part split before its last ".": the base, and the extension with its dot ("" without).
void SplitLastPart(const std::string& Name, std::string& Base, std::string& Ext) {
  // Only the last dot splits: "app.old.log" gives "app.old" and ".log".
  std::string last = Name.substr(FileNameStart(Name));
  size_t dot = last.rfind('.');
  Base = dot == std::string::npos ? last : last.substr(0, dot);
  Ext = dot == std::string::npos ? std::string() : last.substr(dot);
}

std::string TwoDigits(int v) { return PadLeft(std::to_string(v), '0', 2, false); }

// The levels come in as int so that they print as numbers; a log with default settings ends its
// title with " (3/0/49)".
std::string FormatTitle(const std::string& Title, int MsgLevel, int DebugLevel, int StampKind) {
  return Title + " (" + std::to_string(MsgLevel) + "/" + std::to_string(DebugLevel) + "/" +
         std::to_string(StampKind) + ")";
}

}  // namespace

std::string ResolveLogFileName(const std::string& Name, bool ByMonths, bool ByDays, bool ByHours) {
  // The clock is read once, so the month folder and the date suffix cannot disagree around
  // midnight.
  const zplat::DateTimeParts now = zplat::DecodeDateTime(zplat::GetEnv()->Now());
  const std::string delim(1, zplat::kPathDelim);
  const size_t cut = FileNameStart(Name);

  std::string folder = Name.substr(0, cut);
  if (folder.empty() || !EnsureDirectory(folder, true)) folder = GetModuleDirectory();

  if (ByMonths) {
    const std::string month = "[" + PadLeft(std::to_string(now.year), '0', 4, false) + "-" + TwoDigits(now.month) + "]";
    // The first folder that can be had is taken. When all ten fail, the file goes directly into
    // `folder`, without a month level.
    for (int i = 0; i < 10; ++i) {
      std::string candidate = NormalizePath(folder + delim + month + (i ? std::to_string(i) + ".log" : "") + ".log");
      if (EnsureDirectory(candidate, true)) {
        folder = candidate;
        break;
      }
    }
  }

  std::string file = Name.substr(cut);
  if (ByDays || ByHours) {
    std::string base, ext;
    SplitLastPart(Name, base, ext);
    std::string date = PadLeft(std::to_string(now.year), '0', 4, false) + "-" + TwoDigits(now.month) + "-" +
                       TwoDigits(now.day);
    // Hours extend the date rather than replace it: "app.log" at 14:20 on 5 March 2024 becomes
    // "app'2024-03-05=14.log", even when ByDays is off.
    if (ByHours) date += "=" + TwoDigits(now.hour);
    file = base + "'" + date + ext;
  }
  return NormalizePath(folder + delim + file);
}

aTLogFile::aTLogFile(const std::string& Name) : Name(Name) {
  FileName = ResolveLogFileName(Name, false, false, false);
}

aTLogFile::~aTLogFile() {
  std::lock_guard<zplat::RecursiveMutex> guard(CritSect);
  // A destructor lets nothing out: a failing rotation here would end the host process.
  try {
    WriteBanner("LOGGING SESSION FINISHED", '=');
    WriteText(CRLF);
  } catch (...) {
  }
  // Must happen here: once this destructor ends, the base class can no longer reach the file's own
  // Close.
  Close();
}

std::string aTLogFile::CurrentFileName() { return CurrentFileName(Name); }

std::string aTLogFile::CurrentFileName(const std::string& Source) {
  return ResolveLogFileName(Source, ByMonths, ByDays, ByHours);
}

bool aTLogFile::Open(std::string& Name, bool Continuation, bool ComputeName) {
  zplat::Env* env = zplat::GetEnv();
  // Set before anything is written, because the header lines below pass through WriteText and must
  // not start a rotation in the middle of opening.
  NextRotation = 999999.0;
  if (Handle != zplat::kInvalidFile) return true;
  if (ComputeName) Name = CurrentFileName(Name);
  const std::string First = Name;

  for (int attempt = 1;; ++attempt) {
    uint32_t code = 0;
    zplat::FileHandle h = env->OpenShared(Name, Append, DirectWrite, code);
    if (h != zplat::kInvalidFile) {
      Handle = h;
      break;
    }
    // Only a sharing violation leads to another name; any other error would probably repeat, so it
    // ends the search at once.
    if (code != zplat::kErrorSharingViolation || !TryAnotherName)
      throw EQEL("Can't open log file\r\nName=" + Name + "\r\nError=" + std::to_string(code), 1);
    if (attempt == 10)
      throw EQEL("Amount of attempts to open log file has been expired\r\nLast tried name = " + Name +
                     "\r\nLast error = " + std::to_string(code),
                 1);
    // No folder: the alternatives lie in the current directory.
    std::string base, ext;
    // Built from First, not from the name tried last, so suffixes don't pile up: "app'(1).log" is
    // followed by "app'(2).log".
    SplitLastPart(First, base, ext);
    Name = base + "'(" + std::to_string(attempt) + ")" + ext;
  }

  FileName = Name;
  if (Append) env->SeekEnd(Handle);
  if (Continuation)
    WriteBanner(FormatTitle("logging session, continuation", MsgLevel, DebugLevel, StampKind), '.');
  else
    WriteBanner(FormatTitle("LOGGING SESSION STARTED", MsgLevel, DebugLevel, StampKind), '=');
  WriteText("MODULE: " + ModuleFileName() + ", file version: " + GetVersionText(GetModuleVersion()) + LineEnd);
  WriteText("MAIN THREAD ID: " + IntToHex8(static_cast<int32_t>(env->CurrentThreadId())) + LineEnd);

  const double now = env->Now();
  // The shortest period wins because it is assigned last: with months and hours both on, the next
  // hour counts. With no flag set, the log never rotates.
  if (ByMonths) NextRotation = FirstDayOfNextMonth(now);
  if (ByDays) NextRotation = NextDay(now);
  if (ByHours) NextRotation = NextHour(now);
  return true;
}

void aTLogFile::WriteText(const std::string& Text) {
  // A stamped line was written at the moment its stamp shows.
  const double now = std::isnan(LineMoment_) ? zplat::GetEnv()->Now() : LineMoment_;
  if (now > NextRotation) {
    // Copied now because Open overwrites FileName, and the new file's back reference still needs
    // it.
    const std::string Old = FileName;
    std::string New = CurrentFileName();
    WriteRaw("...next file is: " + New + LineEnd);
    // Open returns early while a handle is held, so the old file has to be closed first. A caller
    // already holding CritSect can get here, since the mutex is recursive.
    Close();
    // A failing open leaves the log closed for good: Open has already put the rotation off for ever.
    Open(New, true, false);
    WriteRaw("...previous file is: " + Old + LineEnd);
  }
  WriteRaw(Text);
}

void aTLogFile::WriteRaw(const std::string& Text) {
  if (Handle == zplat::kInvalidFile) return;
  // Write errors (a full disk) are not examined: the log must never fail its caller.
  zplat::GetEnv()->Write(Handle, Text.data(), Text.size());
}

void aTLogFile::Flush() {
  std::lock_guard<zplat::RecursiveMutex> guard(CritSect);
  if (Handle != zplat::kInvalidFile) zplat::GetEnv()->Flush(Handle);
}

bool aTLogFile::Close() {
  std::lock_guard<zplat::RecursiveMutex> guard(CritSect);
  bool closed = zplat::GetEnv()->Close(Handle);
  // Marks the log as closed, so later texts are dropped by WriteRaw and a later Open really opens
  // a file.
  Handle = zplat::kInvalidFile;
  return closed;
}
