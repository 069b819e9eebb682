// Dotted address text to the routing table's 32-bit address form, the text
// helpers of the route list, and the route-session record.
#pragma once

#include <string>
#include <vector>

#include "common/WinTypes.h"

// The text before the first Separator; Text loses that token and the
// separator. Without a separator the whole text is the token and Text
// becomes empty.
std::string TakeToken(std::string& Text, char Separator);

// Four "."-separated decimal numbers: each shifts in from the top, so the
// first number ends in bits 0-7 and the fourth in bits 24-31. A part that is
// not a number resets the value accumulated so far; later parts still shift
// in. Text after a fourth "." is ignored. Never throws.
DWORD IpTextToDWord(const std::string& Text);

// The route-session record, as the adapter scan starts it.
struct TNetInfo {
  std::string IpAddress;
  std::string IpMask;
  std::string Gateway;
  DWORD IfIndex = 0;
  std::string AdapterName;
  DWORD AdapterType = 0;
  DWORD ForwardProto = 2;
  DWORD ForwardType = 3;
  DWORD ForwardMetric = 1;
};

// The text without one final "\".
std::string StripTrailingBackslash(const std::string& Text);

// The parts between occurrences of Separator: always one more than the
// number of separators ("" gives one empty part).
std::vector<std::string> SplitText(const std::string& Text, const std::string& Separator);
