// The access list of a key of the real registry, read with
// RegGetKeySecurity, for the tests that check who may open a key.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct TKeyAccessEntry {
  std::string Sid;  // text form, such as "S-1-5-32-544"
  bool Allowed;     // an allowing entry; else a denying one
  BYTE Flags;       // inheritance flags
  DWORD Mask;
};

struct TKeyAccessList {
  bool Protected = false;  // SE_DACL_PROTECTED: nothing inherited reaches it
  std::vector<TKeyAccessEntry> Entries;
};

// ERROR_SUCCESS and the key's list, or the code of the call that failed.
LONG ReadKeyAccessList(HKEY Root, const char* Path, TKeyAccessList& List);
