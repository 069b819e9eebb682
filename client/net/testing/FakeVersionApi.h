// A version query for tests: answers the record it holds, for the forms
// it is told to support.
#pragma once

#include <cstring>
#include <string>

#include "net/GetOSVersion.h"

// Answers a version query from the record in Info, choosing the form by the size the caller put in
// dwOSVersionInfoSize. A size that matches no supported form gets FALSE and leaves the caller's
// record unchanged, but still counts in Calls.
class FakeVersionApi : public IVersionApi {
public:
  FakeVersionApi() { std::memset(&Info, 0, sizeof(Info)); }

  // A system answering the extended form.
  static FakeVersionApi Make(DWORD PlatformId, DWORD Major, DWORD Minor, DWORD Build,
                             const std::string& CSDVersion, BYTE ProductType = 1,
                             WORD SuiteMask = 0) {
    FakeVersionApi Api;
    Api.Info.dwPlatformId = PlatformId;
    Api.Info.dwMajorVersion = Major;
    Api.Info.dwMinorVersion = Minor;
    Api.Info.dwBuildNumber = Build;
    // The constructor zeroed Info, so the last byte stays a terminator when the text is cut.
    std::strncpy(Api.Info.szCSDVersion, CSDVersion.c_str(), sizeof(Api.Info.szCSDVersion) - 1);
    Api.Info.wProductType = ProductType;
    Api.Info.wSuiteMask = SuiteMask;
    return Api;
  }

  TOSVersionInfoExA Info;
  bool SupportsExtended = true;
  bool SupportsBasic = true;
  int Calls = 0;

  BOOL GetVersionExA(TOSVersionInfoExA* lpVersionInformation) override {
    ++Calls;
    DWORD Size = lpVersionInformation->dwOSVersionInfoSize;
    bool Answer = (Size == OSVersionInfoExSize && SupportsExtended) ||
                  (Size == OSVersionInfoBasicSize && SupportsBasic);
    if (!Answer) return FALSE;
    // The copy skips the leading size field, keeping the caller's value, and stops at Size, so a
    // basic record receives no product type or suite mask.
    std::memcpy(reinterpret_cast<BYTE*>(lpVersionInformation) + sizeof(DWORD),
                reinterpret_cast<const BYTE*>(&Info) + sizeof(DWORD), Size - sizeof(DWORD));
    return TRUE;
  }
};
