/*
 * Decrypts a text with `DESDecrypt` and cuts it at the first zero byte. For passwords the key text
 * is read from the default ini settings at each call, with a built-in fallback. Failures answer
 * "", the same as an empty text.
 */
#include "support/QELPassword.h"

#include <cstring>
#include <vector>

#include "support/DesX.h"
#include "support/QELFiles.h"

std::string DecipherText(const std::string& Data, const std::string& Key, int32_t Capacity) {
  // The limit leaves room for the 7 added when rounding up to whole blocks.
  if (Data.empty() || Data.size() > static_cast<size_t>(INT32_MAX - 7) || Key.size() > static_cast<size_t>(INT32_MAX))
    return "";
  int32_t dataLen = static_cast<int32_t>(Data.size());
  // Only the whole blocks are ever written, so a larger capacity needs no larger buffer.
  int32_t needed = (dataLen + 7) / 8 * 8;
  if (needed > Capacity) return "";
  std::vector<uint8_t> buffer(static_cast<size_t>(needed));
  int32_t n = DESDecrypt(reinterpret_cast<const uint8_t*>(Key.data()), static_cast<int32_t>(Key.size()),
                         reinterpret_cast<const uint8_t*>(Data.data()), dataLen, buffer.data(), needed);
  if (n <= 0) return "";
  const void* zero = std::memchr(buffer.data(), 0, static_cast<size_t>(n));
  size_t len = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - buffer.data()) : static_cast<size_t>(n);
  return std::string(reinterpret_cast<const char*>(buffer.data()), len);
}

// With a capacity of 250, 248 bytes are the most accepted; 249 would need 256.
std::string DecipherTextStd(const std::string& Data, const std::string& Key) { return DecipherText(Data, Key, 250); }

std::string PasswordKeyText() {
  return DefaultIniReadString(kPasswordKeySection, kPasswordKeyName, kDefaultPasswordKeyText);
}

std::string DecipherPassword(const std::string& Data) { return DecipherTextStd(Data, PasswordKeyText()); }
