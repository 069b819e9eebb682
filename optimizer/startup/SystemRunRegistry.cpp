/*
 * Passes the registry, event, wait and text conversion calls of the run registry interface on to
 * Windows with their arguments and results unchanged, so that callers can be given another
 * implementation in its place. The class code here keeps no state: handles, buffers and error
 * codes belong to the caller and the system. The one method with logic of its own is the native
 * delete, which looks its function up in ntdll at run time and reports a status when it can't be
 * found.
 */
#include "startup/RunRegistry.h"

LONG CSystemRunRegistry::RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions,
                                       REGSAM samDesired, PHKEY phkResult) {
  // The leading :: picks the global Win32 function; without it the name would resolve to this
  // method and call itself without end.
  return ::RegOpenKeyExA(hKey, lpSubKey, ulOptions, samDesired, phkResult);
}

LONG CSystemRunRegistry::RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass,
                                          LPDWORD lpReserved, LPDWORD lpcSubKeys,
                                          LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                          LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                          LPDWORD lpcbMaxValueLen,
                                          LPDWORD lpcbSecurityDescriptor,
                                          PFILETIME lpftLastWriteTime) {
  return ::RegQueryInfoKeyW(hKey, lpClass, lpcchClass, lpReserved, lpcSubKeys, lpcbMaxSubKeyLen,
                            lpcbMaxClassLen, lpcValues, lpcbMaxValueNameLen, lpcbMaxValueLen,
                            lpcbSecurityDescriptor, lpftLastWriteTime);
}

LONG CSystemRunRegistry::RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName,
                                       LPDWORD lpcchValueName, LPDWORD lpReserved,
                                       LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  return ::RegEnumValueW(hKey, dwIndex, lpValueName, lpcchValueName, lpReserved, lpType, lpData,
                         lpcbData);
}

// Win32 reads this name up to its first NUL, so a value with a NUL inside its name can't be
// addressed here; NtDeleteValueKey takes a counted name instead.
LONG CSystemRunRegistry::RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  return ::RegDeleteValueW(hKey, lpValueName);
}

NTSTATUS CSystemRunRegistry::NtDeleteValueKey(HANDLE KeyHandle, UNICODE_STRING* ValueName) {
  typedef NTSTATUS(WINAPI * DeleteValueKey)(HANDLE, UNICODE_STRING*);
  // ntdll is already mapped into a Win32 process, so asking for its handle is enough; this call
  // takes no reference, so there is nothing to free afterwards.
  HMODULE hNtdll = ::GetModuleHandleA("ntdll.dll");
  auto pDelete =
      hNtdll ? reinterpret_cast<DeleteValueKey>(::GetProcAddress(hNtdll, "NtDeleteValueKey")) : nullptr;
  // The result is an NTSTATUS, not a Win32 error code, also when the lookup failed; callers can't
  // compare it with ERROR_ constants.
  return pDelete ? pDelete(KeyHandle, ValueName) : kStatusProcedureNotFound;
}

LONG CSystemRunRegistry::RegCloseKey(HKEY hKey) { return ::RegCloseKey(hKey); }

int CSystemRunRegistry::WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr,
                                            int cchWideChar, LPSTR lpMultiByteStr,
                                            int cbMultiByte, LPCSTR lpDefaultChar,
                                            LPBOOL lpUsedDefaultChar) {
  return ::WideCharToMultiByte(CodePage, dwFlags, lpWideCharStr, cchWideChar, lpMultiByteStr,
                               cbMultiByte, lpDefaultChar, lpUsedDefaultChar);
}

LONG CSystemRunRegistry::RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved,
                                          LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  return ::RegQueryValueExA(hKey, lpValueName, lpReserved, lpType, lpData, lpcbData);
}

// One call reports one change at most: to go on watching, the caller has to ask again after the
// event was signalled.
LONG CSystemRunRegistry::RegNotifyChangeKeyValue(HKEY hKey, BOOL bWatchSubtree,
                                                 DWORD dwNotifyFilter, HANDLE hEvent,
                                                 BOOL fAsynchronous) {
  return ::RegNotifyChangeKeyValue(hKey, bWatchSubtree, dwNotifyFilter, hEvent, fAsynchronous);
}

HANDLE CSystemRunRegistry::CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes,
                                        BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
  return ::CreateEventA(lpEventAttributes, bManualReset, bInitialState, lpName);
}

DWORD CSystemRunRegistry::WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  return ::WaitForSingleObject(hHandle, dwMilliseconds);
}

BOOL CSystemRunRegistry::CloseHandle(HANDLE hObject) { return ::CloseHandle(hObject); }
