// The POSIX backend's private-profile reader (profile_posix.h).
#include "platform/profile_posix.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/asciicase_posix.h"

namespace zplat {
namespace {

// Characters of code 32 and below removed at both ends, without a copy.
std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

std::string StripQuotes(std::string v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  if (v.size() > 2047) v.resize(2047);
  return v;
}

}  // namespace

bool IsInSystemFolder(const std::string& file) { return file.find('/') == std::string::npos; }

bool ParseProfileSection(const std::string& data, const std::string& section, std::vector<ProfileLine>& out) {
  const std::string_view want = TrimView(section);
  const std::string_view all(data);
  bool inSection = false, found = false;
  size_t pos = 0;
  while (pos < all.size()) {
    size_t eol = pos;
    while (eol < all.size() && all[eol] != '\r' && all[eol] != '\n') ++eol;
    std::string_view line = TrimView(all.substr(pos, eol - pos));
    pos = eol + 1;
    if (line.empty()) continue;
    if (line[0] == '[') {
      if (found && inSection) break;  // only the first section of that name counts
      size_t close = line.find(']');
      inSection = SameAsciiName(TrimView(line.substr(1, close == std::string_view::npos ? close : close - 1)), want);
      found = found || inSection;
      continue;
    }
    if (!inSection || line[0] == ';') continue;
    size_t eq = line.find('=');
    ProfileLine pl;
    if (eq == std::string_view::npos) {
      pl.key = line;
    } else {
      pl.key = TrimView(line.substr(0, eq));
      pl.value = TrimView(line.substr(eq + 1));
    }
    out.push_back(std::move(pl));
  }
  return found;
}
bool ProfileSectionOf(const std::string& file, const std::string* data, const std::string& section,
                      std::vector<ProfileLine>& out) {
  return data && !IsInSystemFolder(file) && ParseProfileSection(*data, section, out);
}

bool FindProfileKey(const std::vector<ProfileLine>& lines, const std::string& key, std::string& value) {
  const std::string_view want = TrimView(key);
  for (const ProfileLine& l : lines) {
    if (SameAsciiName(l.key, want)) {
      value = StripQuotes(l.value);
      return true;
    }
  }
  return false;
}

std::vector<std::string> ProfileSectionList(const std::vector<ProfileLine>& lines) {
  std::vector<std::string> out;
  std::vector<std::string> seen;
  for (const ProfileLine& l : lines) {
    std::string k = LowerAscii(l.key);
    if (std::find(seen.begin(), seen.end(), k) != seen.end()) continue;
    seen.push_back(k);
    out.push_back(l.key + "=" + StripQuotes(l.value));
  }
  return out;
}

}  // namespace zplat
