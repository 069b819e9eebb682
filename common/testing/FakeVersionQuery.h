// A version query for tests: answers the record it holds, for the forms it
// is told to support.
#pragma once

#include <cstring>
#include <string>

#include "common/VersionQuery.h"

class CFakeVersionQuery : public IVersionQuery {
 public:
  CFakeVersionQuery() { std::memset(&Info, 0, sizeof(Info)); }

  // A system answering the extended form.
  static CFakeVersionQuery Make(DWORD PlatformId, DWORD Major, DWORD Minor, DWORD Build,
                                const std::string& CSDVersion, BYTE ProductType = 1,
                                WORD SuiteMask = 0) {
    CFakeVersionQuery Fake;
    Fake.Info.dwPlatformId = PlatformId;
    Fake.Info.dwMajorVersion = Major;
    Fake.Info.dwMinorVersion = Minor;
    Fake.Info.dwBuildNumber = Build;
    std::strncpy(Fake.Info.szCSDVersion, CSDVersion.c_str(), sizeof(Fake.Info.szCSDVersion) - 1);
    Fake.Info.wProductType = ProductType;
    Fake.Info.wSuiteMask = SuiteMask;
    return Fake;
  }

  VersionRecord Info;
  bool answersExtended = true;
  bool answersBasic = true;
  int calls = 0;

  BOOL GetVersionExA(VersionRecord* lpVersionInformation) override {
    ++calls;
    const DWORD Size = lpVersionInformation->dwOSVersionInfoSize;
    if (!(Size == kVersionRecordSize && answersExtended) &&
        !(Size == kBasicVersionRecordSize && answersBasic)) {
      return FALSE;
    }
    // Everything after the size field, up to the size asked for.
    std::memcpy(reinterpret_cast<BYTE*>(lpVersionInformation) + sizeof(DWORD),
                reinterpret_cast<const BYTE*>(&Info) + sizeof(DWORD), Size - sizeof(DWORD));
    return TRUE;
  }
};
