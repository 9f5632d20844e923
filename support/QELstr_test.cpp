/*
 * Exercises the string, number, time and calendar helpers, mostly with tables of inputs and
 * expected results that a loop runs through. Time tests put a zvtest::TestEnv in place and set its
 * tick count or date by hand, so the results do not depend on the real clock. They also reset the
 * start time of AppTimeStr, which lives as long as the process and would otherwise carry over
 * between tests. ReplaceAll is compared with a plain but slow version on random texts as well as
 * on fixed cases.
 */
#include "support/QELstr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/Env.h"
#include "tests/kit/TestEnv.h"

namespace {

using namespace std::string_literals;

// ---- exceptions ----

TEST(QELExceptions, EQELCarriesMessageAndCode) {
  // Caught as the base type by reference, so the object is not sliced and the cast can still reach
  // Code.
  try {
    throw EQEL("Не удалось открыть файл", 1);
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Не удалось открыть файл");
    EXPECT_STREQ(e.what(), "Не удалось открыть файл");
    const auto* q = dynamic_cast<const EQEL*>(&e);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->Code, 1);
  }
  // The s suffix keeps the zero byte in the text. Message() must return all three bytes, whereas a
  // C string from what() would end after "a".
  const EQEL withNul("a\0b"s, 255);
  EXPECT_EQ(withNul.Message(), "a\0b"s);
  EXPECT_EQ(withNul.Code, 255);
  EXPECT_EQ(std::string(CRLF), "\x0D\x0A");
}

// ---- choice and Boolean routines ----

TEST(QELChoice, Routines) {
  EXPECT_EQ(IIFStr(true, "y", "n"), "y");
  EXPECT_EQ(IIFStr(false, "y", "n"), "n");
  EXPECT_EQ(ChooseStr(true, "y", "n"), "y");
  EXPECT_EQ(ChooseStr(false, "y", "n"), "n");
  EXPECT_EQ(IIFInt(true, -1, 2), -1);
  EXPECT_EQ(IIFInt(false, -1, 2), 2);
  // 4000000000 does not fit a signed 32-bit integer, so a detour through one would show here.
  EXPECT_EQ(IIFCardinal(true, 4000000000u, 1), 4000000000u);
  EXPECT_EQ(IIFCardinal(false, 4000000000u, 1), 1u);
  EXPECT_EQ(BoolToInt(true), 1);
  EXPECT_EQ(BoolToInt(false), 0);
  EXPECT_EQ(BoolToStrEx(true, true), "True");
  EXPECT_EQ(BoolToStrEx(false, true), "False");
  EXPECT_EQ(BoolToStrEx(true, false), "-1");
  EXPECT_EQ(BoolToStrEx(false, false), "0");
  int x = 0;
  EXPECT_TRUE(IsAssigned(&x));
  EXPECT_FALSE(IsAssigned(nullptr));
  EXPECT_EQ(AndNot(0xFF, 0x0F), 0xF0);
  // Clearing bit 0 of a value with all bits set leaves ...FFFE, which is -2.
  EXPECT_EQ(AndNot(-1, 1), -2);
  EXPECT_EQ(AndNot(0x12, 0), 0x12);
}

// ---- number texts ----

TEST(QELNumbers, HexTexts) {
  struct Case {
    int32_t value;
    uint8_t bytes;
    std::string hex8, hexBytes;
  };
  // Bytes is a lower limit only: -1 with 1 byte keeps its eight digits, and 255 with 0 bytes is
  // not padded at all.
  const std::vector<Case> cases = {
      {255, 2, "000000FF", "00FF"},       {-1, 1, "FFFFFFFF", "FFFFFFFF"},  {0, 0, "00000000", "0"},
      {255, 0, "000000FF", "FF"},         {INT32_MIN, 4, "80000000", "80000000"},
      {0x12345678, 1, "12345678", "12345678"}, {0xABC, 5, "00000ABC", "0000000ABC"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntToHex8(c.value), c.hex8);
    EXPECT_EQ(IntToHexBytes(c.value, c.bytes), c.hexBytes);
  }
  // Twice 255 is 510, more than eight bits hold, so the width must not be computed in a uint8_t.
  EXPECT_EQ(IntToHexBytes(1, 255).size(), 510u);
}

TEST(QELNumbers, StrToInt64ExReads) {
  struct Case {
    std::string text;
    int64_t value;
  };
  // Both ends of the 64-bit range are included, and the sign is shown to stand before the "$"
  // prefix.
  const std::vector<Case> cases = {
      {"123", 123},
      {"  -5", -5},
      {"+7", 7},
      {"0", 0},
      {"$7FFFFFFFFFFFFFFF", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775807", INT64_MAX},
      {"0x10", 16},
      {"x10", 16},
      {"-$a", -10},
      {"4294967296", 4294967296LL},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToInt64Ex(c.text), c.value) << c.text;
}

TEST(QELNumbers, StrToInt64ExRaisesOnBadText) {
  // The list covers one step beyond each end of the range, prefixes without digits, and characters
  // left over at the end, where a zero byte counts like any other. A leading tab is not skipped,
  // since only blanks are. "$10000000000000000" is 2^64.
  const std::vector<std::string> bad = {
      "", " ", "9223372036854775808", "-9223372036854775809", "12 ", "1a", "$", "0x", "--1", "1\0"s, "1.5",
      "$10000000000000000", "\t1",
  };
  for (const auto& s : bad) {
    EXPECT_THROW(StrToInt64Ex(s), EConvertError) << s;
    // The 99 shows that a failed read leaves the caller's variable alone.
    int64_t v = 99;
    EXPECT_FALSE(TryStrToInt64(s, v)) << s;
    EXPECT_EQ(v, 99);
  }
  try {
    StrToInt64Ex("abc");
    FAIL() << "no error raised";
  } catch (const Exception& e) {
    // Only the quoted input is looked for, which leaves the rest of the wording free to change.
    EXPECT_NE(e.Message().find("'abc'"), std::string::npos) << e.Message();
  }
}

// ---- padded texts ----

TEST(QELPadding, PadLeftAndRight) {
  struct Case {
    std::string s;
    char fill;
    uint8_t width;
    bool truncate;
    std::string left, right;
  };
  // Left and right differ in which end survives the cut as well as where the fill goes: "12345"
  // cut to 3 is "345" or "123". Width 0 with truncation leaves the text whole.
  const std::vector<Case> cases = {
      {"12345", '0', 3, true, "345", "123"},
      {"12345", '0', 3, false, "12345", "12345"},
      {"7", '0', 3, true, "007", "700"},
      {"abcdef", '*', 4, true, "cdef", "abcd"},
      {"ab", '*', 4, true, "**ab", "ab**"},
      {"abc", '*', 0, true, "abc", "abc"},
      {"", '-', 2, false, "--", "--"},
      {"abc", '*', 3, true, "abc", "abc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PadLeft(c.s, c.fill, c.width, c.truncate), c.left) << c.s;
    EXPECT_EQ(PadRight(c.s, c.fill, c.width, c.truncate), c.right) << c.s;
  }
  EXPECT_EQ(PadLeftSpaces("5", 3, false), "  5");
  // 255 is the largest width that the uint8_t parameter can carry.
  EXPECT_EQ(PadLeft("x", '0', 255, false).size(), 255u);
}

// ---- time stamps ----

TEST(QELTime, OSTimeStr) {
  zvtest::TestEnv clock;
  struct Case {
    uint32_t tick;
    std::string text;
  };
  // Ticks of ten digits lose their first one, so 4000000000 reads the same as 0.
  const std::vector<Case> cases = {
      {1234, "000001234"}, {4000000000u, "000000000"}, {0, "000000000"},
      {4294967295u, "294967295"}, {123456789, "123456789"},
  };
  for (const auto& c : cases) {
    clock.Tick = c.tick;
    EXPECT_EQ(OSTimeStr(), c.text) << c.tick;
  }
}

TEST(QELTime, AppTimeStrCountsFromTheFirstCall) {
  zvtest::TestEnv clock;
  // An earlier test in the same process may already have taken a start time.
  ResetAppTimeStartForTests();
  clock.Tick = 5000;
  EXPECT_EQ(AppTimeStr(), "000000000");
  clock.Tick = 6234;
  EXPECT_EQ(AppTimeStr(), "000001234");
  clock.Tick = 4999;  // the tick count wrapped all the way round
  // 4999 - 5000 modulo 2^32 is 4294967295, of which the last nine digits remain.
  EXPECT_EQ(AppTimeStr(), "294967295");

  ResetAppTimeStartForTests();
  clock.Tick = 4294967000u;
  EXPECT_EQ(AppTimeStr(), "000000000");
  clock.Tick = 296;
  // 296 ticks up to the wrap and 296 after it make 592.
  EXPECT_EQ(AppTimeStr(), "000000592");

  // A start taken at tick 0 counts as not taken: the next call starts again.
  ResetAppTimeStartForTests();
  clock.Tick = 0;
  EXPECT_EQ(AppTimeStr(), "000000000");
  clock.Tick = 100;
  EXPECT_EQ(AppTimeStr(), "000000000");
  clock.Tick = 150;
  // The start was taken at 100, by the second call, so 50 have passed.
  EXPECT_EQ(AppTimeStr(), "000000050");
  // Leaves no made-up start time behind for later tests.
  ResetAppTimeStartForTests();
}

TEST(QELTime, DateAndTimeTextsComeFromTheEnvAtNow) {
  zvtest::TestEnv clock;
  clock.NowValue = 45000.25;
  // Day 45000 is 15 March 2023, and a quarter of a day is six o'clock.
  EXPECT_EQ(CurrentDateStr(), "15.03.2023");
  // The environment records the moment it was asked to format, which shows that Now() was passed
  // on unchanged.
  EXPECT_EQ(clock.DateAskedFor, 45000.25);
  EXPECT_EQ(CurrentTimeStr(), "06:00:00");
  EXPECT_EQ(clock.TimeAskedFor, 45000.25);
}

// ---- copies ----

TEST(QELCopies, CopyLeftAndEnd) {
  struct Case {
    int32_t count;
    std::string left, end;
  };
  // Counts of 0 or less are raised by the length 6: -2 takes four characters, 0 takes all, and -6
  // or below takes none. The two extreme values check that this sum does not overflow.
  const std::vector<Case> cases = {
      {-2, "abcd", "cdef"}, {0, "abcdef", "abcdef"}, {10, "abcdef", "abcdef"}, {2, "ab", "ef"},
      {-6, "", ""},         {-7, "", ""},            {INT32_MIN, "", ""},     {INT32_MAX, "abcdef", "abcdef"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CopyLeft("abcdef", c.count), c.left) << c.count;
    EXPECT_EQ(CopyEnd("abcdef", c.count), c.end) << c.count;
  }
  EXPECT_EQ(CopyLeft("", 0), "");
  EXPECT_EQ(CopyEnd("", -1), "");
}

TEST(QELCopies, CopyFirstFromAndRange) {
  EXPECT_EQ(CopyFirst("abcdef", 2), "ab");
  EXPECT_EQ(CopyFirst("abcdef", 0), "");
  EXPECT_EQ(CopyFirst("abcdef", -3), "");
  EXPECT_EQ(CopyFirst("abc", 9), "abc");

  struct FromCase {
    int32_t index;
    std::string text;
  };
  // Index 7 is one past the last character and must give "", as must anything further out.
  for (const auto& c : std::vector<FromCase>{{1, "abcdef"}, {0, "abcdef"}, {-5, "abcdef"}, {3, "cdef"},
                                             {6, "f"}, {7, ""}, {100, ""}}) {
    EXPECT_EQ(CopyFrom("abcdef", c.index), c.text) << c.index;
  }

  struct RangeCase {
    int32_t from, to;
    std::string text;
  };
  // Both ends are inclusive, so 1 to 1 is one character. An end beyond the text is cut to it, and
  // a start of 0 counts as 1.
  for (const auto& c : std::vector<RangeCase>{{2, 4, "bcd"}, {1, 1, "a"}, {3, 2, ""}, {5, 100, "ef"},
                                              {7, 9, ""}, {1, 6, "abcdef"}, {0, 2, "ab"}, {2, -1, ""}}) {
    EXPECT_EQ(CopyRange("abcdef", c.from, c.to), c.text) << c.from << ".." << c.to;
  }
}

// ---- searches ----

TEST(QELSearch, FindText) {
  struct Case {
    std::string sub, s;
    int32_t from;
    bool whole;
    int32_t pos;
  };
  // Starts below 1 search from the beginning. In the whole-word rows Russian letters, "Ё", digits
  // and "_" block a match, while "µ" and the no-break space (0xA0) do not, having no second case
  // in windows-1251.
  const std::vector<Case> cases = {
      {"b", "abcb", 1, false, 2},      {"b", "abcb", 3, false, 4},    {"b", "abcb", 0, false, 2},
      {"b", "abcb", -5, false, 2},     {"b", "abcb", 5, false, 0},    {"", "abc", 1, false, 0},
      {"x", "abc", 1, false, 0},       {"ab", "ab", 1, false, 1},     {"B", "abc", 1, false, 0},
      {"\0"s, "a\0b"s, 1, false, 2},
      {"cat", "a cat.", 1, true, 3},   {"cat", "cat", 1, true, 1},
      {"cat", "cats cat", 1, true, 0},  // the first occurrence decides; no further search
      {"cat", "_cat", 1, true, 0},     {"cat", "1cat", 1, true, 0},   {"cat", "cat9", 1, true, 0},
      {"кот", "мкот", 1, true, 0},     {"кот", "-кот-", 1, true, 2},  {"cat", "Ёcat", 1, true, 0},
      {"cat", "µcat", 1, true, 2},     {"cat", "\xA0" "cat", 1, true, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindText(c.sub, c.s, c.from, c.whole), c.pos) << c.sub << " in " << c.s << " from " << c.from;
  }
}

TEST(QELSearch, IdentifierCharacters) {
  // Every letter of windows-1251 whose two cases differ, digits and "_".
  for (char c : "AaZzАаЯяЁёЂђЃѓЉљЊњЌќЋћЏџЎўЈјҐґЄєЇїІіЅѕ09_"s) {
    EXPECT_TRUE(IsIdentChar(c)) << static_cast<int>(static_cast<unsigned char>(c));
  }
  for (char c : " -.,/µ№«»§©°±¶·€‚\x98\xA0"s + '\0') {
    EXPECT_FALSE(IsIdentChar(c)) << static_cast<int>(static_cast<unsigned char>(c));
  }
  int count = 0;
  for (int c = 0; c < 256; ++c) count += IsIdentChar(static_cast<char>(c)) ? 1 : 0;
  // 52 Latin letters, 64 Russian ones, 30 further Cyrillic ones, ten digits and "_" make 157. The
  // total catches a stray entry in the letter table that the two lists above would miss.
  EXPECT_EQ(count, 52 + 64 + 30 + 10 + 1);
}

TEST(QELSearch, FindInRangeAndCount) {
  struct Case {
    std::string sub, s;
    int32_t from, to, pos, count;
  };
  // A match must end inside the range: "cb" starts at 3 but ends at 4, so 1 to 3 does not find it.
  // "aa" in "aaaaa" counts 2, because the fifth letter has no partner left.
  const std::vector<Case> cases = {
      {"b", "abcb", 1, 3, 2, 1},    {"b", "abcb", 3, 4, 4, 1},  {"cb", "abcb", 1, 3, 0, 0},
      {"cb", "abcb", 1, 4, 3, 1},   {"b", "abcb", 3, 3, 0, 0},  {"b", "abcb", 1, 100, 2, 2},
      {"b", "abcb", 5, 9, 0, 0},    {"", "abc", 1, 3, 0, 0},    {"a", "abc", 2, 1, 0, 0},
      {"aa", "aaaa", 1, 4, 1, 2},   {"aa", "aaaaa", 1, 5, 1, 2}, {"a", "banana", 3, 5, 4, 1},
      {"an", "banana", 1, 3, 2, 1}, {"a", "banana", 0, 6, 2, 3}, {"a", "abc", 1, -1, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindInRange(c.sub, c.s, c.from, c.to), c.pos) << c.sub << " in " << c.s;
    EXPECT_EQ(CountOccurrences(c.sub, c.s, c.from, c.to), c.count) << c.sub << " in " << c.s;
  }
}

TEST(QELSearch, FindNth) {
  struct Case {
    std::string sub, s;
    int32_t n, pos;
  };
  // Here overlapping matches do count, so "aa" occurs three times in "aaaa". Negative numbers
  // answer with the last character: -1 gives 4 and -3 gives 2. INT32_MIN has no positive 32-bit
  // counterpart and must still end as "too few".
  const std::vector<Case> cases = {
      {"&", "&A=1&B=2", 1, 1},  {"&", "&A=1&B=2", 2, 5},   {"&", "&A=1&B=2", 3, 0},
      {"&", "&A=1&B=2", -1, 5}, {"&", "&A=1&B=2", -2, 1},  {"&", "&A=1&B=2", -3, 0},
      {".", "a.b.c", -1, 4},    {"aa", "aaaa", 2, 2},      {"aa", "aaaa", 3, 3},
      {"aa", "aaaa", 4, 0},     {"aa", "aaaa", -1, 4},     {"aa", "aaaa", -3, 2},
      {"ab", "xabyab", -1, 6},  {"ab", "xabyab", -2, 3},   {"x", "abc", 0, 0},
      {"", "abc", 1, 0},        {"a", "a", INT32_MIN, 0},  {"a", "a", INT32_MAX, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FindNth(c.sub, c.s, c.n), c.pos) << c.sub << " in " << c.s << " " << c.n;
}

TEST(QELSearch, FindCharAndReverse) {
  EXPECT_EQ(FindChar('b', "abcb", 1), 2);
  EXPECT_EQ(FindChar('b', "abcb", 3), 4);
  EXPECT_EQ(FindChar('b', "abcb", 5), 0);
  EXPECT_EQ(FindChar('b', "abcb", 0), 2);
  EXPECT_EQ(FindChar('z', "abcb", 1), 0);
  // A zero byte is searched for like any other character and does not end the text.
  EXPECT_EQ(FindChar('\0', "a\0b"s, 1), 2);
  EXPECT_EQ(ReverseText("abc"), "cba");
  EXPECT_EQ(ReverseText(""), "");
  EXPECT_EQ(ReverseText("a\0b"s), "b\0a"s);
}

// ---- replacement and paths ----

// The replacement loop written out plainly, one rebuild of the text per replacement.
std::string PlainReplaceAll(std::string s, const std::string& oldText, const std::string& newText, bool whole) {
  int64_t p = 0;
  for (;;) {
    // p may be below 0 when the new text is shorter; FindText then starts at the first character.
    const int32_t q = FindText(oldText, s, static_cast<int32_t>(p + 1), whole);
    if (q == 0) return s;
    s = s.substr(0, static_cast<size_t>(q) - 1) + newText + s.substr(static_cast<size_t>(q) - 1 + oldText.size());
    // The next search starts at p + 1, which is length(oldText) - 1 characters before the end of
    // the inserted text. For "aaaa" with "aa" to "a", q is 1 and p becomes 0, so the new "a" can
    // pair with the next one.
    p = q + static_cast<int64_t>(newText.size()) - static_cast<int64_t>(oldText.size());
  }
}

TEST(QELReplace, ReplaceAll) {
  struct Case {
    std::string s, oldText, newText;
    bool whole;
    std::string expected;
  };
  // "abab" ends as "baba", which still holds an "ab" at position 2: by then the search has moved
  // on to position 4. In "cats cat" the first match touches the "s", and that ends the replacement
  // before the second word.
  const std::vector<Case> cases = {
      {" 8 916 123", " ", "", false, "8916123"},
      {"abc", "b", "bb", false, "abbc"},
      {"aaaa", "aa", "a", false, "a"},
      {"abab", "ab", "ba", false, "baba"},
      {"aXbXc", "X", "", false, "abc"},
      {"xyz", "", "q", false, "xyz"},
      {"", "a", "b", false, ""},
      {"a\0\0b"s, "\0"s, "-", false, "a--b"},
      {"cat dog cat", "cat", "X", true, "X dog X"},
      {"cats cat", "cat", "X", true, "cats cat"},
      {"a+b+c", "+", "plus", false, "aplusbplusc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceAll(c.s, c.oldText, c.newText, c.whole), c.expected) << c.s;
    // The plain loop runs on the same cases, so it is itself checked before serving as the measure
    // in the random test.
    EXPECT_EQ(PlainReplaceAll(c.s, c.oldText, c.newText, c.whole), c.expected) << c.s;
  }
  EXPECT_EQ(ReplaceChar("a.b.c", '.', ','), "a,b,c");
  EXPECT_EQ(ReplaceChar("", '.', ','), "");
}

TEST(QELReplace, ReplaceAllAgreesWithThePlainLoop) {
  // A fixed seed repeats the same random numbers on each run, so a failure can be reproduced.
  std::mt19937 rng(1102);
  // Few characters and short texts make matches, and matches across a replacement, frequent.
  // Letters and "_" block whole-word matches while the blank and the backslash allow them.
  const std::string alphabet = "ab_ \\";
  auto text = [&](size_t maxLen) {
    std::string s(std::uniform_int_distribution<size_t>(0, maxLen)(rng), ' ');
    for (char& c : s) c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
    return s;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string s = text(14), oldText = text(3), newText = text(4);
    const bool whole = i % 3 == 0;
    // ASSERT stops at the first difference instead of reporting thousands of them.
    ASSERT_EQ(ReplaceAll(s, oldText, newText, whole), PlainReplaceAll(s, oldText, newText, whole))
        << "'" << s << "' '" << oldText << "' '" << newText << "' " << whole;
  }
}

TEST(QELReplace, ReplaceAllOnLongTexts) {
  // At this length, rebuilding the text for each replacement would copy billions of characters.
  // The first check shrinks the text at every step, the second one doubles it.
  const std::string run(200000, '\\');
  EXPECT_EQ(ReplaceAll(run, "\\\\", "\\", false), "\\");
  EXPECT_EQ(ReplaceAll(std::string(100000, 'a'), "a", "bb", false), std::string(200000, 'b'));
}

// Paths below are written with "\" and turned into this platform's separator.
std::string P(std::string s) {
  for (char& c : s) {
    if (c == '\\') c = zplat::kPathDelim;
  }
  return s;
}

TEST(QELReplace, CollapseBackslashes) {
  struct Case {
    std::string path, expected;
  };
  // Only the first character is exempt, so four leading separators become two: the one held back
  // and the one its three followers collapse to. A trailing pair becomes one.
  const std::vector<Case> cases = {
      {"C:\\dir\\\\\\file", "C:\\dir\\file"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\\\\\server", "\\\\server"},
      {"", ""},
      {"\\", "\\"},
      {"a", "a"},
      {"a\\\\\\\\b\\\\", "a\\b\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(CollapseBackslashes(P(c.path)), P(c.expected)) << c.path;
}

// ---- calendar steps ----

zplat::DateTimeParts Parts(double t) { return zplat::DecodeDateTime(t); }

// Compares the decoded parts and not the numbers, since a division by 24 need not give bit for bit
// the value that EncodeDateTime does. Seconds and milliseconds must be zero.
void ExpectMoment(double t, int y, int mo, int d, int h, int mi) {
  const zplat::DateTimeParts p = Parts(t);
  EXPECT_EQ(p.year, y);
  EXPECT_EQ(p.month, mo);
  EXPECT_EQ(p.day, d);
  EXPECT_EQ(p.hour, h);
  EXPECT_EQ(p.minute, mi);
  EXPECT_EQ(p.second, 0);
  EXPECT_EQ(p.msec, 0);
}

TEST(QELCalendar, NextHourAndDay) {
  ExpectMoment(NextHour(zplat::EncodeDateTime(2024, 5, 17, 10, 15, 0, 0)), 2024, 5, 17, 11, 0);
  ExpectMoment(NextHour(zplat::EncodeDateTime(2024, 5, 17, 23, 30, 0, 0)), 2024, 5, 18, 0, 0);
  // The last millisecond of the year must carry through hour, day, month and year at once.
  ExpectMoment(NextHour(zplat::EncodeDateTime(2024, 12, 31, 23, 59, 59, 999)), 2025, 1, 1, 0, 0);
  ExpectMoment(NextDay(zplat::EncodeDateTime(2024, 5, 17, 10, 15, 0, 0)), 2024, 5, 18, 0, 0);
  // A time that is already midnight still moves on, here to the leap day of 2024.
  ExpectMoment(NextDay(zplat::EncodeDateTime(2024, 2, 28, 0, 0, 0, 0)), 2024, 2, 29, 0, 0);
  // On an exact hour the result must be strictly later than the input.
  EXPECT_GT(NextHour(zplat::EncodeDateTime(2024, 5, 17, 10, 0, 0, 0)), zplat::EncodeDateTime(2024, 5, 17, 10, 0, 0, 0));
}

TEST(QELCalendar, FirstDayOfNextMonth) {
  struct Case {
    int y, m, d, h;
    int ey, em;
  };
  // The day is set to 1 before encoding, so 31 January leads to February and does not spill into
  // March.
  const std::vector<Case> cases = {
      {2024, 1, 31, 15, 2024, 2},  {2024, 12, 15, 0, 2025, 1}, {2023, 2, 28, 23, 2023, 3},
      {1899, 12, 30, 0, 1900, 1},  {2024, 2, 29, 12, 2024, 3},
      {9999, 12, 31, 0, 9999, 1},  // the year is held at 9999
  };
  for (const auto& c : cases) {
    const double next = FirstDayOfNextMonth(zplat::EncodeDateTime(c.y, c.m, c.d, c.h, 30, 0, 0));
    // Exact equality is fair here because both sides come from EncodeDateTime with the same parts.
    EXPECT_EQ(next, zplat::EncodeDateTime(c.ey, c.em, 1, 0, 0, 0, 0)) << c.y << "-" << c.m << "-" << c.d;
  }
}

}  // namespace
