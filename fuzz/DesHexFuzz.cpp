// The stored password comes back from the registry, where anyone can have
// written it. Input: one byte giving the key length (0-10), the key, then the
// stored text.
#include "settings/DES.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t keyLength = data[0] % 11 < size - 1 ? data[0] % 11 : size - 1;
  const std::string key(reinterpret_cast<const char*>(data) + 1, keyLength);
  const std::string text(reinterpret_cast<const char*>(data) + 1 + keyLength, size - 1 - keyLength);

  // Only the whole pairs are looked at; one bad digit among them is the one
  // error there is.
  bool pairsAreHex = true;
  for (size_t i = 0; i + 2 <= text.size(); i += 2)
    pairsAreHex = pairsAreHex && IsHexDigit(text[i]) && IsHexDigit(text[i + 1]);
  try {
    const std::string plain = DecryptFromHex(text, key);
    FUZZ_CHECK(pairsAreHex);
    FUZZ_CHECK(plain.size() <= text.size() / 16 * 8);
    FUZZ_CHECK(plain.empty() || plain.back() != '\0');
  } catch (const Exception& e) {
    FUZZ_CHECK(!pairsAreHex);
    FUZZ_CHECK(e.Message() == "Error: not a Hex String");
  }

  bool allHex = true;
  uint32_t expected = 0;
  for (char c : text) {
    allHex = allHex && IsHexDigit(c);
    if (allHex) expected = expected * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  try {
    FUZZ_CHECK(HexToValue(text) == expected);
    FUZZ_CHECK(allHex);
  } catch (const Exception& e) {
    FUZZ_CHECK(!allHex);
    FUZZ_CHECK(e.Message() == "Error: not a Hex String");
  }

  // The same bytes as a password: what is stored reads back unchanged.
  try {
    const std::string stored = EncryptToHex(text, key);
    FUZZ_CHECK(text.empty() || text.back() != '\0');
    FUZZ_CHECK(stored.size() == (text.size() + 7) / 8 * 16);
    for (char c : stored) FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
    FUZZ_CHECK(DecryptFromHex(stored, key) == text);
  } catch (const Exception& e) {
    FUZZ_CHECK(!text.empty() && text.back() == '\0');
    FUZZ_CHECK(e.Message() == "Error: the last char is NULL char.");
  }
  return 0;
}
