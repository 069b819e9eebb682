// An in-memory registry for tests of the startup items: keys under the two
// roots with ordered values, handles with their access, and the failures a
// real registry gives (a key that is missing, unreadable or not writable, a
// refused deletion, a value that grows after its key was measured).
#pragma once

#include "startup/RunRegistry.h"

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
    std::string name;
    DWORD type;
    std::string data;  // bytes as stored, the terminating NUL included
  };
  struct Key {
    std::vector<Value> values;
    bool readable = true;        // false: opening it fails with 5
    bool writable = true;        // false: opening it for setting values fails with 5
    bool infoFails = false;      // RegQueryInfoKeyA fails with 5
    std::map<std::string, LONG> refusedDeletes;  // value name -> code of RegDeleteValueA
  };

  // The key (created when missing) under a root; names compare without
  // regard to case, as the registry's do.
  Key& AddKey(HKEY root, const std::string& path);
  Key* FindKey(HKEY root, const std::string& path);
  // A string value ending with a NUL, added at the end of the key's order.
  void SetString(HKEY root, const std::string& path, const std::string& name,
                 const std::string& text, DWORD type = REG_SZ);
  const Value* FindValue(HKEY root, const std::string& path, const std::string& name);

  // After the next RegQueryInfoKeyA, value name of that key takes new data,
  // as if another program wrote it in between.
  void GrowAfterMeasure(HKEY root, const std::string& path, const std::string& name,
                        const std::string& data);

  std::size_t OpenHandleCount() const { return m_handles.size(); }
  const std::vector<std::string>& Calls() const { return m_calls; }

  LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                     PHKEY phkResult) override;
  LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                        LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                        LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                        LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) override;
  LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                     LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData) override;
  LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                        LPBYTE lpData, LPDWORD lpcbData) override;
  LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) override;
  LONG RegCloseKey(HKEY hKey) override;

 private:
  struct Handle {
    std::string key;  // root number and lowered path
    REGSAM access;
  };
  struct Growth {
    std::string key;
    std::string name;
    std::string data;
  };
  static std::string KeyId(HKEY root, const std::string& path);
  Handle* FindHandle(HKEY hKey);
  Value* FindIn(Key& key, const std::string& name);

  std::map<std::string, Key> m_keys;
  std::map<std::uintptr_t, Handle> m_handles;
  std::uintptr_t m_nextHandle = 0x1000;
  std::vector<Growth> m_growths;
  std::vector<std::string> m_calls;
};
