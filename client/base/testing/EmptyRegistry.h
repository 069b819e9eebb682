// A registry that has nothing and lets nothing be written, for tests whose
// unit only needs a registry to be there.
#pragma once

#include <vector>

#include "base/RegistryApi.h"

// A registry without keys.
class TEmptyRegistry : public IRegistryApi {
 public:
  // phkResult is left unwritten, so a caller must look at the code before it uses the handle.
  LONG RegOpenKeyExA(HKEY, LPCSTR, DWORD, REGSAM, PHKEY) override { return ERROR_FILE_NOT_FOUND; }
  LONG RegCreateKeyExA(HKEY, LPCSTR, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY,
                       LPDWORD) override {
    // Creation fails too, so a unit that makes its key on demand takes its failure path.
    return ERROR_ACCESS_DENIED;
  }
  LONG RegQueryValueExA(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD) override { return ERROR_FILE_NOT_FOUND; }
  LONG RegSetValueExA(HKEY, LPCSTR, DWORD, DWORD, const BYTE*, DWORD) override { return ERROR_ACCESS_DENIED; }
  // Closing succeeds for whatever handle is passed, so cleanup code sees no error.
  LONG RegCloseKey(HKEY) override { return ERROR_SUCCESS; }
  LONG RegEnumKeyExA(HKEY, DWORD, LPSTR, LPDWORD, LPDWORD, LPSTR, LPDWORD, PFILETIME) override {
    // This is not ERROR_NO_MORE_ITEMS, so an enumeration sees a failure rather than a normal end.
    return ERROR_FILE_NOT_FOUND;
  }
  LONG RegQueryInfoKeyA(HKEY, LPSTR, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD,
                        LPDWORD, PFILETIME) override {
    return ERROR_FILE_NOT_FOUND;
  }
  LONG RegGetKeySecurity(HKEY, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR, LPDWORD) override {
    return ERROR_INVALID_HANDLE;
  }
  LONG RegSetKeySecurity(HKEY, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR) override { return ERROR_INVALID_HANDLE; }
  // The descriptor is left as the caller passed it.
  LONG BuildProtectedKeySecurity(std::vector<BYTE>&) override { return ERROR_NOT_SUPPORTED; }
};
