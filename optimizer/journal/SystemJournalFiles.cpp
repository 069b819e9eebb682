/*
 * Gives the journal its access to the real system: files, folders, searches, clock, security
 * descriptors and the user's SID. Most methods pass their arguments unchanged to the Win32
 * function of the same name, so results and error codes are those of Windows. The exceptions are
 * the folder lookup, which binds shell32 late, and the two methods at the end, which build a
 * descriptor and read the process token and return their error code directly.
 */
#include "journal/JournalFiles.h"

#include "common/LateBound.h"
#include "common/SecurityDescriptor.h"

#include <shlobj.h>

// shell32 is loaded when the journal is first looked for, not at every
// start of the program.
HRESULT CSystemJournalFiles::SHGetFolderPathA(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags,
                                              LPSTR pszPath) {
  using GetFolderPathFunction = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR);
  // The module handle lives in a member, so it outlasts this call. When the function cannot be
  // found, the caller gets E_FAIL like any other failed lookup.
  const GetFolderPathFunction pfnGetFolderPath =
      LateBound<GetFolderPathFunction>(m_hShell32, "shell32.dll", "SHGetFolderPathA");
  return pfnGetFolderPath ? pfnGetFolderPath(hwnd, csidl, hToken, dwFlags, pszPath) : E_FAIL;
}

BOOL CSystemJournalFiles::CreateDirectoryA(LPCSTR lpPathName,
                                           LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  // The leading :: is essential here and in the wrappers below: without it the name would find the
  // member itself and recurse without end.
  return ::CreateDirectoryA(lpPathName, lpSecurityAttributes);
}

BOOL CSystemJournalFiles::GetFileSecurityA(LPCSTR lpFileName,
                                           SECURITY_INFORMATION RequestedInformation,
                                           PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                           DWORD nLength, LPDWORD lpnLengthNeeded) {
  return ::GetFileSecurityA(lpFileName, RequestedInformation, pSecurityDescriptor, nLength,
                            lpnLengthNeeded);
}

HANDLE CSystemJournalFiles::CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess,
                                        DWORD dwShareMode,
                                        LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                        DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                        HANDLE hTemplateFile) {
  return ::CreateFileA(lpFileName, dwDesiredAccess, dwShareMode, lpSecurityAttributes,
                       dwCreationDisposition, dwFlagsAndAttributes, hTemplateFile);
}

BOOL CSystemJournalFiles::ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                   LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
  return ::ReadFile(hFile, lpBuffer, nNumberOfBytesToRead, lpNumberOfBytesRead, lpOverlapped);
}

BOOL CSystemJournalFiles::WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                    LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  return ::WriteFile(hFile, lpBuffer, nNumberOfBytesToWrite, lpNumberOfBytesWritten,
                     lpOverlapped);
}

BOOL CSystemJournalFiles::FlushFileBuffers(HANDLE hFile) { return ::FlushFileBuffers(hFile); }

BOOL CSystemJournalFiles::CloseHandle(HANDLE hObject) { return ::CloseHandle(hObject); }

HANDLE CSystemJournalFiles::FindFirstFileA(LPCSTR lpFileName, WIN32_FIND_DATAA* lpFindFileData) {
  return ::FindFirstFileA(lpFileName, lpFindFileData);
}

BOOL CSystemJournalFiles::FindNextFileA(HANDLE hFindFile, WIN32_FIND_DATAA* lpFindFileData) {
  return ::FindNextFileA(hFindFile, lpFindFileData);
}

BOOL CSystemJournalFiles::FindClose(HANDLE hFindFile) { return ::FindClose(hFindFile); }

BOOL CSystemJournalFiles::DeleteFileA(LPCSTR lpFileName) { return ::DeleteFileA(lpFileName); }

BOOL CSystemJournalFiles::MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName,
                                      DWORD dwFlags) {
  return ::MoveFileExA(lpExistingFileName, lpNewFileName, dwFlags);
}

void CSystemJournalFiles::GetLocalTime(SYSTEMTIME* lpSystemTime) { ::GetLocalTime(lpSystemTime); }

// The value belongs to the thread and later API calls may overwrite it, so read it directly after
// the call that failed.
DWORD CSystemJournalFiles::GetLastError() { return ::GetLastError(); }

LONG CSystemJournalFiles::BuildJournalSecurity(bool bFolder, std::vector<BYTE>& descriptor) {
  // Entries on a folder carry over to the files and subfolders made in it; a file has no children,
  // so its flags are 0.
  const BYTE flags = bFolder ? kObjectInheritEntry | kContainerInheritEntry : 0;
  return BuildProtectedSecurity(FILE_ALL_ACCESS, flags, true, descriptor);
}

// Takes the user from the process token, not from a thread that may be impersonating. On failure
// sid is left as it was.
DWORD CSystemJournalFiles::GetCurrentUserSid(std::vector<BYTE>& sid) {
  HANDLE hToken = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &hToken)) return ::GetLastError();
  DWORD size = 0;
  ::GetTokenInformation(hToken, TokenUser, nullptr, 0, &size);
  // The sizing call above is expected to fail and only sets size. If it gave no size, one byte
  // keeps the buffer valid and lets the second call deliver the error.
  std::vector<BYTE> buffer(size ? size : 1);
  DWORD result = ERROR_SUCCESS;
  if (::GetTokenInformation(hToken, TokenUser, buffer.data(), size, &size)) {
    // The SID lies inside buffer, so its bytes are copied out before buffer is destroyed.
    PSID pSid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const BYTE* first = static_cast<const BYTE*>(pSid);
    sid.assign(first, first + ::GetLengthSid(pSid));
  } else {
    // Fetched before CloseHandle, which could replace the error code.
    result = ::GetLastError();
  }
  ::CloseHandle(hToken);
  return result;
}
