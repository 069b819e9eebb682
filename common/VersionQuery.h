// The version query both programs make: the record GetVersionExA fills and
// the seam that reaches it, in its Win32 shape. The Windows build binds it to
// kernel32 (CSystemVersionQuery); tests bind it to CFakeVersionQuery
// (common/testing/FakeVersionQuery.h).
#pragma once

#include <cstddef>

#include "common/WinTypes.h"

#ifndef VER_PLATFORM_WIN32s
#define VER_PLATFORM_WIN32s 0
#endif
#ifndef VER_PLATFORM_WIN32_WINDOWS
#define VER_PLATFORM_WIN32_WINDOWS 1
#endif
#ifndef VER_PLATFORM_WIN32_NT
#define VER_PLATFORM_WIN32_NT 2
#endif

// The extended version record. Its first 148 bytes are the basic record,
// which older systems answer alone.
struct VersionRecord {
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
static_assert(sizeof(VersionRecord) == 156, "the extended version record is 156 bytes");
static_assert(offsetof(VersionRecord, dwMinorVersion) == 8, "version record layout");
static_assert(offsetof(VersionRecord, dwPlatformId) == 16, "version record layout");
static_assert(offsetof(VersionRecord, szCSDVersion) == 20, "version record layout");
static_assert(offsetof(VersionRecord, wServicePackMajor) == 148, "version record layout");
static_assert(offsetof(VersionRecord, wSuiteMask) == 152, "version record layout");
static_assert(offsetof(VersionRecord, wProductType) == 154, "version record layout");

constexpr DWORD kVersionRecordSize = 156;
constexpr DWORD kBasicVersionRecordSize = 148;

class IVersionQuery {
 public:
  virtual ~IVersionQuery() = default;
  // lpVersionInformation->dwOSVersionInfoSize says which form is asked for.
  virtual BOOL GetVersionExA(VersionRecord* lpVersionInformation) = 0;
};

// Fills Info, extended form first, then the basic form. Returns whether the
// system answered; Info.dwOSVersionInfoSize then tells which form is valid
// (0 after a failure).
bool FetchVersionInfo(IVersionQuery& Version, VersionRecord& Info);

#ifdef _WIN32
// GetVersionExA of kernel32.
class CSystemVersionQuery final : public IVersionQuery {
 public:
  BOOL GetVersionExA(VersionRecord* lpVersionInformation) override;
};
#endif
