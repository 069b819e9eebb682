// The running Windows version as the optimization wizard needs it: the
// version query in its Win32 shape, and the system marker it gives.
#pragma once

#include <cstddef>
#include <string>

#include "common/WinTypes.h"

// The version record GetVersionExA fills: the basic 148-byte form followed
// by the service-pack and product fields of the extended form.
struct KvVersionRecord {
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
static_assert(sizeof(KvVersionRecord) == 156, "the extended version record is 156 bytes");
static_assert(offsetof(KvVersionRecord, dwMinorVersion) == 8, "version record layout");
static_assert(offsetof(KvVersionRecord, szCSDVersion) == 20, "version record layout");
static_assert(offsetof(KvVersionRecord, wServicePackMajor) == 148, "version record layout");

constexpr DWORD kVersionRecordSize = 156;
constexpr DWORD kBasicVersionRecordSize = 148;

class IVersionQuery {
 public:
  virtual ~IVersionQuery() = default;
  // lpVersionInformation->dwOSVersionInfoSize says which form is asked for.
  virtual BOOL GetVersionExA(KvVersionRecord* lpVersionInformation) = 0;
};

#ifdef _WIN32
// GetVersionExA of kernel32.
class CSystemVersionQuery final : public IVersionQuery {
 public:
  BOOL GetVersionExA(KvVersionRecord* lpVersionInformation) override;
};
#endif

// The marker of a minor version number: 0 "@", 1 "#", 2 "$", any other "".
// The major version is not looked at.
std::string SystemMarkerFromMinorVersion(DWORD dwMinorVersion);

// The marker of the running system. A system that answers neither form of
// the query gets the empty marker, which every question applies to.
std::string QuerySystemMarker(IVersionQuery& version);
