// The stored database password: Base64 text from the ini file, deciphered with DES, and the cipher itself.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/Check.h"
#include "support/DesX.h"
#include "support/QELPassword.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  int32_t capacity = in.ConsumeIntegralInRange<int32_t>(-8, 400);
  std::string key = in.ConsumeRandomLengthString(12);
  std::string text = in.ConsumeRemainingBytesAsString();

  // Whatever the ini holds decodes, and what is encoded decodes to itself.
  std::string decoded = Base64Decode(text);
  ZV_CHECK(decoded.size() <= text.size());
  ZV_CHECK(Base64Decode(Base64Encode(text)) == text);

  // Deciphering any bytes stays inside its buffer and gives no more than the capacity.
  std::string plain = DecipherText(decoded, key, capacity);
  ZV_CHECK(plain.size() <= static_cast<size_t>(capacity < 0 ? 0 : capacity));
  (void)DecipherTextStd(decoded, key);
  (void)DecipherPassword(decoded);

  // A text enciphered with a key deciphers with it up to its first zero byte.
  std::vector<uint8_t> out(text.size() + 8);
  int32_t n = DESCrypt(true, reinterpret_cast<const uint8_t*>(key.data()), static_cast<int32_t>(key.size()),
                       reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()), out.data(),
                       static_cast<int32_t>(out.size()));
  ZV_CHECK(text.empty() ? n == 0 : n == static_cast<int32_t>((text.size() + 7) / 8 * 8));
  if (n > 0) {
    std::string cipher(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n));
    ZV_CHECK(DecipherText(cipher, key, n) == text.substr(0, text.find('\0')));
  }
  return 0;
}
