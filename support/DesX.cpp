/*
 * Converts byte strings to Base64 and back, and runs DES over buffers in blocks of 8 bytes. The
 * cipher path starts in DESCrypt, which derives sixteen round keys once and then loads each block
 * as a big-endian 64-bit number, puts it through the rounds and stores it. Deciphering takes the
 * same path with the round keys in reverse order. The bit shuffles all go through one table-driven
 * Permute. The tables are constants and no state outlives a call.
 */
#include "support/DesX.h"

// ---- Base64 ----

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Both marks are negative so that they cannot be taken for an alphabet value, 0 to 63.
constexpr int kPad = -2;
constexpr int kForeign = -1;

int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  if (c == '=') return kPad;
  return kForeign;
}

}  // namespace

std::string Base64Encode(const std::string& Data) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((Data.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= Data.size(); i += 3) {
    // The casts matter where char is signed: a byte such as 0xFB would otherwise spread its sign
    // over the higher bits. "abc" becomes 0x616263, cut into 24, 22, 9, 35, which is "YWJj".
    uint32_t v = uint32_t{static_cast<unsigned char>(Data[i])} << 16 |
                 uint32_t{static_cast<unsigned char>(Data[i + 1])} << 8 | static_cast<unsigned char>(Data[i + 2]);
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += kAlphabet[v >> 6 & 63];
    out += kAlphabet[v & 63];
  }
  size_t rest = Data.size() - i;
  // One or two bytes remain, placed at the top with zero bits below. A lone "a" is 0x610000,
  // giving 24 and 16, so "YQ" and two pads.
  if (rest > 0) {
    uint32_t v = uint32_t{static_cast<unsigned char>(Data[i])} << 16;
    if (rest == 2) v |= uint32_t{static_cast<unsigned char>(Data[i + 1])} << 8;
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Base64Decode(const std::string& Text) {
  std::string out;
  int group[4];
  int members = 0;
  for (char ch : Text) {
    int v = Base64Value(static_cast<unsigned char>(ch));
    // Skipped before it is counted, so foreign characters may stand inside a group without
    // shifting its members.
    if (v == kForeign) continue;
    group[members++] = v;
    if (members < 4) continue;
    members = 0;
    // A group that pads before its third member carries no whole byte.
    if (group[0] == kPad || group[1] == kPad) break;
    out += static_cast<char>(group[0] << 2 | group[1] >> 4);
    // The pads are tested between the bytes, so the bytes already complete are kept. "YWI=" holds
    // 24, 22, 8: it gives 97 and 98, "ab", and stops before the third byte.
    if (group[2] == kPad) break;
    out += static_cast<char>((group[1] & 15) << 4 | group[2] >> 2);
    if (group[3] == kPad) break;
    out += static_cast<char>((group[2] & 3) << 6 | group[3]);
  }
  return out;
}

// ---- DES (FIPS 46) ----

namespace {

// Bit positions count from 1 at the most significant bit of the input, as the standard writes them.
constexpr uint8_t kIP[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7,
};

// The inverse of kIP: kIP puts input bit 58 first, and entry 58 here is 1, which brings it back.
constexpr uint8_t kFP[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25,
};

// Widens 32 bits to 48 in eight groups of six; each group takes in the neighbouring bit on both
// sides, wrapping from 32 to 1 at the ends.
constexpr uint8_t kE[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1,
};

constexpr uint8_t kP[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25,
};

constexpr uint8_t kPC1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4,
};

// Picks 48 of the 56 bits. The first 24 entries draw on the C half (1 to 28), the rest on the D
// half (29 to 56).
constexpr uint8_t kPC2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
    23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32,
};

// The shifts add up to 28, the width of a half, so after sixteen rounds both halves are back where
// they started.
constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Each box: four rows of sixteen, the row chosen by the outer two bits of the six, the column by the inner four.
constexpr uint8_t kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,
     0,  15, 7,  4, 14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3, 8,
     4,  1,  14, 8, 13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5, 0,
     15, 12, 8,  2, 4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6, 13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10,
     3,  13, 4,  7,  15, 2,  8,  14, 12, 0, 1,  10, 6,  9, 11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,  9,  3, 2,  15,
     13, 8,  10, 1,  3,  15, 4,  2,  11, 6, 7,  12, 0,  5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,
     13, 7,  0,  9,  3, 4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8, 15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,
     1,  10, 13, 0,  6, 9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15,
     13, 8,  11, 5, 6,  15, 0,  3,  4,  7, 2, 12, 1,  10, 14, 9,
     10, 6,  9,  0, 12, 11, 7,  13, 15, 1, 3, 14, 5,  2,  8,  4,
     3,  15, 0,  6, 10, 1,  13, 8,  9,  4, 5, 11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,
     14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9, 8,  6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3, 0,  14,
     11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,
     10, 15, 4,  2,  7, 12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
     9,  14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,
     4,  3,  2,  12, 9, 5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9, 7,  5,  10, 6, 1,
     13, 0,  11, 7,  4,  9, 1,  10, 14, 3,  5, 12, 2,  15, 8, 6,
     1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6, 8,  0,  5,  9, 2,
     6,  11, 13, 8,  1,  4, 10, 7,  9,  5,  0, 15, 14, 2,  3, 12},
    {13, 2,  8,  4, 6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,
     1,  15, 13, 8, 10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
     7,  11, 4,  1, 9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,
     2,  1,  14, 7, 4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11},
};

// Output bit i (from the most significant) := input bit table[i] of an inBits-wide input.
template <size_t N>
uint64_t Permute(uint64_t in, int inBits, const uint8_t (&table)[N]) {
  uint64_t out = 0;
  // inBits fixes where bit 1 lies: in a 64-bit input, entry 58 is reached by shifting right 6
  // places. A wrong width would silently pick other bits.
  for (uint8_t from : table) out = out << 1 | (in >> (inBits - from) & 1);
  return out;
}

struct RoundKeys {
  uint64_t K[16];  // 48 bits each
};

RoundKeys MakeRoundKeys(uint64_t key) {
  RoundKeys rk{};
  uint64_t cd = Permute(key, 64, kPC1);  // the parity bits 8, 16, ... 64 are not in PC-1
  uint32_t c = static_cast<uint32_t>(cd >> 28) & 0x0FFFFFFF;
  uint32_t d = static_cast<uint32_t>(cd) & 0x0FFFFFFF;
  for (int i = 0; i < 16; ++i) {
    for (int s = 0; s < kShifts[i]; ++s) {
      // A rotation within 28 bits: the top bit returns at the bottom and the mask drops what
      // passes bit 28. The halves carry over from round to round, so the keys must be made in
      // order.
      c = (c << 1 | c >> 27) & 0x0FFFFFFF;
      d = (d << 1 | d >> 27) & 0x0FFFFFFF;
    }
    rk.K[i] = Permute(uint64_t{c} << 28 | d, 56, kPC2);
  }
  return rk;
}

uint32_t Feistel(uint32_t r, uint64_t k) {
  uint64_t x = Permute(r, 32, kE) ^ k;
  uint32_t s = 0;
  for (int j = 0; j < 8; ++j) {
    unsigned b = static_cast<unsigned>(x >> (42 - 6 * j)) & 0x3F;
    // For b = 45 (101101) the outer bits give row 3 and the inner four column 6; in the first box
    // that entry is 1.
    unsigned row = (b >> 4 & 2) | (b & 1);
    unsigned col = b >> 1 & 15;
    s = s << 4 | kS[j][row * 16 + col];
  }
  return static_cast<uint32_t>(Permute(s, 32, kP));
}

uint64_t CryptBlock(uint64_t block, const RoundKeys& rk, bool encrypt) {
  uint64_t ip = Permute(block, 64, kIP);
  uint32_t l = static_cast<uint32_t>(ip >> 32);
  uint32_t r = static_cast<uint32_t>(ip);
  for (int i = 0; i < 16; ++i) {
    // Only the order of the keys tells enciphering from deciphering; the rounds themselves are the
    // same.
    uint32_t next = l ^ Feistel(r, rk.K[encrypt ? i : 15 - i]);
    l = r;
    r = next;
  }
  // The halves are joined with r first, undoing the exchange of the last round. Without this,
  // running the keys backwards would not restore the block.
  return Permute(uint64_t{r} << 32 | l, 64, kFP);
}

uint64_t LoadBlock(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  // Positions from n on count as zero and are not read, so with n = 0 the pointer may be null;
  // DESCrypt relies on this for a missing key.
  for (size_t i = 0; i < 8; ++i) v = v << 8 | (i < n ? p[i] : 0);
  return v;
}

void StoreBlock(uint64_t v, uint8_t* p) {
  for (int i = 7; i >= 0; --i) {
    p[i] = static_cast<uint8_t>(v);
    v >>= 8;
  }
}

}  // namespace

int32_t DESCrypt(bool Encrypt, const uint8_t* Key, int32_t KeyLen, const uint8_t* Input, int32_t InputLen,
                 uint8_t* Output, int32_t Capacity) {
  if (InputLen <= 0 || !Input || !Output) return 0;
  // Counted in 64 bits, as InputLen + 7 could overflow near the top of int32_t. 9 bytes make 2
  // blocks, so 16 bytes of room are needed.
  int64_t blocks = (int64_t{InputLen} + 7) / 8;
  if (blocks * 8 > Capacity) return 0;

  size_t keyLen = Key && KeyLen > 0 ? static_cast<size_t>(KeyLen < 8 ? KeyLen : 8) : 0;
  RoundKeys rk = MakeRoundKeys(LoadBlock(Key, keyLen));
  size_t len = static_cast<size_t>(InputLen);
  for (size_t off = 0; off < len; off += 8) {
    // The length of the text is not recorded: 9 bytes enciphered and deciphered come back as 16,
    // the last 7 of them zero.
    size_t n = len - off < 8 ? len - off : 8;
    // A block is loaded whole before it is stored, so Output may be the very same buffer as Input.
    StoreBlock(CryptBlock(LoadBlock(Input + off, n), rk, Encrypt), Output + off);
  }
  return static_cast<int32_t>(blocks * 8);
}

int32_t DESDecrypt(const uint8_t* Key, int32_t KeyLen, const uint8_t* Input, int32_t InputLen, uint8_t* Output,
                   int32_t Capacity) {
  return DESCrypt(false, Key, KeyLen, Input, InputLen, Output, Capacity);
}
