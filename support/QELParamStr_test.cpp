/*
 * Checks the parameter-string routines from the escape codes upward: value forms, lookup, writing,
 * listing and merging, then templates and long texts. Most tests walk a table of inputs with exact
 * expected texts, so a changed rule shows up as a changed row. Where tables cannot cover enough,
 * random texts from a fixed seed are checked for properties such as a lossless round trip. Two
 * slower reference routines, one for float texts and one for listing pairs key by key, give the
 * expected answers for large value sets. The tests share no changing state, but several reuse one
 * string through successive calls, and there the order of the steps matters.
 */
#include "support/QELParamStr.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;  // "..."s keeps NUL bytes inside literals

// ---- escaping ----

struct TextCase {
  // Both sides are std::string, which carries its length, so a row may hold NUL bytes when its
  // literal has the s suffix; without the suffix the text would end at the first NUL.
  std::string in;
  std::string out;
};

TEST(ParamEscapes, EncodesKeysAndValues) {
  // The rows with codes 31 and 127 mark the edge: 31 is the last control character that becomes a
  // code, and 127 passes through. The Cyrillic row guards the comparison itself, because bytes
  // from 0x80 up are negative as signed char and would then count as below 32.
  const std::vector<TextCase> cases = {
      {"a&b=c", "a/Ab/Ec"},
      {"/", "//"},
      {"#", "/N"},
      {"|", "|"},  // not special in keys and values
      {"\n", "#10;"},
      {"\t", "#9;"},
      {"\0"s, "#0;"},
      {"\x1F", "#31;"},
      {"\x7F", "\x7F"},
      {"Ключ {x}", "Ключ {x}"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeParamText(c.in), c.out) << c.in;
}

TEST(ParamEscapes, EncodesListItems) {
  EXPECT_EQ(EscapeListItem("p|q"), "p/Dq");
  EXPECT_EQ(EscapeListItem("/&=#|"), "///A/E/N/D");
  // The two sets are paired by position: "-" stands first in one and "M" first in the other, so
  // "-" becomes "/M".
  EXPECT_EQ(EncodeEscapes("a-b", "-", "M"), "a/Mb");
  // A special without a letter at its place is not escaped by "/".
  EXPECT_EQ(EncodeEscapes("a-b\x01", "-", ""), "a-b#1;");
}

TEST(ParamEscapes, Decodes) {
  // A code takes its digits first and then one ";" if it follows. "#065;0" reads 065 as 65, drops
  // the ";" and copies the "0", giving "A0"; "#65;;" keeps its second ";". The number 999 is 3 *
  // 256 + 231, so its low eight bits are 0xE7. A bad hexadecimal code still uses up the two
  // characters after "$": "#$G1x" leaves "?x", and "#$1;" leaves just "?". In "///" the first two
  // slashes make one "/" and the third has no letter after it, so it stays.
  const std::vector<TextCase> cases = {
      {"#10", "\n"},
      {"#10;", "\n"},
      {"#$0A", "\n"},
      {"#$0a", "\n"},
      {"#1234", "{4"},  // three digits at most, the fourth is copied
      {"#065;0", "A0"},
      {"#65;#66", "AB"},
      {"#65;;", "A;"},
      {"#999;", "\xE7"},  // low eight bits
      {"#0;", "\0"s},
      {"#x", "?x"},
      {"#", "?"},
      {"ab#", "ab?"},
      {"#;", "?"},
      {"#;x", "?x"},
      {"#$", "?"},
      {"#$A", "?"},
      {"#$G1x", "?x"},
      {"#$1;", "?"},
      {"/Z", "/Z"},
      {"//", "/"},
      {"///", "//"},
      {"/", "/"},
      {"a/", "a/"},
      {"/o", "["},
      {"/O", "{"},
      {"/c", "]"},
      {"/C", "}"},
      {"/A/E/N/D", "&=#|"},
      {"/a/e", "/a/e"},  // letters compare with case
      {"/\0x"s, "/\0x"s},
      {"\0#10;\0"s, "\0\n\0"s},
      {"Привет", "Привет"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnescapeText(c.in), c.out) << c.in;
}

// Texts built mostly of the characters that escapes are made of.
std::string RandomText(std::mt19937& rng, size_t maxLen) {
  // The NUL is appended as a character of its own. The bytes 0xC0 and 0xFF bring in values that
  // are negative as signed char.
  static const std::string alphabet = "/&=#|{}[]$;09AaEeNnDdOoCcF \n\t\xC0\xFF"s + '\0';
  std::uniform_int_distribution<size_t> len(0, maxLen);
  // The upper bound of this distribution is inclusive, hence size() - 1; with size() the pick
  // could land one past the last character.
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::string s(len(rng), ' ');
  for (char& c : s) c = alphabet[pick(rng)];
  return s;
}

TEST(ParamEscapes, RoundTripsAndNeverGrowsOnDecoding) {
  // The fixed seed makes a failing text come up again on the next run with the same standard
  // library.
  std::mt19937 rng(1101);
  for (int i = 0; i < 5000; ++i) {
    const std::string s = RandomText(rng, 24);
    const std::string p = EscapeParamText(s);
    // A raw "&" or "=" left in an escaped text would be taken for the end of a pair or of a key
    // once it is joined into a parameter string.
    EXPECT_EQ(p.find_first_of("&="), std::string::npos) << s;
    EXPECT_EQ(UnescapeText(p), s);
    EXPECT_EQ(UnescapeText(EscapeListItem(s)), s);
    EXPECT_EQ(EscapeListItem(s).find('|'), std::string::npos);
    // Here the random text is decoded without having been encoded, so broken and half-finished
    // escapes are covered too, not just well-formed ones.
    EXPECT_LE(UnescapeText(s).size(), s.size()) << s;
  }
}

// ---- value forms ----

TEST(ParamValues, ReadsIntegers) {
  struct Case {
    std::string text;
    int32_t expected;
  };
  // No row has 7 as its proper reading, so a result of 7 means that the text was refused.
  const int32_t d = 7;
  // The sign has to be known before the range is judged: 2147483648 is refused, while the same
  // digits after "-" give INT32_MIN. A leading zero does not mean octal, so "010" is 10. Blanks
  // are accepted in front but not behind, a tab does not count as a blank, and a NUL after the
  // digits is a stray character like any other.
  const std::vector<Case> cases = {
      {"12", 12},        {" 12", 12},        {"12 ", d},         {"abc", d},       {"", d},
      {" ", d},          {"-5", -5},         {"+5", 5},          {"010", 10},      {"0", 0},
      {"$ff", 255},      {"xFF", 255},       {"X1f", 31},        {"0x1f", 31},     {"0X1F", 31},
      {" -0x10", -16},   {"$", d},           {"0x", d},          {"-", d},         {"1 2", d},
      {"1e3", d},        {"1.0", d},         {"\t12", d},        {"12\0"s, d},
      {"2147483647", INT32_MAX},             {"-2147483648", INT32_MIN},
      {"2147483648", d}, {"-2147483649", d}, {"$7FFFFFFF", INT32_MAX},
      {"$FFFFFFFF", d},  // outside the signed range like any other value
      {"99999999999999999999999", d},
  };
  for (const auto& c : cases) EXPECT_EQ(ParamStrToInt(c.text, d), c.expected) << c.text;
  EXPECT_EQ(ParamIntToStr(-42), "-42");
  // INT32_MIN has no positive counterpart in 32 bits, so a conversion that negates first and then
  // writes the digits would overflow on this value.
  EXPECT_EQ(ParamIntToStr(INT32_MIN), "-2147483648");
}

TEST(ParamValues, WritesFloats) {
  struct Case {
    long double value;
    std::string text;
  };
  const long double inf = std::numeric_limits<long double>::infinity();
  // Rounding can change the number of digits before the point: 9.9999999999999999 carries all the
  // way up and becomes "10". The sum 0.1 + 0.2 shows the opposite, an error beyond the fifteenth
  // digit that disappears from the text. Negative zero loses its sign.
  const std::vector<Case> cases = {
      {0.5L, "0.5"},
      {12.0L, "12"},
      {-12.5L, "-12.5"},
      {0.0L, "0"},
      {-0.0L, "0"},
      {100.0L, "100"},
      {1234.5L, "1234.5"},
      {0.1L, "0.1"},
      {static_cast<long double>(0.1), "0.1"},
      {0.1L + 0.2L, "0.3"},
      {1.0L / 3, "0.333333333333333"},
      {2.0L / 3, "0.666666666666667"},
      {9.9999999999999999L, "10"},
      {999999999999999.0L, "999999999999999"},
      {1e15L, "1E15"},
      {123456789012345678.0L, "1.23456789012346E17"},
      {1e20L, "1E20"},
      {0.0001L, "0.0001"},
      {0.00001L, "1E-5"},
      {-1.5e-7L, "-1.5E-7"},
      {std::numeric_limits<long double>::quiet_NaN(), "NAN"},
      {inf, "INF"},
      {-inf, "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParamFloatToStr(c.value), c.text);
}

// The float text as the routine made it before it took the double's shortest digits: the 15 correctly
// rounded digits of the double or extended conversion, laid out through texts. Kept here as the measure
// of the routine that replaced it.
std::string FloatTextThroughFifteenDigits(long double value) {
  // NaN and infinity must leave here, because to_chars writes them as words without the exponent
  // that the layout below searches for.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Negative zero also equals 0 and ends here; further down its sign would survive as "-0".
  if (value == 0) return "0";
  // A sign, fifteen digits, a point and the exponent fit easily into 64 characters, which is why
  // the error code of the conversion is not looked at.
  char buf[64];
  const double asDouble = static_cast<double>(value);
  // Precision 14 counts the digits after the point, so fifteen are written in all. A value that a
  // double holds exactly is converted as a double; any other keeps its extended form, since
  // narrowing it first would round it twice.
  const auto res = static_cast<long double>(asDouble) == value
                       ? std::to_chars(buf, buf + sizeof buf, asDouble, std::chars_format::scientific, 14)
                       : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  const std::string sci(buf, res.ptr);
  const bool negative = sci[0] == '-';
  const size_t ePos = sci.find('e');
  std::string digits;
  // Copying digits alone drops the sign and the point, and the zeros at the end then go as well,
  // down to one digit at least. The text "-1.50000000000000e-07" leaves "15".
  for (size_t i = negative ? 1 : 0; i < ePos; ++i)
    if (sci[i] >= '0' && sci[i] <= '9') digits += sci[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // The exponent text has a sign and perhaps a leading zero, such as "+17" or "-07"; stoi reads
  // both as decimal.
  const int exp10 = std::stoi(sci.substr(ePos + 1));
  // The number of digits that stand before the decimal point: 12.5 is 1.25e1, so its point comes
  // after 2 digits. Zero or less means that the number starts with "0.".
  const int pointPos = exp10 + 1;
  const int nd = static_cast<int>(digits.size());
  std::string out = negative ? "-" : "";
  // 999999999999999 has its point after 15 digits and stays in fixed form, while 1e15 needs 16 and
  // is written as "1E15". At the small end 0.0001 gives -3 and stays fixed, but 0.00001 gives -4
  // and becomes "1E-5".
  if (pointPos > 15 || pointPos < -3) {
    out += digits.substr(0, 1) + (nd > 1 ? "." + digits.substr(1) : "") + "E" + std::to_string(exp10);
  } else if (pointPos <= 0) {
    // For 0.0001 the point position is -3, so three zeros go between "0." and the digit "1".
    out += "0." + std::string(static_cast<size_t>(-pointPos), '0') + digits;
  } else if (nd <= pointPos) {
    // The zeros stripped earlier come back here: 100 has the single digit "1" and point position
    // 3, so two zeros are added.
    out += digits + std::string(static_cast<size_t>(pointPos - nd), '0');
  } else {
    // 1234.5 has the digits "12345" and point position 4, which splits them into "1234" and "5".
    out += digits.substr(0, static_cast<size_t>(pointPos)) + "." + digits.substr(static_cast<size_t>(pointPos));
  }
  return out;
}

// The same text as through the fifteen digits, for the values where a shortcut could part from them:
// amounts and quantities, the edges of rounding at the fifteenth digit, the edges of the fixed layout,
// powers of ten and their neighbours, the smallest normal and the subnormal doubles, extended values that
// no double holds, and doubles of every exponent.
TEST(ParamValues, FloatTextsAsThroughFifteenDigits) {
  std::vector<long double> values;
  const auto both = [&values](long double v) {
    values.push_back(v);
    values.push_back(-v);
  };
  const long double inf = std::numeric_limits<long double>::infinity();
  for (long double v : {std::numeric_limits<long double>::quiet_NaN(), inf, -inf, 0.0L, -0.0L}) values.push_back(v);
  // 999999999999999.5 rounds up at the fifteenth digit to 1e15 and thereby leaves the fixed layout
  // for "1E15", while 999999999999999.4 stays below the half and keeps its fixed text. A shortcut
  // that picks the layout before it rounds would fail on the first.
  for (double v : {0.1, 0.2, 0.3, 12.34, 19.99, 1.0 / 3, 2.0 / 3, 0.5, 1e15, 1e-4, 1e-5, 999999999999999.0,
                   999999999999999.4, 999999999999999.5, 9999999999999998.0, 123456789012345.6, 0.000123456789012345,
                   1.00000000000005, 1.000000000000005, 9.99999999999995, 9.999999999999995, 0.30000000000000004,
                   5e-324, 2.2250738585072014e-308, 2.2250738585072009e-308, 1.7976931348623157e308, 4.9406564584124654e-322})
    both(v);
  // The range runs past both ends of what a double can hold. The lowest powers come out as 0 and
  // are tested as such; the powers above 1e308 are infinite and are dropped by the isfinite check,
  // though their lower neighbour, the largest double, is still used.
  for (int e = -330; e <= 310; ++e) {
    const double p = std::pow(10.0, e);
    for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY), p * 1.5, p * 9.999999999999995})
      if (std::isfinite(v)) both(v);
  }
  // The step 7 shares no factor with 10, so the decimals end in every digit from 0 to 9. Dividing
  // by 100.0L instead of 100.0 gives extended values that mostly differ from the double nearest to
  // them.
  for (int k = -100000; k <= 100000; k += 7) {
    both(k / 100.0);
    both(k / 1000.0);
    both(k / 100.0L);
  }
  std::mt19937_64 random(20);
  // Each round tries random bits read as a double, a random quotient and a decimal text ending in
  // 5. The divisor is made odd with "| 1" so that it cannot be zero. The exponent is cast to int
  // before 30 is taken off, because the unsigned 64-bit difference would wrap; it runs from -30 to
  // 9.
  for (int i = 0; i < 100000; ++i) {
    const uint64_t bits = random();
    double v;
    // Copying the bytes is the defined way to view the 64 bits as a double; reading them through a
    // cast pointer would break the aliasing rules.
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) values.push_back(v);
    values.push_back(static_cast<long double>(static_cast<int64_t>(random())) / static_cast<long double>(random() | 1));
    // Fifteen and sixteen digit decimals with a 5 in the last place, read into a double.
    values.push_back(std::stod(std::to_string(random() % 1000000000000000ull) + "5e" +
                               std::to_string(static_cast<int>(random() % 40) - 30)));
  }
  // 1e-4000L and 1e4000L lie far outside the range of a double, so narrowed they no longer equal
  // themselves and take the extended conversion in the reference routine.
  for (long double v : {1.0L / 3, 2.0L / 3, 0.1L, 1e-4000L, 1e4000L, std::numeric_limits<long double>::max(),
                        std::numeric_limits<long double>::min(), std::numeric_limits<long double>::denorm_min(),
                        999999999999999.5L, 0.99999999999999995L, 1e15L - 0.25L})
    both(v);
  // The list holds several hundred thousand values, so the loop stops at the first difference
  // instead of reporting each one. NaN can be part of it because texts are compared, not numbers.
  // The value in the message is narrowed, so an extended one may show there as 0 or infinity.
  for (long double v : values) ASSERT_EQ(ParamFloatToStr(v), FloatTextThroughFifteenDigits(v)) << static_cast<double>(v);
}

TEST(ParamValues, ReadsFloats) {
  struct Case {
    std::string text;
    long double expected;
  };
  const long double d = -1;
  // The comma is turned into a point before reading, so "1,234.5" becomes "1.234.5" with two
  // points and is refused instead of being read as a thousand. The two ends of the range differ:
  // "1e99999" is too large and gives the default, while "1e-99999" is a proper number that rounds
  // to 0.
  const std::vector<Case> cases = {
      {"12,5", 12.5L},  {"12.5", 12.5L},   {" 1.5 ", 1.5L},  {"-0.25", -0.25L}, {"+2", 2.0L},
      {"1e3", 1000.0L}, {"1E-2", 0.01L},   {"1e+2", 100.0L}, {".5", 0.5L},     {"5.", 5.0L},
      {"0", 0.0L},      {"1,234.5", d},    {".", d},         {"e5", d},        {"1e", d},
      {"1e+", d},       {"abc", d},        {"", d},          {"--1", d},       {"0x10", d},
      {"1 2", d},       {"1e99999", d},    {"1.5\0"s, d},    {"\t1", d},
      {"1e-99999", 0.0L},
  };
  for (const auto& c : cases) EXPECT_EQ(ParamStrToFloat(c.text, d), c.expected) << c.text;
}

TEST(ParamValues, ReadsFloatsInExtendedPrecision) {
  // Each text must give the nearest extended value, as the compiler's own literal does; money is multiplied
  // in extended precision, so a double-precise reading would be off.
  struct Case {
    std::string text;
    long double expected;
  };
  const std::vector<Case> cases = {
      {"0.1", 0.1L},
      {"19.99", 19.99L},
      {"0.3", 0.3L},
      {"123456.789", 123456.789L},
      {"9999999999.99", 9999999999.99L},
      {"1e-20", 1e-20L},
      {"1234567890123456789", 1234567890123456789.0L},
      {"0.000000000000000000000000001", 1e-27L},
  };
  for (const auto& c : cases) EXPECT_EQ(ParamStrToFloat(c.text, -1), c.expected) << c.text;
  // Guards against a reading that goes through a double: that would give the double nearest to 0.1
  // widened, which is not the nearest extended value.
  EXPECT_NE(ParamStrToFloat("0.1", -1), static_cast<long double>(0.1));
  EXPECT_EQ(std::llrint(ParamStrToFloat("19.99", 0) * 100), 1999);
}

TEST(ParamValues, FloatsRoundTripWithinFifteenDigits) {
  const long double values[] = {3.14159265358979L, -2.5e-9L, 6.02214076e23L, 1e-4000L, 1e4000L, 42.0L};
  for (long double v : values) {
    const long double back = ParamStrToFloat(ParamFloatToStr(v), 0);
    // The ratio is compared, not the difference, because 1e-4000 and 1e4000 do not fit a double
    // while their ratio is close to 1. Fifteen digits leave a relative error of at most 5e-15,
    // which is within the 1e-14 allowed.
    EXPECT_NEAR(static_cast<double>(back / v), 1.0, 1e-14) << ParamFloatToStr(v);
  }
}

// ---- lookup and reading ----

TEST(ParamLookup, GetParamStr) {
  struct Case {
    std::string params, key, def, expected;
  };
  // The whole key must match: "B" is not found at the end of "AB", nor "A" inside "XA". A name
  // without "=" is no pair, so "&A" counts as missing while "&A=" is present and empty. The key
  // asked for is compared in its escaped form, which is how "A=b" finds "A/Eb".
  const std::vector<Case> cases = {
      {"a=1&B=2", "b", "x", "2"},
      {"&A=&B=2", "A", "x", ""},
      {"&A=1", "C", "x", "x"},
      {"", "A", "d", "d"},
      {"&A=1&a=2", "a", "", "1"},  // first occurrence
      {"&key=1", "KEY", "", "1"},
      {"&ключ=1", "ключ", "x", "1"},
      {"&ключ=1", "КЛЮЧ", "x", "x"},  // national letters match only in the same case
      {"&a=XyZ", "A", "", "XyZ"},    // the value keeps its case
      {"&A=a/Ab/Ec", "A", "", "a&b=c"},
      {"&A=x#10;y", "A", "", "x\ny"},
      {"&A/Eb=5", "A=b", "", "5"},
      {"&AB=1&B=2", "B", "", "2"},
      {"&XA=1", "A", "d", "d"},
      {"&A=1&B", "B", "d", "d"},
      {"&A", "A", "d", "d"},
      {"&A=", "A", "d", ""},
      {"&A#0;=7"s, "A\0"s, "", "7"},
      {"&A=1", "", "d", "d"},
      {"&=5", "", "d", "5"},
      {"", "A", "/A", "/A"},  // the default is not decoded
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetParamStr(c.params, c.key, c.def), c.expected) << c.params << " / " << c.key;
    // No row holds the value "\x01", so getting it back as the default proves that the key is
    // missing. An empty default could not tell a missing key from an empty value.
    EXPECT_EQ(ParamExists(c.params, c.key), GetParamStr(c.params, c.key, "\x01") != "\x01");
  }
  EXPECT_EQ(GetParamStrOrEmpty("&A=1", "B"), "");
}

TEST(ParamLookup, FindParamGivesStoredValueSpan) {
  struct Case {
    std::string params, key;
    int32_t start, length;
  };
  // Positions count stored characters from 1: in "&A=12&B=3" the value of B is the ninth. The
  // length is that of the escaped text, so "a/Ab" counts 4 although it decodes to the three
  // characters "a&b". An empty value still has a position, the place just after its "=".
  const std::vector<Case> cases = {
      {"&A=12&B=3", "B", 9, 1},
      {"A=12", "a", 3, 2},
      {"&A=", "A", 4, 0},
      {"&A=1&B=2", "A", 4, 1},
      {"&K/A=a/Ab", "k&", 6, 4},
      // Every byte that a key escapes.
      {"&K/E=1", "k=", 6, 1},
      {"&K/N=1", "k#", 6, 1},
      {"&K//=1", "k/", 6, 1},
      {"&K#10;=1", "k\n", 8, 1},
      {"&K=2&K/N=1", "k#", 10, 1},
  };
  for (const auto& c : cases) {
    int32_t start = -1, length = -1;
    // The test ends here if the key is not found, since the two positions would then mean nothing.
    ASSERT_TRUE(FindParam(c.params, c.key, start, length)) << c.params;
    EXPECT_EQ(start, c.start) << c.params;
    EXPECT_EQ(length, c.length) << c.params;
  }
  int32_t start = -1, length = -1;
  EXPECT_FALSE(FindParam("&A=1", "B", start, length));
}

TEST(ParamLookup, GetParamInt) {
  EXPECT_EQ(GetParamInt("&N=abc", "N", 7), 7);
  EXPECT_EQ(GetParamInt("&N= 12", "N", 7), 12);
  EXPECT_EQ(GetParamInt("&N=12 ", "N", 7), 7);
  // An empty value is not a number, so the integer reading gives the default here, whereas the
  // string reading of the same pair gives "".
  EXPECT_EQ(GetParamInt("&N=", "N", 7), 7);
  EXPECT_EQ(GetParamInt("&M=1", "N", 7), 7);
  EXPECT_EQ(GetParamInt("&N=-3", "n", 7), -3);
  EXPECT_EQ(GetParamIntOrZero("&N=x", "N"), 0);
  EXPECT_EQ(GetParamIntOrZero("&N=5", "N"), 5);
}

TEST(ParamLookup, GetParamFloat) {
  EXPECT_EQ(GetParamFloat("&S=12,5", "S", 0), 12.5L);
  EXPECT_EQ(GetParamFloat("&S=1,234.5", "S", 3), 3.0L);
  EXPECT_EQ(GetParamFloat("&S=", "S", 3), 3.0L);
  // Although the default passes through its 15-digit text, "0.1" reads back as exactly 0.1L. One
  // third, below, does not survive the same trip unchanged.
  EXPECT_EQ(GetParamFloat("&T=1", "S", 0.1L), 0.1L);
  // A missing key reads the default's own 15-digit text.
  EXPECT_EQ(GetParamFloat("", "S", 1.0L / 3), ParamStrToFloat("0.333333333333333", 0));
  // The text of infinity is "INF", which does not read as a number, so the reading falls back to
  // the default itself.
  EXPECT_TRUE(std::isinf(GetParamFloat("", "S", std::numeric_limits<long double>::infinity())));
}

TEST(ParamLookup, GetParamBool) {
  struct Case {
    std::string params;
    bool def, expected;
  };
  // The default counts for a missing key alone. A key that is present but unreadable, as in
  // "&F=yes", "&F=" or "&F=1 ", gives false even where the default is true; this differs from the
  // integer reading.
  const std::vector<Case> cases = {
      {"&F=2", false, true},  {"&F=yes", true, false}, {"&F=0", true, false}, {"&X=1", true, true},
      {"&X=1", false, false}, {"&F=", true, false},    {"&F=-1", false, true}, {"&F=$10", false, true},
      {"&F=1 ", true, false},
  };
  for (const auto& c : cases) EXPECT_EQ(GetParamBool(c.params, "F", c.def), c.expected) << c.params;
  EXPECT_FALSE(GetParamBoolOrFalse("", "F"));
  EXPECT_TRUE(GetParamBoolOrFalse("&f=1", "F"));
  EXPECT_EQ(ParamBoolToStr(true), "1");
  EXPECT_EQ(ParamBoolToStr(false), "0");
  EXPECT_FALSE(ParamStrToBool("true"));
}

// ---- writing ----

TEST(ParamWriting, SetParamStr) {
  struct Case {
    std::string params, key, value, expected;
  };
  // Just the first of two equal keys is changed, and the later one stays behind it unseen by
  // lookups. New values may be shorter or longer than the old ones, so the rest of the text has to
  // move without loss.
  const std::vector<Case> cases = {
      {"", "Name", "a&b=c", "&Name=a/Ab/Ec"},
      {"&NAME=1&X=2", "name", "3", "&NAME=3&X=2"},
      {"&A=1&a=2", "a", "9", "&A=9&a=2"},
      {"A=1", "B", "2", "A=1&B=2"},
      {"&A=long&B=2", "A", "", "&A=&B=2"},
      {"&A=&B=2", "A", "xyz", "&A=xyz&B=2"},
      {"&A=1", "K&=#", "v\n", "&A=1&K/A/E/N=v#10;"},
      {"&ключ=1", "КЛЮЧ", "2", "&ключ=1&КЛЮЧ=2"},
      {"&A=1", "B", "\0"s, "&A=1&B=#0;"},
  };
  for (const auto& c : cases) {
    // The change is made on a copy, because the row's own text is needed unchanged for
    // CopyWithParam below.
    std::string p = c.params;
    EXPECT_EQ(SetParamStr(p, c.key, c.value), c.expected) << c.params;
    EXPECT_EQ(p, c.expected);
    EXPECT_EQ(GetParamStr(p, c.key, "missing"), c.value);
    EXPECT_EQ(CopyWithParam(c.params, c.key, c.value), c.expected);
  }
}

TEST(ParamWriting, ExchangeParamAnswersThePreviousValue) {
  // The five calls work on one string in turn, and each expects what the one before it left. The
  // previous value is handed back decoded, "x&y" for the stored "x/Ay".
  std::string p = "&A=x/Ay&B=2";
  EXPECT_EQ(ExchangeParam(p, "a", "new", "d"), "x&y");
  EXPECT_EQ(p, "&A=new&B=2");
  EXPECT_EQ(ExchangeParam(p, "C", "3", "d"), "d");
  EXPECT_EQ(p, "&A=new&B=2&C=3");
  EXPECT_EQ(ExchangeParamOrEmpty(p, "D", "4"), "");
  EXPECT_EQ(ExchangeParamOrEmpty(p, "D", "5"), "4");
}

TEST(ParamWriting, SetIntAndCopy) {
  std::string p;
  EXPECT_EQ(SetParamInt(p, "N", -5), "&N=-5");
  EXPECT_EQ(SetParamInteger(p, "n", 6), "&N=6");
  EXPECT_EQ(SetParamInteger(p, "M", INT32_MAX), "&N=6&M=2147483647");

  const std::string original = "&A=1";
  EXPECT_EQ(CopyWithParam(original, "B", "2"), "&A=1&B=2");
  EXPECT_EQ(original, "&A=1");

  // The value passed is the very string being changed. It has to be read in full before params is
  // altered, or the new value would contain parts of the result.
  std::string self = "&A=1";
  EXPECT_EQ(SetParamStr(self, "A", self), "&A=/AA/E1");
}

TEST(ParamWriting, AddParamIfMissing) {
  struct Case {
    std::string params, key, value, expected;
  };
  // A key with an empty value counts as present, so "&A=" is left as it is.
  const std::vector<Case> cases = {
      {"&A=1", "a", "2", "&A=1"},
      {"&A=1", "B", "2", "&A=1&B=2"},
      {"&A=", "A", "2", "&A="},
      {"", "k=", "v", "&k/E=v"},
  };
  for (const auto& c : cases) {
    std::string p = c.params;
    EXPECT_EQ(AddParamIfMissing(p, c.key, c.value), c.expected);
    EXPECT_EQ(p, c.expected);
  }
}

// ---- listing and merging ----

TEST(ParamListing, GetParamNameByIndex) {
  struct Case {
    std::string params;
    int32_t index;
    bool found;
    std::string key;
  };
  // Blanks, control characters and NULs before the first pair are skipped, and a text of blanks
  // alone has no pairs. A trailing name without "=" is not listed.
  const std::vector<Case> cases = {
      {"&a=1&Bb=2", 1, true, "A"},
      {"&a=1&Bb=2", 2, true, "BB"},
      {"&a=1&Bb=2", 3, false, ""},
      {"&a=1&Bb=2", 0, false, ""},
      {"&a=1&Bb=2", -1, false, ""},
      {"a=1", 1, true, "A"},
      {" \t\n&x=1", 1, true, "X"},
      {"\0\0x=1"s, 1, true, "X"},
      {"", 1, false, ""},
      {"   ", 1, false, ""},
      {"&A/Eb=1", 1, true, "A=B"},
      {"&=5&B=1", 1, true, ""},  // an empty key is listed as such
      {"&=5&B=1", 2, true, "B"},
      {"&A=1&B", 2, false, ""},
      {"&ключ=1", 1, true, "ключ"},
  };
  for (const auto& c : cases) {
    // Filled beforehand to show that a failed call clears the key and does not leave the caller's
    // old text in it.
    std::string key = "junk";
    EXPECT_EQ(GetParamNameByIndex(c.params, c.index, key), c.found) << c.params << " #" << c.index;
    EXPECT_EQ(key, c.key) << c.params << " #" << c.index;
  }
}

TEST(ParamListing, GetParamByIndexGivesTheFirstOccurrencesValue) {
  std::string key, value;
  // The second pair names the key, but its value is then looked up by that key and comes from the
  // first pair, so the result is "1" and not "2".
  ASSERT_TRUE(GetParamByIndex("&A=1&a=2", 2, key, value));
  EXPECT_EQ(key, "A");
  EXPECT_EQ(value, "1");
  ASSERT_TRUE(GetParamByIndex("&a=XyZ/A", 1, key, value));
  EXPECT_EQ(key, "A");
  EXPECT_EQ(value, "XyZ&");
  // Both strings still hold the results of the previous call, so the empty texts below show that a
  // failure resets them.
  EXPECT_FALSE(GetParamByIndex("&a=1", 2, key, value));
  EXPECT_EQ(key, "");
  EXPECT_EQ(value, "");
}

TEST(ParamListing, ParamNames) {
  // The key "A/D" is decoded to "A|" and escaped again as a list item; left raw, its bar would
  // split it into two items. Repeated keys are listed as often as they occur.
  const std::vector<TextCase> cases = {
      {"&a=1&Bb=2", "A|BB"}, {"", ""}, {"&A/D=1", "A/D"}, {"&A=1&a=2", "A|A"}, {"&A=1&B", "A"},
      {"x=1&y=2&z=", "X|Y|Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParamNames(c.in), c.out) << c.in;
}

TEST(ParamListing, Merge) {
  struct Case {
    std::string dest, source;
    bool overwrite;
    std::string expected;
  };
  // In the row with "&A=1&A=2" the second pair sets A again, but to the value of the first
  // occurrence, so the result is 1 and the later pair does not win.
  const std::vector<Case> cases = {
      {"&a=1", "&A=2&c=3", true, "&a=2&C=3"},
      {"&a=1", "&A=2&c=3", false, "&a=1&C=3"},
      {"", "&k/A=v/E", true, "&K/A=v/E"},
      {"", "&A=1&A=2", true, "&A=1"},
      {"&X=0", "", true, "&X=0"},
      {"&X=0", "", false, "&X=0"},
  };
  for (const auto& c : cases) {
    std::string dest = c.dest;
    EXPECT_EQ(MergeParams(dest, c.source, c.overwrite), c.expected) << c.dest << " + " << c.source;
    EXPECT_EQ(dest, c.expected);
  }
  const std::string dest = "&a=1";
  EXPECT_EQ(MergeParamsOverwriteCopy(dest, "&b=2"), "&a=1&B=2");
  EXPECT_EQ(dest, "&a=1");

  std::string self = "&a=1&b=2";
  // Destination and source are one string here, so the merge must cope with its source being
  // written to while its pairs are gone through.
  EXPECT_EQ(MergeParamsOverwrite(self, self), "&a=1&b=2");
  EXPECT_EQ(MergeParamsKeep(self, self), "&a=1&b=2");
}

TEST(ParamListing, PipeLists) {
  // The empty text is a list without items, whereas a single bar separates two empty ones.
  EXPECT_EQ(PipeListCount(""), 0);
  EXPECT_EQ(PipeListCount("x"), 1);
  EXPECT_EQ(PipeListCount("x|y"), 2);
  EXPECT_EQ(PipeListCount("|"), 2);
  struct Case {
    std::string list, item, expected;
  };
  const std::vector<Case> cases = {
      {"", "p|q", "p/Dq"}, {"a", "b", "a|b"}, {"a", "", "a|"}, {"", "x&=#/", "x/A/E/N//"},
  };
  for (const auto& c : cases) {
    std::string list = c.list;
    EXPECT_EQ(PipeListAdd(list, c.item), c.expected);
    EXPECT_EQ(list, c.expected);
  }
}

// ---- templates ----

TEST(ParamTemplates, ExpandParamTemplate) {
  struct Case {
    std::string tmpl, params, expected;
  };
  // Delimiters pair up from the left: "%%%A%" is first "%%", giving "%", and then the name A. In
  // "%A%%" the name takes the first two, and the last has no partner and stays. The value of A in
  // the nested row holds names itself, and they are expanded in turn.
  const std::vector<Case> cases = {
      {"%VER%.%X%", "&VER=2", "2.(?)"},
      {"100%%", "", "100%"},
      {"50%", "", "50%"},
      {"%VER%.%SUBVER%.%RELEASE%.%BUILD%", "&VER=1&SUBVER=0&RELEASE=0&BUILD=12", "1.0.0.12"},
      {"%ver%", "&VER=3", "3"},
      {"%A%", "&A=%B%-%B%&B=x", "x-x"},
      {"%%%A%", "&A=1", "%1"},
      {"a%b", "", "a%b"},
      {"%A%%", "&A=1", "1%"},
      {"", "", ""},
      {"%A%", "&A=", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandParamTemplate(c.tmpl, c.params, '%'), c.expected) << c.tmpl;
}

TEST(ParamTemplates, SelfNamingValuesEnd) {
  EXPECT_EQ(ExpandParamTemplate("%A%", "&A=%A%", '%'), "%A%");
  // Each nesting level adds its two brackets; the deepest value is inserted as it stands.
  const std::string deep = ExpandParamTemplate("<%A%>", "&A=[%B%]&B=(%A%)", '%');
  // The outer "<" and ">" count 2, sixteen levels add two brackets each, and the value inserted
  // unexpanded at the end has 5 characters, such as "[%B%]": 39 in all.
  EXPECT_EQ(deep.size(), 2u + 2u * kMaxTemplateDepth + 5u) << deep;
  EXPECT_EQ(deep.substr(0, 4), "<[([");
}

TEST(ParamTemplates, ExpandTemplateUsesTheLookupAndContext) {
  std::vector<std::string> asked;
  auto lookup = [&asked](const std::string& name, const std::string& context) {
    asked.push_back(name);
    return context + ":" + name;
  };
  EXPECT_EQ(ExpandTemplate("a$x$b$$c$y", '$', lookup, "ctx"), "actx:xb$c$y");
  // One entry proves that neither the empty name in "$$" nor the "y" after the unpaired last
  // delimiter was passed to the lookup.
  EXPECT_EQ(asked, std::vector<std::string>{"x"});
}

// The pairs as the index listing and the lookup give them one key at a time.
std::vector<std::pair<std::string, std::string>> PairsOneByOne(const std::string& params) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string key;
  // The listed key is handed back to the lookup, so a repeated key gets the value of its first
  // occurrence at each of its places. The loop ends at the first index without a pair.
  for (int32_t i = 1; GetParamNameByIndex(params, i, key); ++i) pairs.emplace_back(key, GetParamStr(params, key, ""));
  return pairs;
}

TEST(ParamListing, PairsInOnePassAreThoseOfTheListingAndTheLookup) {
  const std::vector<std::string> cases = {
      "",
      "   ",
      "&a=1&Bb=2",
      "a=1&b=2",
      " \t&x=1",
      "&A=1&a=2&A=3",
      "&a&b=1&c=2",           // a key that runs over an "&"
      "&a=1=2&b==3",           // "=" inside values
      "&=1&x=2",               // an empty key
      "&k/Ay=1&K/ay=2&k/E=3",  // escaped keys, in either case of the escape letter
      "&k/oz=1&K/OZ=2&[=3",    // "/o" reads "[" but "/O" reads "{" once upper-cased
      "&k#65;=1&KA=2&k#$41=3",
      "&Кассир=1&КАССИР=2&кассир=3",
      "&x=1&",
      "&x=1&&y=2",
      "&no value&y",
      "&a=%1&A=/A&b=#10;",
  };
  for (const std::string& params : cases) EXPECT_EQ(ParamPairs(params), PairsOneByOne(params)) << params;

  std::mt19937 random(7);
  // Few letters, some in both cases, make keys repeat and coincide once upper-cased, and the many
  // separators and escape characters make broken pairs common.
  const std::string alphabet = "aAbB&=/#;0Aoc$z";
  for (int n = 0; n < 300; ++n) {
    std::string params;
    // The length from 0 to 40 is drawn once, when the loop starts, and then counted down.
    for (int i = std::uniform_int_distribution<int>(0, 40)(random); i > 0; --i)
      params += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
    EXPECT_EQ(ParamPairs(params), PairsOneByOne(params)) << params;
  }
}

TEST(ParamEscapes, EscapedPrefixIsNeverCutInsideAnEscape) {
  struct Case {
    std::string text;
    size_t limit;
    std::string kept;
  };
  // "a&b" is stored as "a/Ab": a limit of 2 would cut "/A" in half, so "a" alone is kept, and 3
  // lets the "&" in. "\n\ta" is stored as "#10;#9;a", so the tab needs a limit of 7.
  const std::vector<Case> cases = {
      {"abc", 3, "abc"},   {"abc", 2, "ab"},        {"abc", 0, ""},          {"", 5, ""},
      {"a&b", 2, "a"},     {"a&b", 3, "a&"},        {"a&b", 4, "a&b"},       {"\n\ta", 4, "\n"},
      {"\n\ta", 6, "\n"},  {"\n\ta", 7, "\n\t"},    {"\x01x", 3, "\x01"},     {"//", 3, "/"},
      {"Ж=#", 5, "Ж=#"},  {"Ж=#", 4, "Ж="},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapedPrefix(c.text, c.limit), c.kept) << c.text << " " << c.limit;
    EXPECT_LE(EscapeParamText(c.kept).size(), c.limit);
  }
}

// ---- size and odd bytes ----

TEST(ParamStrings, LongTexts) {
  std::string params;
  const int n = 20000;
  for (int i = 1; i <= n; ++i) params += "&K" + std::to_string(i) + "=" + std::to_string(i);
  // The key sits in the last pair, so the search has to pass all the others, among them "K2",
  // "K20", "K200" and "K2000", which are beginnings of it.
  EXPECT_EQ(GetParamInt(params, "k20000", 0), 20000);
  EXPECT_EQ(PipeListCount(ParamNames(params)), n);
  std::string key;
  EXPECT_TRUE(GetParamNameByIndex(params, n, key));
  EXPECT_EQ(key, "K20000");
  std::vector<std::pair<std::string, std::string>> pairs = ParamPairs(params);
  // Must hold before the loop below, which indexes pairs by number and would run past the end of a
  // shorter list.
  ASSERT_EQ(pairs.size(), static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) ASSERT_EQ(pairs[i - 1], std::make_pair("K" + std::to_string(i), std::to_string(i)));

  const std::string hashes(100000, '#');
  EXPECT_EQ(UnescapeText(hashes), std::string(100000, '?'));
  const std::string nuls(1000, '\0');
  // Each NUL becomes the three characters "#0;".
  EXPECT_EQ(EscapeParamText(nuls).size(), 3000u);
  EXPECT_EQ(GetParamStr("&A=" + EscapeParamText(nuls), "A", ""), nuls);
}

}  // namespace
