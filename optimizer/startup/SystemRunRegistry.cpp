#include "startup/RunRegistry.h"

LONG CSystemRunRegistry::RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions,
                                       REGSAM samDesired, PHKEY phkResult) {
  return ::RegOpenKeyExA(hKey, lpSubKey, ulOptions, samDesired, phkResult);
}

LONG CSystemRunRegistry::RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass,
                                          LPDWORD lpReserved, LPDWORD lpcSubKeys,
                                          LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                          LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                          LPDWORD lpcbMaxValueLen,
                                          LPDWORD lpcbSecurityDescriptor,
                                          PFILETIME lpftLastWriteTime) {
  return ::RegQueryInfoKeyA(hKey, lpClass, lpcchClass, lpReserved, lpcSubKeys, lpcbMaxSubKeyLen,
                            lpcbMaxClassLen, lpcValues, lpcbMaxValueNameLen, lpcbMaxValueLen,
                            lpcbSecurityDescriptor, lpftLastWriteTime);
}

LONG CSystemRunRegistry::RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName,
                                       LPDWORD lpcchValueName, LPDWORD lpReserved,
                                       LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  return ::RegEnumValueA(hKey, dwIndex, lpValueName, lpcchValueName, lpReserved, lpType, lpData,
                         lpcbData);
}

LONG CSystemRunRegistry::RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved,
                                          LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  return ::RegQueryValueExA(hKey, lpValueName, lpReserved, lpType, lpData, lpcbData);
}

LONG CSystemRunRegistry::RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  return ::RegDeleteValueA(hKey, lpValueName);
}

LONG CSystemRunRegistry::RegCloseKey(HKEY hKey) { return ::RegCloseKey(hKey); }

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
