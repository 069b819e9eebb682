/*
 * Checks the cipher at three levels: single blocks and round keys against published vectors, whole
 * texts against stored hexadecimal forms computed elsewhere, and the exact error messages. Block
 * and Hex convert between hexadecimal text and blocks so that the tables stay readable, and
 * MessageOf turns a thrown Exception into a string that can be compared. The tables are run in
 * both directions, so a mistake made alike in enciphering and deciphering still shows.
 */
#include "settings/DES.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Needs 16 digits, two for each byte: in "85E813540F0AB405" the pair at i = 1 is "E8", so
// Result[1] becomes 0xE8. It relies on HexToValue, which has its own test below.
TDesBlock Block(const std::string& Hex) {
  TDesBlock Result;
  for (size_t i = 0; i < 8; ++i) Result[i] = static_cast<uint8_t>(HexToValue(Hex.substr(2 * i, 2)));
  return Result;
}

std::string Hex(const TDesBlock& B) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string Text;
  for (uint8_t Byte : B) {
    Text += Digits[Byte >> 4];
    Text += Digits[Byte & 15];
  }
  return Text;
}

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. The fallback
// text matches no expected message, so a call that fails to throw fails the comparison.
std::string MessageOf(void (*Call)()) {
  try {
    Call();
  } catch (const Exception& E) {
    return E.what();
  }
  return "<nothing raised>";
}

// The key of the stored passwords in the shipped build.
const std::string ShippedKey = "4829173605";

struct KnownAnswer {
  const char* Key;
  const char* Plain;
  const char* Cipher;
};

// Published DES test vectors.
const KnownAnswer KnownAnswers[] = {
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"0000000000000000", "0000000000000000", "8CA64DE9C1B123A7"},
};

TEST(CipherBlockTest, PublishedVectorsEncryptAndDecrypt) {
  for (const KnownAnswer& V : KnownAnswers) {
    // One schedule serves both directions, because CipherBlock itself reverses the order of the
    // round keys when deciphering.
    TRoundKeys Keys = BuildKeySchedule(Block(V.Key));
    EXPECT_EQ(Hex(CipherBlock(TCipherDirection::Encrypt, Block(V.Plain), Keys)), V.Cipher) << V.Key;
    EXPECT_EQ(Hex(CipherBlock(TCipherDirection::Decrypt, Block(V.Cipher), Keys)), V.Plain) << V.Key;
  }
}

TEST(CipherBlockTest, KeyScheduleFirstAndLastRoundKeys) {
  TRoundKeys Keys = BuildKeySchedule(Block("133457799BBCDFF1"));
  EXPECT_EQ(Keys[0], (TRoundKey{0x1B, 0x02, 0xEF, 0xFC, 0x70, 0x72}));
  EXPECT_EQ(Keys[15], (TRoundKey{0xCB, 0x3D, 0x8B, 0x0E, 0x17, 0xF5}));
}

// DES ignores the lowest bit of each key byte. The two keys differ in just that bit, in six of the
// eight bytes (0x13 and 0x12, for example), while 0x34 and 0xBC are the same in both.
TEST(CipherBlockTest, ParityBitsOfTheKeyTakeNoPart) {
  TRoundKeys Keys = BuildKeySchedule(Block("133457799BBCDFF1"));
  TRoundKeys Flipped = BuildKeySchedule(Block("123456789ABCDEF0"));
  EXPECT_EQ(Keys, Flipped);
}

// Expected stored forms computed with an independent DES implementation.
struct StoredForm {
  const char* Name;
  std::string Text;
  std::string Key;
  std::string Hex;
};

TEST(EncryptToHexTest, StoredForms) {
  const StoredForm Cases[] = {
      {"empty password", "", ShippedKey, ""},
      {"8 bytes give 16 digits", "abc12345", ShippedKey, "18304AF5222030E9"},
      {"9 bytes give 32 digits", "abc123456", ShippedKey, "18304AF5222030E9AACA592E0C4F722F"},
      {"two-byte Chinese characters", "密码", ShippedKey, "1BE5588C8E33B61D"},
      {"inner NUL kept", std::string("a\0b", 3), ShippedKey, "2CC034F12CF75A0B"},
      {"only the first 8 key bytes count", "abc12345", "48291736", "18304AF5222030E9"},
      {"a short key is padded with NULs", "abc", "abc", "E8BA4A1AAA5446FB"},
      {"the empty key is eight NULs", "abc", "", "7E85D5EF386832C3"},
  };
  // Each block is enciphered by itself, so the 9-byte text starts with the same 16 digits as the
  // 8-byte one. Deciphering gives back the inner NUL because only trailing NULs are dropped.
  for (const StoredForm& C : Cases) {
    EXPECT_EQ(EncryptToHex(C.Text, C.Key), C.Hex) << C.Name;
    EXPECT_EQ(DecryptFromHex(C.Hex, C.Key), C.Text) << C.Name;
  }
}

TEST(EncryptToHexTest, ChineseTextIsCodePage936Bytes) {
  // The build turns source literals into GBK: two bytes per character.
  EXPECT_EQ(std::string("密码"), "\xC3\xDC\xC2\xEB");
}

// In the 22-digit case the text decodes to 11 bytes: one whole block and three bytes that are left
// out. The "Z" raises no error because it has no partner and is never decoded.
TEST(DecryptFromHexTest, ReadsWhatTheStoredFormsAllow) {
  const struct {
    const char* Name;
    std::string Hex;
    std::string Text;
  } Cases[] = {
      {"lower-case digits", "18304af5222030e9", "abc12345"},
      {"a last odd digit is ignored", "18304AF5222030E9F", "abc12345"},
      {"an odd digit that is no digit is not examined", "18304AF5222030E9Z", "abc12345"},
      {"bytes after the last whole block are ignored", "18304AF5222030E9AACA59", "abc12345"},
      {"a single digit gives nothing", "1", ""},
  };
  for (const auto& C : Cases) EXPECT_EQ(DecryptFromHex(C.Hex, ShippedKey), C.Text) << C.Name;
}

// The cipher carries no check value, so a wrong key cannot be detected here; it just yields
// different bytes.
TEST(DecryptFromHexTest, AnotherKeyGivesOtherBytesNotAnError) {
  std::string Text = DecryptFromHex("18304AF5222030E9", "other key");
  EXPECT_NE(Text, "abc12345");
}

// A text ending in NUL is refused because that NUL could not be told from the padding after
// deciphering. The wrong digit "G" sits in the fourth pair.
TEST(DESErrorsTest, ExactMessages) {
  EXPECT_EQ(MessageOf([] { EncryptText(std::string("abc\0", 4), ShippedKey); }),
            "Error: the last char is NULL char.");
  EXPECT_EQ(MessageOf([] { EncryptToHex(std::string(1, '\0'), ShippedKey); }),
            "Error: the last char is NULL char.");
  EXPECT_EQ(MessageOf([] { DecryptFromHex("18304AG5222030E9", ShippedKey); }),
            "Error: not a Hex String");
  EXPECT_EQ(MessageOf([] { HexToValue("1 "); }), "Error: not a Hex String");
  EXPECT_EQ(MessageOf([] { HexToValue("-1"); }), "Error: not a Hex String");
}

TEST(HexToValueTest, DigitsOfEitherCase) {
  EXPECT_EQ(HexToValue(""), 0u);
  EXPECT_EQ(HexToValue("0"), 0u);
  EXPECT_EQ(HexToValue("fF"), 255u);
  EXPECT_EQ(HexToValue("09aB"), 0x09ABu);
  EXPECT_EQ(HexToValue("DEADBEEF"), 0xDEADBEEFu);
}

// "ab" is padded with six NULs to one block. Cut to 7 bytes, the cipher holds no whole block, so
// nothing is deciphered.
TEST(DecryptTextTest, DropsEveryTrailingNul) {
  std::string Cipher = EncryptText("ab", ShippedKey);
  ASSERT_EQ(Cipher.size(), 8u);
  EXPECT_EQ(DecryptText(Cipher, ShippedKey), "ab");
  EXPECT_EQ(DecryptText(Cipher.substr(0, 7), ShippedKey), "");
  EXPECT_EQ(EncryptText("", ShippedKey), "");
  EXPECT_EQ(DecryptText("", ShippedKey), "");
}

}  // namespace
