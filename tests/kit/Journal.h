// The journals of the simulated registers read back, entry by entry, in the form that the register writes
// (standins/simfr/Journal.h). Used through TestFolder::Journal by the end-to-end tests, and by the demo
// host.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "standins/simfr/Journal.h"

namespace zvtest {

struct JournalEntry {
  std::string Call;
  std::vector<std::pair<std::string, std::string>> Fields;  // in the order written
  std::map<std::string, std::string> Texts;

  std::string Field(const std::string& name) const {
    for (const auto& f : Fields)
      if (f.first == name) return f.second;
    return std::string();
  }
  std::string Text(const std::string& name) const {
    auto it = Texts.find(name);
    return it == Texts.end() ? std::string() : it->second;
  }
};

inline std::vector<JournalEntry> ParseJournal(const std::string& data) {
  std::vector<JournalEntry> out;
  size_t pos = 0;
  while (pos < data.size()) {
    std::string line = simfr::NextLine(data, pos);
    if (line.rfind("== ", 0) == 0) {
      JournalEntry e;
      size_t p = 3, sp = line.find(' ', p);
      e.Call = line.substr(p, sp == std::string::npos ? std::string::npos : sp - p);
      while (sp != std::string::npos) {
        size_t next = line.find(' ', sp + 1);
        std::string field = line.substr(sp + 1, next == std::string::npos ? std::string::npos : next - sp - 1);
        size_t eq = field.find('=');
        if (eq != std::string::npos) e.Fields.emplace_back(field.substr(0, eq), field.substr(eq + 1));
        sp = next;
      }
      out.push_back(std::move(e));
    } else if (line.rfind("-- ", 0) == 0 && !out.empty()) {
      size_t sp = line.rfind(' ');
      std::string name = line.substr(3, sp - 3);
      size_t len = std::strtoul(line.c_str() + sp + 1, nullptr, 10);
      if (pos > data.size() || len > data.size() - pos) break;  // a cut journal
      out.back().Texts[name] = data.substr(pos, len);
      pos += len + 1;
    }
  }
  return out;
}

}  // namespace zvtest
