// Names the running Windows version in words: name, edition and service
// pack with build number.
#pragma once

#include <cstddef>
#include <string>

#include "common/WinTypes.h"
#include "common/RegistryApi.h"

#ifndef VER_PLATFORM_WIN32s
#define VER_PLATFORM_WIN32s 0
#endif
#ifndef VER_PLATFORM_WIN32_WINDOWS
#define VER_PLATFORM_WIN32_WINDOWS 1
#endif
#ifndef VER_PLATFORM_WIN32_NT
#define VER_PLATFORM_WIN32_NT 2
#endif

// The extended version record that GetVersionExA fills. Its first 148 bytes
// are the basic record, which older systems answer alone.
struct TOSVersionInfoExA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
static_assert(sizeof(TOSVersionInfoExA) == 156, "extended version record is 156 bytes");
static_assert(offsetof(TOSVersionInfoExA, dwPlatformId) == 16, "version record layout");
static_assert(offsetof(TOSVersionInfoExA, szCSDVersion) == 20, "version record layout");
static_assert(offsetof(TOSVersionInfoExA, wServicePackMajor) == 148, "version record layout");
static_assert(offsetof(TOSVersionInfoExA, wSuiteMask) == 152, "version record layout");
static_assert(offsetof(TOSVersionInfoExA, wProductType) == 154, "version record layout");

constexpr DWORD OSVersionInfoExSize = 156;
constexpr DWORD OSVersionInfoBasicSize = 148;

// The version query, in its Win32 shape; the record passed may carry either
// size in dwOSVersionInfoSize.
class IVersionApi {
public:
  virtual ~IVersionApi() = default;
  virtual BOOL GetVersionExA(TOSVersionInfoExA* lpVersionInformation) = 0;
};

struct TOSVersion {
  std::string OSName;
  std::string Edition;
  std::string ServicePack;
};

// Fills Info, extended form first, then the basic form. Returns whether the
// system answered; Info.dwOSVersionInfoSize then tells which form is valid
// (0 after a failure).
bool FetchVersionInfo(IVersionApi& Version, TOSVersionInfoExA& Info);

// The dwPlatformId of the system; the NT family when it cannot be asked.
DWORD PlatformIdOf(IVersionApi& Version);

// Never fails: a system that cannot be asked gives three empty texts.
// The registry is asked only for the NT 4.0 hotfix key.
TOSVersion ReadOSVersion(IVersionApi& Version, IRegistryApi& Registry);

#ifdef _WIN32
class Win32VersionApi : public IVersionApi {
public:
  BOOL GetVersionExA(TOSVersionInfoExA* lpVersionInformation) override;
};

IVersionApi& SystemVersionApi();

// The running system, through the real version query and registry.
TOSVersion ReadOSVersion();
#endif
