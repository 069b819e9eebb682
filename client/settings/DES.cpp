/*
 * Enciphers and deciphers strings with DES, optionally carrying the cipher text as hexadecimal
 * digits. A key string is brought to 8 bytes and expanded into sixteen round keys, then the text
 * goes through the cipher in blocks of 8 bytes, each on its own and without chaining. Both
 * directions share the same rounds and differ only in the order of the round keys. Bits are
 * handled in integers with the first byte most significant, which is what the tables' numbering
 * relies on. No state is kept between calls.
 */
#include "settings/DES.h"

#include <cstddef>

namespace {

// The permutation and selection tables of the standard; entries are bit
// numbers counted from 1 at the most significant bit of the input.
const uint8_t InitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

// Undoes InitialPermutation: that one moves bit 58 to place 1, and entry 58 here takes bit 1 back.
const uint8_t FinalPermutation[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};

// Widens 32 bits to 48: each group of six is four neighbouring bits with the bit on either side,
// wrapping around at the ends (32, 1, 2, 3, 4, 5).
const uint8_t Expansion[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

const uint8_t RoundPermutation[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

// Bits 8, 16 and so on up to 64 do not appear, so the lowest bit of each key byte has no effect:
// "0" and "1" in a key act alike.
const uint8_t PermutedChoice1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

const uint8_t PermutedChoice2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
    23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// The steps add up to 28, the width of a half, so after the last round both halves are back where
// they began.
const uint8_t Rotations[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// One box per line group, each as four rows of 16 values from 0 to 15.
const uint8_t SBoxes[8][64] = {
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
     2,  1,  14, 7, 4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Picks Count bits of Input (InputBits wide, bit 1 = most significant) in
// the order Table names them; the result is right-aligned.
uint64_t Permute(uint64_t Input, int InputBits, const uint8_t* Table, int Count) {
  uint64_t Output = 0;
  // An entry counts from the most significant end, so it becomes a shift of InputBits minus the
  // entry: 58 of 64 bits is a shift by 6.
  for (int i = 0; i < Count; ++i)
    Output = (Output << 1) | ((Input >> (InputBits - Table[i])) & 1u);
  return Output;
}

uint64_t BlockToBits(const TDesBlock& Block) {
  uint64_t Bits = 0;
  for (uint8_t Byte : Block) Bits = (Bits << 8) | Byte;
  return Bits;
}

TDesBlock BitsToBlock(uint64_t Bits) {
  TDesBlock Block;
  // Filled from the last byte backwards, because the lowest bits are taken off first; the reverse
  // of BlockToBits.
  for (int i = 7; i >= 0; --i) {
    Block[i] = static_cast<uint8_t>(Bits & 0xFF);
    Bits >>= 8;
  }
  return Block;
}

uint32_t RotateLeft28(uint32_t Half, int Count) {
  // Expects a value within 28 bits. The mask removes what was shifted out at the top and has come
  // in again below: 0x08000001 turned by 1 gives 0x00000003.
  return ((Half << Count) | (Half >> (28 - Count))) & 0x0FFFFFFFu;
}

// The round function: the right half is widened, mixed with the round key, replaced through the
// eight boxes and permuted.
uint32_t Feistel(uint32_t Right, const TRoundKey& RoundKey) {
  uint64_t Key = 0;
  for (uint8_t Byte : RoundKey) Key = (Key << 8) | Byte;
  uint64_t Mixed = Permute(Right, 32, Expansion, 48) ^ Key;
  uint32_t Substituted = 0;
  for (int Box = 0; Box < 8; ++Box) {
    // Box 0 takes the topmost six of the 48 bits (shift 42), box 7 the lowest (shift 0).
    unsigned Six = static_cast<unsigned>((Mixed >> (42 - 6 * Box)) & 0x3F);
    // The two outer bits choose the row, the four inner ones the column. 011011 gives row 1 and
    // column 13, index 29, which is 5 in the first box.
    unsigned Row = ((Six & 0x20) >> 4) | (Six & 1);
    unsigned Column = (Six >> 1) & 0x0F;
    Substituted = (Substituted << 4) | SBoxes[Box][Row * 16 + Column];
  }
  return static_cast<uint32_t>(Permute(Substituted, 32, RoundPermutation, 32));
}

// The key brought to 8 bytes: cut, or padded with NUL bytes.
TDesBlock KeyBlock(const std::string& Key) {
  // The braces clear the block, which supplies the NUL padding for a short key.
  TDesBlock Block{};
  for (size_t i = 0; i < Block.size() && i < Key.size(); ++i)
    Block[i] = static_cast<uint8_t>(Key[i]);
  return Block;
}

// The caller makes sure that 8 bytes are left from Offset on; there is no check here.
TDesBlock TakeBlock(const std::string& Bytes, size_t Offset) {
  TDesBlock Block;
  for (size_t i = 0; i < Block.size(); ++i) Block[i] = static_cast<uint8_t>(Bytes[Offset + i]);
  return Block;
}

void AppendBlock(std::string& Bytes, const TDesBlock& Block) {
  // Appended by length, since cipher bytes may well include NUL.
  Bytes.append(reinterpret_cast<const char*>(Block.data()), Block.size());
}

const char NotAHexString[] = "Error: not a Hex String";

}  // namespace

TRoundKeys BuildKeySchedule(const TDesBlock& Key) {
  uint64_t Selected = Permute(BlockToBits(Key), 64, PermutedChoice1, 56);
  // The upper 28 of the 56 selected bits go to C and the lower 28 to D.
  uint32_t C = static_cast<uint32_t>(Selected >> 28) & 0x0FFFFFFFu;
  uint32_t D = static_cast<uint32_t>(Selected) & 0x0FFFFFFFu;
  TRoundKeys Keys;
  for (int Round = 0; Round < 16; ++Round) {
    // The rotations build on each other from round to round, so the round keys can only be made in
    // this order.
    C = RotateLeft28(C, Rotations[Round]);
    D = RotateLeft28(D, Rotations[Round]);
    uint64_t RoundBits = Permute((static_cast<uint64_t>(C) << 28) | D, 56, PermutedChoice2, 48);
    for (int i = 5; i >= 0; --i) {
      Keys[Round][i] = static_cast<uint8_t>(RoundBits & 0xFF);
      RoundBits >>= 8;
    }
  }
  return Keys;
}

// Runs the sixteen rounds between the two permutations. Taking the round keys from last to first
// undoes the encryption, so no inverse of Feistel is needed.
TDesBlock CipherBlock(TCipherDirection Direction, const TDesBlock& Block, const TRoundKeys& Keys) {
  uint64_t Bits = Permute(BlockToBits(Block), 64, InitialPermutation, 64);
  uint32_t Left = static_cast<uint32_t>(Bits >> 32);
  uint32_t Right = static_cast<uint32_t>(Bits);
  for (int Round = 0; Round < 16; ++Round) {
    const TRoundKey& Key = Keys[Direction == TCipherDirection::Encrypt ? Round : 15 - Round];
    // Left must still hold its old value here; the halves are exchanged only after the XOR.
    uint32_t Next = Left ^ Feistel(Right, Key);
    Left = Right;
    Right = Next;
  }
  // The halves go out exchanged back: right half first.
  uint64_t PreOutput = (static_cast<uint64_t>(Right) << 32) | Left;
  return BitsToBlock(Permute(PreOutput, 64, FinalPermutation, 64));
}

std::string EncryptText(const std::string& Text, const std::string& Key) {
  // DecryptText strips trailing NULs as padding, so a text ending in one could not be restored.
  if (!Text.empty() && Text.back() == '\0') throw Exception("Error: the last char is NULL char.");
  TRoundKeys Keys = BuildKeySchedule(KeyBlock(Key));
  std::string Padded = Text;
  // Five characters get 3 NULs. The outer remainder keeps a text of exactly 8 from getting a whole
  // block more, and an empty text stays empty.
  Padded.append((8 - Padded.size() % 8) % 8, '\0');
  std::string Cipher;
  Cipher.reserve(Padded.size());
  for (size_t Offset = 0; Offset < Padded.size(); Offset += 8)
    AppendBlock(Cipher, CipherBlock(TCipherDirection::Encrypt, TakeBlock(Padded, Offset), Keys));
  return Cipher;
}

std::string DecryptText(const std::string& Cipher, const std::string& Key) {
  TRoundKeys Keys = BuildKeySchedule(KeyBlock(Key));
  std::string Text;
  // Bytes left over after the last full block are ignored.
  for (size_t Offset = 0; Offset + 8 <= Cipher.size(); Offset += 8)
    AppendBlock(Text, CipherBlock(TCipherDirection::Decrypt, TakeBlock(Cipher, Offset), Keys));
  // Nothing is found when the text is empty or all NUL, and the result is then empty. A wrong key
  // is not noticed here: it just gives other bytes.
  size_t End = Text.find_last_not_of('\0');
  Text.resize(End == std::string::npos ? 0 : End + 1);
  return Text;
}

std::string EncryptToHex(const std::string& Text, const std::string& Key) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string Cipher = EncryptText(Text, Key);
  std::string Hex;
  Hex.reserve(Cipher.size() * 2);
  // Unsigned, so that bytes from 0x80 up give an index of 0 to 15 below: 0xA7 becomes "A7".
  for (unsigned char Byte : Cipher) {
    Hex += Digits[Byte >> 4];
    Hex += Digits[Byte & 0x0F];
  }
  return Hex;
}

std::string DecryptFromHex(const std::string& Hex, const std::string& Key) {
  std::string Cipher;
  Cipher.reserve(Hex.size() / 2);
  // Two digits make a byte; a single digit left at the end is dropped without being checked. Other
  // characters make HexToValue throw.
  for (size_t i = 0; i + 2 <= Hex.size(); i += 2)
    Cipher += static_cast<char>(HexToValue(Hex.substr(i, 2)));
  return DecryptText(Cipher, Key);
}

// Accepts both letter cases, but no prefix, sign or blank. An empty string gives 0.
uint32_t HexToValue(const std::string& Digits) {
  uint32_t Value = 0;
  for (char Digit : Digits) {
    uint32_t Nibble;
    if (Digit >= '0' && Digit <= '9')
      Nibble = Digit - '0';
    else if (Digit >= 'A' && Digit <= 'F')
      Nibble = Digit - 'A' + 10;
    else if (Digit >= 'a' && Digit <= 'f')
      Nibble = Digit - 'a' + 10;
    else
      throw Exception(NotAHexString);
    // "1F" gives 1 * 16 + 15 = 31. Beyond eight digits the leading ones are lost from the 32-bit
    // value.
    Value = Value * 16 + Nibble;
  }
  return Value;
}
