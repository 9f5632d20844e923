#include "support/QELParamStr.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "support/QELCase.h"
#include "support/QELstr.h"

namespace {

constexpr size_t npos = std::string::npos;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for a character that is not a hexadecimal digit, so a caller tests the sign before
// combining two digits.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// ---- floats ----

// 10^0 .. 10^27: all exact in the 64-bit significand, so one multiplication or division rounds once.
constexpr int kExactPow10 = 27;
// Filled at compile time by repeated multiplication, each product being exact. 10^27 is 5^27 times
// a power of two, and 5^27 still fits in 64 bits; 5^28 does not, so the table cannot grow without
// losing exactness.
constexpr std::array<long double, kExactPow10 + 1> MakePow10() {
  std::array<long double, kExactPow10 + 1> p{};
  p[0] = 1.0L;
  for (int i = 1; i <= kExactPow10; ++i) p[i] = p[i - 1] * 10.0L;
  return p;
}
constexpr std::array<long double, kExactPow10 + 1> kPow10 = MakePow10();

// Reads the float grammar itself: std::from_chars for long double is only double-precise on MinGW, and
// strtold would follow the locale. Up to 19 significant digits with a power of ten up to 10^27 is read
// exactly rounded, which covers every money and quantity text; longer texts are within a few units of
// the last place of the extended format.
bool ReadFloat(const std::string& t, long double& out) {
  const size_t n = t.size();
  size_t i = 0;
  while (i < n && t[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    ++i;
  }
  uint64_t mantissa = 0;
  int taken = 0;         // significant digits in mantissa
  int64_t exponent = 0;  // power of ten that mantissa is to be scaled by
  bool anyDigit = false;
  bool roundUp = false;
  bool dropped = false;
  // Adds one digit to the mantissa and keeps the scale in step. Leading zeros take no place among
  // the 19 digits, but after the point they still lower the exponent: "0.05" ends as mantissa 5
  // with exponent -2.
  auto digit = [&](char c, bool fraction) {
    anyDigit = true;
    const int d = c - '0';
    if (taken == 0 && d == 0) {
      if (fraction) --exponent;
      return;
    }
    if (taken < 19) {
      mantissa = mantissa * 10 + static_cast<uint64_t>(d);
      ++taken;
      if (fraction) --exponent;
      return;
    }
    // The first digit that does not fit decides the rounding; later ones are ignored. A dropped
    // digit before the point still multiplies the number by ten, while one after the point changes
    // nothing in the scale.
    if (!dropped) roundUp = d >= 5;
    dropped = true;
    if (!fraction && exponent < 100000) ++exponent;
  };
  while (i < n && IsDigit(t[i])) digit(t[i++], false);
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && IsDigit(t[i])) digit(t[i++], true);
  }
  // Refuses "", "-" and ".", while "5." and ".5" pass.
  if (!anyDigit) return false;
  if (i < n && (t[i] == 'E' || t[i] == 'e')) {
    ++i;
    bool expNegative = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) {
      expNegative = t[i] == '-';
      ++i;
    }
    if (i == n || !IsDigit(t[i])) return false;
    int64_t e = 0;
    while (i < n && IsDigit(t[i])) {
      // The value stops growing once it reaches 100000, so a long run of digits cannot overflow;
      // the digits are still consumed, so that the end-of-text check below works.
      if (e < 100000) e = e * 10 + (t[i] - '0');
      ++i;
    }
    exponent += expNegative ? -e : e;
  }
  while (i < n && t[i] == ' ') ++i;
  // Anything left besides trailing blanks, a second point for example, makes the whole text
  // unreadable.
  if (i != n) return false;

  if (roundUp) ++mantissa;  // at most 10^19, still exact
  long double v = static_cast<long double>(mantissa);
  // Zero needs no scaling, and skipping it lets "0E99999" read as 0 instead of failing on its
  // exponent.
  if (mantissa != 0) {
    if (exponent > 5000) return false;  // far beyond the extended range
    // A tiny number is not an error: it is divided down to zero. The clamp limits the number of
    // rounds without changing that result.
    if (exponent < -5000) exponent = -5000;
    while (exponent > 0) {
      const int step = static_cast<int>(std::min<int64_t>(exponent, kExactPow10));
      v *= kPow10[step];
      exponent -= step;
    }
    while (exponent < 0 && v != 0) {
      const int step = static_cast<int>(std::min<int64_t>(-exponent, kExactPow10));
      v /= kPow10[step];
      exponent += step;
    }
    // A number too large for the type counts as unreadable, so the caller falls back to its
    // default.
    if (std::isinf(v)) return false;
  }
  out = negative ? -v : v;
  return true;
}

// ---- listing ----

// Walks the keys of a parameter string in pair order, as the index listing sees them: leading control
// characters and blanks dropped, "a" to "z" upper case, a missing first "&" supplied.
class KeyWalker {
 public:
  explicit KeyWalker(const std::string& params) {
    size_t i = 0;
    while (i < params.size() && static_cast<unsigned char>(params[i]) <= 32) ++i;
    if (i == params.size()) return;
    text_ = UpperCase(params.substr(i));
    if (text_[0] != '&') text_.insert(0, 1, '&');
  }
  KeyWalker(const KeyWalker&) = delete;
  KeyWalker& operator=(const KeyWalker&) = delete;

  // The next key; false once a pair has no "=" after its "&".
  bool Next(std::string& key) {
    const size_t amp = text_.find('&', from_);
    if (amp == npos) return false;
    // The "=" found for the previous pair serves while it still lies after this "&": none stands before it.
    if (eq_ == npos || eq_ <= amp) eq_ = text_.find('=', amp + 1);
    if (eq_ == npos) return false;
    key = UnescapeText(text_.substr(amp + 1, eq_ - amp - 1));
    from_ = amp + 1;
    return true;
  }

 private:
  std::string text_;
  size_t from_ = 0;
  size_t eq_ = npos;
};

// ---- templates ----

std::string Expand(const std::string& tmpl, char delimiter, const TemplateLookup& lookup,
                   const std::string& context, int depth) {
  // Handles one delimiter pair per round: the text before it is copied, then the value is put in
  // its place.
  std::string result;
  size_t start = 0;
  for (;;) {
    const size_t open = tmpl.find(delimiter, start);
    if (open == npos) break;
    const size_t close = tmpl.find(delimiter, open + 1);
    // A delimiter without a partner is no error; it stays in the output with the rest of the text.
    if (close == npos) break;
    const std::string name = tmpl.substr(open + 1, close - open - 1);
    // Two delimiters in a row stand for one literal delimiter, and the lookup is not asked.
    std::string value = name.empty() ? std::string(1, delimiter) : lookup(name, context);
    // The value is expanded on its own before it is inserted, so a delimiter inside it cannot pair
    // with one in the surrounding template. The depth limit ends values that refer to themselves;
    // at the limit the value goes in as it is.
    if (depth < kMaxTemplateDepth) value = Expand(value, delimiter, lookup, context, depth + 1);
    result.append(tmpl, start, open - start);
    result += value;
    start = close + 1;
  }
  result.append(tmpl, start, npos);
  return result;
}

}  // namespace

// ---- escaping ----

std::string EncodeEscapes(const std::string& text, std::string_view specials, std::string_view letters) {
  // Most texts (the keys looked up, above all) hold nothing to escape and come back as they are.
  // The bytes that change, marked once per call: every parameter reading escapes its key.
  bool changes[256] = {};
  for (int c = 0; c < 32; ++c) changes[c] = true;
  // A byte that has a letter at any of its places has one at its first.
  for (size_t k = 0; k < specials.size() && k < letters.size(); ++k)
    changes[static_cast<unsigned char>(specials[k])] = true;
  size_t plain = 0;
  while (plain < text.size() && !changes[static_cast<unsigned char>(text[plain])]) ++plain;
  if (plain == text.size()) return text;
  std::string r;
  r.reserve(text.size() + 8);
  r.append(text, 0, plain);
  for (char c : std::string_view(text).substr(plain)) {
    const size_t k = specials.find(c);
    if (k != npos && k < letters.size()) {
      r += '/';
      r += letters[k];
    } else if (static_cast<unsigned char>(c) < 32) {
      r += '#';
      r += std::to_string(static_cast<unsigned char>(c));
      r += ';';
    } else {
      r += c;
    }
  }
  return r;
}

std::string DecodeEscapes(const std::string& text, std::string_view specials, std::string_view letters) {
  // Only "/" and "#" begin an escape.
  if (text.find_first_of("/#") == npos) return text;
  const size_t n = text.size();
  std::string r;
  r.reserve(n);
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '/') {
      if (i + 1 == n) {
        r += '/';
        ++i;
        continue;
      }
      const char next = text[i + 1];
      const size_t k = letters.find(next);
      if (k != npos && k < specials.size()) {
        r += specials[k];
      } else {
        r += '/';
        r += next;
      }
      i += 2;
    } else if (c == '#') {
      if (i + 1 < n && text[i + 1] == '$') {
        // "#$hh": exactly two characters belong to it; too few of them reads as no number at all.
        if (i + 3 < n) {
          const int hi = HexValue(text[i + 2]);
          const int lo = HexValue(text[i + 3]);
          r += (hi >= 0 && lo >= 0) ? static_cast<char>(hi * 16 + lo) : '?';
          i += 4;
        } else {
          r += '?';
          i = n;
        }
      } else if (i + 1 < n && IsDigit(text[i + 1])) {
        unsigned code = 0;
        size_t j = i + 1;
        while (j < n && j < i + 4 && IsDigit(text[j])) code = code * 10 + static_cast<unsigned>(text[j++] - '0');
        if (j < n && text[j] == ';') ++j;
        r += static_cast<char>(code & 0xFF);
        i = j;
      } else {
        r += '?';
        i += (i + 1 < n && text[i + 1] == ';') ? 2 : 1;
      }
    } else {
      r += c;
      ++i;
    }
  }
  return r;
}

std::string EscapeParamText(const std::string& text) { return EncodeEscapes(text, kParamSpecials, kParamLetters); }
std::string EscapeListItem(const std::string& text) { return EncodeEscapes(text, kListSpecials, kListLetters); }
// One decoder serves both parameter text and list items, so a letter added to either encoder's
// table needs its counterpart in the decode tables.
std::string UnescapeText(const std::string& text) { return DecodeEscapes(text, kDecodeSpecials, kDecodeLetters); }

std::string EscapedPrefix(const std::string& text, size_t limit) {
  size_t written = 0, kept = 0;
  for (; kept < text.size(); ++kept) {
    written += EscapeParamText(std::string(1, text[kept])).size();
    if (written > limit) break;
  }
  return text.substr(0, kept);
}

// ---- value forms ----

std::string ParamIntToStr(int32_t value) { return std::to_string(value); }

bool TryParamStrToInt(const std::string& text, int32_t& value) {
  int64_t v = 0;
  if (!TryStrToInt64(text, v) || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int32_t ParamStrToInt(const std::string& text, int32_t def) {
  int32_t v = def;
  return TryParamStrToInt(text, v) ? v : def;
}

namespace {

// The significant digits and the power of ten of a number in scientific text ("-1.2345e+02"): trailing
// zeros dropped, at least one digit kept. Answers the number of digits.
int SplitScientific(const char* Text, const char* End, char (&Digits)[40], int& Exp10) {
  const char* p = *Text == '-' ? Text + 1 : Text;
  int nd = 0;
  for (; p < End && *p != 'e'; ++p)
    if (IsDigit(*p) && nd < static_cast<int>(sizeof Digits)) Digits[nd++] = *p;
  while (nd > 1 && Digits[nd - 1] == '0') --nd;
  Exp10 = 0;
  if (p + 2 <= End) {
    std::from_chars(p + 2, End, Exp10);
    if (p[1] == '-') Exp10 = -Exp10;
  }
  return nd;
}

}  // namespace

std::string ParamFloatToStr(long double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  // 15 significant digits, correctly rounded, then laid out by hand: fixed notation while the point
  // stays within the 15 digits and the value is at least 0.0001, else "d.dddE[-]x".
  char sci[64];
  char digits[40];
  int exp10 = 0, nd = 0;
  // A value that a double holds exactly (every host amount does) has the same digits from the double's
  // conversion, which costs a fraction of the extended one. The double's shortest text, when it has at
  // most 15 digits, is those digits: it lies within half a unit of the double's last binary place, less
  // than an eighth of a unit of the fifteenth digit, so no other 15-digit number is as near (not so for
  // subnormal doubles, whose last place is coarser).
  const double asDouble = static_cast<double>(value);
  const bool exactDouble = static_cast<long double>(asDouble) == value;
  if (exactDouble && std::fabs(asDouble) >= std::numeric_limits<double>::min()) {
    const auto res = std::to_chars(sci, sci + sizeof sci, asDouble, std::chars_format::scientific);
    nd = SplitScientific(sci, res.ptr, digits, exp10);
  }
  if (nd == 0 || nd > 15) {
    const auto res = exactDouble ? std::to_chars(sci, sci + sizeof sci, asDouble, std::chars_format::scientific, 14)
                                 : std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 14);
    nd = SplitScientific(sci, res.ptr, digits, exp10);
  }
  const std::string_view all(digits, static_cast<size_t>(nd));
  const int pointPos = exp10 + 1;  // digits before the decimal point

  char out[64];
  size_t n = 0;
  const auto put = [&out, &n](std::string_view s) {
    for (char c : s) out[n++] = c;
  };
  const auto zeros = [&out, &n](int count) {
    for (; count > 0; --count) out[n++] = '0';
  };
  if (value < 0) out[n++] = '-';
  if (pointPos > 15 || pointPos < -3) {
    put(all.substr(0, 1));
    if (nd > 1) {
      out[n++] = '.';
      put(all.substr(1));
    }
    out[n++] = 'E';
    const auto res = std::to_chars(out + n, out + sizeof out, exp10);
    n = static_cast<size_t>(res.ptr - out);
  } else if (pointPos <= 0) {
    put("0.");
    zeros(-pointPos);
    put(all);
  } else if (nd <= pointPos) {
    put(all);
    zeros(pointPos - nd);
  } else {
    put(all.substr(0, static_cast<size_t>(pointPos)));
    out[n++] = '.';
    put(all.substr(static_cast<size_t>(pointPos)));
  }
  return std::string(out, n);
}

// A decimal comma is accepted: "1,5" reads as 1.5. A text with both, such as "1,234.5", ends up
// with two points and gives def.
long double ParamStrToFloat(const std::string& text, long double def) {
  long double v = 0;
  return ReadFloat(ReplaceChar(text, ',', '.'), v) ? v : def;
}

std::string ParamBoolToStr(bool value) { return value ? "1" : "0"; }

// Any integer other than 0 is true, negative ones included; a word such as "true" does not read as
// a number and is false.
bool ParamStrToBool(const std::string& text) { return ParamStrToInt(text, 0) != 0; }

// ---- lookup and reading ----

namespace {

// The bytes that a parameter key escapes: the control characters and kParamSpecials.
constexpr std::array<bool, 256> MakeKeyEscapes() {
  std::array<bool, 256> escapes{};
  for (int c = 0; c < 32; ++c) escapes[c] = true;
  for (const char* p = kParamSpecials; *p; ++p) escapes[static_cast<unsigned char>(*p)] = true;
  return escapes;
}
constexpr std::array<bool, 256> kKeyEscapes = MakeKeyEscapes();

}  // namespace

bool FindParam(const std::string& params, const std::string& key, int32_t& start, int32_t& length) {
  // The first "&KEY=" of "&" + PARAMS + "&", both in upper case, found in place: a key begins the text or
  // follows an "&", and an "=" follows it.
  // A key holds nothing to escape as a rule (no control character, none of kParamSpecials): it is
  // compared as it is, without an escaped copy.
  const bool plain = std::none_of(key.begin(), key.end(), [](char c) { return kKeyEscapes[static_cast<unsigned char>(c)]; });
  const std::string escapedCopy = plain ? std::string() : EscapeParamText(key);
  const std::string_view escaped = plain ? std::string_view(key) : std::string_view(escapedCopy);
  const size_t keySize = escaped.size();
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  size_t found = npos;
  for (size_t p = 0; p + keySize < params.size() && found == npos; ++p) {
    if ((p > 0 && params[p - 1] != '&') || params[p + keySize] != '=') continue;
    size_t i = 0;
    while (i < keySize && upper(params[p + i]) == upper(escaped[i])) ++i;
    if (i == keySize) found = p;
  }
  if (found == npos) return false;
  const size_t valueStart = found + keySize + 1;
  size_t valueEnd = params.find('&', valueStart);
  if (valueEnd == npos) valueEnd = params.size();
  start = static_cast<int32_t>(valueStart + 1);
  length = static_cast<int32_t>(valueEnd - valueStart);
  return true;
}

bool ParamExists(const std::string& params, const std::string& key) {
  int32_t start = 0, length = 0;
  return FindParam(params, key, start, length);
}

std::string GetParamStr(const std::string& params, const std::string& key, const std::string& def) {
  int32_t start = 0, length = 0;
  if (!FindParam(params, key, start, length)) return def;
  std::string value = params.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(length));
  return value.find_first_of("/#") == npos ? value : UnescapeText(value);
}

std::string GetParamStrOrEmpty(const std::string& params, const std::string& key) {
  return GetParamStr(params, key, "");
}

int32_t GetParamInt(const std::string& params, const std::string& key, int32_t def) {
  // A missing key takes the same path as a key with an empty value.
  return ParamStrToInt(GetParamStrOrEmpty(params, key), def);
}

int32_t GetParamIntOrZero(const std::string& params, const std::string& key) { return GetParamInt(params, key, 0); }

long double GetParamFloat(const std::string& params, const std::string& key, long double def) {
  // For a missing key the default itself passes through text and comes back with 15 significant
  // digits. A default of NaN or infinity does not read back and is returned directly.
  return ParamStrToFloat(GetParamStr(params, key, ParamFloatToStr(def)), def);
}

bool GetParamBool(const std::string& params, const std::string& key, bool def) {
  int32_t start = 0, length = 0;
  // The default stands for a missing key alone; a key that is present with an empty or unreadable
  // value gives false.
  if (!FindParam(params, key, start, length)) return def;
  return ParamStrToBool(UnescapeText(params.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(length))));
}

bool GetParamBoolOrFalse(const std::string& params, const std::string& key) { return GetParamBool(params, key, false); }

// ---- writing ----

std::string ExchangeParam(std::string& params, const std::string& key, const std::string& value,
                          const std::string& defOld) {
  int32_t start = 0, length = 0;
  // An existing pair keeps its place and the spelling of its key; just the value is replaced, in
  // the first pair of that name.
  if (FindParam(params, key, start, length)) {
    const size_t from = static_cast<size_t>(start) - 1;
    std::string old = UnescapeText(params.substr(from, static_cast<size_t>(length)));
    // The old and new values are both built before params changes, so the call also works when
    // value refers to params itself.
    const std::string stored = EscapeParamText(value);
    params.replace(from, static_cast<size_t>(length), stored);
    return old;
  }
  std::string old = defOld;
  const std::string pair = "&" + EscapeParamText(key) + "=" + EscapeParamText(value);
  params += pair;
  return old;
}

std::string ExchangeParamOrEmpty(std::string& params, const std::string& key, const std::string& value) {
  return ExchangeParam(params, key, value, "");
}

std::string SetParamStr(std::string& params, const std::string& key, const std::string& value) {
  // The old value is dropped here; the caller gets a copy of the whole updated string.
  ExchangeParamOrEmpty(params, key, value);
  return params;
}

std::string SetParamInt(std::string& params, const std::string& key, int32_t value) {
  return SetParamStr(params, key, ParamIntToStr(value));
}

std::string SetParamInteger(std::string& params, const std::string& key, int32_t value) {
  return SetParamInt(params, key, value);
}

std::string CopyWithParam(const std::string& params, const std::string& key, const std::string& value) {
  std::string copy = params;
  return SetParamStr(copy, key, value);
}

std::string AddParamIfMissing(std::string& params, const std::string& key, const std::string& value) {
  // A key with an empty value counts as present and is left alone.
  if (!ParamExists(params, key)) {
    const std::string pair = "&" + EscapeParamText(key) + "=" + EscapeParamText(value);
    params += pair;
  }
  return params;
}

// ---- listing and merging ----

bool GetParamNameByIndex(const std::string& params, int32_t index, std::string& key) {
  // Cleared before params is read, so key must not be the same string as params. Indexes start at
  // 1, and the key comes back unescaped and in upper case. Each call walks from the beginning.
  key.clear();
  if (index < 1) return false;
  KeyWalker walker(params);
  std::string k;
  for (int32_t i = 0; i < index; ++i) {
    if (!walker.Next(k)) return false;
  }
  key = k;
  return true;
}

bool GetParamByIndex(const std::string& params, int32_t index, std::string& key, std::string& value) {
  value.clear();
  if (!GetParamNameByIndex(params, index, key)) return false;
  // Looked up by name, not by position: in "&a=1&A=2" index 2 also gives "1". The value keeps its
  // original case.
  value = GetParamStrOrEmpty(params, key);
  return true;
}

std::string ParamNames(const std::string& params) {
  std::string list;
  KeyWalker walker(params);
  std::string key;
  while (walker.Next(key)) PipeListAdd(list, key);
  return list;
}

std::vector<std::pair<std::string, std::string>> ParamPairs(const std::string& params) {
  // Where each key text stands first, as `FindParam` would find it: a key that it looks for holds neither
  // "&" nor "=" once escaped, so it can only match the text between an "&" and the first "=" after it, with
  // no "&" in between.
  const std::string haystack = "&" + UpperCase(params) + "&";
  std::unordered_map<std::string_view, size_t> first;
  const std::string_view text(haystack);
  for (size_t amp = text.find('&'); amp != npos;) {
    const size_t stop = text.find_first_of("&=", amp + 1);
    if (stop == npos) break;
    if (text[stop] == '=') first.emplace(text.substr(amp + 1, stop - amp - 1), amp);
    amp = text.find('&', stop);
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  KeyWalker walker(params);
  std::string key;
  while (walker.Next(key)) {
    const std::string escaped = EscapeParamText(key);
    std::string value;
    auto it = first.find(UpperCase(escaped));
    if (it != first.end()) {
      // The haystack is shifted by its leading "&", so the "&" found stands where the key starts in params.
      const size_t valueStart = it->second + escaped.size() + 1;
      size_t valueEnd = params.find('&', valueStart);
      if (valueEnd == npos) valueEnd = params.size();
      value = UnescapeText(params.substr(valueStart, valueEnd - valueStart));
    }
    pairs.emplace_back(key, std::move(value));
  }
  return pairs;
}

std::string MergeParamsOverwriteCopy(const std::string& dest, const std::string& source) {
  // Keys already in dest keep their spelling, while new ones arrive in upper case: "&a=1" merged
  // with "&A=2&b=3" gives "&a=2&B=3".
  std::string result = dest;
  KeyWalker walker(source);
  std::string key;
  while (walker.Next(key)) SetParamStr(result, key, GetParamStrOrEmpty(source, key));
  return result;
}

std::string MergeParamsOverwrite(std::string& dest, const std::string& source) {
  dest = MergeParamsOverwriteCopy(dest, source);
  return dest;
}

std::string MergeParamsKeep(std::string& dest, const std::string& source) {
  const std::string src = source;  // source may be dest itself
  // With the same two strings this variant gives "&a=1&B=3".
  KeyWalker walker(src);
  std::string key;
  while (walker.Next(key)) AddParamIfMissing(dest, key, GetParamStrOrEmpty(src, key));
  return dest;
}

std::string MergeParams(std::string& params, const std::string& source, bool overwrite) {
  return overwrite ? MergeParamsOverwrite(params, source) : MergeParamsKeep(params, source);
}

int32_t PipeListCount(const std::string& list) {
  if (list.empty()) return 0;
  // Counts separators, which is right as long as a "|" inside an item is stored escaped.
  return static_cast<int32_t>(std::count(list.begin(), list.end(), '|')) + 1;
}

std::string PipeListAdd(std::string& list, const std::string& item) {
  const std::string escaped = EscapeListItem(item);
  // The separator depends on the list having text, so an empty item added to an empty list leaves
  // it empty, with a count of 0.
  if (!list.empty()) list += '|';
  list += escaped;
  return list;
}

// ---- templates ----

std::string ExpandTemplate(const std::string& tmpl, char delimiter, const TemplateLookup& lookup,
                           const std::string& context) {
  return Expand(tmpl, delimiter, lookup, context, 0);
}

std::string ParamTemplateValue(const std::string& name, const std::string& params) {
  // A missing parameter shows up as "(?)" in the output, while one that is present but empty
  // expands to nothing.
  return GetParamStr(params, name, "(?)");
}

std::string ExpandParamTemplate(const std::string& tmpl, const std::string& params, char delimiter) {
  // Parameter values may hold placeholders too: with "%" as delimiter and "&a=%b%&b=5", the
  // template "%a%" first yields "%b%" and then "5", while the depth limit allows it.
  return ExpandTemplate(tmpl, delimiter, ParamTemplateValue, params);
}
