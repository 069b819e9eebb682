/*
 * Parses dotted addresses into the routing table's byte order and splits the texts of the route
 * list. IpTextToDWord takes its four parts off a copy of the text with TakeToken and checks each
 * with ToInteger.
 */
#include "net/IPFunctions.h"

#include <cstdint>

namespace {

// A decimal integer that fits 32 signed bits, after optional leading blanks
// and one sign; false for anything else.
bool ToInteger(const std::string& Text, int32_t& Value) {
  size_t At = Text.find_first_not_of(' ');
  if (At == std::string::npos) return false;
  bool Negative = false;
  if (Text[At] == '+' || Text[At] == '-') Negative = Text[At++] == '-';
  if (At == Text.size()) return false;
  int64_t Magnitude = 0;
  for (; At < Text.size(); ++At) {
    char C = Text[At];
    if (C < '0' || C > '9') return false;
    Magnitude = Magnitude * 10 + (C - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
    // 2147483648 itself passes here because it is valid with a minus sign; the check after the
    // sign rejects it as a positive number.
    if (Magnitude > 2147483648LL) return false;
  }
  if (Negative) Magnitude = -Magnitude;
  if (Magnitude > INT32_MAX) return false;
  Value = static_cast<int32_t>(Magnitude);
  return true;
}

}  // namespace

std::string TakeToken(std::string& Text, char Separator) {
  size_t At = Text.find(Separator);
  std::string Token;
  if (At == std::string::npos) {
    // Swapping with the empty Token moves the text out and leaves Text empty in one step.
    Token.swap(Text);
  } else {
    Token = Text.substr(0, At);
    Text.erase(0, At + 1);
  }
  return Token;
}

DWORD IpTextToDWord(const std::string& Text) {
  std::string Rest = Text;
  DWORD Value = 0;
  for (int Part = 0; Part < 4; ++Part) {
    int32_t Number;
    if (ToInteger(TakeToken(Rest, '.'), Number))
      Value = (static_cast<DWORD>(Number) << 24) | (Value >> 8);
    else
      Value = 0;
  }
  return Value;
}

std::string StripTrailingBackslash(const std::string& Text) {
  if (!Text.empty() && Text.back() == '\\') return Text.substr(0, Text.size() - 1);
  return Text;
}

// "a,b," split at "," gives "a", "b" and an empty last part.
std::vector<std::string> SplitText(const std::string& Text, const std::string& Separator) {
  std::vector<std::string> Parts;
  size_t Start = 0;
  if (!Separator.empty()) {
    for (size_t At; (At = Text.find(Separator, Start)) != std::string::npos;
         Start = At + Separator.size())
      Parts.push_back(Text.substr(Start, At - Start));
  }
  Parts.push_back(Text.substr(Start));
  return Parts;
}
