/*
 * Keeps a registry in one flat map from upper-cased full path to key, with no tree: parents and
 * children are found by comparing path prefixes. A handle is only a number mapped to a path, so a
 * call first resolves the handle to its path and then looks the key up again. The arranging
 * methods and the API methods work on the same maps, so a test sees at once what the code under
 * test wrote, and the reverse. Codes set by the Refuse methods are answered before the registry is
 * touched. Performance data bypasses the keys and comes from its own table of blocks.
 */
#include "common/testing/FakeRegistryApi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The predefined roots are sign-extended on 64-bit Windows, so they are
// compared as the platform spells them.
bool IsPredefined(HKEY hKey) {
  return hKey == HKEY_CLASSES_ROOT || hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE ||
         hKey == HKEY_USERS || hKey == HKEY_PERFORMANCE_DATA || hKey == HKEY_DYN_DATA;
}

// Joins a parent path and a relative one, dropping empty components.
std::string Join(const std::string& Parent, const std::string& Sub) {
  std::string Result = Parent;
  size_t Start = 0;
  // The bound is inclusive so that an empty Sub passes once and adds nothing. "A\\B\" joined to
  // "#80000002" gives "#80000002\A\B": the empty pieces between and after the separators are
  // skipped, so one key has one path however it was spelled.
  while (Start <= Sub.size()) {
    size_t End = Sub.find('\\', Start);
    if (End == std::string::npos) End = Sub.size();
    if (End > Start) Result += "\\" + Sub.substr(Start, End - Start);
    Start = End + 1;
  }
  return Result;
}

std::string LastComponent(const std::string& Path) {
  size_t Slash = Path.rfind('\\');
  return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

}  // namespace

// Changes only a to z, whatever the locale; other bytes stay as they are and so compare exactly.
std::string FakeRegistryApi::Upper(const std::string& Text) {
  std::string Result = Text;
  for (char& C : Result)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return Result;
}

std::string FakeRegistryApi::FullPath(HKEY Root, const std::string& Path) {
  char RootName[16];
  // Cutting the handle to 32 bits drops the sign extension, so HKEY_LOCAL_MACHINE becomes
  // "#80000002" on 32-bit and 64-bit builds alike. That is nine characters and a NUL, within the
  // 16 bytes.
  std::snprintf(RootName, sizeof(RootName), "#%08X",
                static_cast<unsigned>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Root))));
  return Join(RootName, Path);
}

bool FakeRegistryApi::Resolve(HKEY hKey, std::string& Path) const {
  if (IsPredefined(hKey)) {
    // A root's path is its bare name without a backslash, which is how Find recognises it.
    Path = FullPath(hKey, "");
    return true;
  }
  auto Found = handles_.find(hKey);
  if (Found == handles_.end()) return false;
  Path = Found->second;
  return true;
}

// Adds a root on first lookup, so opening a root succeeds in an empty registry. The const overload
// cannot insert and answers null for a root nothing has touched yet. The pointer stays good while
// other keys come and go, because std::map does not move its elements; it ends with the removal of
// its own key.
FakeRegistryApi::Key* FakeRegistryApi::Find(const std::string& Full) {
  if (Full.find('\\') == std::string::npos) {
    // Roots always exist.
    Key& Root = keys_[Upper(Full)];
    Root.Name = Full;
    return &Root;
  }
  auto Found = keys_.find(Upper(Full));
  return Found == keys_.end() ? nullptr : &Found->second;
}

const FakeRegistryApi::Key* FakeRegistryApi::Find(const std::string& Full) const {
  auto Found = keys_.find(Upper(Full));
  return Found == keys_.end() ? nullptr : &Found->second;
}

// Walks the path from the root down and makes each prefix: for "#80000002\A\B" that is
// "#80000002", "#80000002\A" and the whole path. Keys already there keep their contents.
void FakeRegistryApi::Create(const std::string& Full) {
  size_t Slash = 0;
  while (true) {
    Slash = Full.find('\\', Slash + 1);
    std::string Prefix = Full.substr(0, Slash);
    Key& K = keys_[Upper(Prefix)];
    // Only a new key has an empty name, so the spelling used first is the one enumeration shows.
    if (K.Name.empty()) K.Name = LastComponent(Prefix);
    if (Slash == std::string::npos) break;
  }
}

// Each call gives a new number, even for a key already open, and numbers are not reused, so a
// closed handle stays invalid.
HKEY FakeRegistryApi::NewHandle(const std::string& Full) {
  HKEY Handle = reinterpret_cast<HKEY>(nextHandle_);
  nextHandle_ += 4;
  handles_[Handle] = Full;
  return Handle;
}

void FakeRegistryApi::AddKey(HKEY Root, const std::string& Path) { Create(FullPath(Root, Path)); }

void FakeRegistryApi::SetValue(HKEY Root, const std::string& Path, const std::string& Name,
                               DWORD Type, const std::vector<BYTE>& Data) {
  std::string Full = FullPath(Root, Path);
  Create(Full);
  Key* K = Find(Full);
  K->Values[Upper(Name)] = Value{Type, Data};
  // The two maps share their keys and must change together; this one keeps the latest spelling of
  // the name.
  K->ValueNames[Upper(Name)] = Name;
}

void FakeRegistryApi::SetString(HKEY Root, const std::string& Path, const std::string& Name,
                                const std::string& Text) {
  std::vector<BYTE> Data(Text.begin(), Text.end());
  Data.push_back(0);
  SetValue(Root, Path, Name, REG_SZ, Data);
}

void FakeRegistryApi::SetDword(HKEY Root, const std::string& Path, const std::string& Name,
                               DWORD Data) {
  std::vector<BYTE> Bytes(4);
  // Lowest byte first, as Windows stores a REG_DWORD: 0x2710 becomes 10 27 00 00.
  for (int i = 0; i < 4; ++i) Bytes[i] = static_cast<BYTE>(Data >> (8 * i));
  SetValue(Root, Path, Name, REG_DWORD, Bytes);
}

// Erases the key and everything below it. The backslash in the comparison keeps siblings apart:
// removing "A" takes "A\B" but leaves "AB". Open handles stay in the table, and a query or set
// through one then answers ERROR_FILE_NOT_FOUND.
void FakeRegistryApi::RemoveKey(HKEY Root, const std::string& Path) {
  std::string Prefix = Upper(FullPath(Root, Path));
  for (auto It = keys_.begin(); It != keys_.end();) {
    if (It->first == Prefix || It->first.compare(0, Prefix.size() + 1, Prefix + "\\") == 0)
      It = keys_.erase(It);
    else
      ++It;
  }
}

void FakeRegistryApi::RefuseOpenOf(HKEY Root, const std::string& Path, LONG Code) {
  // The key need not exist, since an open checks this table before it looks for the key.
  // RegCreateKeyExA does not consult it.
  refusedOpens_[Upper(FullPath(Root, Path))] = Code;
}

void FakeRegistryApi::SetPerformanceData(const std::string& ValueName,
                                         const std::vector<BYTE>& Block, bool ReportNeededSize) {
  // Replaces the whole source, including blocks queued earlier, whereas QueuePerformanceData
  // appends to what is there.
  perf_[Upper(ValueName)] = PerfSource{{Block}, ReportNeededSize};
}

void FakeRegistryApi::QueuePerformanceData(const std::string& ValueName,
                                           const std::vector<BYTE>& Block) {
  perf_[Upper(ValueName)].Blocks.push_back(Block);
}

bool FakeRegistryApi::HasKey(HKEY Root, const std::string& Path) const {
  return Find(FullPath(Root, Path)) != nullptr;
}

std::optional<FakeRegistryApi::Value> FakeRegistryApi::GetValue(HKEY Root, const std::string& Path,
                                                                const std::string& Name) const {
  const Key* K = Find(FullPath(Root, Path));
  if (!K) return std::nullopt;
  auto Found = K->Values.find(Upper(Name));
  if (Found == K->Values.end()) return std::nullopt;
  return Found->second;
}

std::optional<std::string> FakeRegistryApi::GetString(HKEY Root, const std::string& Path,
                                                      const std::string& Name) const {
  auto V = GetValue(Root, Path, Name);
  if (!V || (V->Type != REG_SZ && V->Type != REG_EXPAND_SZ)) return std::nullopt;
  std::string Text(V->Data.begin(), V->Data.end());
  // Without a NUL, find gives npos and the whole data is returned.
  return Text.substr(0, Text.find('\0'));
}

size_t FakeRegistryApi::ValueCount(HKEY Root, const std::string& Path) const {
  const Key* K = Find(FullPath(Root, Path));
  return K ? K->Values.size() : 0;
}

LONG FakeRegistryApi::RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  if (openResult_ != 0) return openResult_;
  std::string Parent;
  if (!Resolve(hKey, Parent)) return ERROR_INVALID_HANDLE;
  std::string Sub = lpSubKey ? lpSubKey : "";
  // Join would silently drop a leading backslash, so it has to be refused before the paths are
  // joined.
  if (!Sub.empty() && Sub[0] == '\\') return ERROR_BAD_PATHNAME;
  std::string Full = Join(Parent, Sub);
  auto Refused = refusedOpens_.find(Upper(Full));
  if (Refused != refusedOpens_.end()) return Refused->second;
  if (!Find(Full)) return ERROR_FILE_NOT_FOUND;
  *phkResult = NewHandle(Full);
  return ERROR_SUCCESS;
}

LONG FakeRegistryApi::RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM,
                                      LPSECURITY_ATTRIBUTES, PHKEY phkResult,
                                      LPDWORD lpdwDisposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  if (createResult_ != 0) return createResult_;
  std::string Parent;
  if (!Resolve(hKey, Parent)) return ERROR_INVALID_HANDLE;
  std::string Sub = lpSubKey ? lpSubKey : "";
  if (!Sub.empty() && Sub[0] == '\\') return ERROR_BAD_PATHNAME;
  std::string Full = Join(Parent, Sub);
  // Must be asked before Create, or each key would be reported as already existing.
  bool Existed = Find(Full) != nullptr;
  if (!Existed) Create(Full);
  if (lpdwDisposition) *lpdwDisposition = Existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *phkResult = NewHandle(Full);
  return ERROR_SUCCESS;
}

LONG FakeRegistryApi::QueryPerformance(LPCSTR lpValueName, LPDWORD lpType, LPBYTE lpData,
                                       LPDWORD lpcbData) {
  if (!lpcbData) return ERROR_INVALID_PARAMETER;
  // Recorded before the lookup, so queries that fail are listed too; one without a buffer counts
  // as 0.
  perfQuerySizes_.push_back(lpData ? *lpcbData : 0);
  auto Found = perf_.find(Upper(lpValueName ? lpValueName : ""));
  if (Found == perf_.end() || Found->second.Blocks.empty()) return ERROR_FILE_NOT_FOUND;
  PerfSource& Source = Found->second;
  const std::vector<BYTE>& Block = Source.Blocks.front();
  DWORD Size = static_cast<DWORD>(Block.size());
  if (lpType) *lpType = REG_BINARY;
  // A missing buffer counts as one that is too small. The block is not used up, so the caller's
  // next try meets the same one.
  if (!lpData || *lpcbData < Size) {
    if (Source.ReportNeededSize) *lpcbData = Size;
    return ERROR_MORE_DATA;
  }
  if (Size) std::memcpy(lpData, Block.data(), Size);
  *lpcbData = Size;
  // Block refers to the front element, so it may be dropped only after the copy. With one block
  // left nothing is erased, and later queries repeat it.
  if (Source.Blocks.size() > 1) Source.Blocks.erase(Source.Blocks.begin());
  return ERROR_SUCCESS;
}

LONG FakeRegistryApi::RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType,
                                       LPBYTE lpData, LPDWORD lpcbData) {
  if (queryResult_ != 0) return queryResult_;
  // This root has no key to look in, so it branches off before the handle is resolved.
  if (hKey == HKEY_PERFORMANCE_DATA) return QueryPerformance(lpValueName, lpType, lpData, lpcbData);
  std::string Path;
  if (!Resolve(hKey, Path)) return ERROR_INVALID_HANDLE;
  const Key* K = Find(Path);
  if (!K) return ERROR_FILE_NOT_FOUND;
  auto Found = K->Values.find(Upper(lpValueName ? lpValueName : ""));
  if (Found == K->Values.end()) return ERROR_FILE_NOT_FOUND;
  const Value& V = Found->second;
  DWORD Size = static_cast<DWORD>(V.Data.size());
  if (lpType) *lpType = V.Type;
  // Without a buffer this is a question about type and size, and it succeeds.
  if (!lpData) {
    if (lpcbData) *lpcbData = Size;
    return ERROR_SUCCESS;
  }
  if (!lpcbData) return ERROR_INVALID_PARAMETER;
  if (*lpcbData < Size) {
    *lpcbData = Size;
    return ERROR_MORE_DATA;
  }
  if (Size) std::memcpy(lpData, V.Data.data(), Size);
  *lpcbData = Size;
  return ERROR_SUCCESS;
}

LONG FakeRegistryApi::RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType,
                                     const BYTE* lpData, DWORD cbData) {
  if (setResult_ != 0) return setResult_;
  std::string Path;
  // A value can be stored only through an opened handle, not directly under a predefined root.
  if (!Resolve(hKey, Path) || IsPredefined(hKey)) return ERROR_INVALID_HANDLE;
  Key* K = Find(Path);
  if (!K) return ERROR_FILE_NOT_FOUND;
  if (cbData && !lpData) return ERROR_INVALID_PARAMETER;
  std::string Name = lpValueName ? lpValueName : "";
  // Setting a value again replaces both type and data. A null lpData gets this far only with a
  // zero cbData and stores an empty value.
  K->Values[Upper(Name)] = Value{dwType, std::vector<BYTE>(lpData, lpData + cbData)};
  K->ValueNames[Upper(Name)] = Name;
  ++setCount_;
  return ERROR_SUCCESS;
}

LONG FakeRegistryApi::RegCloseKey(HKEY hKey) {
  if (IsPredefined(hKey)) return ERROR_SUCCESS;
  // erase returns how many entries it removed, so closing a handle twice fails the second time.
  return handles_.erase(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG FakeRegistryApi::RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                                    LPDWORD, LPSTR, LPDWORD, PFILETIME) {
  std::string Path;
  if (!Resolve(hKey, Path)) return ERROR_INVALID_HANDLE;
  if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
  // The trailing backslash limits the match to paths below this key; one more backslash after it
  // marks a grandchild, which is skipped. The map is sorted, so indexes follow the upper-cased
  // paths, and adding or removing a subkey shifts those after it.
  std::string Prefix = Upper(Path) + "\\";
  DWORD Index = 0;
  for (const auto& Entry : keys_) {
    if (Entry.first.compare(0, Prefix.size(), Prefix) != 0 ||
        Entry.first.find('\\', Prefix.size()) != std::string::npos)
      continue;
    if (Index++ != dwIndex) continue;
    const std::string& Name = Entry.second.Name;
    // The room must include the NUL: "Net" fits in 4 but not in 3. On refusal the caller's length
    // stays unchanged.
    if (Name.size() >= *lpcchName) return ERROR_MORE_DATA;
    std::memcpy(lpName, Name.c_str(), Name.size() + 1);
    *lpcchName = static_cast<DWORD>(Name.size());
    return ERROR_SUCCESS;
  }
  return ERROR_NO_MORE_ITEMS;
}

LONG FakeRegistryApi::RegQueryInfoKeyA(HKEY hKey, LPSTR, LPDWORD lpcchClass, LPDWORD,
                                       LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen,
                                       LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                                       LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                       LPDWORD lpcbSecurityDescriptor,
                                       PFILETIME lpftLastWriteTime) {
  std::string Path;
  if (!Resolve(hKey, Path)) return ERROR_INVALID_HANDLE;
  const Key* K = Find(Path);
  if (!K && Path.find('\\') != std::string::npos) return ERROR_FILE_NOT_FOUND;
  DWORD SubKeys = 0, MaxSubKey = 0, MaxValueName = 0, MaxValue = 0;
  std::string Prefix = Upper(Path) + "\\";
  for (const auto& Entry : keys_) {
    if (Entry.first.compare(0, Prefix.size(), Prefix) != 0 ||
        Entry.first.find('\\', Prefix.size()) != std::string::npos)
      continue;
    ++SubKeys;
    // Lengths are counted without the NUL, so a caller sizing a buffer for RegEnumKeyExA has to
    // add one.
    MaxSubKey = std::max(MaxSubKey, static_cast<DWORD>(Entry.second.Name.size()));
  }
  DWORD Values = 0;
  if (K) {
    Values = static_cast<DWORD>(K->Values.size());
    for (const auto& Entry : K->ValueNames)
      MaxValueName = std::max(MaxValueName, static_cast<DWORD>(Entry.second.size()));
    for (const auto& Entry : K->Values)
      MaxValue = std::max(MaxValue, static_cast<DWORD>(Entry.second.Data.size()));
  }
  // Class, descriptor size and write time are answered as zero for any key; the other figures are
  // counted afresh on each call.
  if (lpcchClass) *lpcchClass = 0;
  if (lpcSubKeys) *lpcSubKeys = SubKeys;
  if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = MaxSubKey;
  if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
  if (lpcValues) *lpcValues = Values;
  if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = MaxValueName;
  if (lpcbMaxValueLen) *lpcbMaxValueLen = MaxValue;
  if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
  if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}
