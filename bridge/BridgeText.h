// The replacing that the bridge's own routines share. Texts are 8-bit windows-1251; letter case is compared
// for "A" to "Z" only (`LowerCase` of support/QELCase.h), so national letters stay as they are.
#pragma once

#include <cstddef>
#include <string>

#include "support/QELCase.h"

namespace bridgetext {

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

}  // namespace bridgetext
