/*
 * Checks the Base64 pair and the DES functions against fixed expected values, then their handling
 * of odd input. The Base64 cases cover padding, foreign characters and cut-off groups, and finish
 * with a round trip. The DES cases go through Crypt, which wraps DESCrypt in vectors, except where
 * buffers, capacities or null pointers are themselves being tested. Unused output is filled with
 * 0xEE beforehand, so that a stray write shows.
 */
#include "support/DesX.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// "0123456789ABCDEF" -> 8 bytes.
std::vector<uint8_t> Hex(const std::string& hex) {
  std::vector<uint8_t> out;
  // Setting bit 0x20 makes a letter lower case, so "A" and "a" both give 10. Only hexadecimal
  // digits may come in; anything else yields a meaningless value.
  auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  // Stops before a digit that has no partner, so an odd last digit is ignored.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
  return out;
}

// Returns just the bytes DESCrypt reports as written, so a refused call gives an empty vector. The
// default capacity holds eight blocks; longer input needs a larger one.
std::vector<uint8_t> Crypt(bool encrypt, const std::vector<uint8_t>& key, const std::vector<uint8_t>& in,
                           int32_t capacity = 64) {
  std::vector<uint8_t> out(static_cast<size_t>(capacity), 0xEE);
  int32_t n = DESCrypt(encrypt, key.data(), static_cast<int32_t>(key.size()), in.data(),
                       static_cast<int32_t>(in.size()), out.data(), capacity);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

TEST(Base64, EncodesStandardAlphabetWithPadding) {
  struct Case {
    std::string data, text;
  } cases[] = {
      {"", ""},
      {"a", "YQ=="},
      {"ab", "YWI="},
      {"abc", "YWJj"},
      {"abcd", "YWJjZA=="},
      {std::string("\0\0\0", 3), "AAAA"},
      {"\xFB\xFF\xBF", "+/+/"},
      {"Many hands make light work.", "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu"},
  };
  for (const Case& c : cases) EXPECT_EQ(Base64Encode(c.data), c.text) << c.text;
}

TEST(Base64, DecodesTolerantly) {
  struct Case {
    std::string text, data;
  } cases[] = {
      {"YWJj", "abc"},
      {"YW Jj", "abc"},
      {"YWJj\r\n", "abc"},
      {"\tY*W-J!j", "abc"},
      {"YWI=", "ab"},
      {"YQ==", "a"},
      {"YWI", ""},                 // incomplete group dropped
      {"YWJjZA", "abc"},           // the complete group stays, the rest is dropped
      {"YQ==YWJj", "a"},           // decoding ends at the padded group
      {"YWI=YWJj", "ab"},
      {"YQ=A", "a"},               // a third "=" ends the group whatever comes fourth
      {"==YWJj", ""},              // a group padded before its third member carries nothing
      {"", ""},
      {"AAAA", std::string("\0\0\0", 3)},
      {"+/+/", "\xFB\xFF\xBF"},
      {"TWFueSBoYW5k\ncyBtYWtlIGxp\nZ2h0IHdvcmsu", "Many hands make light work."},
  };
  for (const Case& c : cases) EXPECT_EQ(Base64Decode(c.text), c.data) << c.text;
}

TEST(Base64, RoundTripsEveryByteValue) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // The lengths leave remainders 1, 2, 0, 0 and 1 when divided by 3, so each kind of ending
  // occurs. The data is cut from the end of the table, so the short cases hold the highest bytes,
  // such as 0xFF alone.
  for (size_t len : {size_t{1}, size_t{2}, size_t{3}, size_t{255}, size_t{256}}) {
    std::string data = all.substr(all.size() - len);
    EXPECT_EQ(Base64Decode(Base64Encode(data)), data) << len;
  }
}

// FIPS 46 / NIST SP 800-17 known answers, and the classic worked examples.
struct Kat {
  const char *key, *plain, *cipher;
};
// A key byte of 01 sets just the parity bit, which takes no part. The variable-key rows therefore
// differ from 0101010101010101 by one working bit each.
const Kat kKats[] = {
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},  // "Now is t"
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    // variable plaintext
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
    {"0101010101010101", "2000000000000000", "2E8653104F3834EA"},
    {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
    // variable key
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
    {"0101010101010102", "0000000000000000", "869EFD7F9F265A09"},
    // substitution tables
    {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58"},
    {"0000000000000000", "0000000000000000", "8CA64DE9C1B123A7"},
};

TEST(DES, KnownAnswersBothDirections) {
  for (const Kat& k : kKats) {
    EXPECT_EQ(Crypt(true, Hex(k.key), Hex(k.plain)), Hex(k.cipher)) << k.key << " " << k.plain;
    EXPECT_EQ(Crypt(false, Hex(k.key), Hex(k.cipher)), Hex(k.plain)) << k.key << " " << k.cipher;
    // DESDecrypt is also called directly, with a buffer of exactly one block, to show that it
    // deciphers and that a capacity equal to the need is enough.
    std::vector<uint8_t> out(8);
    std::vector<uint8_t> key = Hex(k.key), cipher = Hex(k.cipher);
    EXPECT_EQ(DESDecrypt(key.data(), 8, cipher.data(), 8, out.data(), 8), 8);
    EXPECT_EQ(out, Hex(k.plain)) << k.key;
  }
}

// Rivest's test: each step enciphers (even steps) or deciphers (odd) the block under itself as key; after
// sixteen steps every table entry has been reached.
TEST(DES, RivestIteration) {
  std::vector<uint8_t> x = Hex("9474B8E8C73BCA7D");
  // The same vector serves as key and as input; Crypt returns a new one, so x changes only after
  // the call is complete.
  for (int i = 0; i < 16; ++i) x = Crypt(i % 2 == 0, x, x);
  EXPECT_EQ(x, Hex("1B1A2DDB4C642438"));
}

TEST(DES, BlocksCapacityAndPadding) {
  std::vector<uint8_t> key = Hex("0123456789ABCDEF");
  std::vector<uint8_t> nine(9, 0x41);
  struct Case {
    size_t inputLen;
    int32_t capacity;
    int32_t want;
  } cases[] = {{9, 16, 16}, {9, 15, 0}, {9, 100, 16}, {8, 8, 8}, {1, 8, 8}, {1, 7, 0}, {16, 16, 16}, {0, 16, 0}};
  for (const Case& c : cases) {
    // The buffer is larger than any capacity in the table, so a write past the stated capacity
    // lands in the 0xEE fill and is seen.
    std::vector<uint8_t> in(c.inputLen, 0x41), out(128, 0xEE);
    int32_t n = DESCrypt(true, key.data(), 8, in.data(), static_cast<int32_t>(in.size()), out.data(), c.capacity);
    EXPECT_EQ(n, c.want) << c.inputLen << "/" << c.capacity;
    // Nothing is written past the blocks, and nothing at all when they do not fit.
    for (size_t i = static_cast<size_t>(n); i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << c.inputLen << " at " << i;
  }
  // The last block is filled with zero bytes.
  std::vector<uint8_t> padded = nine;
  padded.resize(16, 0);
  EXPECT_EQ(Crypt(true, key, nine), Crypt(true, key, padded));
}

TEST(DES, BadArgumentsDoNothing) {
  std::vector<uint8_t> key = Hex("0123456789ABCDEF"), in(8, 1), out(8, 0xEE);
  EXPECT_EQ(DESCrypt(true, key.data(), 8, nullptr, 8, out.data(), 8), 0);
  EXPECT_EQ(DESCrypt(true, key.data(), 8, in.data(), 8, nullptr, 8), 0);
  EXPECT_EQ(DESCrypt(true, key.data(), 8, in.data(), -8, out.data(), 8), 0);
  EXPECT_EQ(DESCrypt(true, key.data(), 8, in.data(), 8, out.data(), -1), 0);
  // One comparison covers the four refused calls above, as they share this buffer; the next call
  // overwrites it.
  EXPECT_EQ(out, std::vector<uint8_t>(8, 0xEE));
  // A missing key is the all-zero key.
  EXPECT_EQ(DESCrypt(true, nullptr, 8, in.data(), 8, out.data(), 8), 8);
  EXPECT_EQ(out, Crypt(true, std::vector<uint8_t>(8, 0), in));
}

TEST(DES, KeyFormedFromFirstEightBytesZeroPaddedParityIgnored) {
  std::vector<uint8_t> block = Hex("4E6F772069732074");
  // The reference is a key of three bytes; the keys below must either match its result or differ
  // from it.
  std::vector<uint8_t> base = Crypt(true, {'K', 'Q', 'V'}, block);
  ASSERT_EQ(base.size(), 8u);
  // Each of these leaves the 56 working bits unchanged, since flipping or setting the lowest bit
  // of a byte touches parity alone.
  const std::vector<uint8_t> same[] = {
      {'K', 'Q', 'V', 0, 0, 0, 0, 0},
      {'K', 'Q', 'V', 0, 0, 0, 0, 0, 'x', 'y'},  // bytes after the eighth take no part
      {'K' ^ 1, 'Q' ^ 1, 'V' ^ 1},             // parity bits
      {'K', 'Q', 'V', 1, 1, 1, 1, 1},
  };
  for (const auto& k : same) EXPECT_EQ(Crypt(true, k, block), base) << k.size();
  // Each of these changes a working bit. 'V' ^ 2 flips the bit next to parity, a fourth byte of 2
  // sets one where the fill had zero, and the two-byte key loses 'V' to the fill.
  const std::vector<uint8_t> other[] = {{'K', 'Q', 'X'}, {'K', 'Q', 'V' ^ 2}, {'K', 'Q', 'V', 2}, {'K', 'Q'}};
  for (const auto& k : other) EXPECT_NE(Crypt(true, k, block), base) << k.size();
}

TEST(DES, BlocksAreIndependent) {
  std::vector<uint8_t> key = Hex("0123456789ABCDEF");
  std::vector<uint8_t> two = Hex("4E6F7720697320744E6F772069732074");
  // The same block given twice must give the same cipher block twice; with chaining the second
  // half would differ.
  EXPECT_EQ(Bytes(Crypt(true, key, two)), Bytes(Hex("3FA40E8A984D48153FA40E8A984D4815")));
}

}  // namespace
