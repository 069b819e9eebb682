/*
 * Asks first for the 156-byte extended record and then for the 148-byte basic one, leaving the
 * size of the form that was answered in the record for callers to check.
 */
#include "common/VersionQuery.h"

#include <cstring>
#include <initializer_list>

bool FetchVersionInfo(IVersionQuery& Version, VersionRecord& Info) {
  for (DWORD Size : {kVersionRecordSize, kBasicVersionRecordSize}) {
    // Cleared on each pass, so nothing a refused query wrote is left.
    std::memset(&Info, 0, sizeof(Info));
    Info.dwOSVersionInfoSize = Size;
    if (Version.GetVersionExA(&Info)) return true;
  }
  Info.dwOSVersionInfoSize = 0;
  return false;
}

#ifdef _WIN32
static_assert(sizeof(OSVERSIONINFOEXA) == sizeof(VersionRecord), "the system's record matches");
static_assert(offsetof(OSVERSIONINFOEXA, wServicePackMajor) ==
                  offsetof(VersionRecord, wServicePackMajor),
              "the system's record matches");

BOOL CSystemVersionQuery::GetVersionExA(VersionRecord* lpVersionInformation) {
  return ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(lpVersionInformation));
}
#endif
