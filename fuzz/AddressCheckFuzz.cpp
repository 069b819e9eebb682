// The server address field is typed or pasted by the user: any bytes, of any
// length. The input is the field's text; IsIPAddress is checked against a
// plain reading of its rule.
#include "window/AddressCheck.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Groups group..3 of "\d{1,3}(\.\d{1,3}){3}" matched from At, every group
// length tried as a backtracking matcher would.
bool MatchFrom(const std::string& text, size_t at, int group) {
  for (size_t length = 1; length <= 3 && at + length <= text.size() && Digit(text[at + length - 1]); ++length) {
    const size_t end = at + length;
    if (group == 3) return true;
    if (end < text.size() && text[end] == '.' && MatchFrom(text, end + 1, group + 1)) return true;
  }
  return false;
}

bool ContainsAddress(const std::string& text) {
  for (size_t start = 0; start < text.size(); ++start)
    if (MatchFrom(text, start, 0)) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const bool result = IsIPAddress(text);
  // The first run of non-digits must be exactly ".".
  const size_t first = text.find_first_not_of("0123456789");
  const bool singleDot = first != std::string::npos && text[first] == '.' &&
                         (first + 1 == text.size() || Digit(text[first + 1]));
  FUZZ_CHECK(result == (singleDot && ContainsAddress(text)));
  return 0;
}
