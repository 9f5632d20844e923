// Parameter strings: one text of "&"-joined key "=" value pairs, the format in which the host hands named
// arguments to the library and gets named results back (the ParamStr of most exports, the buffer of
// `Command`), and in which the log settings and the version fields travel inside the library.
//
// Keys and values are stored escaped: "/" codes ("//", "/A" for "&", "/E" for "=", "/N" for "#", "/D" for
// "|") and "#", a decimal code and ";" for control characters. Keys match with "a" to "z" taken as upper
// case; every other character, national letters included, must match exactly. The first occurrence of a
// key counts. A present key with an empty value reads as "", not as the default.
//
// Also here: the "|" list in which keys are handed back, and the "%NAME%" template expansion of the
// version text. Numbers are written and read with "." as the decimal separator whatever the locale, so
// there is no process-wide separator to set. All routines are free functions without state; none raises.
// Positions are 1-based.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// ---- escaping ----

// The key/value set: for keys and values written into a parameter string, and for keys looked up.
inline constexpr char kParamSpecials[] = "/&=#";
inline constexpr char kParamLetters[] = "/AEN";
// The list-item set: for the items of a "|" list.
inline constexpr char kListSpecials[] = "/&=#|";
inline constexpr char kListLetters[] = "/AEND";
// The decoding set: every decoding reads all of these.
inline constexpr char kDecodeSpecials[] = "/&=#|{}[]";
inline constexpr char kDecodeLetters[] = "/AENDOCoc";

// A special character becomes "/" and the letter at its place; any other character below 32 "#code;".
std::string EncodeEscapes(const std::string& text, std::string_view specials, std::string_view letters);
// The reverse, also reading "#code;" (";" optional, at most three digits, low eight bits of the number) and
// "#$hh"; an unreadable "#" code becomes "?", an unknown "/" code stays as it is. Never longer than text.
std::string DecodeEscapes(const std::string& text, std::string_view specials, std::string_view letters);
std::string EscapeParamText(const std::string& text);
std::string EscapeListItem(const std::string& text);
std::string UnescapeText(const std::string& text);
// The longest beginning of text whose `EscapeParamText` is at most limit characters long: a value cut so
// is never cut inside one of its escapes.
std::string EscapedPrefix(const std::string& text, size_t limit);

// ---- value forms ----

std::string ParamIntToStr(int32_t value);
// Blanks before, an optional sign, decimal digits or hexadecimal ones after "$", "x" or "0x"; nothing after;
// within the 32-bit signed range. Anything else gives `def`.
int32_t ParamStrToInt(const std::string& text, int32_t def);
// The same reading: whether the text is such a number, and then its value.
bool TryParamStrToInt(const std::string& text, int32_t& value);
// General notation, at most 15 significant digits, "." as separator: 0.5 gives "0.5", 12 gives "12",
// 1e20 gives "1E20".
std::string ParamFloatToStr(long double value);
// Every "," taken as "." first; blanks around, an optional sign, digits with an optional "." fraction and an
// optional exponent. Anything else, or a value beyond the extended range, gives `def`.
long double ParamStrToFloat(const std::string& text, long double def);
std::string ParamBoolToStr(bool value);
// True when the text reads as an integer other than 0.
bool ParamStrToBool(const std::string& text);

// ---- lookup and reading ----

// Whether the key is present; if so, `start` is the 1-based position in params of its stored (escaped)
// value text and `length` that text's length.
bool FindParam(const std::string& params, const std::string& key, int32_t& start, int32_t& length);
bool ParamExists(const std::string& params, const std::string& key);
// The decoded value; the default, as given, when the key is missing.
std::string GetParamStr(const std::string& params, const std::string& key, const std::string& def);
std::string GetParamStrOrEmpty(const std::string& params, const std::string& key);
int32_t GetParamInt(const std::string& params, const std::string& key, int32_t def);
int32_t GetParamIntOrZero(const std::string& params, const std::string& key);
// A missing key reads the default's own text, so it answers the default rounded to 15 digits.
long double GetParamFloat(const std::string& params, const std::string& key, long double def);
bool GetParamBool(const std::string& params, const std::string& key, bool def);
bool GetParamBoolOrFalse(const std::string& params, const std::string& key);

// ---- writing (params is changed in place and also returned) ----

// Sets the key and answers its previous decoded value (`defOld` when it was missing). An existing pair keeps
// its place and its key's letter case; a new one is appended as "&key=value" in the caller's case.
std::string ExchangeParam(std::string& params, const std::string& key, const std::string& value,
                          const std::string& defOld);
std::string ExchangeParamOrEmpty(std::string& params, const std::string& key, const std::string& value);
std::string SetParamStr(std::string& params, const std::string& key, const std::string& value);
std::string SetParamInt(std::string& params, const std::string& key, int32_t value);
// The same as `SetParamInt`; callers use both names.
std::string SetParamInteger(std::string& params, const std::string& key, int32_t value);
// A copy of params with the key set; params itself stays as it is.
std::string CopyWithParam(const std::string& params, const std::string& key, const std::string& value);
// Appends the pair only when the key is missing.
std::string AddParamIfMissing(std::string& params, const std::string& key, const std::string& value);

// ---- listing and merging ----

// The decoded key of the index-th pair (from 1), in upper case; false and "" when there is none. A pair
// with an empty key ("&=") is listed with the key "".
bool GetParamNameByIndex(const std::string& params, int32_t index, std::string& key);
// The key as above and the decoded value of its first occurrence, in its own case.
bool GetParamByIndex(const std::string& params, int32_t index, std::string& key, std::string& value);
// All keys in pair order, upper case, as a "|" list.
std::string ParamNames(const std::string& params);
// Every key in pair order as `ParamNames` lists it (decoded), each with the value that `GetParamStr` reads
// for it with the default "". One pass over params, however many pairs it holds.
std::vector<std::pair<std::string, std::string>> ParamPairs(const std::string& params);
// Every pair of source set into a copy of dest. Keys dest holds keep their case; new ones arrive upper case.
std::string MergeParamsOverwriteCopy(const std::string& dest, const std::string& source);
std::string MergeParamsOverwrite(std::string& dest, const std::string& source);
// Every pair of source added only where dest lacks the key.
std::string MergeParamsKeep(std::string& dest, const std::string& source);
std::string MergeParams(std::string& params, const std::string& source, bool overwrite);

// A "|" list: items escaped with the list-item set, "" for no items.
int32_t PipeListCount(const std::string& list);
std::string PipeListAdd(std::string& list, const std::string& item);

// ---- templates ----

// Answers the value of a name found between two delimiters.
using TemplateLookup = std::function<std::string(const std::string& name, const std::string& context)>;
// Values nested deeper than this are inserted as they stand, so that a value naming itself ends.
inline constexpr int kMaxTemplateDepth = 16;
// Every "<d>name<d>" replaced by lookup(name, context), itself expanded; "<d><d>" gives the delimiter and a
// delimiter without a partner stays.
std::string ExpandTemplate(const std::string& tmpl, char delimiter, const TemplateLookup& lookup,
                           const std::string& context);
// Names looked up as keys of params; a missing one becomes "(?)".
std::string ParamTemplateValue(const std::string& name, const std::string& params);
std::string ExpandParamTemplate(const std::string& tmpl, const std::string& params, char delimiter);
