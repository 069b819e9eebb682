// A version query for tests: answers a chosen minor version, or fails.
#pragma once

#include "knowledge/wizard/SystemVersion.h"

class CFakeVersionQuery : public IVersionQuery {
 public:
  DWORD majorVersion = 5;
  DWORD minorVersion = 1;
  // Sizes of the record the fake answers for.
  bool answersExtended = true;
  bool answersBasic = true;
  int calls = 0;

  BOOL GetVersionExA(KvVersionRecord* lpVersionInformation) override {
    ++calls;
    const DWORD size = lpVersionInformation->dwOSVersionInfoSize;
    if (!(size == kVersionRecordSize && answersExtended) &&
        !(size == kBasicVersionRecordSize && answersBasic)) {
      return FALSE;
    }
    lpVersionInformation->dwMajorVersion = majorVersion;
    lpVersionInformation->dwMinorVersion = minorVersion;
    return TRUE;
  }
};
