// The simulated register's journal: what it was called with, one entry per call, written by the register
// and by the marking-check stand-in, read back by the test kit (tests/kit/Journal.h); and the scenario
// files they read.
//
// An entry is a line "== " + the entry point's name + " key=value" fields, followed by its texts, each as a
// line "-- " + name + " " + length in bytes, exactly that many bytes (windows-1251, decoded from the UTF-8
// that the register received) and a line end. Texts may hold any byte, line ends included.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace simfr {

// The line that starts at `pos`, without its '\n'; `pos` moves past the line end. The register reads its
// scenario with it too.
inline std::string NextLine(const std::string& data, size_t& pos) {
  size_t eol = data.find('\n', pos);
  if (eol == std::string::npos) eol = data.size();
  std::string line = data.substr(pos, eol - pos);
  pos = eol + 1;
  return line;
}

// A stand-in's file name without its extension: the stem of its scenario and journal files.
inline std::string WithoutExtension(std::string path) {
  size_t dot = path.rfind('.');
  size_t slash = path.find_last_of("\\/");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  return path;
}

// A scenario file of "key=value" lines: keys trimmed and lower-cased, values as written (a CR before the
// line end dropped), lines that are blank or begin with "#" skipped. The later of two equal keys wins.
inline std::map<std::string, std::string> ParseScenario(const std::string& data) {
  auto trim = [](const std::string& t) {
    size_t b = t.find_first_not_of(" \t\r"), e = t.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
  };
  std::map<std::string, std::string> out;
  size_t pos = 0;
  while (pos < data.size()) {
    std::string line = NextLine(data, pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string bare = trim(line);
    size_t eq = line.find('=');
    if (bare.empty() || bare[0] == '#' || eq == std::string::npos) continue;
    std::string key = trim(line.substr(0, eq));
    for (char& c : key)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out[key] = line.substr(eq + 1);
  }
  return out;
}

// Appends one whole entry to the journal file at `path` in the form above; texts go in as given.
inline void AppendJournalEntry(const std::string& path, const std::string& call,
                               const std::vector<std::pair<std::string, std::string>>& fields,
                               const std::vector<std::pair<std::string, std::string>>& texts) {
  std::string all = "== " + call;
  for (const auto& f : fields) all += " " + f.first + "=" + f.second;
  all += "\n";
  for (const auto& t : texts) all += "-- " + t.first + " " + std::to_string(t.second.size()) + "\n" + t.second + "\n";
  if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
    std::fwrite(all.data(), 1, all.size(), f);
    std::fclose(f);
  }
}

}  // namespace simfr
