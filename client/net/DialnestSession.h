// The connection values of one run of the client, the route-session
// record, and two text helpers for the route list.
#pragma once

#include <string>
#include <vector>

#include "common/WinTypes.h"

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

// The phone-book entry the client creates and dials: "Dialnest".
extern const std::string EntryName;
// The texts of the current connect attempt.
extern std::string ServerAddress;
extern std::string AccountName;
extern std::string AccountPassword;
// The one route-session record of the run.
extern TNetInfo ActiveNetInfo;
// The key of the stored password; a setting of the build.
extern const std::string CipherKey;

// The text without one final "\".
std::string StripTrailingBackslash(const std::string& Text);

// The parts between occurrences of Separator: always one more than the
// number of separators ("" gives one empty part).
std::vector<std::string> SplitText(const std::string& Text, const std::string& Separator);
