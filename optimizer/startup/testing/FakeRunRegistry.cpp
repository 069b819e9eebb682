#include "startup/testing/FakeRunRegistry.h"

#include <algorithm>
#include <cstring>

namespace {

std::string Lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::string CFakeRunRegistry::KeyId(HKEY root, const std::string& path) {
  return std::to_string(reinterpret_cast<std::uintptr_t>(root)) + ":" + Lowered(path);
}

CFakeRunRegistry::Key& CFakeRunRegistry::AddKey(HKEY root, const std::string& path) {
  return m_keys[KeyId(root, path)];
}

CFakeRunRegistry::Key* CFakeRunRegistry::FindKey(HKEY root, const std::string& path) {
  auto found = m_keys.find(KeyId(root, path));
  return found == m_keys.end() ? nullptr : &found->second;
}

CFakeRunRegistry::Value* CFakeRunRegistry::FindIn(Key& key, const std::string& name) {
  for (Value& value : key.values) {
    if (Lowered(value.name) == Lowered(name)) return &value;
  }
  return nullptr;
}

void CFakeRunRegistry::SetString(HKEY root, const std::string& path, const std::string& name,
                                 const std::string& text, DWORD type) {
  Key& key = AddKey(root, path);
  std::string data = text + std::string(1, '\0');
  if (Value* value = FindIn(key, name)) {
    value->type = type;
    value->data = data;
  } else {
    key.values.push_back({name, type, data});
  }
  Notify(KeyId(root, path));
}

void CFakeRunRegistry::SetDword(HKEY root, const std::string& path, const std::string& name,
                                DWORD data) {
  Key& key = AddKey(root, path);
  const std::string bytes(reinterpret_cast<const char*>(&data), sizeof data);
  if (Value* value = FindIn(key, name)) {
    value->type = REG_DWORD;
    value->data = bytes;
  } else {
    key.values.push_back({name, REG_DWORD, bytes});
  }
  Notify(KeyId(root, path));
}

void CFakeRunRegistry::Notify(const std::string& id) {
  for (auto it = m_watches.begin(); it != m_watches.end();) {
    const bool below = id.size() > it->key.size() && id.compare(0, it->key.size(), it->key) == 0 &&
                       id[it->key.size()] == '\\';
    if (id == it->key || (it->subtree && below)) {
      auto event = m_events.find(it->event);
      if (event != m_events.end()) event->second.signalled = true;
      it = m_watches.erase(it);
    } else {
      ++it;
    }
  }
}

int CFakeRunRegistry::CallCount(const std::string& function) const {
  return static_cast<int>(std::count(m_calls.begin(), m_calls.end(), function));
}

const CFakeRunRegistry::Value* CFakeRunRegistry::FindValue(HKEY root, const std::string& path,
                                                           const std::string& name) {
  Key* key = FindKey(root, path);
  return key ? FindIn(*key, name) : nullptr;
}

void CFakeRunRegistry::GrowAfterMeasure(HKEY root, const std::string& path,
                                        const std::string& name, const std::string& data) {
  m_growths.push_back({KeyId(root, path), name, data});
}

CFakeRunRegistry::Handle* CFakeRunRegistry::FindHandle(HKEY hKey) {
  auto found = m_handles.find(reinterpret_cast<std::uintptr_t>(hKey));
  return found == m_handles.end() ? nullptr : &found->second;
}

LONG CFakeRunRegistry::RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired,
                                     PHKEY phkResult) {
  m_calls.push_back("RegOpenKeyExA");
  // Below an open key its path goes on from the open key's.
  const Handle* parent = FindHandle(hKey);
  const std::string id = parent ? parent->key + "\\" + Lowered(lpSubKey ? lpSubKey : "")
                                : KeyId(hKey, lpSubKey ? lpSubKey : "");
  auto found = m_keys.find(id);
  if (found == m_keys.end()) return ERROR_FILE_NOT_FOUND;
  const Key& key = found->second;
  if ((samDesired & KEY_QUERY_VALUE) && !key.readable) return ERROR_ACCESS_DENIED;
  if ((samDesired & KEY_SET_VALUE) && !key.writable) return ERROR_ACCESS_DENIED;
  const std::uintptr_t handle = m_nextHandle++;
  m_handles[handle] = {id, samDesired};
  *phkResult = reinterpret_cast<HKEY>(handle);
  return ERROR_SUCCESS;
}

LONG CFakeRunRegistry::RegQueryInfoKeyA(HKEY hKey, LPSTR, LPDWORD, LPDWORD, LPDWORD lpcSubKeys,
                                        LPDWORD, LPDWORD, LPDWORD lpcValues,
                                        LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                        LPDWORD, PFILETIME) {
  m_calls.push_back("RegQueryInfoKeyA");
  Handle* handle = FindHandle(hKey);
  if (!handle) return ERROR_INVALID_HANDLE;
  Key& key = m_keys[handle->key];
  if (key.infoFails) return ERROR_ACCESS_DENIED;
  DWORD longestName = 0;
  DWORD longestData = 0;
  for (const Value& value : key.values) {
    longestName = std::max<DWORD>(longestName, static_cast<DWORD>(value.name.size()));
    longestData = std::max<DWORD>(longestData, static_cast<DWORD>(value.data.size()));
  }
  if (lpcSubKeys) *lpcSubKeys = 0;
  if (lpcValues) *lpcValues = static_cast<DWORD>(key.values.size());
  if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = longestName;
  if (lpcbMaxValueLen) *lpcbMaxValueLen = longestData;
  // Another program changes values right after the key was measured.
  for (auto it = m_growths.begin(); it != m_growths.end();) {
    if (it->key != handle->key) {
      ++it;
      continue;
    }
    if (Value* value = FindIn(key, it->name)) value->data = it->data;
    it = m_growths.erase(it);
  }
  return ERROR_SUCCESS;
}

LONG CFakeRunRegistry::RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName,
                                     LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                                     LPBYTE lpData, LPDWORD lpcbData) {
  m_calls.push_back("RegEnumValueA");
  Handle* handle = FindHandle(hKey);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (!(handle->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  Key& key = m_keys[handle->key];
  if (dwIndex >= key.values.size()) return ERROR_NO_MORE_ITEMS;
  const Value& value = key.values[dwIndex];
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  // The name needs room for its NUL.
  if (value.name.size() >= *lpcchValueName) return ERROR_MORE_DATA;
  std::memcpy(lpValueName, value.name.c_str(), value.name.size() + 1);
  *lpcchValueName = static_cast<DWORD>(value.name.size());
  if (lpType) *lpType = value.type;
  if (lpcbData) {
    const DWORD size = static_cast<DWORD>(value.data.size());
    if (lpData && size > *lpcbData) {
      *lpcbData = size;
      return ERROR_MORE_DATA;
    }
    if (lpData) std::memcpy(lpData, value.data.data(), size);
    *lpcbData = size;
  }
  return ERROR_SUCCESS;
}

LONG CFakeRunRegistry::RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType,
                                        LPBYTE lpData, LPDWORD lpcbData) {
  m_calls.push_back("RegQueryValueExA");
  Handle* handle = FindHandle(hKey);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (!(handle->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  Value* value = FindIn(m_keys[handle->key], lpValueName ? lpValueName : "");
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  if (lpType) *lpType = value->type;
  if (lpcbData) {
    const DWORD size = static_cast<DWORD>(value->data.size());
    if (lpData && size > *lpcbData) {
      *lpcbData = size;
      return ERROR_MORE_DATA;
    }
    if (lpData) std::memcpy(lpData, value->data.data(), size);
    *lpcbData = size;
  }
  return ERROR_SUCCESS;
}

LONG CFakeRunRegistry::RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  m_calls.push_back("RegDeleteValueA");
  Handle* handle = FindHandle(hKey);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (!(handle->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  Key& key = m_keys[handle->key];
  const std::string name = lpValueName ? lpValueName : "";
  auto refused = key.refusedDeletes.find(name);
  if (refused != key.refusedDeletes.end()) return refused->second;
  for (auto it = key.values.begin(); it != key.values.end(); ++it) {
    if (Lowered(it->name) == Lowered(name)) {
      key.values.erase(it);
      return ERROR_SUCCESS;
    }
  }
  return ERROR_FILE_NOT_FOUND;
}

LONG CFakeRunRegistry::RegCloseKey(HKEY hKey) {
  m_calls.push_back("RegCloseKey");
  return m_handles.erase(reinterpret_cast<std::uintptr_t>(hKey)) ? ERROR_SUCCESS
                                                                  : ERROR_INVALID_HANDLE;
}

LONG CFakeRunRegistry::RegNotifyChangeKeyValue(HKEY hKey, BOOL bWatchSubtree, DWORD, HANDLE hEvent,
                                               BOOL) {
  m_calls.push_back("RegNotifyChangeKeyValue");
  if (m_notifyResult != ERROR_SUCCESS) return m_notifyResult;
  Handle* handle = FindHandle(hKey);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (!(handle->access & KEY_NOTIFY)) return ERROR_ACCESS_DENIED;
  const auto event = reinterpret_cast<std::uintptr_t>(hEvent);
  if (!m_events.count(event)) return ERROR_INVALID_HANDLE;
  m_watches.push_back({handle->key, bWatchSubtree != FALSE, event});
  return ERROR_SUCCESS;
}

HANDLE CFakeRunRegistry::CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState,
                                      LPCSTR) {
  m_calls.push_back("CreateEventA");
  const std::uintptr_t handle = m_nextHandle++;
  m_events[handle] = {bManualReset != FALSE, bInitialState != FALSE};
  return reinterpret_cast<HANDLE>(handle);
}

DWORD CFakeRunRegistry::WaitForSingleObject(HANDLE hHandle, DWORD) {
  m_calls.push_back("WaitForSingleObject");
  auto event = m_events.find(reinterpret_cast<std::uintptr_t>(hHandle));
  if (event == m_events.end()) return WAIT_FAILED;
  if (!event->second.signalled) return WAIT_TIMEOUT;
  if (!event->second.manualReset) event->second.signalled = false;
  return WAIT_OBJECT_0;
}

BOOL CFakeRunRegistry::CloseHandle(HANDLE hObject) {
  m_calls.push_back("CloseHandle");
  const auto handle = reinterpret_cast<std::uintptr_t>(hObject);
  m_watches.erase(std::remove_if(m_watches.begin(), m_watches.end(),
                                 [handle](const Watch& watch) { return watch.event == handle; }),
                  m_watches.end());
  return m_events.erase(handle) ? TRUE : FALSE;
}
