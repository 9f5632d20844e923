// The small general routines that the log, the database access and the fiscal bridge share: the program's
// exception types, choice routines, number texts, padded texts, copies and searches with 1-based
// positions, replacement and path clean-up, the log's time stamps and the calendar steps by which the log
// file rotates.
//
// Texts are 8-bit windows-1251. Date-times are days since 30 December 1899, the fraction being the time of
// day. Nothing here raises except `StrToInt64Ex`; nothing keeps state except the start of `AppTimeStr`.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

// ---- exceptions ----

// The base of the program's exceptions: a message text (which may hold any byte).
class Exception : public std::exception {
 public:
  explicit Exception(std::string msg) : message_(std::move(msg)) {}
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// A text that does not read as a number.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// The program's own failure: a message and a code naming its kind (1: the log file cannot be opened).
class EQEL : public Exception {
 public:
  EQEL(const std::string& Msg, uint8_t Code) : Exception(Msg), Code(Code) {}
  uint8_t Code;
};

// The line end that the log file writes after its closing banner.
inline constexpr char CRLF[] = "\r\n";

// ---- choice and Boolean routines ----

std::string IIFStr(bool Flag, const std::string& IfTrue, const std::string& IfFalse);
std::string ChooseStr(bool Flag, const std::string& IfTrue, const std::string& IfFalse);
int32_t IIFInt(bool Flag, int32_t IfTrue, int32_t IfFalse);
uint32_t IIFCardinal(bool Flag, uint32_t IfTrue, uint32_t IfFalse);
int32_t BoolToInt(bool B);
// "True"/"False" with UseWords, else "-1"/"0".
std::string BoolToStrEx(bool Value, bool UseWords);
bool IsAssigned(const void* P);
// "True" or "False", as the log writes a Boolean.
std::string TrueFalseText(bool B);
// A with every bit of B cleared.
int32_t AndNot(int32_t A, int32_t B);

// ---- number texts ----

// Upper-case hexadecimal of the 32-bit pattern, at least 8 digits.
std::string IntToHex8(int32_t Value);
// Upper-case hexadecimal of the 32-bit pattern, at least 2 * Bytes digits.
std::string IntToHexBytes(int32_t Value, uint8_t Bytes);
// Blanks before, an optional sign, then decimal digits, or hexadecimal ones (either case) after "$", "x" or
// "0x"; nothing after; within the signed 64-bit range. False for anything else.
bool TryStrToInt64(const std::string& S, int64_t& Value);
// As `TryStrToInt64`, raising EConvertError for a text that does not read.
int64_t StrToInt64Ex(const std::string& S);

// ---- blanks ----

// A character of code 32 or below: a space or a control character.
inline bool IsBlankChar(char C) { return static_cast<unsigned char>(C) <= ' '; }
// Blank characters removed at both ends; the view form makes no copy.
std::string_view TrimBlanksView(std::string_view S);
std::string TrimBlanks(const std::string& S);

// ---- padded texts ----

// With Truncate, S is first cut to its last Width characters (Width 0 keeps all); then Fill goes in front
// up to Width characters. A longer text stays as it is.
std::string PadLeft(const std::string& S, char Fill, uint8_t Width, bool Truncate);
// The same keeping the first Width characters and appending Fill.
std::string PadRight(const std::string& S, char Fill, uint8_t Width, bool Truncate);
std::string PadLeftSpaces(const std::string& S, uint8_t Width, bool Truncate);

// ---- time stamps of the log ----

// The current date in the locale's short date form, the time in its long time form.
std::string CurrentDateStr();
std::string CurrentTimeStr();
// The system tick count in decimal, as its last 9 digits with zeros in front.
std::string OSTimeStr();
// Milliseconds since the first call (modulo 2^32), in the form of `OSTimeStr`.
std::string AppTimeStr();
// Forgets the start time of `AppTimeStr`, so that a test can watch a first call. The library never calls it.
void ResetAppTimeStartForTests();

// ---- copies (positions from 1) ----

// The first Count characters; a Count of 0 or less is first increased by the length of S.
std::string CopyLeft(const std::string& S, int32_t Count);
// The last Count characters, with the same rule for counts of 0 or less.
std::string CopyEnd(const std::string& S, int32_t Count);
// The first Count characters; "" for 0 or less.
std::string CopyFirst(const std::string& S, int32_t Count);
// The characters from Index on; all of S for an Index of 1 or less.
std::string CopyFrom(const std::string& S, int32_t Index);
// The characters FromPos to ToPos inclusive; "" when ToPos < FromPos.
std::string CopyRange(const std::string& S, int32_t FromPos, int32_t ToPos);

// ---- searches (exact, with case; 0 for none) ----

// A digit, "_" or a letter (a character whose upper and lower case differ in windows-1251).
bool IsIdentChar(char C);
// The first occurrence of SubStr at or after FromPos. With WholeWord that first occurrence counts only when
// no identifier character touches it; otherwise the answer is 0. An empty SubStr is never found.
int32_t FindText(const std::string& SubStr, const std::string& S, int32_t FromPos, bool WholeWord);
// The first occurrence lying wholly within FromPos to ToPos.
int32_t FindInRange(const std::string& SubStr, const std::string& S, int32_t FromPos, int32_t ToPos);
// Occurrences within FromPos to ToPos, not overlapping.
int32_t CountOccurrences(const std::string& SubStr, const std::string& S, int32_t FromPos, int32_t ToPos);
// N > 0: the N-th occurrence from the left, overlapping ones counted. N < 0: the -N-th from the right,
// answered as the position of its last character. 0 for N = 0 or too few occurrences.
int32_t FindNth(const std::string& SubStr, const std::string& S, int32_t N);
int32_t FindChar(char C, const std::string& S, int32_t FromPos);
std::string ReverseText(const std::string& S);

// ---- replacement and paths ----

std::string ReplaceChar(const std::string& S, char OldChar, char NewChar);
// Replaces until no occurrence is left, each next search starting length(OldText) - 1 characters before
// the end of the text just inserted, so that "\\" by "\" collapses whole runs.
std::string ReplaceAll(const std::string& S, const std::string& OldText, const std::string& NewText,
                       bool WholeWord);
// Doubled folder separators made single after the first character, so a network path keeps its two.
std::string CollapseBackslashes(const std::string& Path);

// ---- calendar steps ----

// The start of the next whole hour.
double NextHour(double T);
// The next midnight.
double NextDay(double T);
// Midnight of day 1 of the month after T's month; the year is held within 1 to 9999.
double FirstDayOfNextMonth(double T);
