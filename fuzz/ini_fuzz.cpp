// Ini files as the Linux build reads them: the system reader that stands in for the Windows profile
// functions, and the memory reader, on any file. Each key listed in a section reads the value listed.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/Env.h"
#include "fuzz/Check.h"
#include "support/QELFiles.h"

namespace {

// One file for the whole run, removed at exit.
const std::string& FileName() {
  static const std::string* name = [] {
    std::random_device random;
    std::filesystem::path p = std::filesystem::temp_directory_path() / ("zv-fuzz-" + std::to_string(random()) + ".ini");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove(FileName(), ignored);
    });
    return new std::string(p.string());
  }();
  return *name;
}

// The section names that the file's lines open, and one the input names.
std::vector<std::string> Sections(const std::string& text, const std::string& extra) {
  std::vector<std::string> out{extra};
  size_t pos = 0;
  while (out.size() < 16 && (pos = text.find('[', pos)) != std::string::npos) {
    size_t close = text.find_first_of("]\r\n", pos);
    if (close == std::string::npos) break;
    out.push_back(text.substr(pos + 1, close - pos - 1));
    pos = close;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::string section = in.ConsumeRandomLengthString(16);
  std::string key = in.ConsumeRandomLengthString(16);
  std::string text = in.ConsumeRemainingBytesAsString();
  zplat::Env* env = zplat::GetEnv();
  ZV_CHECK(env->WriteWholeFile(FileName(), text));

  for (const std::string& s : Sections(text, section)) {
    std::vector<std::string> lines = env->ProfileSection(FileName(), s);
    for (const std::string& line : lines) {
      size_t eq = line.find('=');
      ZV_CHECK(eq != std::string::npos);
      std::string value;
      ZV_CHECK(env->ProfileString(FileName(), s, line.substr(0, eq), value));
      // Keys are read trimmed, so a listed key that ends in blanks is one that a reading cannot ask for.
      std::string k = line.substr(0, eq);
      if (!k.empty() && static_cast<unsigned char>(k.back()) > ' ' && static_cast<unsigned char>(k.front()) > ' ')
        ZV_CHECK(value == line.substr(eq + 1));
      ZV_CHECK(value.size() <= 2047);
    }
    std::vector<std::string> both;
    IniReadSectionValues(FileName(), s, both);
    TMemIniFile memory(FileName());
    std::vector<std::string> kept;
    memory.ReadSectionValues(s, kept);
    std::string value;
    (void)memory.ReadValue(s, key, value);
    (void)IniReadInteger(FileName(), s, key, 3);
    (void)IniReadString(FileName(), s, key, "none");
  }
  return 0;
}
