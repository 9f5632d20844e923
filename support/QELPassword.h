// The deciphering of the stored database password.
//
// The "DBPassword" value of section "database" in the library's own ini holds the password DES-enciphered
// under the password key text and written in Base64; the fiscal bridge decodes the Base64 and hands the
// bytes to `DecipherPassword`. Nothing in the library enciphers a password, and nothing here logs one.
//
// The password key text is a deployment setting: key "PasswordKey" of section "database" in the library's
// own ini file (the default ini file name), read at every call; without it the shipped key text "KQV".
// A stored password deciphers only with the key text it was enciphered with.
#pragma once

#include <cstdint>
#include <string>

inline constexpr char kPasswordKeySection[] = "database";
inline constexpr char kPasswordKeyName[] = "PasswordKey";
inline constexpr char kDefaultPasswordKeyText[] = "KQV";

// Data deciphered with the bytes of Key into a buffer of Capacity bytes, cut before the first zero byte
// (the padding of the last block); "" for empty data or data that does not fit into Capacity.
std::string DecipherText(const std::string& Data, const std::string& Key, int32_t Capacity);
// `DecipherText` with a capacity of 250 bytes, so cipher data of up to 31 blocks.
std::string DecipherTextStd(const std::string& Data, const std::string& Key);
// The password key text in force now.
std::string PasswordKeyText();
// `DecipherTextStd` with the password key text.
std::string DecipherPassword(const std::string& Data);
