#include "support/QELstr.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "platform/Env.h"

namespace {

constexpr size_t npos = std::string::npos;

// Letters of windows-1251: the characters whose upper and lower case differ there.
constexpr std::array<bool, 256> MakeLetterTable() {
  std::array<bool, 256> t{};
  // Latin lower case lies 32 above upper case, so one step marks both.
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = t[c + 32] = true;
  for (int c = 0xC0; c <= 0xFF; ++c) t[c] = true;  // Russian А..я
  // Ђ ђ Ѓ ѓ Љ љ Њ њ Ќ ќ Ћ ћ Џ џ Ў ў Ј ј Ґ ґ Ё ё Є є Ї ї І і Ѕ ѕ
  constexpr unsigned char others[] = {0x80, 0x90, 0x81, 0x83, 0x8A, 0x9A, 0x8C, 0x9C, 0x8D, 0x9D,
                                      0x8E, 0x9E, 0x8F, 0x9F, 0xA1, 0xA2, 0xA3, 0xBC, 0xA5, 0xB4,
                                      0xA8, 0xB8, 0xAA, 0xBA, 0xAF, 0xBF, 0xB2, 0xB3, 0xBD, 0xBE};
  for (unsigned char c : others) t[c] = true;
  return t;
}
// The table is computed at compile time, so IsIdentChar is a single lookup that does not depend on
// the locale.
constexpr std::array<bool, 256> kLetters = MakeLetterTable();

// The value of a digit, or -1 if C is no digit in this base. Letters are read first and rejected
// after: "A" gives 10, which base 10 refuses and base 16 accepts.
int DigitValue(char c, int base) {
  int d;
  if (c >= '0' && c <= '9') d = c - '0';
  else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  else return -1;
  return d < base ? d : -1;
}

// Zero-based start of the first character to take for a 1-based position below 1.
size_t StartIndex(int32_t pos) { return pos < 1 ? 0 : static_cast<size_t>(pos) - 1; }

// The inverse of StartIndex: index 0 becomes 1, which leaves 0 free to mean "not found".
int32_t Pos1(size_t index) { return static_cast<int32_t>(index + 1); }

// Digits are produced lowest first, so the zeros are appended at the end and the whole text is
// then reversed. The loop runs at least once, which makes 0 read "0" even when minDigits is 0.
std::string Hex(uint32_t v, size_t minDigits) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  do {
    s.push_back(digits[v & 15]);
    v >>= 4;
  } while (v != 0);
  if (s.size() < minDigits) s.append(minDigits - s.size(), '0');
  std::reverse(s.begin(), s.end());
  return s;
}

// The start time of AppTimeStr; 0 means not yet taken. Atomic only so that racing first calls are defined.
std::atomic<uint32_t> gAppStart{0};

// Truncation keeps the last nine digits, so 4000000000 gives "000000000".
std::string TickText(uint32_t ms) { return PadLeft(std::to_string(ms), '0', 9, true); }

}  // namespace

// ---- choice and Boolean routines ----

std::string IIFStr(bool Flag, const std::string& IfTrue, const std::string& IfFalse) {
  return Flag ? IfTrue : IfFalse;
}
std::string ChooseStr(bool Flag, const std::string& IfTrue, const std::string& IfFalse) {
  return IIFStr(Flag, IfTrue, IfFalse);
}
int32_t IIFInt(bool Flag, int32_t IfTrue, int32_t IfFalse) { return Flag ? IfTrue : IfFalse; }
uint32_t IIFCardinal(bool Flag, uint32_t IfTrue, uint32_t IfFalse) { return Flag ? IfTrue : IfFalse; }
int32_t BoolToInt(bool B) { return B ? 1 : 0; }
std::string BoolToStrEx(bool Value, bool UseWords) {
  if (UseWords) return TrueFalseText(Value);
  return Value ? "-1" : "0";
}
bool IsAssigned(const void* P) { return P != nullptr; }
std::string TrueFalseText(bool B) { return B ? "True" : "False"; }

// ---- blanks ----

std::string_view TrimBlanksView(std::string_view S) {
  size_t b = 0, e = S.size();
  while (b < e && IsBlankChar(S[b])) ++b;
  while (e > b && IsBlankChar(S[e - 1])) --e;
  return S.substr(b, e - b);
}

std::string TrimBlanks(const std::string& S) { return std::string(TrimBlanksView(S)); }
int32_t AndNot(int32_t A, int32_t B) { return A & ~B; }

// ---- number texts ----

std::string IntToHex8(int32_t Value) { return Hex(static_cast<uint32_t>(Value), 8); }

// Bytes sets only a minimum width: -1 with Bytes 1 still gives "FFFFFFFF".
std::string IntToHexBytes(int32_t Value, uint8_t Bytes) {
  return Hex(static_cast<uint32_t>(Value), 2u * Bytes);
}

// Value is written only on success, so a caller's earlier value survives a bad text. The sign
// comes before the base prefix: "-$a" reads as -10.
bool TryStrToInt64(const std::string& S, int64_t& Value) {
  const size_t n = S.size();
  size_t i = 0;
  while (i < n && S[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (S[i] == '+' || S[i] == '-')) {
    negative = S[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < n && (S[i] == '$' || S[i] == 'x' || S[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < n && S[i] == '0' && (S[i + 1] == 'x' || S[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Blanks, a sign or a prefix with no digits behind them are not a number.
  if (i == n) return false;
  // The negative side reaches one further: 2^63 is allowed after "-", but only 2^63 - 1 without
  // it.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  for (; i < n; ++i) {
    int d = DigitValue(S[i], base);
    if (d < 0) return false;
    // Tested before multiplying, because the unsigned product could wrap unnoticed. In decimal
    // with d = 8 and no sign, a magnitude of 922337203685477580 is already too large, while with d
    // = 7 it just fits.
    if (magnitude > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  // Negation is done on the unsigned value, so a magnitude of 2^63 becomes INT64_MIN without
  // signed overflow.
  Value = static_cast<int64_t>(negative ? ~magnitude + 1 : magnitude);
  return true;
}

int64_t StrToInt64Ex(const std::string& S) {
  int64_t v = 0;
  if (!TryStrToInt64(S, v)) throw EConvertError("'" + S + "' is not a valid integer value");
  return v;
}

// ---- padded texts ----

std::string PadLeft(const std::string& S, char Fill, uint8_t Width, bool Truncate) {
  // Width 0 must not cut, or it would empty the text.
  std::string r = (Truncate && Width > 0 && S.size() > Width) ? S.substr(S.size() - Width) : S;
  if (r.size() < Width) r.insert(0, Width - r.size(), Fill);
  return r;
}

std::string PadRight(const std::string& S, char Fill, uint8_t Width, bool Truncate) {
  std::string r = (Truncate && Width > 0 && S.size() > Width) ? S.substr(0, Width) : S;
  if (r.size() < Width) r.append(Width - r.size(), Fill);
  return r;
}

std::string PadLeftSpaces(const std::string& S, uint8_t Width, bool Truncate) {
  return PadLeft(S, ' ', Width, Truncate);
}

// ---- time stamps of the log ----

std::string CurrentDateStr() {
  zplat::Env* env = zplat::GetEnv();
  return env->ShortDateText(env->Now());
}

std::string CurrentTimeStr() {
  zplat::Env* env = zplat::GetEnv();
  return env->LongTimeText(env->Now());
}

std::string OSTimeStr() { return TickText(zplat::GetEnv()->TickCount()); }

std::string AppTimeStr() {
  const uint32_t now = zplat::GetEnv()->TickCount();
  uint32_t start = gAppStart.load(std::memory_order_relaxed);
  // A stored 0 means "no start", so a start taken at tick 0 is taken again by the next call.
  if (start == 0) {
    gAppStart.store(now, std::memory_order_relaxed);
    start = now;
  }
  // Unsigned subtraction stays right when the tick count wraps: start 4294967000 and now 296 give
  // 592.
  return TickText(now - start);
}

void ResetAppTimeStartForTests() { gAppStart.store(0, std::memory_order_relaxed); }

// ---- copies ----

std::string CopyLeft(const std::string& S, int32_t Count) {
  // Worked out in 64 bits so that adding the length cannot overflow. For "abcdef", -2 becomes 4
  // and gives "abcd"; -6 becomes 0 and gives "".
  int64_t n = Count;
  if (n <= 0) n += static_cast<int64_t>(S.size());
  if (n <= 0) return "";
  return S.substr(0, static_cast<size_t>(n));
}

std::string CopyEnd(const std::string& S, int32_t Count) {
  int64_t n = Count;
  if (n <= 0) n += static_cast<int64_t>(S.size());
  if (n <= 0) return "";
  // Without this limit a Count above the length would make the subtraction below wrap around.
  const size_t take = std::min(static_cast<size_t>(n), S.size());
  return S.substr(S.size() - take);
}

std::string CopyFirst(const std::string& S, int32_t Count) {
  return Count <= 0 ? std::string() : S.substr(0, static_cast<size_t>(Count));
}

std::string CopyFrom(const std::string& S, int32_t Index) {
  const size_t from = StartIndex(Index);
  // The check comes first because substr throws for a start beyond the end.
  return from >= S.size() ? std::string() : S.substr(from);
}

std::string CopyRange(const std::string& S, int32_t FromPos, int32_t ToPos) {
  const size_t from = StartIndex(FromPos);
  // ToPos counted from 1 and inclusive is the same number as a zero-based end that is exclusive.
  // For 2 to 4, from is 1 and three characters are taken.
  if (ToPos < 1 || from >= S.size() || static_cast<size_t>(ToPos) <= from) return "";
  return S.substr(from, static_cast<size_t>(ToPos) - from);
}

// ---- searches ----

bool IsIdentChar(char C) {
  // The cast matters where char is signed: a Russian letter would otherwise give a negative index.
  return (C >= '0' && C <= '9') || C == '_' || kLetters[static_cast<unsigned char>(C)];
}

int32_t FindText(const std::string& SubStr, const std::string& S, int32_t FromPos, bool WholeWord) {
  const size_t from = StartIndex(FromPos);
  if (SubStr.empty() || from >= S.size()) return 0;
  const size_t p = S.find(SubStr, from);
  if (p == npos) return 0;
  if (WholeWord) {
    const size_t after = p + SubStr.size();
    // Only the neighbours that exist are looked at; the start and end of S count as word borders.
    if (p > 0 && IsIdentChar(S[p - 1])) return 0;
    if (after < S.size() && IsIdentChar(S[after])) return 0;
  }
  return Pos1(p);
}

int32_t FindInRange(const std::string& SubStr, const std::string& S, int32_t FromPos, int32_t ToPos) {
  const size_t from = StartIndex(FromPos);
  if (SubStr.empty() || ToPos < 1) return 0;
  const size_t to = std::min(static_cast<size_t>(ToPos), S.size());  // one past the last index allowed
  // A start beyond the end of S simply finds nothing, so it needs no check of its own.
  const size_t p = S.find(SubStr, from);
  return (p != npos && p + SubStr.size() <= to) ? Pos1(p) : 0;
}

int32_t CountOccurrences(const std::string& SubStr, const std::string& S, int32_t FromPos, int32_t ToPos) {
  if (SubStr.empty() || ToPos < 1) return 0;
  const size_t to = std::min(static_cast<size_t>(ToPos), S.size());
  int32_t count = 0;
  size_t p = StartIndex(FromPos);
  while ((p = S.find(SubStr, p)) != npos && p + SubStr.size() <= to) {
    ++count;
    // Skipping the whole match is what keeps occurrences from overlapping: "aa" is counted twice
    // in "aaaa".
    p += SubStr.size();
  }
  return count;
}

namespace {
// Zero-based start of the n-th occurrence (n >= 1), each search one character after the previous start.
size_t FindNthIndex(const std::string& SubStr, const std::string& S, int64_t n) {
  size_t p = npos;
  size_t from = 0;
  for (int64_t i = 0; i < n; ++i) {
    p = S.find(SubStr, from);
    if (p == npos) return npos;
    from = p + 1;
  }
  return p;
}
}  // namespace

int32_t FindNth(const std::string& SubStr, const std::string& S, int32_t N) {
  if (N == 0 || SubStr.empty()) return 0;
  if (N > 0) {
    const size_t p = FindNthIndex(SubStr, S, N);
    return p == npos ? 0 : Pos1(p);
  }
  // From the right: the same search over both texts reversed; its start is the occurrence's last character.
  const size_t p = FindNthIndex(ReverseText(SubStr), ReverseText(S), -static_cast<int64_t>(N));
  // Index p in the reversed text is position size - p in S. For "ab" in "xabyab" with N = -1, p is
  // 0 and the answer 6, the last "b".
  return p == npos ? 0 : static_cast<int32_t>(S.size() - p);
}

int32_t FindChar(char C, const std::string& S, int32_t FromPos) {
  const size_t from = StartIndex(FromPos);
  if (from >= S.size()) return 0;
  const size_t p = S.find(C, from);
  return p == npos ? 0 : Pos1(p);
}

std::string ReverseText(const std::string& S) { return std::string(S.rbegin(), S.rend()); }

// ---- replacement and paths ----

std::string ReplaceChar(const std::string& S, char OldChar, char NewChar) {
  std::string r = S;
  std::replace(r.begin(), r.end(), OldChar, NewChar);
  return r;
}

std::string ReplaceAll(const std::string& S, const std::string& OldText, const std::string& NewText,
                       bool WholeWord) {
  // The text is kept as `done` (replaced already) and the untouched rest S[rest..]: each search after a
  // replacement looks again at the last m - 1 characters of `done`, and each match takes at least one
  // character of the rest, so the work stays linear instead of rebuilding S per replacement.
  const size_t m = OldText.size();
  // An empty OldText would match everywhere and never use up the rest.
  if (m == 0) return S;
  std::string done;
  size_t rest = 0;
  size_t back = 0;  // characters at the end of `done` that the next search covers
  for (;;) {
    size_t inDone = 0;  // characters of the match that lie in `done`
    size_t restMatch = npos;
    if (back > 0) {
      // The window joins the tail of `done` to at most m - 1 characters of the rest, enough for a
      // match that starts in `done`. Since back is at most m - 1, no match fits wholly inside
      // `done`.
      const std::string window = done.substr(done.size() - back) + S.substr(rest, m - 1);
      const size_t p = window.find(OldText);
      if (p != npos && p < back) inDone = back - p;
    }
    if (inDone == 0) {
      restMatch = S.find(OldText, rest);
      if (restMatch == npos) break;
    }
    if (WholeWord) {
      // The count of output characters that would precede the match.
      const size_t doneBefore = inDone > 0 ? done.size() - inDone : done.size() + (restMatch - rest);
      const size_t after = inDone > 0 ? rest + (m - inDone) : restMatch + m;
      bool touchedBefore;
      // When the match starts in `done` or exactly at rest, the character before it is the last
      // one written; otherwise it is still in S.
      if (inDone > 0 || restMatch == rest) {
        touchedBefore = doneBefore > 0 && IsIdentChar(done[doneBefore - 1]);
      } else {
        touchedBefore = IsIdentChar(S[restMatch - 1]);
      }
      // A match that touches an identifier character ends the whole replacement, not just this
      // step: "cats cat" stays unchanged although its second word stands alone.
      if (touchedBefore || (after < S.size() && IsIdentChar(S[after]))) break;
    }
    if (inDone > 0) {
      // The part of the match already written is taken back. Turning "aa" into "a" in "aaaa",
      // `done` is "a" after the first match; it then joins the third "a", is removed and written
      // anew, and so on until "a" is left.
      done.resize(done.size() - inDone);
      rest += m - inDone;
    } else {
      done.append(S, rest, restMatch - rest);
      rest = restMatch + m;
    }
    done += NewText;
    // After a short NewText this may reach back past it into older output, so matches formed
    // across the join are found too.
    back = std::min(m - 1, done.size());
  }
  done.append(S, rest, npos);
  return done;
}

std::string CollapseBackslashes(const std::string& Path) {
  if (Path.empty()) return "";
  const std::string one(1, zplat::kPathDelim);
  // Holding back the first character keeps a leading pair: in "\\server" the rest starts with a
  // single separator. Four leading separators become two.
  return Path.substr(0, 1) + ReplaceAll(Path.substr(1), one + one, one, false);
}

// ---- calendar steps ----

double NextHour(double T) { return (std::floor(T * 24) + 1) / 24; }

// A T that is itself midnight moves on a full day: 45000 gives 45001, as does 45000.25.
double NextDay(double T) { return std::floor(T + 1); }

double FirstDayOfNextMonth(double T) {
  const zplat::DateTimeParts d = zplat::DecodeDateTime(T);
  int year = d.year;
  int month = d.month + 1;
  if (month == 13) {
    ++year;
    month = 1;
  }
  // December 9999 would lead to year 10000, which is held at 9999.
  year = std::clamp(year, 1, 9999);
  return zplat::EncodeDateTime(year, month, 1, 0, 0, 0, 0);
}
