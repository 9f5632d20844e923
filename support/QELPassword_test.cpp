#include "support/QELPassword.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Env.h"
#include "support/DesX.h"
#include "support/QELFiles.h"

namespace {

// Enciphers a password the way the stored values are prepared outside the library.
std::string Encipher(const std::string& plain, const std::string& key) {
  std::vector<uint8_t> out(plain.size() + 8);
  int32_t n = DESCrypt(true, reinterpret_cast<const uint8_t*>(key.data()), static_cast<int32_t>(key.size()),
                       reinterpret_cast<const uint8_t*>(plain.data()), static_cast<int32_t>(plain.size()),
                       out.data(), static_cast<int32_t>(out.size()));
  return std::string(out.begin(), out.begin() + n);
}

TEST(DecipherText, GivesThePasswordWithoutItsPadding) {
  struct Case {
    std::string plain, key, want;
  } cases[] = {
      {"masterkey", "KQV", "masterkey"},        // 9 bytes: two blocks, seven zero bytes
      {"12345678", "KQV", "12345678"},          // one whole block, no padding
      {"p", "a longer key text", "p"},          // only the first eight key bytes count
      {std::string("ab\0cd", 5), "KQV", "ab"},  // cut before the first zero byte
      {std::string("\0abc", 4), "KQV", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecipherText(Encipher(c.plain, c.key), c.key, 250), c.want) << c.plain;
}

TEST(DecipherText, CapacityEmptyDataAndWrongKey) {
  std::string block = Encipher("secret", "KQV");
  EXPECT_EQ(DecipherText("", "KQV", 250), "");
  EXPECT_EQ(DecipherText(block, "KQV", 7), "");
  EXPECT_EQ(DecipherText(block, "KQV", 8), "secret");
  EXPECT_EQ(DecipherText(block, "KQV", 0), "");
  EXPECT_EQ(DecipherText(block, "KQV", -1), "");
  EXPECT_NE(DecipherText(block, "KQX", 250), "secret");
  EXPECT_EQ(DecipherText(block, "KQW", 250), "secret");  // V and W differ only in the parity bit
  EXPECT_EQ(DecipherText(block, "KQV", INT32_MAX), "secret");  // a huge capacity needs no huge buffer

  // With the standard capacity of 250 bytes, 31 blocks decipher and 32 do not.
  std::string longPlain(248, 'x');
  EXPECT_EQ(DecipherTextStd(Encipher(longPlain, "KQV"), "KQV"), longPlain);
  EXPECT_EQ(DecipherTextStd(std::string(249, 'x'), "KQV"), "");
  EXPECT_EQ(DecipherTextStd(Encipher(std::string(256, 'x'), "KQV"), "KQV"), "");
  EXPECT_EQ(DecipherText(std::string(256, 'x'), "KQV", 250), "");
}

// Holds the default ini file name and restores it, so that tests may point it at a file of their own.
class PasswordKeySetting : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetDefaultIniFileName();
    const char* base = nullptr;
    for (const char* var : {"TMPDIR", "TEMP", "TMP", "ZV_BUILD_DIR"})
      if ((base = std::getenv(var)) != nullptr && *base) break;
#ifdef _WIN32
    std::string dir = base && *base ? base : zplat::GetEnv()->GetCurrentDir();
#else
    std::string dir = base && *base ? base : "/tmp";
#endif
    if (dir.empty() || !zplat::IsFolderEnd(dir.back())) dir += zplat::kPathDelim;
    // Named after the thread, so that runs at the same time keep apart.
    ini_ = dir + "zv_password_test_" + std::to_string(zplat::GetEnv()->CurrentThreadId()) + ".ini";
  }
  void TearDown() override {
    SetDefaultIniFileName(saved_);
    zplat::GetEnv()->RemoveFile(ini_);
  }
  std::string saved_, ini_;
};

TEST_F(PasswordKeySetting, ShippedKeyTextWhenNotConfigured) {
  SetDefaultIniFileName("");
  EXPECT_EQ(PasswordKeyText(), "KQV");
  SetDefaultIniFileName(ini_);  // no such file yet
  EXPECT_EQ(PasswordKeyText(), "KQV");
  ASSERT_TRUE(zplat::GetEnv()->WriteWholeFile(ini_, "[database]\r\nDBName=x.gdb\r\n"));
  EXPECT_EQ(PasswordKeyText(), "KQV");
  EXPECT_EQ(DecipherPassword(Base64Decode(Base64Encode(Encipher("masterkey", "KQV")))), "masterkey");
}

TEST_F(PasswordKeySetting, ConfiguredKeyTextDeciphers) {
  ASSERT_TRUE(zplat::GetEnv()->WriteWholeFile(ini_, "[DATABASE]\r\nPasswordKey = Zq7\r\n"));
  SetDefaultIniFileName(ini_);
  EXPECT_EQ(PasswordKeyText(), "Zq7");
  std::string stored = Encipher("s3cret!", "Zq7");
  EXPECT_EQ(DecipherPassword(stored), "s3cret!");
  EXPECT_NE(DecipherPassword(Encipher("s3cret!", "KQV")), "s3cret!");
  EXPECT_EQ(DecipherPassword(""), "");
}

}  // namespace
