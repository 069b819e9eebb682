/*
 * Returns just the OSName field of what ReadOSVersion finds.
 */
#include "dialup/VpnEntry.h"

#include "net/GetOSVersion.h"

std::string GetOSName(IVersionQuery& Version, IRegistryApi& Registry) {
  return ReadOSVersion(Version, Registry).OSName;
}

#ifdef _WIN32
std::string GetOSName() { return ReadOSVersion().OSName; }
#endif
