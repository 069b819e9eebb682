#include "knowledge/wizard/SystemVersion.h"

#include <cstring>

std::string SystemMarkerFromMinorVersion(DWORD dwMinorVersion) {
  switch (dwMinorVersion) {
    case 0: return "@";
    case 1: return "#";
    case 2: return "$";
    default: return std::string();
  }
}

std::string QuerySystemMarker(IVersionQuery& version) {
  for (DWORD dwSize : {kVersionRecordSize, kBasicVersionRecordSize}) {
    KvVersionRecord info;
    std::memset(&info, 0, sizeof info);
    info.dwOSVersionInfoSize = dwSize;
    if (version.GetVersionExA(&info)) return SystemMarkerFromMinorVersion(info.dwMinorVersion);
  }
  return std::string();
}

#ifdef _WIN32
static_assert(sizeof(OSVERSIONINFOEXA) == sizeof(KvVersionRecord), "the system's record matches");
static_assert(offsetof(OSVERSIONINFOEXA, wServicePackMajor) ==
                  offsetof(KvVersionRecord, wServicePackMajor),
              "the system's record matches");

BOOL CSystemVersionQuery::GetVersionExA(KvVersionRecord* lpVersionInformation) {
  return ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(lpVersionInformation));
}
#endif
