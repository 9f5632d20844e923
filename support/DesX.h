// Base64 and the DES block cipher in the form the library uses them.
//
// The stored database password is DES-enciphered and then written in Base64 (QELPassword deciphers it);
// the fiscal bridge also Base64-encodes marking data. Byte texts are std::string whose characters are bytes
// and may hold zero bytes. DES is FIPS 46 in electronic codebook mode: each 8-byte block on its own, no
// chaining, no initialisation vector, the last block filled up with zero bytes. Nothing here raises.
#pragma once

#include <cstdint>
#include <string>

// The standard RFC 4648 alphabet with "=" padding and no line breaks; "" for "".
std::string Base64Encode(const std::string& Data);
// Tolerant: characters outside the alphabet (blanks, line breaks, anything foreign) are skipped; a group
// padded with "=" ends the decoding; an incomplete group at the end is dropped.
std::string Base64Decode(const std::string& Text);

// Enciphers (Encrypt set) or deciphers InputLen bytes of Input into Output, block by block. The key is the
// first 8 bytes of Key, filled up with zero bytes when KeyLen is shorter; the lowest bit of each key byte
// takes no part. Answers the number of bytes written (8 a block), or 0, writing nothing, when there is no
// input or the blocks do not fit into Capacity bytes.
int32_t DESCrypt(bool Encrypt, const uint8_t* Key, int32_t KeyLen, const uint8_t* Input, int32_t InputLen,
                 uint8_t* Output, int32_t Capacity);
int32_t DESDecrypt(const uint8_t* Key, int32_t KeyLen, const uint8_t* Input, int32_t InputLen, uint8_t* Output,
                   int32_t Capacity);
