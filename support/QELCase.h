// Letter case of 8-bit windows-1251 text, and replacing without regard to it.
//
// Two rules live side by side in the library: some comparisons change only the ASCII letters "a" to "z"
// (`UpperCase`), others compare letters as the system's 8-bit locale does, national letters included
// (`AnsiUpperCase`, `ReplaceAllText`). Both map one byte to one byte, so positions in the changed text are
// positions in the original. The bridge's printing and correction receipt use them. Nothing here raises or
// keeps state.
#pragma once

#include <string>

// "a" to "z" made upper case; every other byte stays.
std::string UpperCase(std::string S);
// "A" to "Z" made lower case; every other byte stays, so national letters in file names keep their case.
std::string LowerCase(std::string S);
// Equal once "A" to "Z" are made lower case.
bool SameText(const std::string& A, const std::string& B);
// Every letter of windows-1251 that has an upper-case form (Latin, Russian and the other Cyrillic letters of
// the code page) made upper case.
std::string AnsiUpperCase(std::string S);
// The same for one character.
unsigned char AnsiUpperChar(unsigned char C);
// Every occurrence of From in S, compared by `AnsiUpperCase`, replaced by To, left to right; the inserted
// text is not searched again. An empty From replaces nothing.
std::string ReplaceAllText(const std::string& S, const std::string& From, const std::string& To);
