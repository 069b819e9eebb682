// Names the running Windows version in words: name, edition and service
// pack with build number.
#pragma once

#include <string>

#include "base/RegistryApi.h"
#include "common/VersionQuery.h"

struct TOSVersion {
  std::string OSName;
  std::string Edition;
  std::string ServicePack;
};

// The dwPlatformId of the system; the NT family when it cannot be asked.
DWORD PlatformIdOf(IVersionQuery& Version);

// Never fails: a system that cannot be asked gives three empty texts.
// The registry is asked only for the NT 4.0 hotfix key.
TOSVersion ReadOSVersion(IVersionQuery& Version, IRegistryApi& Registry);

#ifdef _WIN32
// The process-wide binding to the real version query.
IVersionQuery& SystemVersionApi();

// The running system, through the real version query and registry.
TOSVersion ReadOSVersion();
#endif
