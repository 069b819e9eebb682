// The registry as the optimizer reaches it, in the Win32 shape of its calls:
// the startup-items tool's calls on the Run keys and the system's conversion
// of the names and commands it shows into code page 936; and the service
// list's reads of the services key, with the change notification it watches
// that key with and the event the notification signals. The Windows build
// binds them to the system
// (CSystemRunRegistry); tests bind them to startup/testing/FakeRunRegistry.h.
//
// Value names are read and deleted in their exact UTF-16 form: a name may
// hold characters that code page 936 lacks, and even NUL characters (the
// usual way to hide a Run entry), and the ANSI calls would turn such a name
// into the name of another value. No Win32 call takes a name with a NUL
// inside; ntdll's NtDeleteValueKey, which takes a counted name, does.
#pragma once

#include "common/WinTypes.h"

#ifdef _WIN32
#include <winternl.h>
#else
typedef LONG NTSTATUS;
struct UNICODE_STRING {
  USHORT Length;         // bytes, without a terminating NUL
  USHORT MaximumLength;  // bytes
  WCHAR* Buffer;
};
#endif

#ifndef _WIN32
struct _SECURITY_ATTRIBUTES;
typedef _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
#define KEY_NOTIFY 0x0010
#define REG_NOTIFY_CHANGE_NAME 0x00000001
#define REG_NOTIFY_CHANGE_LAST_SET 0x00000004
#define WAIT_OBJECT_0 0
#define WAIT_TIMEOUT 258
#define WAIT_FAILED 0xFFFFFFFFu
#endif

// NtDeleteValueKey's answer for a name the key does not have.
constexpr NTSTATUS kStatusObjectNameNotFound = static_cast<NTSTATUS>(0xC0000034);
// The binding's answer when the system has no NtDeleteValueKey.
constexpr NTSTATUS kStatusProcedureNotFound = static_cast<NTSTATUS>(0xC000007A);

class IRunRegistry {
 public:
  virtual ~IRunRegistry() = default;
  virtual LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                             PHKEY phkResult) = 0;
  virtual LONG RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass,
                                LPDWORD lpReserved, LPDWORD lpcSubKeys,
                                LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                PFILETIME lpftLastWriteTime) = 0;
  virtual LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName,
                             LPDWORD lpcchValueName, LPDWORD lpReserved, LPDWORD lpType,
                             LPBYTE lpData, LPDWORD lpcbData) = 0;
  virtual LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) = 0;
  virtual NTSTATUS NtDeleteValueKey(HANDLE KeyHandle, UNICODE_STRING* ValueName) = 0;
  virtual LONG RegCloseKey(HKEY hKey) = 0;
  virtual int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr,
                                  int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                                  LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) = 0;
  virtual LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved,
                                LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) = 0;
  virtual LONG RegNotifyChangeKeyValue(HKEY hKey, BOOL bWatchSubtree, DWORD dwNotifyFilter,
                                       HANDLE hEvent, BOOL fAsynchronous) = 0;
  virtual HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset,
                              BOOL bInitialState, LPCSTR lpName) = 0;
  virtual DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) = 0;
  virtual BOOL CloseHandle(HANDLE hObject) = 0;
};

#ifdef _WIN32
class CSystemRunRegistry final : public IRunRegistry {
 public:
  LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                     PHKEY phkResult) override;
  LONG RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                        LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                        LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                        LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) override;
  LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                     LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData) override;
  LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) override;
  // Looked up in ntdll at run time: it is no import of a shipped program.
  NTSTATUS NtDeleteValueKey(HANDLE KeyHandle, UNICODE_STRING* ValueName) override;
  LONG RegCloseKey(HKEY hKey) override;
  int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                          LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                          LPBOOL lpUsedDefaultChar) override;
  LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                        LPBYTE lpData, LPDWORD lpcbData) override;
  LONG RegNotifyChangeKeyValue(HKEY hKey, BOOL bWatchSubtree, DWORD dwNotifyFilter,
                               HANDLE hEvent, BOOL fAsynchronous) override;
  HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset,
                      BOOL bInitialState, LPCSTR lpName) override;
  DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) override;
  BOOL CloseHandle(HANDLE hObject) override;
};
#endif
