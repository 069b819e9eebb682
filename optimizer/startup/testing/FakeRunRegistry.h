// An in-memory registry for tests of the startup items and of the service
// list's watch on the services key: keys under the roots with ordered
// values (keys open below an open key too), change notifications with the
// events they signal, their names counted (a NUL may be inside, and
// the Win32 calls taking a name end it at its first NUL, as the system's
// do), handles with their access, and the failures a real registry gives (a
// key that is missing, unreadable or not writable, a refused deletion, a
// value that grows after its key was measured). The code page conversion
// is the system's in the Windows build and iconv's GBK on the host.
#pragma once

#include "startup/StartupItems.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#ifndef ERROR_CANTWRITE
#define ERROR_CANTWRITE 1013
#endif

class CFakeRunRegistry : public IRunRegistry {
 public:
  struct Value {
    RunValueName name;
    DWORD type;
    std::string data;  // bytes as stored, a string's terminating NUL included
  };
  struct Key {
    std::vector<Value> values;
    bool readable = true;        // false: opening it fails with 5
    bool writable = true;        // false: opening it for setting values fails with 5
    bool infoFails = false;      // RegQueryInfoKeyW fails with 5
    std::map<RunValueName, LONG> refusedDeletes;  // value name -> code of the delete
  };

  // The key (created when missing) under a root; names compare without
  // regard to case, as the registry's do.
  Key& AddKey(HKEY root, const std::string& path);
  Key* FindKey(HKEY root, const std::string& path);
  // A string value ending with a NUL, added at the end of the key's order
  // (or given the new text in its place).
  void SetString(HKEY root, const std::string& path, const RunValueName& name,
                 const RunValueName& text, DWORD type = REG_SZ);
  // A value of any type, with its bytes as they are. Every change of a
  // value signals the notifications that watch its key (once each, as the
  // system's do) and the key's parents watched with their subtree.
  void SetValue(HKEY root, const std::string& path, const RunValueName& name, DWORD type,
                const std::string& data);
  // A REG_DWORD value.
  void SetDword(HKEY root, const std::string& path, const std::string& name, DWORD data);
  // The value of exactly that name (letter case aside), or null.
  const Value* FindValue(HKEY root, const std::string& path, const RunValueName& name);

  // After the next RegQueryInfoKeyW, value name of that key takes new data,
  // as if another program wrote it in between.
  void GrowAfterMeasure(HKEY root, const std::string& path, const RunValueName& name,
                        const RunValueName& text);

  std::size_t OpenHandleCount() const { return m_handles.size(); }
  const std::vector<std::string>& Calls() const { return m_calls; }
  int CallCount(const std::string& function) const;
  // Notifications asked for and not yet signalled.
  std::size_t PendingNotifications() const { return m_watches.size(); }
  // The code every later RegNotifyChangeKeyValue answers with (0: it works).
  void SetNotifyResult(LONG code) { m_notifyResult = code; }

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
  NTSTATUS NtDeleteValueKey(HANDLE KeyHandle, UNICODE_STRING* ValueName) override;
  LONG RegCloseKey(HKEY hKey) override;
  int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                          LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                          LPBOOL lpUsedDefaultChar) override;
  // The name ends at its first NUL and is taken as ASCII.
  LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                        LPBYTE lpData, LPDWORD lpcbData) override;
  LONG RegNotifyChangeKeyValue(HKEY hKey, BOOL bWatchSubtree, DWORD dwNotifyFilter,
                               HANDLE hEvent, BOOL fAsynchronous) override;
  // Events are flags: auto-reset ones are cleared by the wait that sees them.
  HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset,
                      BOOL bInitialState, LPCSTR lpName) override;
  DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) override;
  BOOL CloseHandle(HANDLE hObject) override;

 private:
  struct Handle {
    std::string key;  // root number and lowered path
    REGSAM access;
  };
  struct Growth {
    std::string key;
    RunValueName name;
    std::string data;
  };
  struct Watch {
    std::string key;
    bool subtree;
    std::uintptr_t event;
  };
  struct Event {
    bool manualReset;
    bool signalled;
  };
  static std::string KeyId(HKEY root, const std::string& path);
  // Signals and drops the notifications a value change under key id fires.
  void Notify(const std::string& id);
  Handle* FindHandle(HKEY hKey);
  Value* FindIn(Key& key, const RunValueName& name);
  // The key behind a handle holding access, or null with the code set.
  Key* KeyFor(HKEY hKey, REGSAM access, LONG* code);
  LONG Delete(HKEY hKey, const RunValueName& name);

  std::map<std::string, Key> m_keys;
  std::map<std::uintptr_t, Handle> m_handles;
  std::uintptr_t m_nextHandle = 0x1000;
  std::vector<Growth> m_growths;
  std::vector<std::string> m_calls;
  std::vector<Watch> m_watches;
  std::map<std::uintptr_t, Event> m_events;
  LONG m_notifyResult = ERROR_SUCCESS;
};
