// Where the library lives and how it reads its configuration: its own file name and folder, the making of
// one folder level, names resolved against the library folder, the base name and used virtual memory that
// the log shows, the process-wide default ini file name, the version text, and the two-reader rule by which
// every configuration value outside the platform's own ini objects is read.
//
// Two ini readers stand behind `TCustomIniFile`, each opened afresh for every read:
// - the system reader (`TIniFile`): the platform's private-profile functions. A name without a folder is
//   looked for in the system folder; a value comes with a matching pair of surrounding quotes removed and
//   at most 2047 characters long.
// - the memory reader (`TMemIniFile`): the whole file parsed in memory when it is opened; a name without a
//   folder is taken from the current folder; values are kept as written.
// A value that the system reader finds wins; the memory reader fills in what it does not find.
//
// Users: the log (module paths, folders, base names, memory, default ini, version text) and the fiscal
// bridge (module path, names beside the library, ini values and sections). Nothing here raises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---- module and paths ----

// The full file name of this library's own module (not of the host program).
std::string GetModuleFileNameStr();
// The same text under the name that the log start-up uses.
std::string ModuleFileName();
// Position just after the folder part of a name (0 when it has none).
size_t FileNameStart(const std::string& Name);
// The folder of the library path, ending in the folder separator.
std::string GetModuleDirectory();
// True when Path names an existing folder; otherwise, with Create, whether that one folder level could be
// made (a missing parent is not made).
bool EnsureDirectory(const std::string& Path, bool Create);
// A relative name becomes the library folder followed by the name's last part (any folder part dropped);
// an absolute name is returned unchanged.
std::string ExpandToModuleDir(const std::string& FileName);
// Doubled folder separators made single (`CollapseBackslashes`).
std::string NormalizePath(const std::string& Path);
// The name's last part cut before its last "."; "" for a part that is only an extension (".ini").
std::string ExtractFileBaseName(const std::string& FileName);
// Total minus available virtual address space of the process, in bytes.
int32_t GetUsedVirtualMemory();

// ---- default ini file ----

// The library's own ini file: "" at load, set by the log start-up, cleared at unload.
void SetDefaultIniFileName(const std::string& Name);
std::string GetDefaultIniFileName();

// ---- ini readers ----

class TCustomIniFile {
 public:
  TCustomIniFile() = default;
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;
  virtual ~TCustomIniFile();

  // Whether the key is present in the section; Value is its text then ("" for "key=").
  virtual bool ReadValue(const std::string& Section, const std::string& Key, std::string& Value) = 0;
  // The section's lines, each as this reader holds it; List is emptied first.
  virtual void ReadSectionValues(const std::string& Section, std::vector<std::string>& List) = 0;

  // The value, or Default when the key is missing.
  std::string ReadString(const std::string& Section, const std::string& Key, const std::string& Default);
  // The value read as an integer (decimal, or hexadecimal after "$", "x" or "0x"), or Default when the key
  // is missing or its value does not read.
  int32_t ReadInteger(const std::string& Section, const std::string& Key, int32_t Default);
};

// The system reader.
class TIniFile : public TCustomIniFile {
 public:
  explicit TIniFile(std::string FileName);
  bool ReadValue(const std::string& Section, const std::string& Key, std::string& Value) override;
  // Every key of the section once, as "key=value" with the value a read of that key gives.
  void ReadSectionValues(const std::string& Section, std::vector<std::string>& List) override;

 private:
  std::string FileName_;
};

// The memory reader. Lines are trimmed; empty lines and lines beginning with ";" are dropped; "[name]"
// opens a section; the blanks around a line's first "=" are removed. Section and key names match without
// regard to case, and the first section and the first key of a name count. A missing file reads as empty.
class TMemIniFile : public TCustomIniFile {
 public:
  explicit TMemIniFile(const std::string& FileName);
  bool ReadValue(const std::string& Section, const std::string& Key, std::string& Value) override;
  // Every kept line of the section in file order, lines without "=" included.
  void ReadSectionValues(const std::string& Section, std::vector<std::string>& List) override;

 private:
  struct TSection {
    std::string Name;
    std::vector<std::string> Lines;
  };
  void Parse(const std::string& Data);
  const TSection* FindSection(const std::string& Name) const;
  std::vector<TSection> Sections_;
};

// Kind 1 opens the memory reader, any other kind the system reader.
std::unique_ptr<TCustomIniFile> OpenIniFile(const std::string& FileName, uint8_t Kind);

// ---- the two-reader rule ----

int32_t IniReadInteger(const std::string& FileName, const std::string& Section, const std::string& Key,
                       int32_t Default);
std::string IniReadString(const std::string& FileName, const std::string& Section, const std::string& Key,
                          const std::string& Default);
int32_t DefaultIniReadInteger(const std::string& Section, const std::string& Key, int32_t Default);
std::string DefaultIniReadString(const std::string& Section, const std::string& Key, const std::string& Default);
// The system reader's lines of the section; only when it gives none, the memory reader's. Empty for a
// missing section.
void IniReadSectionValues(const std::string& FileName, const std::string& Section, std::vector<std::string>& List);

// ---- version ----

// The product version of this library packed one part a byte (major in the top byte, build in the low
// one), each part's low 8 bits; 0 when no version can be read.
uint32_t GetModuleVersion();
// "major.minor.release.build" in decimal ("2.14.0.3").
std::string GetVersionText(uint32_t Version);
