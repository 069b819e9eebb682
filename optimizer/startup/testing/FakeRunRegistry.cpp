/*
 * Plays the registry in memory: keys sit in a map under a text id made of root and lowered path,
 * and open handles are numbers that lead to such an id and the access asked for. Calls that take a
 * key handle go through KeyFor, which checks handle and access before values are read, listed or
 * deleted. SetValue and the setters built on it also fire the watches registered on the key or on
 * a parent with its subtree, which sets the flag of their event for a later wait. The registry,
 * event and wait calls log their names first, so failed calls are counted too.
 */
#include "startup/testing/FakeRunRegistry.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#ifndef _WIN32
#include <iconv.h>
#endif

namespace {

// Only A to Z are folded; other bytes stay as they are, whatever the locale.
std::string Lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Compares by counted length, so a NUL is a character like others: "Tray" (4) and "Tray\0hidden"
// (11) differ at the size check, while "TRAY" and "tray" match. Letters outside A to Z must be
// equal exactly.
bool SameName(const RunValueName& a, const RunValueName& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    WCHAR x = a[i], y = b[i];
    if (x >= L'A' && x <= L'Z') x = static_cast<WCHAR>(x - L'A' + L'a');
    if (y >= L'A' && y <= L'Z') y = static_cast<WCHAR>(y - L'A' + L'a');
    if (x != y) return false;
  }
  return true;
}

// Stores the text with one NUL added, as raw WCHAR units: "a.exe" becomes 6 units, which is 12
// bytes where WCHAR has two. NULs inside the text are kept because the size is passed on
// explicitly.
std::string Bytes(const RunValueName& text) {
  const RunValueName ended = text + WCHAR(0);
  return std::string(reinterpret_cast<const char*>(ended.data()), ended.size() * sizeof(WCHAR));
}

constexpr NTSTATUS kStatusAccessDenied = static_cast<NTSTATUS>(0xC0000022);
constexpr NTSTATUS kStatusInvalidHandle = static_cast<NTSTATUS>(0xC0000008);

}  // namespace

// The root's number keeps equal paths under different roots apart. Root number 5 with path "A\B"
// gives "5:a\b"; since the path is lowered here, lookups by this id ignore letter case.
std::string CFakeRunRegistry::KeyId(HKEY root, const std::string& path) {
  return std::to_string(reinterpret_cast<std::uintptr_t>(root)) + ":" + Lowered(path);
}

// The reference stays good while other keys are added, because a map doesn't move its elements.
CFakeRunRegistry::Key& CFakeRunRegistry::AddKey(HKEY root, const std::string& path) {
  return m_keys[KeyId(root, path)];
}

CFakeRunRegistry::Key* CFakeRunRegistry::FindKey(HKEY root, const std::string& path) {
  auto found = m_keys.find(KeyId(root, path));
  return found == m_keys.end() ? nullptr : &found->second;
}

// The pointer leads into the key's vector, so adding or erasing a value of that key can make it
// stale; use it before the next change.
CFakeRunRegistry::Value* CFakeRunRegistry::FindIn(Key& key, const RunValueName& name) {
  for (Value& value : key.values) {
    if (SameName(value.name, name)) return &value;
  }
  return nullptr;
}

void CFakeRunRegistry::SetValue(HKEY root, const std::string& path, const RunValueName& name,
                                DWORD type, const std::string& data) {
  Key& key = AddKey(root, path);
  if (Value* value = FindIn(key, name)) {
    value->type = type;
    value->data = data;
  } else {
    // New values go to the end, and the position is the index RegEnumValueW uses; replacing a
    // value above keeps its place.
    key.values.push_back({name, type, data});
  }
  Notify(KeyId(root, path));
}

void CFakeRunRegistry::SetDword(HKEY root, const std::string& path, const std::string& name,
                                DWORD data) {
  // The name is widened char by char, which is right for ASCII names only. The data is the DWORD's
  // own memory, so 1 is stored as 01 00 00 00 on a little-endian machine.
  SetValue(root, path, RunValueName(name.begin(), name.end()), REG_DWORD,
           std::string(reinterpret_cast<const char*>(&data), sizeof data));
}

void CFakeRunRegistry::Notify(const std::string& id) {
  // The loop has no step of its own: erase already returns the next watch, and stepping again
  // would skip one.
  for (auto it = m_watches.begin(); it != m_watches.end();) {
    // The character after the watched id must be a backslash, or a sibling with the same beginning
    // would count as a child. With "5:a" watched, "5:a\b" is below it but "5:ab" is not. The size
    // test comes first so that the index is inside id.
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

void CFakeRunRegistry::SetString(HKEY root, const std::string& path, const RunValueName& name,
                                 const RunValueName& text, DWORD type) {
  SetValue(root, path, name, type, Bytes(text));
}

const CFakeRunRegistry::Value* CFakeRunRegistry::FindValue(HKEY root, const std::string& path,
                                                           const RunValueName& name) {
  Key* key = FindKey(root, path);
  return key ? FindIn(*key, name) : nullptr;
}

void CFakeRunRegistry::GrowAfterMeasure(HKEY root, const std::string& path,
                                        const RunValueName& name, const RunValueName& text) {
  // Only queued here; the value keeps its old data until RegQueryInfoKeyW has measured this key.
  m_growths.push_back({KeyId(root, path), name, Bytes(text)});
}

CFakeRunRegistry::Handle* CFakeRunRegistry::FindHandle(HKEY hKey) {
  auto found = m_handles.find(reinterpret_cast<std::uintptr_t>(hKey));
  return found == m_handles.end() ? nullptr : &found->second;
}

// With access 0 any open handle passes. A failure leaves the reason in code and returns null; on
// success code is not touched, so callers must look at the pointer.
CFakeRunRegistry::Key* CFakeRunRegistry::KeyFor(HKEY hKey, REGSAM access, LONG* code) {
  Handle* handle = FindHandle(hKey);
  if (!handle) {
    *code = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  // All the bits asked for must have been granted at the open, not just one of them. A handle
  // opened with KEY_QUERY_VALUE alone is refused for KEY_SET_VALUE.
  if ((handle->access & access) != access) {
    *code = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  // The id is found here and no empty key is created: handles are given out only for keys in the
  // map, and keys are not removed from it.
  return &m_keys[handle->key];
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
  // The key's flags are tested only against the rights asked for, so a key that isn't writable
  // still opens for reading. They are read at the open: changing them later doesn't affect handles
  // already given out.
  if ((samDesired & KEY_QUERY_VALUE) && !key.readable) return ERROR_ACCESS_DENIED;
  if ((samDesired & KEY_SET_VALUE) && !key.writable) return ERROR_ACCESS_DENIED;
  // Events draw from the same counter, so a key handle and an event handle never share a number.
  const std::uintptr_t handle = m_nextHandle++;
  m_handles[handle] = {id, samDesired};
  *phkResult = reinterpret_cast<HKEY>(handle);
  return ERROR_SUCCESS;
}

LONG CFakeRunRegistry::RegQueryInfoKeyW(HKEY hKey, LPWSTR, LPDWORD, LPDWORD, LPDWORD lpcSubKeys,
                                        LPDWORD, LPDWORD, LPDWORD lpcValues,
                                        LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                        LPDWORD, PFILETIME) {
  m_calls.push_back("RegQueryInfoKeyW");
  LONG code = 0;
  // No particular right is demanded here, so a handle opened only for setting values can be
  // measured too.
  Key* key = KeyFor(hKey, 0, &code);
  if (!key) return code;
  if (key->infoFails) return ERROR_ACCESS_DENIED;
  DWORD longestName = 0;
  DWORD longestData = 0;
  for (const Value& value : key->values) {
    // Names are measured in characters without the terminating NUL, data in bytes. A caller sizing
    // a name buffer from this has to add one.
    longestName = std::max<DWORD>(longestName, static_cast<DWORD>(value.name.size()));
    longestData = std::max<DWORD>(longestData, static_cast<DWORD>(value.data.size()));
  }
  if (lpcSubKeys) *lpcSubKeys = 0;
  if (lpcValues) *lpcValues = static_cast<DWORD>(key->values.size());
  if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = longestName;
  if (lpcbMaxValueLen) *lpcbMaxValueLen = longestData;
  // Another program changes values right after the key was measured.
  const std::string id = FindHandle(hKey)->key;
  // The sizes above are already handed out, so new data that is longer no longer fits a buffer
  // made from them, and the reader meets ERROR_MORE_DATA. All growths queued for this key are
  // applied and dropped in this one pass; those of other keys stay queued.
  for (auto it = m_growths.begin(); it != m_growths.end();) {
    if (it->key != id) {
      ++it;
      continue;
    }
    if (Value* value = FindIn(*key, it->name)) value->data = it->data;
    it = m_growths.erase(it);
  }
  return ERROR_SUCCESS;
}

LONG CFakeRunRegistry::RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName,
                                     LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                                     LPBYTE lpData, LPDWORD lpcbData) {
  m_calls.push_back("RegEnumValueW");
  LONG code = 0;
  Key* key = KeyFor(hKey, KEY_QUERY_VALUE, &code);
  if (!key) return code;
  // Indexes are positions in the current order, so a value deleted during an enumeration moves the
  // later ones down by one.
  if (dwIndex >= key->values.size()) return ERROR_NO_MORE_ITEMS;
  const Value& value = key->values[dwIndex];
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  // The name needs room for its NUL; all of it is copied, NULs inside too.
  if (value.name.size() >= *lpcchValueName) return ERROR_MORE_DATA;
  std::copy(value.name.begin(), value.name.end(), lpValueName);
  // From here on the caller's count holds the name's length instead of the buffer's size. A caller
  // that retries after the data didn't fit must set it back first: for "Tray" it now says 4, and
  // the name needs room for 5.
  lpValueName[value.name.size()] = 0;
  *lpcchValueName = static_cast<DWORD>(value.name.size());
  if (lpType) *lpType = value.type;
  if (lpcbData) {
    const DWORD size = static_cast<DWORD>(value.data.size());
    // Without a data buffer the call only reports the size. With one that is too small, name and
    // type are already written, no data is copied and the needed size is returned.
    if (lpData && size > *lpcbData) {
      *lpcbData = size;
      return ERROR_MORE_DATA;
    }
    if (lpData) std::memcpy(lpData, value.data.data(), size);
    *lpcbData = size;
  }
  return ERROR_SUCCESS;
}

// Both delete calls end here and differ only in how they read the name and report the code.
LONG CFakeRunRegistry::Delete(HKEY hKey, const RunValueName& name) {
  LONG code = 0;
  Key* key = KeyFor(hKey, KEY_SET_VALUE, &code);
  if (!key) return code;
  // Refusals are looked up before the values, so a refused name answers with its code even when no
  // such value exists.
  for (const auto& refused : key->refusedDeletes) {
    if (SameName(refused.first, name)) return refused.second;
  }
  for (auto it = key->values.begin(); it != key->values.end(); ++it) {
    if (SameName(it->name, name)) {
      key->values.erase(it);
      return ERROR_SUCCESS;
    }
  }
  return ERROR_FILE_NOT_FOUND;
}

LONG CFakeRunRegistry::RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  m_calls.push_back("RegDeleteValueW");
  // The name ends at its first NUL.
  RunValueName name;
  for (LPCWSTR p = lpValueName; p && *p; ++p) name += *p;
  return Delete(hKey, name);
}

NTSTATUS CFakeRunRegistry::NtDeleteValueKey(HANDLE KeyHandle, UNICODE_STRING* ValueName) {
  m_calls.push_back("NtDeleteValueKey");
  // Length counts bytes and a NUL doesn't end the name, so "Tray\0hidden" arrives with all its 11
  // characters.
  const RunValueName name(ValueName->Buffer, ValueName->Length / sizeof(WCHAR));
  // Callers of the native call expect NTSTATUS values, so the common Win32 codes of Delete are
  // translated.
  switch (const LONG code = Delete(static_cast<HKEY>(KeyHandle), name)) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND: return kStatusObjectNameNotFound;
    case ERROR_ACCESS_DENIED: return kStatusAccessDenied;
    case ERROR_INVALID_HANDLE: return kStatusInvalidHandle;
    default: return code;
  }
}

LONG CFakeRunRegistry::RegCloseKey(HKEY hKey) {
  m_calls.push_back("RegCloseKey");
  return m_handles.erase(reinterpret_cast<std::uintptr_t>(hKey)) ? ERROR_SUCCESS
                                                                  : ERROR_INVALID_HANDLE;
}

int CFakeRunRegistry::WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr,
                                          int cchWideChar, LPSTR lpMultiByteStr,
                                          int cbMultiByte, LPCSTR lpDefaultChar,
                                          LPBOOL lpUsedDefaultChar) {
#ifdef _WIN32
  return ::WideCharToMultiByte(CodePage, dwFlags, lpWideCharStr, cchWideChar, lpMultiByteStr,
                               cbMultiByte, lpDefaultChar, lpUsedDefaultChar);
#else
  (void)CodePage;
  (void)dwFlags;
  (void)lpDefaultChar;
  (void)lpUsedDefaultChar;
  // A negative count means the text ends with a NUL. The NUL is counted as well, so it is
  // converted and included in the returned size.
  if (cchWideChar < 0) cchWideChar = static_cast<int>(std::wcslen(lpWideCharStr)) + 1;
  // One character at a time, so that one GBK lacks becomes "?".
  std::string text;
  iconv_t convert = iconv_open("GBK", "WCHAR_T");
  for (int i = 0; i < cchWideChar; ++i) {
    wchar_t c = lpWideCharStr[i];
    char out[8];
    char* in = reinterpret_cast<char*>(&c);
    char* at = out;
    size_t inLeft = sizeof c, outLeft = sizeof out;
    // Puts the converter back into its initial state, so that a character that failed doesn't
    // affect the next one.
    iconv(convert, nullptr, nullptr, nullptr, nullptr);
    if (iconv(convert, &in, &inLeft, &at, &outLeft) == static_cast<size_t>(-1)) {
      text += '?';
    } else {
      // iconv moved at past the bytes it wrote, so the distance from out is their number.
      text.append(out, static_cast<size_t>(at - out));
    }
  }
  iconv_close(convert);
  // An output size of 0 asks for the space needed, and the output pointer isn't used. A buffer
  // that is too small gives 0 with nothing written.
  if (cbMultiByte == 0) return static_cast<int>(text.size());
  if (static_cast<int>(text.size()) > cbMultiByte) return 0;
  std::memcpy(lpMultiByteStr, text.data(), text.size());
  return static_cast<int>(text.size());
#endif
}

LONG CFakeRunRegistry::RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType,
                                        LPBYTE lpData, LPDWORD lpcbData) {
  m_calls.push_back("RegQueryValueExA");
  LONG code = 0;
  Key* key = KeyFor(hKey, KEY_QUERY_VALUE, &code);
  if (!key) return code;
  // A null name is taken as the empty one, which is the key's default value.
  const std::string ascii = lpValueName ? lpValueName : "";
  const Value* value = FindIn(*key, RunValueName(ascii.begin(), ascii.end()));
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  if (lpType) *lpType = value->type;
  if (lpcbData) {
    const DWORD size = static_cast<DWORD>(value->data.size());
    // Follows the same rule as RegEnumValueW: too little room gives the needed size and
    // ERROR_MORE_DATA without copying, and a null buffer just asks for the size.
    if (lpData && size > *lpcbData) {
      *lpcbData = size;
      return ERROR_MORE_DATA;
    }
    if (lpData) std::memcpy(lpData, value->data.data(), size);
    *lpcbData = size;
  }
  return ERROR_SUCCESS;
}

LONG CFakeRunRegistry::RegNotifyChangeKeyValue(HKEY hKey, BOOL bWatchSubtree, DWORD, HANDLE hEvent,
                                               BOOL) {
  m_calls.push_back("RegNotifyChangeKeyValue");
  // A result set by the test wins over the checks below, so even a bad handle gets that code and
  // no watch is added.
  if (m_notifyResult != ERROR_SUCCESS) return m_notifyResult;
  LONG code = 0;
  if (!KeyFor(hKey, KEY_NOTIFY, &code)) return code;
  const auto event = reinterpret_cast<std::uintptr_t>(hEvent);
  if (!m_events.count(event)) return ERROR_INVALID_HANDLE;
  // The watch holds the key's id, not the handle, so Notify can match it against the id of a
  // changed value. The call returns at once and leaves the event's flag as it was.
  m_watches.push_back({FindHandle(hKey)->key, bWatchSubtree != FALSE, event});
  return ERROR_SUCCESS;
}

HANDLE CFakeRunRegistry::CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState,
                                      LPCSTR) {
  m_calls.push_back("CreateEventA");
  const std::uintptr_t handle = m_nextHandle++;
  m_events[handle] = {bManualReset != FALSE, bInitialState != FALSE};
  return reinterpret_cast<HANDLE>(handle);
}

// Doesn't wait: the timeout is ignored, and an event that isn't signalled gives WAIT_TIMEOUT at
// once. A test has to cause the change before it calls this.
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
  // Watches tied to this event go with it, so they no longer count as pending. A key handle passed
  // here matches no event and gives FALSE.
  m_watches.erase(std::remove_if(m_watches.begin(), m_watches.end(),
                                 [handle](const Watch& watch) { return watch.event == handle; }),
                  m_watches.end());
  return m_events.erase(handle) ? TRUE : FALSE;
}
