// What the benchmarks share: a work folder laid out as a host's (the built library, the simulated register
// "fr" with its driver file, database-less), the log bytes the library wrote there, and the floor's plain
// writing of the same log bytes. Used by receipt_bench and correction_bench.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/kit/HostLibrary.h"
#include "tests/kit/TestFolder.h"

namespace zvbench {

namespace fs = std::filesystem;

// The folder emptied and laid out, with a sub-folder "floor" for the floor's own files; answers the
// library's file name in it.
inline std::string LayOutFolder(const fs::path& Dir, const char* Library, const char* Register) {
  std::error_code ec;
  fs::remove_all(Dir, ec);
  fs::create_directories(Dir / "floor");
  std::string lib = fs::path(Library).filename().string();
  fs::copy_file(zvtest::NativePath(Library), Dir / lib, fs::copy_options::overwrite_existing);
  fs::copy_file(zvtest::NativePath(Register), Dir / (std::string("fr") + zvtest::kLibSuffix),
                fs::copy_options::overwrite_existing);
  zvtest::WriteFileBytes((Dir / "fr.ini").string(), "[Main]\r\nDriverName=fr" + std::string(zvtest::kLibSuffix) +
                                                       "\r\nParamXMLFile=paramxml.xml\r\nFRSleep=0\r\n"
                                                       "[userInterface]\r\nshowMessage=0\r\n");
  zvtest::WriteFileBytes((Dir / "zolvane.ini").string(), "[Merge]\r\nfr=fr.ini\r\n[Dravel]\r\nDravelWithOutDB=1\r\n");
  zvtest::WriteFileBytes((Dir / "paramxml.xml").string(), "<xmlConfig></xmlConfig>");
  return lib;
}

// The bytes of every log file below the folder but the floor's, concatenated.
inline std::string LogBytes(const fs::path& Dir) {
  std::string all;
  for (const auto& e : fs::recursive_directory_iterator(Dir)) {
    if (!e.is_regular_file() || e.path().parent_path().filename() == "floor") continue;
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".log") all += zvtest::ReadFileBytes(e.path().string());
  }
  return all;
}

// The log bytes written as the floor writes them: one line per write call, each flushed.
inline void WriteLogLines(const std::string& Log, std::FILE* File) {
  for (size_t pos = 0; pos < Log.size();) {
    size_t end = Log.find('\n', pos);
    end = end == std::string::npos ? Log.size() : end + 1;
    std::fwrite(Log.data() + pos, 1, end - pos, File);
    std::fflush(File);
    pos = end;
  }
}

}  // namespace zvbench
