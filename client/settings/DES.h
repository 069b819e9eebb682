// DES (single key, electronic codebook) over byte strings, and the
// upper-case hexadecimal text form in which the client stores a remembered
// password.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/Exception.h"

enum class TCipherDirection { Encrypt, Decrypt };

typedef std::array<uint8_t, 8> TDesBlock;
typedef std::array<uint8_t, 6> TRoundKey;       // 48 bits, most significant bit first
typedef std::array<TRoundKey, 16> TRoundKeys;   // round 1 first

// The key schedule: PC-1, the 16 left rotations, PC-2.
TRoundKeys BuildKeySchedule(const TDesBlock& Key);

// One block through the 16 rounds; decryption takes the round keys from 16 to 1.
TDesBlock CipherBlock(TCipherDirection Direction, const TDesBlock& Block, const TRoundKeys& Keys);

// Zero-pads the text to whole blocks and enciphers each block by itself.
// Only the key's first 8 bytes count; a shorter key is padded with NUL bytes.
// Throws Exception("Error: the last char is NULL char.") for a text ending in NUL.
std::string EncryptText(const std::string& Text, const std::string& Key);

// Deciphers the whole blocks (trailing bytes are ignored) and drops every
// trailing NUL byte.
std::string DecryptText(const std::string& Cipher, const std::string& Key);

// EncryptText, written as two upper-case hexadecimal digits per byte.
std::string EncryptToHex(const std::string& Text, const std::string& Key);

// Decodes the text two digits at a time (a last odd digit is ignored) and
// deciphers the bytes. Throws Exception("Error: not a Hex String").
std::string DecryptFromHex(const std::string& Hex, const std::string& Key);

// The value of a text of hexadecimal digits, either case, modulo 2^32.
// Throws Exception("Error: not a Hex String") at any other character.
uint32_t HexToValue(const std::string& Digits);
