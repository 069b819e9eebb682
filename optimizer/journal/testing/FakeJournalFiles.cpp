#include "journal/testing/FakeJournalFiles.h"

#include "common/SecurityDescriptor.h"
#include "common/testing/DescriptorBytes.h"

#include <algorithm>
#include <cstring>

namespace {

// Windows file names ignore case, so "C:\Data" and "c:\data" must lead to the same node. The
// node's path member keeps the spelling it was made with.
std::string Key(const std::string& path) {
  std::string key = path;
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

// "C:\Data\a.txt" gives "C:\Data"; a path without a backslash gives an empty string.
std::string Parent(const std::string& path) {
  const std::size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Without a backslash, npos + 1 wraps to 0 and the whole path is the name.
std::string Name(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

// Lowest byte first, so 14 00 00 00 in hex reads as 20. The top byte is cast before the shift
// because shifting it as an int could reach the sign bit.
DWORD Dword(const BYTE* p) {
  return static_cast<DWORD>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24));
}

// The length of a self-relative descriptor: where its last part ends.
std::size_t DescriptorLength(const BYTE* data) {
  // The header takes 20 bytes, with the owner's offset at 4 and the access list's at 16. An offset
  // of 0 means that part is absent.
  std::size_t end = 20;
  const DWORD owner = Dword(data + 4);
  // A SID is 8 bytes plus 4 for each sub-authority, whose count is its second byte. An owner at 20
  // with two of them ends at 20 + 8 + 8 = 36.
  if (owner) end = std::max<std::size_t>(end, owner + 8 + 4 * data[owner + 1]);
  const DWORD list = Dword(data + 16);
  // An access list holds its own size in bytes 2 and 3: one at 36 with size 52 ends at 88.
  if (list) end = std::max<std::size_t>(end, list + (data[list + 2] | (data[list + 3] << 8)));
  return end;
}

constexpr DWORD kFullControl = 0x1F01FF;
constexpr DWORD kReadAndRun = 0x1200A9;

}  // namespace

// Creates the application data folder up front, since CreateDirectoryA demands an existing parent.
// It is stored under the value appDataFolder has at this moment.
CFakeJournalFiles::CFakeJournalFiles() {
  AddFolder(appDataFolder, DescriptorBytes(kAdministratorsSid,
                                           {{kAccessAllowedEntry, 3, kFullControl, kSystemSid},
                                            {kAccessAllowedEntry, 3, kFullControl, kAdministratorsSid},
                                            {kAccessAllowedEntry, 3, kReadAndRun, "S-1-5-32-545"}},
                                           true, false));
}

// What a node gets when no security was given: entries marked as inherited, and userSid as it is
// at the time of the call as owner.
std::vector<BYTE> CFakeJournalFiles::DefaultDescriptor() const {
  return DescriptorBytes(userSid, {{kAccessAllowedEntry, kInheritedEntry, kFullControl, kSystemSid},
                                   {kAccessAllowedEntry, kInheritedEntry, kFullControl, userSid},
                                   {kAccessAllowedEntry, kInheritedEntry, kReadAndRun, "S-1-1-0"}},
                         true, false);
}

// Failures queue up per function: two for "WriteFile" make its next two calls fail, in the order
// given.
void CFakeJournalFiles::FailNext(const std::string& function, DWORD code) { m_failures[function].push_back(code); }

// True means the caller must fail at once, with m_lastError already set. The call is logged first,
// so CallCount includes failed calls.
bool CFakeJournalFiles::Enter(const char* function) {
  m_calls.push_back(function);
  auto it = m_failures.find(function);
  if (it == m_failures.end() || it->second.empty()) return false;
  m_lastError = it->second.front();
  it->second.erase(it->second.begin());
  return true;
}

// Returns FALSE so that BOOL methods can fail in one statement; those returning a handle ignore
// that and return INVALID_HANDLE_VALUE themselves.
BOOL CFakeJournalFiles::Fail(DWORD code) {
  m_lastError = code;
  return FALSE;
}

int CFakeJournalFiles::CallCount(const std::string& function) const {
  return static_cast<int>(std::count(m_calls.begin(), m_calls.end(), function));
}

// Looks up without creating, unlike operator[] on the map; null when there is no such node.
const CFakeJournalFiles::Node* CFakeJournalFiles::Find(const std::string& path) const {
  auto it = m_nodes.find(Key(path));
  return it == m_nodes.end() ? nullptr : &it->second;
}

CFakeJournalFiles::Node* CFakeJournalFiles::Find(const std::string& path) {
  auto it = m_nodes.find(Key(path));
  return it == m_nodes.end() ? nullptr : &it->second;
}

bool CFakeJournalFiles::ParentExists(const std::string& path) const {
  const Node* parent = Find(Parent(path));
  // A file in the parent's place does not count as a folder.
  return parent && parent->folder;
}

bool CFakeJournalFiles::Exists(const std::string& path) const { return Find(path) != nullptr; }

std::vector<std::string> CFakeJournalFiles::FileNames(const std::string& folder) const {
  std::vector<std::string> names;
  for (const auto& [key, node] : m_nodes) {
    // Direct children only; files in subfolders are left out because their parent differs.
    if (!node.folder && Key(Parent(node.path)) == Key(folder)) names.push_back(Name(node.path));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A missing file and an empty one both give an empty string; Exists tells them apart.
std::string CFakeJournalFiles::Contents(const std::string& path) const {
  const Node* node = Find(path);
  return node ? node->bytes : std::string();
}

// Needs no parent folder and takes nothing from m_freeSpace.
void CFakeJournalFiles::SetContents(const std::string& path, const std::string& bytes) {
  Node& node = m_nodes[Key(path)];
  // An empty path shows that operator[] has just made the node. An existing one keeps its
  // descriptor and spelling.
  if (node.path.empty()) {
    node.path = path;
    node.descriptor = DefaultDescriptor();
  }
  node.bytes = bytes;
}

const std::vector<BYTE>& CFakeJournalFiles::Descriptor(const std::string& path) const {
  // The method returns a reference, so the empty result has to outlive the call.
  static const std::vector<BYTE> none;
  const Node* node = Find(path);
  return node ? node->descriptor : none;
}

void CFakeJournalFiles::SetDescriptor(const std::string& path, const std::vector<BYTE>& descriptor) {
  if (Node* node = Find(path)) node->descriptor = descriptor;
}

void CFakeJournalFiles::AddFolder(const std::string& path, const std::vector<BYTE>& descriptor) {
  Node& node = m_nodes[Key(path)];
  node.path = path;
  node.folder = true;
  node.descriptor = descriptor;
}

std::vector<BYTE> CFakeJournalFiles::DescriptorOf(LPSECURITY_ATTRIBUTES attributes) const {
  if (!attributes || !attributes->lpSecurityDescriptor) return DefaultDescriptor();
  const BYTE* data = static_cast<const BYTE*>(attributes->lpSecurityDescriptor);
  // Copies the bytes because the caller may release its descriptor after the call. The descriptor
  // must be self-relative, as its length is worked out from offsets within it.
  return std::vector<BYTE>(data, data + DescriptorLength(data));
}

HANDLE CFakeJournalFiles::NewHandle(const Handle& handle) {
  // Numbers only count up, so a closed handle is not mistaken for a newer one.
  const std::uintptr_t value = m_nextHandle++;
  m_handles[value] = handle;
  return reinterpret_cast<HANDLE>(value);
}

HRESULT CFakeJournalFiles::SHGetFolderPathA(HWND, int csidl, HANDLE, DWORD, LPSTR pszPath) {
  // The queued code goes to m_lastError, while the caller sees this fixed HRESULT.
  if (Enter("SHGetFolderPathA")) return static_cast<HRESULT>(0x80004005);
  if (csidl != CSIDL_COMMON_APPDATA || appDataFolder.empty()) return static_cast<HRESULT>(0x80004005);
  std::strncpy(pszPath, appDataFolder.c_str(), MAX_PATH - 1);
  // strncpy adds no terminator when the path fills the buffer.
  pszPath[MAX_PATH - 1] = '\0';
  return S_OK;
}

BOOL CFakeJournalFiles::CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  if (Enter("CreateDirectoryA")) return FALSE;
  if (Find(lpPathName)) return Fail(ERROR_ALREADY_EXISTS);
  if (!ParentExists(lpPathName)) return Fail(ERROR_PATH_NOT_FOUND);
  // The parent was checked above, so just one level is made per call, as in Windows.
  AddFolder(lpPathName, DescriptorOf(lpSecurityAttributes));
  return TRUE;
}

BOOL CFakeJournalFiles::GetFileSecurityA(LPCSTR lpFileName, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                         DWORD nLength, LPDWORD lpnLengthNeeded) {
  if (Enter("GetFileSecurityA")) return FALSE;
  const Node* node = Find(lpFileName);
  // Tells a missing file from a missing folder, which callers can distinguish by the error code.
  if (!node) return Fail(ParentExists(lpFileName) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
  *lpnLengthNeeded = static_cast<DWORD>(node->descriptor.size());
  // The needed size is stored before this test, so a caller can ask with length 0, allocate, and
  // call again.
  if (nLength < node->descriptor.size()) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(pSecurityDescriptor, node->descriptor.data(), node->descriptor.size());
  return TRUE;
}

HANDLE CFakeJournalFiles::CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                      DWORD dwCreationDisposition, DWORD, HANDLE) {
  if (Enter("CreateFileA")) return INVALID_HANDLE_VALUE;
  if (!ParentExists(lpFileName)) {
    Fail(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  Node* node = Find(lpFileName);
  // Two dispositions are supported, CREATE_NEW and OPEN_EXISTING; others fail with an invalid
  // parameter. Opening an existing file keeps its contents.
  if (dwCreationDisposition == CREATE_NEW) {
    if (node) {
      Fail(ERROR_FILE_EXISTS);
      return INVALID_HANDLE_VALUE;
    }
    // The new file exists from here on, empty, even if nothing is ever written to it.
    Node& made = m_nodes[Key(lpFileName)];
    made.path = lpFileName;
    made.descriptor = DescriptorOf(lpSecurityAttributes);
  } else if (dwCreationDisposition == OPEN_EXISTING) {
    if (!node || node->folder) {
      Fail(node ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
  } else {
    Fail(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  Handle handle;
  // The handle holds the key instead of a pointer, so reading or writing after the file was
  // deleted or moved away is detected as an invalid handle.
  handle.key = Key(lpFileName);
  handle.writing = (dwDesiredAccess & GENERIC_WRITE) != 0;
  return NewHandle(handle);
}

BOOL CFakeJournalFiles::ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                                 LPOVERLAPPED) {
  *lpNumberOfBytesRead = 0;
  if (Enter("ReadFile")) return FALSE;
  auto it = m_handles.find(reinterpret_cast<std::uintptr_t>(hFile));
  if (it == m_handles.end() || !m_nodes.count(it->second.key)) return Fail(ERROR_INVALID_HANDLE);
  const std::string& bytes = m_nodes[it->second.key].bytes;
  // The inner min keeps the unsigned subtraction from wrapping. With 10 bytes, position 8 and 4
  // asked for, 2 are read; at the end 0 are read and the call still succeeds, which is how
  // ReadFile reports end of file.
  const std::size_t count = std::min<std::size_t>(nNumberOfBytesToRead, bytes.size() - std::min(bytes.size(), it->second.position));
  if (count) std::memcpy(lpBuffer, bytes.data() + it->second.position, count);
  it->second.position += count;
  *lpNumberOfBytesRead = static_cast<DWORD>(count);
  return TRUE;
}

BOOL CFakeJournalFiles::WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                  LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED) {
  *lpNumberOfBytesWritten = 0;
  if (Enter("WriteFile")) return FALSE;
  auto it = m_handles.find(reinterpret_cast<std::uintptr_t>(hFile));
  if (it == m_handles.end() || !it->second.writing || !m_nodes.count(it->second.key)) return Fail(ERROR_INVALID_HANDLE);
  // All or nothing: a write that exactly fills the space succeeds, a larger one stores no bytes.
  // Deleting a file does not give space back.
  if (nNumberOfBytesToWrite > m_freeSpace) return Fail(ERROR_DISK_FULL);
  m_freeSpace -= nNumberOfBytesToWrite;
  std::string& bytes = m_nodes[it->second.key].bytes;
  // Overwrites in place and grows at the end: "XY" at position 2 of "abcdef" gives "abXYef", and
  // the tail stays.
  bytes.replace(it->second.position, nNumberOfBytesToWrite, static_cast<const char*>(lpBuffer), nNumberOfBytesToWrite);
  it->second.position += nNumberOfBytesToWrite;
  *lpNumberOfBytesWritten = nNumberOfBytesToWrite;
  return TRUE;
}

BOOL CFakeJournalFiles::FlushFileBuffers(HANDLE hFile) {
  if (Enter("FlushFileBuffers")) return FALSE;
  return m_handles.count(reinterpret_cast<std::uintptr_t>(hFile)) ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

BOOL CFakeJournalFiles::CloseHandle(HANDLE hObject) {
  // A queued failure returns before the erase, so the handle stays open in the table.
  if (Enter("CloseHandle")) return FALSE;
  return m_handles.erase(reinterpret_cast<std::uintptr_t>(hObject)) ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

HANDLE CFakeJournalFiles::FindFirstFileA(LPCSTR lpFileName, WIN32_FIND_DATAA* lpFindFileData) {
  if (Enter("FindFirstFileA")) return INVALID_HANDLE_VALUE;
  // Only "folder\*" is asked for.
  const std::string folder = Parent(lpFileName);
  const Node* node = Find(folder);
  if (!node || !node->folder || Name(lpFileName) != "*") {
    Fail(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // The paths are collected once, so files added during the search do not turn up in it.
  Handle search;
  for (const auto& [key, child] : m_nodes) {
    if (Key(Parent(child.path)) == Key(folder)) search.names.push_back(child.path);
  }
  // No "." or ".." entries are made up, so an empty folder ends here.
  if (search.names.empty()) {
    Fail(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE hFind = NewHandle(search);
  // Works on the entry in the table, not on the local search, which was copied; otherwise the
  // advanced position would be lost and the first name would come twice.
  NextFound(m_handles[reinterpret_cast<std::uintptr_t>(hFind)], lpFindFileData);
  return hFind;
}

BOOL CFakeJournalFiles::FindNextFileA(HANDLE hFindFile, WIN32_FIND_DATAA* lpFindFileData) {
  if (Enter("FindNextFileA")) return FALSE;
  auto it = m_handles.find(reinterpret_cast<std::uintptr_t>(hFindFile));
  if (it == m_handles.end()) return Fail(ERROR_INVALID_HANDLE);
  return NextFound(it->second, lpFindFileData);
}

BOOL CFakeJournalFiles::NextFound(Handle& search, WIN32_FIND_DATAA* lpFindFileData) {
  if (search.position >= search.names.size()) return Fail(ERROR_NO_MORE_FILES);
  // Advances before returning, so the next call continues with the following name.
  const std::string& path = search.names[search.position++];
  std::memset(lpFindFileData, 0, sizeof *lpFindFileData);
  const Node* node = Find(path);
  lpFindFileData->dwFileAttributes = node && node->folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  // The memset above leaves the last byte 0, so a cut name is still terminated.
  std::strncpy(lpFindFileData->cFileName, Name(path).c_str(), MAX_PATH - 1);
  return TRUE;
}

BOOL CFakeJournalFiles::FindClose(HANDLE hFindFile) {
  if (Enter("FindClose")) return FALSE;
  return m_handles.erase(reinterpret_cast<std::uintptr_t>(hFindFile)) ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

BOOL CFakeJournalFiles::DeleteFileA(LPCSTR lpFileName) {
  if (Enter("DeleteFileA")) return FALSE;
  const Node* node = Find(lpFileName);
  if (!node) return Fail(ParentExists(lpFileName) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
  // Folders are not removed by this call; Windows also answers with access denied.
  if (node->folder) return Fail(ERROR_ACCESS_DENIED);
  m_nodes.erase(Key(lpFileName));
  return TRUE;
}

BOOL CFakeJournalFiles::MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
  if (Enter("MoveFileExA")) return FALSE;
  const Node* from = Find(lpExistingFileName);
  if (!from) return Fail(ERROR_FILE_NOT_FOUND);
  if (Find(lpNewFileName) && !(dwFlags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
  if (!ParentExists(lpNewFileName)) return Fail(ERROR_PATH_NOT_FOUND);
  // Copied before the erase, because from points into the map. Contents and descriptor move along
  // with the file.
  Node moved = *from;
  moved.path = lpNewFileName;
  // Erased before the insert: if the names differ only in case, both have the same key and the
  // opposite order would delete the result.
  m_nodes.erase(Key(lpExistingFileName));
  m_nodes[Key(lpNewFileName)] = moved;
  return TRUE;
}

// Each call is one second later than the last, so times are distinct and repeatable. A count of 75
// gives 09:31:15, from 30 + 75 / 60 and 75 % 60. It bypasses Enter and so cannot be made to fail.
void CFakeJournalFiles::GetLocalTime(SYSTEMTIME* lpSystemTime) {
  m_calls.push_back("GetLocalTime");
  std::memset(lpSystemTime, 0, sizeof *lpSystemTime);
  lpSystemTime->wYear = 2024;
  lpSystemTime->wMonth = 5;
  lpSystemTime->wDay = 1;
  lpSystemTime->wHour = 9;
  lpSystemTime->wMinute = static_cast<WORD>(30 + m_nSeconds / 60);
  lpSystemTime->wSecond = static_cast<WORD>(m_nSeconds % 60);
  ++m_nSeconds;
}

LONG CFakeJournalFiles::BuildJournalSecurity(bool bFolder, std::vector<BYTE>& descriptor) {
  // The queued code is itself the return value here, and descriptor is left untouched.
  if (Enter("BuildJournalSecurity")) return static_cast<LONG>(m_lastError);
  const BYTE flags = bFolder ? kObjectInheritEntry | kContainerInheritEntry : 0;
  descriptor = DescriptorBytes(kAdministratorsSid, {{kAccessAllowedEntry, flags, kFullControl, kSystemSid},
                                                    {kAccessAllowedEntry, flags, kFullControl, kAdministratorsSid}});
  return ERROR_SUCCESS;
}

DWORD CFakeJournalFiles::GetCurrentUserSid(std::vector<BYTE>& sid) {
  if (Enter("GetCurrentUserSid")) return m_lastError;
  // Follows userSid at the time of the call, so a test can switch users between calls.
  sid = SidBytes(userSid);
  return ERROR_SUCCESS;
}
