/*
 * Turns the minor Windows version into the marker that wizard questions are matched against, with
 * an empty one when the query fails.
 */
#include "knowledge/wizard/SystemVersion.h"

std::string SystemMarkerFromMinorVersion(DWORD dwMinorVersion) {
  switch (dwMinorVersion) {
    case 0: return "@";
    case 1: return "#";
    case 2: return "$";
    default: return std::string();
  }
}

std::string QuerySystemMarker(IVersionQuery& version) {
  VersionRecord info;
  if (!FetchVersionInfo(version, info)) return std::string();
  return SystemMarkerFromMinorVersion(info.dwMinorVersion);
}
