/*
 * Passes registry calls straight to the advapi32 function of the same name, handing arguments and
 * status codes through unchanged, so callers see the system's own rules for handles, buffers and
 * errors. The exception is the protected descriptor, which is built by the shared security helper
 * rather than by a registry function. The class keeps no state of its own, which is why one shared
 * instance can serve the whole process.
 */
#include "base/RegistryApi.h"

#include "common/SecurityDescriptor.h"

#ifdef _WIN32

LONG Win32RegistryApi::RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions,
                                     REGSAM samDesired, PHKEY phkResult) {
  // The leading :: picks the advapi32 function. Without it the name would resolve to this member
  // and the call would recurse without end; the same holds for the other forwards.
  return ::RegOpenKeyExA(hKey, lpSubKey, ulOptions, samDesired, phkResult);
}

LONG Win32RegistryApi::RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass,
                                       DWORD dwOptions, REGSAM samDesired,
                                       LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                       PHKEY phkResult, LPDWORD lpdwDisposition) {
  return ::RegCreateKeyExA(hKey, lpSubKey, Reserved, lpClass, dwOptions, samDesired,
                           lpSecurityAttributes, phkResult, lpdwDisposition);
}

LONG Win32RegistryApi::RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved,
                                        LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  return ::RegQueryValueExA(hKey, lpValueName, lpReserved, lpType, lpData, lpcbData);
}

LONG Win32RegistryApi::RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                                      const BYTE* lpData, DWORD cbData) {
  // cbData goes through as given, so for string types the caller has to count the terminating
  // zero.
  return ::RegSetValueExA(hKey, lpValueName, Reserved, dwType, lpData, cbData);
}

LONG Win32RegistryApi::RegCloseKey(HKEY hKey) { return ::RegCloseKey(hKey); }

LONG Win32RegistryApi::RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                                     LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                                     PFILETIME lpftLastWriteTime) {
  // lpcchName is read as the buffer size and overwritten with the name's length, so a loop must
  // reset it before each call.
  return ::RegEnumKeyExA(hKey, dwIndex, lpName, lpcchName, lpReserved, lpClass, lpcchClass,
                         lpftLastWriteTime);
}

LONG Win32RegistryApi::RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass,
                                        LPDWORD lpReserved, LPDWORD lpcSubKeys,
                                        LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                        LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                        LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                        PFILETIME lpftLastWriteTime) {
  return ::RegQueryInfoKeyA(hKey, lpClass, lpcchClass, lpReserved, lpcSubKeys, lpcbMaxSubKeyLen,
                            lpcbMaxClassLen, lpcValues, lpcbMaxValueNameLen, lpcbMaxValueLen,
                            lpcbSecurityDescriptor, lpftLastWriteTime);
}

LONG Win32RegistryApi::RegGetKeySecurity(HKEY hKey, SECURITY_INFORMATION SecurityInformation,
                                         PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                         LPDWORD lpcbSecurityDescriptor) {
  return ::RegGetKeySecurity(hKey, SecurityInformation, pSecurityDescriptor, lpcbSecurityDescriptor);
}

LONG Win32RegistryApi::RegSetKeySecurity(HKEY hKey, SECURITY_INFORMATION SecurityInformation,
                                         PSECURITY_DESCRIPTOR pSecurityDescriptor) {
  return ::RegSetKeySecurity(hKey, SecurityInformation, pSecurityDescriptor);
}

LONG Win32RegistryApi::BuildProtectedKeySecurity(std::vector<BYTE>& Descriptor) {
  return BuildProtectedSecurity(KEY_ALL_ACCESS, 0, false, Descriptor);
}

IRegistryApi& SystemRegistry() {
  // Constructed on the first call and kept until the process ends; callers borrow the reference
  // and must not delete it.
  static Win32RegistryApi Registry;
  return Registry;
}

#endif
