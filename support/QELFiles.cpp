#include "support/QELFiles.h"

#include <mutex>
#include <string_view>
#include <utility>

#include "platform/Env.h"
#include "platform/Mutex.h"
#include "support/QELCase.h"
#include "support/QELParamStr.h"
#include "support/QELstr.h"

// ---- module and paths ----

size_t FileNameStart(const std::string& Name) {
  for (size_t i = Name.size(); i > 0; --i)
    if (zplat::IsFolderEnd(Name[i - 1])) return i;
  return 0;
}

std::string GetModuleFileNameStr() { return zplat::GetEnv()->ModuleFileName(); }

std::string ModuleFileName() { return GetModuleFileNameStr(); }

std::string GetModuleDirectory() {
  std::string path = GetModuleFileNameStr();
  return path.substr(0, FileNameStart(path));
}

bool EnsureDirectory(const std::string& Path, bool Create) {
  zplat::Env* env = zplat::GetEnv();
  if (env->DirectoryExists(Path)) return true;
  return Create && env->MakeDirectory(Path);
}

std::string ExpandToModuleDir(const std::string& FileName) {
  if (zplat::IsAbsolutePath(FileName)) return FileName;
  return GetModuleDirectory() + FileName.substr(FileNameStart(FileName));
}

std::string NormalizePath(const std::string& Path) { return CollapseBackslashes(Path); }

std::string ExtractFileBaseName(const std::string& FileName) {
  std::string last = FileName.substr(FileNameStart(FileName));
  size_t dot = last.rfind('.');
  return dot == std::string::npos ? last : last.substr(0, dot);
}

int32_t GetUsedVirtualMemory() { return zplat::GetEnv()->UsedVirtualMemory(); }

// ---- default ini file ----

namespace {

struct DefaultIni {
  zplat::Mutex Lock;
  std::string Name;
};

// Reached through a function so that a start-up running before this unit's statics still finds it built.
DefaultIni& DefaultIniState() {
  static DefaultIni state;
  return state;
}

}  // namespace

void SetDefaultIniFileName(const std::string& Name) {
  DefaultIni& s = DefaultIniState();
  std::lock_guard<zplat::Mutex> guard(s.Lock);
  s.Name = Name;
}

std::string GetDefaultIniFileName() {
  DefaultIni& s = DefaultIniState();
  std::lock_guard<zplat::Mutex> guard(s.Lock);
  return s.Name;
}

// ---- ini readers ----

TCustomIniFile::~TCustomIniFile() = default;

std::string TCustomIniFile::ReadString(const std::string& Section, const std::string& Key,
                                       const std::string& Default) {
  std::string value;
  // A key that is present with an empty value counts as found and gives "", not Default.
  return ReadValue(Section, Key, value) ? value : Default;
}

int32_t TCustomIniFile::ReadInteger(const std::string& Section, const std::string& Key, int32_t Default) {
  std::string value;
  return ReadValue(Section, Key, value) ? ParamStrToInt(value, Default) : Default;
}

TIniFile::TIniFile(std::string FileName) : FileName_(std::move(FileName)) {}

bool TIniFile::ReadValue(const std::string& Section, const std::string& Key, std::string& Value) {
  std::string found;
  // Value is touched only on success; the callers see it unchanged when the key is missing.
  if (!zplat::GetEnv()->ProfileString(FileName_, Section, Key, found)) return false;
  Value = std::move(found);
  return true;
}

void TIniFile::ReadSectionValues(const std::string& Section, std::vector<std::string>& List) {
  List = zplat::GetEnv()->ProfileSection(FileName_, Section);
}

namespace {

bool SameName(const std::string& a, const char* b, size_t bLen) {
  if (a.size() != bLen) return false;
  for (size_t i = 0; i < bLen; ++i)
    if (AnsiUpperChar(static_cast<unsigned char>(a[i])) != AnsiUpperChar(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

TMemIniFile::TMemIniFile(const std::string& FileName) {
  std::string data;
  if (FileName.empty() || !zplat::GetEnv()->ReadWholeFile(FileName, data)) return;
  Parse(data);
}

namespace {

// The lines of an ini text as the memory reader keeps them, trimmed, in order: Visit(true, name) for a
// section's "[name]" line, Visit(false, line) for every other kept line. Visit answers whether to go on.
template <typename TVisit>
void ScanIniText(std::string_view all, TVisit Visit) {
  size_t pos = 0;
  while (pos < all.size()) {
    // CR LF, a lone CR and a lone LF each end a line.
    size_t eol = pos;
    while (eol < all.size() && all[eol] != '\r' && all[eol] != '\n') ++eol;
    std::string_view line = TrimBlanksView(all.substr(pos, eol - pos));
    pos = eol;
    if (pos < all.size() && all[pos] == '\r') ++pos;
    if (pos < all.size() && all[pos] == '\n') ++pos;

    if (line.empty() || line[0] == ';') continue;
    const bool header = line[0] == '[' && line.back() == ']';
    if (!Visit(header, header ? TrimBlanksView(line.substr(1, line.size() - 2)) : line)) return;
  }
}

// A kept line as the memory reader holds it: the blanks around its first "=" removed.
void AppendKeptLine(std::string& Out, std::string_view Line) {
  size_t eq = Line.find('=');
  if (eq == std::string_view::npos) {
    Out.append(Line);
    return;
  }
  std::string_view key = TrimBlanksView(Line.substr(0, eq)), value = TrimBlanksView(Line.substr(eq + 1));
  Out.reserve(key.size() + 1 + value.size());
  Out.append(key).append(1, '=').append(value);
}

// The lines of the first section of that name, as the memory reader holds them, each given to Visit,
// which answers whether to go on.
template <typename TVisit>
void ScanIniSection(std::string_view all, const std::string& Section, TVisit Visit) {
  bool inSection = false;
  ScanIniText(all, [&](bool header, std::string_view text) {
    if (header) {
      if (inSection) return false;  // only the first section of a name counts
      inSection = SameName(Section, text.data(), text.size());
      return true;
    }
    return !inSection || Visit(text);
  });
}

}  // namespace

void TMemIniFile::Parse(const std::string& data) {
  TSection* current = nullptr;
  ScanIniText(data, [&](bool header, std::string_view text) {
    if (header) {
      Sections_.push_back(TSection{std::string(text), {}});
      current = &Sections_.back();
    } else if (current) {
      AppendKeptLine(current->Lines.emplace_back(), text);
    }
    return true;
  });
}

const TMemIniFile::TSection* TMemIniFile::FindSection(const std::string& Name) const {
  // The first section of a name wins; the lines of a later one with the same name are not merged
  // in and stay out of reach.
  for (const TSection& s : Sections_)
    if (SameName(Name, s.Name.data(), s.Name.size())) return &s;
  return nullptr;
}

bool TMemIniFile::ReadValue(const std::string& SectionName, const std::string& Key, std::string& Value) {
  const TSection* s = FindSection(SectionName);
  if (!s) return false;
  for (const std::string& line : s->Lines) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;  // a line without "=" names no key
    // Lines were trimmed around "=" when parsed, so the key ends right at eq. With a repeated key
    // the first line wins.
    if (SameName(Key, line.data(), eq)) {
      Value = line.substr(eq + 1);
      return true;
    }
  }
  return false;
}

void TMemIniFile::ReadSectionValues(const std::string& SectionName, std::vector<std::string>& List) {
  List.clear();
  if (const TSection* s = FindSection(SectionName)) List = s->Lines;
}

std::unique_ptr<TCustomIniFile> OpenIniFile(const std::string& FileName, uint8_t Kind) {
  // Any Kind other than 1 gives the system reader.
  if (Kind == 1) return std::make_unique<TMemIniFile>(FileName);
  return std::make_unique<TIniFile>(FileName);
}

// ---- the two-reader rule ----

namespace {

// One reading of an ini file serves both readers: the memory reader's answers are found in its bytes by the
// memory reader's own rules, and the system reader is asked over them (on Windows it reads the file itself,
// as the private-profile functions do).
class TIniReading {
 public:
  explicit TIniReading(const std::string& FileName)
      : FileName_(FileName), Read_(!FileName.empty() && zplat::GetEnv()->ReadWholeFile(FileName, Data_)) {
    if (!Read_) Data_.clear();
  }
  TIniReading(const TIniReading&) = delete;
  TIniReading& operator=(const TIniReading&) = delete;

  bool SystemValue(const std::string& Section, const std::string& Key, std::string& Value) {
    return zplat::GetEnv()->ProfileStringIn(FileName_, Read_ ? &Data_ : nullptr, Section, Key, Value);
  }
  std::vector<std::string> SystemSection(const std::string& Section) {
    return zplat::GetEnv()->ProfileSectionIn(FileName_, Read_ ? &Data_ : nullptr, Section);
  }
  // The memory reader's answers over the same bytes, found without keeping the whole file.
  bool MemoryValue(const std::string& Section, const std::string& Key, std::string& Value) const {
    bool found = false;
    ScanIniSection(Data_, Section, [&](std::string_view line) {
      size_t eq = line.find('=');
      if (eq == std::string_view::npos) return true;  // a line without "=" names no key
      std::string_view key = TrimBlanksView(line.substr(0, eq));
      if (!SameName(Key, key.data(), key.size())) return true;
      Value = TrimBlanksView(line.substr(eq + 1));
      found = true;
      return false;
    });
    return found;
  }
  void MemorySection(const std::string& Section, std::vector<std::string>& List) const {
    List.clear();
    ScanIniSection(Data_, Section, [&](std::string_view line) {
      AppendKeptLine(List.emplace_back(), line);
      return true;
    });
  }

 private:
  const std::string& FileName_;
  std::string Data_;
  bool Read_;
};

}  // namespace

// The system reader's answer wins, so the memory reader is consulted only where that gives none.
int32_t IniReadInteger(const std::string& FileName, const std::string& Section, const std::string& Key,
                       int32_t Default) {
  TIniReading ini(FileName);
  std::string value;
  int32_t system = 0;
  if (ini.SystemValue(Section, Key, value) && TryParamStrToInt(value, system)) return system;
  return ini.MemoryValue(Section, Key, value) ? ParamStrToInt(value, Default) : Default;
}

std::string IniReadString(const std::string& FileName, const std::string& Section, const std::string& Key,
                          const std::string& Default) {
  TIniReading ini(FileName);
  std::string value;
  if (ini.SystemValue(Section, Key, value)) return value;
  return ini.MemoryValue(Section, Key, value) ? value : Default;
}

int32_t DefaultIniReadInteger(const std::string& Section, const std::string& Key, int32_t Default) {
  return IniReadInteger(GetDefaultIniFileName(), Section, Key, Default);
}

std::string DefaultIniReadString(const std::string& Section, const std::string& Key, const std::string& Default) {
  return IniReadString(GetDefaultIniFileName(), Section, Key, Default);
}

void IniReadSectionValues(const std::string& FileName, const std::string& Section, std::vector<std::string>& List) {
  TIniReading ini(FileName);
  List = ini.SystemSection(Section);
  if (List.empty()) ini.MemorySection(Section, List);
}

// ---- version ----

uint32_t GetModuleVersion() {
  uint16_t parts[4] = {};
  // A missing version gives 0, the same number as version 0.0.0.0.
  if (!zplat::GetEnv()->ProductVersion(parts)) return 0;
  return (uint32_t{parts[0]} & 0xFF) << 24 | (uint32_t{parts[1]} & 0xFF) << 16 | (uint32_t{parts[2]} & 0xFF) << 8 |
         (uint32_t{parts[3]} & 0xFF);
}

std::string GetVersionText(uint32_t Version) {
  // Takes one byte back out of the packed number: for 0x01020304, part(24) is "1" and part(0) is
  // "4".
  auto part = [Version](int shift) { return ParamIntToStr(static_cast<int32_t>(Version >> shift & 0xFF)); };
  std::string params = CopyWithParam("", "VER", part(24));
  SetParamStr(params, "SUBVER", part(16));
  SetParamStr(params, "RELEASE", part(8));
  SetParamStr(params, "BUILD", part(0));
  return ExpandParamTemplate("%VER%.%SUBVER%.%RELEASE%.%BUILD%", params, '%');
}
