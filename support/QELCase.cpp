#include "support/QELCase.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::array<unsigned char, 256> MakeUpperTable() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 32);
  // Upper case lies 32 below: 0xE0 becomes 0xC0 and 0xFF becomes 0xDF.
  for (int c = 0xE0; c <= 0xFF; ++c) t[c] = static_cast<unsigned char>(c - 32);  // а..я
  // Lower case first, then its upper case: ђ ѓ љ њ ќ ћ џ ў ј ґ ё є ї і ѕ
  constexpr unsigned char pairs[][2] = {{0x90, 0x80}, {0x83, 0x81}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D},
                                        {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1}, {0xBC, 0xA3}, {0xB4, 0xA5},
                                        {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBF, 0xAF}, {0xB3, 0xB2}, {0xBE, 0xBD}};
  for (const auto& p : pairs) t[p[0]] = p[1];
  return t;
}
constexpr std::array<unsigned char, 256> kUpper = MakeUpperTable();

}  // namespace

std::string UpperCase(std::string S) {
  for (char& c : S)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return S;
}

std::string LowerCase(std::string S) {
  for (char& c : S)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return S;
}

bool SameText(const std::string& A, const std::string& B) { return LowerCase(A) == LowerCase(B); }

unsigned char AnsiUpperChar(unsigned char C) { return kUpper[C]; }

std::string AnsiUpperCase(std::string S) {
  // The unsigned cast keeps bytes from 0x80 up from becoming negative indexes.
  for (char& c : S) c = static_cast<char>(kUpper[static_cast<unsigned char>(c)]);
  return S;
}

std::string ReplaceAllText(const std::string& S, const std::string& From, const std::string& To) {
  // An empty From would be found at every position without moving on, and the loop would not end.
  if (From.empty()) return S;
  const std::string upper = AnsiUpperCase(S);
  const std::string from = AnsiUpperCase(From);
  std::string r;
  r.reserve(S.size());
  size_t pos = 0;
  for (size_t hit; (hit = upper.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
    // The hit is sought in the upper-case copy, but the text kept comes from S, in its own case.
    r.append(S, pos, hit - pos);
    r += To;
  }
  r.append(S, pos, std::string::npos);
  return r;
}
