/*
 * Keeps a registry in memory and answers the Win32-shaped calls from it. A call turns its handle
 * into a full path, and the uppercased path finds the key in one flat map; the seeding and
 * inspection helpers reach the same map from a root and a path. Handles store paths, not pointers
 * to keys, so removing a key leaves its open handles valid but leading nowhere. Result codes set
 * by a test are returned before the handle is even looked at. Access lists are stored as plain
 * entries and turned into self-relative descriptor bytes, or back, when the security calls are
 * made.
 */
#include "base/testing/FakeRegistryApi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The predefined roots are sign-extended on 64-bit Windows, so they are
// compared as the platform spells them.
bool IsPredefined(HKEY hKey) {
  return hKey == HKEY_CLASSES_ROOT || hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE ||
         hKey == HKEY_USERS || hKey == HKEY_PERFORMANCE_DATA || hKey == HKEY_DYN_DATA;
}

// Joins a parent path and a relative one, dropping empty components.
std::string Join(const std::string& Parent, const std::string& Sub) {
  // With parent "#80000002", the path "Software\\Foo\" with a doubled and a trailing backslash
  // gives "#80000002\Software\Foo". An empty Sub returns the parent unchanged.
  std::string Result = Parent;
  size_t Start = 0;
  while (Start <= Sub.size()) {
    size_t End = Sub.find('\\', Start);
    if (End == std::string::npos) End = Sub.size();
    if (End > Start) Result += "\\" + Sub.substr(Start, End - Start);
    Start = End + 1;
  }
  return Result;
}

constexpr WORD SelfRelative = 0x8000;
constexpr WORD DaclPresent = 0x0004;
constexpr WORD DaclProtected = 0x1000;
// The descriptor header is four bytes of revision, padding and control, then four DWORD offsets: 4
// + 16 = 20. The access list is written right after it.
constexpr size_t DescriptorHeaderSize = 20;
constexpr size_t AclHeaderSize = 8;

// Appends the value's bytes as they lie in memory, which on a little-endian machine is the byte
// order descriptors use.
template <class T>
void Put(std::vector<BYTE>& Out, T Value) {
  const BYTE* Bytes = reinterpret_cast<const BYTE*>(&Value);
  Out.insert(Out.end(), Bytes, Bytes + sizeof Value);
}

template <class T>
bool Get(const BYTE* Data, size_t Size, size_t At, T& Value) {
  // At is compared with Size first so that the subtraction cannot wrap. With Size 20 and At 18, a
  // DWORD finds 2 bytes left and is refused.
  if (At > Size || Size - At < sizeof Value) return false;
  std::memcpy(&Value, Data + At, sizeof Value);
  return true;
}

// "S-1-5-32-544" as SID bytes: revision, count, 48-bit authority (big
// endian), then the sub-authorities.
std::vector<BYTE> SidBytes(const std::string& Text) {
  std::vector<unsigned long long> Parts;
  // The text must begin with "S-" and hold at least a revision and an authority, since both are
  // read below by position. A part that is not a number makes std::stoull throw.
  size_t At = 2;  // after "S-"
  while (At <= Text.size()) {
    size_t End = Text.find('-', At);
    if (End == std::string::npos) End = Text.size();
    Parts.push_back(std::stoull(Text.substr(At, End - At)));
    At = End + 1;
  }
  std::vector<BYTE> Out;
  Out.push_back(static_cast<BYTE>(Parts[0]));
  // Revision and authority are not sub-authorities: "S-1-5-32-544" splits into 4 parts, so the
  // count is 2 and the result is 8 + 2 * 4 = 16 bytes.
  Out.push_back(static_cast<BYTE>(Parts.size() - 2));
  for (int Shift = 40; Shift >= 0; Shift -= 8) Out.push_back(static_cast<BYTE>(Parts[1] >> Shift));
  for (size_t I = 2; I < Parts.size(); ++I) Put(Out, static_cast<DWORD>(Parts[I]));
  return Out;
}

// The reverse of SidBytes. Size may be larger than the SID needs; the count byte decides how much
// is read, and Text is set only once that many bytes are known to be there.
bool SidText(const BYTE* Data, size_t Size, std::string& Text) {
  if (Size < 8) return false;
  BYTE Count = Data[1];
  if (Size < 8 + 4u * Count) return false;
  unsigned long long Authority = 0;
  for (int I = 2; I < 8; ++I) Authority = (Authority << 8) | Data[I];
  Text = "S-" + std::to_string(Data[0]) + "-" + std::to_string(Authority);
  for (BYTE I = 0; I < Count; ++I) {
    DWORD Sub;
    std::memcpy(&Sub, Data + 8 + 4 * I, sizeof Sub);
    Text += "-" + std::to_string(Sub);
  }
  return true;
}

std::string LastComponent(const std::string& Path) {
  size_t Slash = Path.rfind('\\');
  return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

}  // namespace

// The list an ordinary key would inherit from its parent: Users may read, Administrators and
// SYSTEM have full control. It is not protected, which lets a test tell it from the list built by
// BuildProtectedKeySecurity.
FakeRegistryApi::AccessList FakeRegistryApi::DefaultAccessList() {
  const BYTE InheritedContainer = 0x10 | 0x02;
  return {false,
          {{"S-1-5-32-545", 0, InheritedContainer, KEY_READ},
           {"S-1-5-32-544", 0, InheritedContainer, KEY_ALL_ACCESS},
           {"S-1-5-18", 0, InheritedContainer, KEY_ALL_ACCESS}}};
}

std::vector<BYTE> FakeRegistryApi::DescriptorOf(const AccessList& List) {
  std::vector<BYTE> Entries;
  for (const AccessEntry& Entry : List.Entries) {
    std::vector<BYTE> Sid = SidBytes(Entry.Sid);
    Entries.push_back(Entry.Type);
    Entries.push_back(Entry.Flags);
    // An entry is 4 bytes of header, 4 of mask and the SID, so "S-1-5-18" with its 12-byte SID
    // takes 20 bytes. ParseDescriptor steps from entry to entry by this size.
    Put(Entries, static_cast<WORD>(8 + Sid.size()));
    Put(Entries, Entry.Mask);
    Entries.insert(Entries.end(), Sid.begin(), Sid.end());
  }
  std::vector<BYTE> Out;
  Out.push_back(1);  // revision
  Out.push_back(0);
  Put(Out, static_cast<WORD>(SelfRelative | DaclPresent | (List.Protected ? DaclProtected : 0)));
  Put(Out, DWORD(0));  // owner
  Put(Out, DWORD(0));  // group
  Put(Out, DWORD(0));  // system access list
  // The offset of the access list, which starts where the header ends. Owner, group and system
  // list have offset 0, meaning absent.
  Put(Out, static_cast<DWORD>(DescriptorHeaderSize));
  Out.push_back(2);  // access list revision
  Out.push_back(0);
  // This size covers the list's own header as well. The two entries of the protected list take 20
  // + 24 bytes, giving 8 + 44 = 52 here and 72 for the whole descriptor.
  Put(Out, static_cast<WORD>(AclHeaderSize + Entries.size()));
  Put(Out, static_cast<WORD>(List.Entries.size()));
  Put(Out, WORD(0));
  Out.insert(Out.end(), Entries.begin(), Entries.end());
  return Out;
}

// Accepts only a self-relative descriptor with an access list that is present and not null, and
// checks each read against the bounds. List is assigned at the very end, so a refused descriptor
// leaves the caller's list as it was.
bool FakeRegistryApi::ParseDescriptor(const BYTE* Data, size_t Size, AccessList& List) {
  WORD Control;
  DWORD Dacl;
  if (!Data || Size < DescriptorHeaderSize || Data[0] != 1 || !Get(Data, Size, 2, Control) ||
      !Get(Data, Size, 16, Dacl) || !(Control & SelfRelative) || !(Control & DaclPresent) || Dacl == 0)
    return false;
  WORD AclSize, Count;
  // The two reads come first because they prove that Dacl lies inside Size, so the subtraction
  // after them cannot wrap.
  if (!Get(Data, Size, Dacl + 2, AclSize) || !Get(Data, Size, Dacl + 4, Count) || Size - Dacl < AclSize)
    return false;
  AccessList Result;
  Result.Protected = (Control & DaclProtected) != 0;
  size_t At = Dacl + AclHeaderSize, End = Dacl + AclSize;
  for (WORD I = 0; I < Count; ++I) {
    AccessEntry Entry;
    WORD EntrySize;
    // Entries are bounded by the end of the access list, not of the buffer. The least size of 16
    // is 8 bytes before the SID plus a SID without sub-authorities.
    if (!Get(Data, End, At, Entry.Type) || !Get(Data, End, At + 1, Entry.Flags) ||
        !Get(Data, End, At + 2, EntrySize) || !Get(Data, End, At + 4, Entry.Mask) || EntrySize < 16 ||
        End - At < EntrySize || !SidText(Data + At + 8, EntrySize - 8, Entry.Sid))
      return false;
    Result.Entries.push_back(Entry);
    At += EntrySize;
  }
  List = Result;
  return true;
}

void FakeRegistryApi::SetAccessList(HKEY Root, const std::string& Path, const AccessList& List) {
  std::string Full = FullPath(Root, Path);
  Create(Full);
  // Create has just made the key if it was missing, so Find cannot return null here.
  Find(Full)->Access = List;
}

std::optional<FakeRegistryApi::AccessList> FakeRegistryApi::GetAccessList(HKEY Root,
                                                                          const std::string& Path) const {
  const Key* K = Find(FullPath(Root, Path));
  // No value means no such key, which differs from a key whose access list is empty.
  if (!K) return std::nullopt;
  return K->Access;
}

LONG FakeRegistryApi::RegGetKeySecurity(HKEY hKey, SECURITY_INFORMATION SecurityInformation,
                                        PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                        LPDWORD lpcbSecurityDescriptor) {
  std::string Path;
  // Predefined roots resolve to a path but are refused here, so only handles from open or create
  // have a descriptor to read.
  if (!Resolve(hKey, Path) || IsPredefined(hKey)) return ERROR_INVALID_HANDLE;
  const Key* K = Find(Path);
  if (!K) return ERROR_FILE_NOT_FOUND;
  if (!lpcbSecurityDescriptor || !(SecurityInformation & DACL_SECURITY_INFORMATION))
    return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> Descriptor = DescriptorOf(K->Access);
  DWORD Size = static_cast<DWORD>(Descriptor.size());
  // A null or short buffer yields the needed size, so a caller can ask first and allocate
  // afterwards. For the default list that is 20 + 8 + 68 = 96 bytes.
  if (!pSecurityDescriptor || *lpcbSecurityDescriptor < Size) {
    *lpcbSecurityDescriptor = Size;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  std::memcpy(pSecurityDescriptor, Descriptor.data(), Size);
  *lpcbSecurityDescriptor = Size;
  return ERROR_SUCCESS;
}

LONG FakeRegistryApi::RegSetKeySecurity(HKEY hKey, SECURITY_INFORMATION SecurityInformation,
                                        PSECURITY_DESCRIPTOR pSecurityDescriptor) {
  if (setSecurityResult_ != 0) return setSecurityResult_;
  std::string Path;
  if (!Resolve(hKey, Path) || IsPredefined(hKey)) return ERROR_INVALID_HANDLE;
  Key* K = Find(Path);
  if (!K) return ERROR_FILE_NOT_FOUND;
  if (!(SecurityInformation & DACL_SECURITY_INFORMATION)) return ERROR_INVALID_PARAMETER;
  // The descriptor carries its own extent: the access list ends it here.
  const BYTE* Data = static_cast<const BYTE*>(pSecurityDescriptor);
  AccessList List;
  DWORD Dacl = 0;
  WORD AclSize = 0;
  if (!Data || !Get(Data, DescriptorHeaderSize, 16, Dacl) || Dacl < DescriptorHeaderSize)
    return ERROR_INVALID_SECURITY_DESCR;
  std::memcpy(&AclSize, Data + Dacl + 2, sizeof AclSize);
  // For the protected list the extent is 20 + 52 = 72 bytes. The key's list is replaced only after
  // the whole descriptor has parsed.
  if (!ParseDescriptor(Data, Dacl + AclSize, List)) return ERROR_INVALID_SECURITY_DESCR;
  K->Access = List;
  return ERROR_SUCCESS;
}

LONG FakeRegistryApi::BuildProtectedKeySecurity(std::vector<BYTE>& Descriptor) {
  Descriptor = DescriptorOf({true, {{"S-1-5-18", 0, 0, KEY_ALL_ACCESS}, {"S-1-5-32-544", 0, 0, KEY_ALL_ACCESS}}});
  return ERROR_SUCCESS;
}

// Changes only ASCII letters, whatever the locale. Key paths and value names are looked up in this
// form, which makes them case-insensitive, while the original spelling is kept beside them.
std::string FakeRegistryApi::Upper(const std::string& Text) {
  std::string Result = Text;
  for (char& C : Result)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return Result;
}

std::string FakeRegistryApi::FullPath(HKEY Root, const std::string& Path) {
  // Narrowing to 32 bits drops the sign extension, so HKEY_LOCAL_MACHINE becomes "#80000002" on
  // 32-bit and 64-bit builds alike. The 9 characters and the terminator fit in 16.
  char RootName[16];
  std::snprintf(RootName, sizeof(RootName), "#%08X",
                static_cast<unsigned>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Root))));
  return Join(RootName, Path);
}

// Says only that the handle is known. The key behind the path may have been removed since, so
// callers still have to check what Find returns.
bool FakeRegistryApi::Resolve(HKEY hKey, std::string& Path) const {
  if (IsPredefined(hKey)) {
    Path = FullPath(hKey, "");
    return true;
  }
  auto Found = handles_.find(hKey);
  if (Found == handles_.end()) return false;
  Path = Found->second;
  return true;
}

FakeRegistryApi::Key* FakeRegistryApi::Find(const std::string& Full) {
  // A path without a backslash is a bare root, which is added on demand. The const overload cannot
  // add it and returns null for a root that is not in the map yet.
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

// Makes every missing ancestor too: "#80000002\A\B" yields entries for the root, for A and for B.
// Enumeration relies on this, since it finds children by their own entries.
void FakeRegistryApi::Create(const std::string& Full) {
  size_t Slash = 0;
  while (true) {
    Slash = Full.find('\\', Slash + 1);
    std::string Prefix = Full.substr(0, Slash);
    Key& K = keys_[Upper(Prefix)];
    // An existing key keeps the spelling it was first created with.
    if (K.Name.empty()) K.Name = LastComponent(Prefix);
    if (Slash == std::string::npos) break;
  }
}

HKEY FakeRegistryApi::NewHandle(const std::string& Full) {
  HKEY Handle = reinterpret_cast<HKEY>(nextHandle_);
  // Numbers are not reused, so a closed handle stays invalid even after later opens.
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
  // Stored under the same uppercased name as the data, so both maps stay in step. Writing again
  // with another spelling replaces the data and the remembered name.
  K->ValueNames[Upper(Name)] = Name;
}

void FakeRegistryApi::SetString(HKEY Root, const std::string& Path, const std::string& Name,
                                const std::string& Text) {
  std::vector<BYTE> Data(Text.begin(), Text.end());
  // The stored data includes the terminator, as REG_SZ data normally does: "abc" becomes 4 bytes.
  Data.push_back(0);
  SetValue(Root, Path, Name, REG_SZ, Data);
}

void FakeRegistryApi::SetDword(HKEY Root, const std::string& Path, const std::string& Name,
                               DWORD Data) {
  std::vector<BYTE> Bytes(4);
  // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; ++i) Bytes[i] = static_cast<BYTE>(Data >> (8 * i));
  SetValue(Root, Path, Name, REG_DWORD, Bytes);
}

void FakeRegistryApi::RemoveKey(HKEY Root, const std::string& Path) {
  std::string Prefix = Upper(FullPath(Root, Path));
  for (auto It = keys_.begin(); It != keys_.end();) {
    // The backslash in the second test keeps siblings alive: removing "Foo" takes "Foo\Bar" but
    // not "Foobar". Open handles are left in place and get ERROR_FILE_NOT_FOUND when they are next
    // used to read a value.
    if (It->first == Prefix || It->first.compare(0, Prefix.size() + 1, Prefix + "\\") == 0)
      It = keys_.erase(It);
    else
      ++It;
  }
}

void FakeRegistryApi::RefuseOpenOf(HKEY Root, const std::string& Path, LONG Code) {
  // Matches this exact path only, so its subkeys can still be opened. The key need not exist,
  // because RegOpenKeyExA looks here before it checks for existence.
  refusedOpens_[Upper(FullPath(Root, Path))] = Code;
}

void FakeRegistryApi::SetPerformanceData(const std::string& ValueName,
                                         const std::vector<BYTE>& Block, bool ReportNeededSize) {
  // Replaces whatever was queued for the name with this single block, while QueuePerformanceData
  // adds to the end.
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
  // Cuts at the first zero byte; data without one is returned whole.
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
  // A null or empty subkey gives a second handle to the same key, which has to be closed on its
  // own.
  std::string Sub = lpSubKey ? lpSubKey : "";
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
  // Must be asked before Create, or the disposition would report each new key as already existing.
  bool Existed = Find(Full) != nullptr;
  if (!Existed) Create(Full);
  if (lpdwDisposition) *lpdwDisposition = Existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *phkResult = NewHandle(Full);
  return ERROR_SUCCESS;
}

LONG FakeRegistryApi::QueryPerformance(LPCSTR lpValueName, LPDWORD lpType, LPBYTE lpData,
                                       LPDWORD lpcbData) {
  if (!lpcbData) return ERROR_INVALID_PARAMETER;
  // Recorded before the lookup, so failed attempts count too and a test can follow how the caller
  // grew its buffer. A null buffer is logged as 0.
  perfQuerySizes_.push_back(lpData ? *lpcbData : 0);
  auto Found = perf_.find(Upper(lpValueName ? lpValueName : ""));
  if (Found == perf_.end() || Found->second.Blocks.empty()) return ERROR_FILE_NOT_FOUND;
  PerfSource& Source = Found->second;
  const std::vector<BYTE>& Block = Source.Blocks.front();
  DWORD Size = static_cast<DWORD>(Block.size());
  if (lpType) *lpType = REG_BINARY;
  if (!lpData || *lpcbData < Size) {
    // Without the flag the caller's size stays as it was, and the caller has to grow the buffer by
    // its own guess.
    if (Source.ReportNeededSize) *lpcbData = Size;
    return ERROR_MORE_DATA;
  }
  if (Size) std::memcpy(lpData, Block.data(), Size);
  *lpcbData = Size;
  // Only a successful read moves on, and the last block stays. With A and B queued, reads return
  // A, then B, then B again; an attempt with too small a buffer does not use up A.
  if (Source.Blocks.size() > 1) Source.Blocks.erase(Source.Blocks.begin());
  return ERROR_SUCCESS;
}

LONG FakeRegistryApi::RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType,
                                       LPBYTE lpData, LPDWORD lpcbData) {
  if (queryResult_ != 0) return queryResult_;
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
  // A size query succeeds here, whereas QueryPerformance answers a null buffer with
  // ERROR_MORE_DATA.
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
  if (!Resolve(hKey, Path) || IsPredefined(hKey)) return ERROR_INVALID_HANDLE;
  Key* K = Find(Path);
  if (!K) return ERROR_FILE_NOT_FOUND;
  if (cbData && !lpData) return ERROR_INVALID_PARAMETER;
  std::string Name = lpValueName ? lpValueName : "";
  K->Values[Upper(Name)] = Value{dwType, std::vector<BYTE>(lpData, lpData + cbData)};
  K->ValueNames[Upper(Name)] = Name;
  // Counts successful writes through this call only; values seeded with SetValue are not included.
  ++setCount_;
  return ERROR_SUCCESS;
}

LONG FakeRegistryApi::RegCloseKey(HKEY hKey) {
  if (IsPredefined(hKey)) return ERROR_SUCCESS;
  // Closing the same handle twice fails the second time.
  return handles_.erase(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG FakeRegistryApi::RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                                    LPDWORD, LPSTR, LPDWORD, PFILETIME) {
  std::string Path;
  if (!Resolve(hKey, Path)) return ERROR_INVALID_HANDLE;
  if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
  std::string Prefix = Upper(Path) + "\\";
  DWORD Index = 0;
  for (const auto& Entry : keys_) {
    // A direct child starts with the parent's path and a backslash and has no further backslash:
    // under "A\", "A\B" counts and "A\B\C" does not.
    if (Entry.first.compare(0, Prefix.size(), Prefix) != 0 ||
        Entry.first.find('\\', Prefix.size()) != std::string::npos)
      continue;
    // The index counts children in map order, so adding or removing keys between calls can shift
    // it.
    if (Index++ != dwIndex) continue;
    const std::string& Name = Entry.second.Name;
    // Room for the terminator is required: a name of 5 characters needs a buffer of 6, and 5 is
    // reported back.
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
    // Name lengths are in characters without the terminator, so a caller adds one when sizing a
    // buffer for RegEnumKeyExA.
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
  // Every output is optional. Class, descriptor size and write time are not modelled and come back
  // as zero.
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
