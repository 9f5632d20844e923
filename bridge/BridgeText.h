// Small text helpers that the bridge's own routines share: trimming, ASCII letter case, replacing.
// Texts are 8-bit windows-1251; letter case is changed for "A" to "Z" only, as the platform's plain
// LowerCase does, so national letters in file names stay as they are.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Env.h"

namespace bridgetext {

inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Characters of code 32 and below removed at both ends.
inline std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

inline std::string LowerCase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

inline bool SameText(const std::string& a, const std::string& b) { return LowerCase(a) == LowerCase(b); }

// Every occurrence, left to right; the inserted text is not searched again.
inline std::string ReplaceEvery(const std::string& s, const std::string& from, const std::string& to) {
  if (from.empty()) return s;
  std::string r;
  r.reserve(s.size());
  size_t pos = 0;
  for (size_t hit; (hit = s.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
    r.append(s, pos, hit - pos);
    r += to;
  }
  r.append(s, pos, std::string::npos);
  return r;
}

// The first occurrence, letters compared without regard to case; s unchanged when there is none.
inline std::string ReplaceFirstText(const std::string& s, const std::string& from, const std::string& to) {
  size_t hit = LowerCase(s).find(LowerCase(from));
  if (from.empty() || hit == std::string::npos) return s;
  return s.substr(0, hit) + to + s.substr(hit + from.size());
}

// Position just after the folder part of a path (0 when it has none).
inline size_t FileNameStart(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i)
    if (zplat::IsFolderEnd(path[i - 1])) return i;
  return 0;
}

}  // namespace bridgetext
