// The POSIX backend's own ASCII letter case for file, section and key names ("A" to "Z" only), as the
// Windows functions it stands in for compare them. The layers above use support/QELCase.h; the platform
// cannot include it, so its backend keeps this one private copy.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zplat {

inline char FoldAsciiCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string LowerAscii(std::string s) {
  for (char& c : s) c = FoldAsciiCase(c);
  return s;
}

inline bool SameAsciiName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
  return true;
}

}  // namespace zplat
