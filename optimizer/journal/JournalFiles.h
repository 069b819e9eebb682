// The file system and security calls of the change journal, in their Win32
// shape. The Windows build binds them to shell32, kernel32 and advapi32
// (CSystemJournalFiles); tests bind them to the in-memory folder of
// journal/testing/FakeJournalFiles.h.
#pragma once

#include "common/WinTypes.h"

#include <vector>

#ifdef _WIN32
#include <shlobj.h>
#else
// Outside Windows these declarations let the interface below compile with the same signatures.
// Names, member order and values follow the Windows headers, so code written against one build
// means the same in the other.
typedef DWORD SECURITY_INFORMATION;
typedef void* PSECURITY_DESCRIPTOR;
// Declared but not defined: the interface only passes pointers to it.
struct _OVERLAPPED;
typedef _OVERLAPPED* LPOVERLAPPED;
typedef const void* LPCVOID;
// nLength must hold the size of this structure, and lpSecurityDescriptor only points to the
// descriptor, so its bytes must live until the creating call returns.
typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;
// Months count from 1, and the day of the week, with Sunday as 0, stands between month and day:
// 2024-05-01 is wMonth 5, wDayOfWeek 3, wDay 1.
typedef struct _SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
} SYSTEMTIME;
// The size is split in two halves, and a size limit must look at both: a file of 4294967297 bytes
// has nFileSizeHigh 1 and nFileSizeLow 1. cFileName is the bare name without its folder.
typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA;
// Success is 0 here, while the BOOL calls return 0 for failure; the two kinds of result need
// opposite tests.
#define S_OK 0
#define CSIDL_COMMON_APPDATA 0x0023
#define SHGFP_TYPE_CURRENT 0
// Bits to be combined: owner and access list together are 1 | 4 = 5.
#define OWNER_SECURITY_INFORMATION 0x00000001
#ifndef DACL_SECURITY_INFORMATION
#define DACL_SECURITY_INFORMATION 0x00000004
#endif
#ifndef INVALID_HANDLE_VALUE
// What CreateFileA and FindFirstFileA return on failure. It is not null, so a test against null
// would miss the error.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#endif
#ifndef GENERIC_READ
#define GENERIC_READ 0x80000000u
#endif
#ifndef GENERIC_WRITE
#define GENERIC_WRITE 0x40000000u
#endif
#ifndef FILE_SHARE_READ
#define FILE_SHARE_READ 0x00000001
#endif
#ifndef CREATE_NEW
// Fails with ERROR_FILE_EXISTS when the name is taken, instead of opening a file that keeps its
// own owner and access list.
#define CREATE_NEW 1
#endif
#ifndef OPEN_EXISTING
#define OPEN_EXISTING 3
#endif
#ifndef FILE_ATTRIBUTE_NORMAL
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#endif
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ALL_ACCESS 0x001F01FF
// Without this flag a move onto an existing file fails; with the next one the call returns only
// after the move has reached the disk.
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_WRITE_THROUGH 0x00000008
// The normal end of a listing: FindNextFileA returns FALSE then too, and any other code means the
// listing is incomplete.
#define ERROR_NO_MORE_FILES 18
#define ERROR_DISK_FULL 112
#ifndef ERROR_FILE_EXISTS
#define ERROR_FILE_EXISTS 80
#endif
#endif

// Failures are reported as by the system calls of the same names, so GetLastError has to be asked
// right after the failing call, before a CloseHandle or DeleteFileA can replace the code. Inside
// an implementation the system's function must be written with "::", or the method calls itself.
class IJournalFiles {
 public:
  virtual ~IJournalFiles() = default;

  // Takes no buffer size: pszPath must have room for MAX_PATH characters.
  virtual HRESULT SHGetFolderPathA(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags,
                                   LPSTR pszPath) = 0;
  // The attributes apply only to a folder made by this call. An existing one makes it fail and
  // keeps its rights, which then need a check of their own.
  virtual BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) = 0;
  // The size of a descriptor is not known beforehand: a first call with too small a buffer fails
  // and gives the size in lpnLengthNeeded, a second one reads it.
  virtual BOOL GetFileSecurityA(LPCSTR lpFileName, SECURITY_INFORMATION RequestedInformation,
                                PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD nLength,
                                LPDWORD lpnLengthNeeded) = 0;
  virtual HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                             LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                             DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                             HANDLE hTemplateFile) = 0;
  // TRUE with 0 bytes read is the end of the file, not an error, and fewer bytes than asked for
  // may arrive.
  virtual BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                        LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) = 0;
  virtual BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                         LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) = 0;
  virtual BOOL FlushFileBuffers(HANDLE hFile) = 0;
  virtual BOOL CloseHandle(HANDLE hObject) = 0;
  // The handle belongs to FindClose, not to CloseHandle.
  virtual HANDLE FindFirstFileA(LPCSTR lpFileName, WIN32_FIND_DATAA* lpFindFileData) = 0;
  virtual BOOL FindNextFileA(HANDLE hFindFile, WIN32_FIND_DATAA* lpFindFileData) = 0;
  virtual BOOL FindClose(HANDLE hFindFile) = 0;
  virtual BOOL DeleteFileA(LPCSTR lpFileName) = 0;
  virtual BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) = 0;
  virtual void GetLocalTime(SYSTEMTIME* lpSystemTime) = 0;
  // Part of the interface so that a test can supply the code that goes with a failure it plays.
  virtual DWORD GetLastError() = 0;

  // The self-relative descriptor the journal's folder (bFolder) and files
  // are created with: owner the Administrators group, SYSTEM and that group
  // full control and nobody else anything, nothing inherited; the folder's
  // entries are inherited by what is made in it. ERROR_SUCCESS or the
  // system's code.
  virtual LONG BuildJournalSecurity(bool bFolder, std::vector<BYTE>& descriptor) = 0;
  // The SID of the user this program runs as (OpenProcessToken and
  // GetTokenInformation of TokenUser). ERROR_SUCCESS or the system's code.
  virtual DWORD GetCurrentUserSid(std::vector<BYTE>& sid) = 0;
};

#ifdef _WIN32
// The declarations repeat those of the interface; override makes the compiler reject one whose
// signature has drifted.
class CSystemJournalFiles final : public IJournalFiles {
 public:
  HRESULT SHGetFolderPathA(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags,
                           LPSTR pszPath) override;
  BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) override;
  BOOL GetFileSecurityA(LPCSTR lpFileName, SECURITY_INFORMATION RequestedInformation,
                        PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD nLength,
                        LPDWORD lpnLengthNeeded) override;
  HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                     DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) override;
  BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) override;
  BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                 LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) override;
  BOOL FlushFileBuffers(HANDLE hFile) override;
  BOOL CloseHandle(HANDLE hObject) override;
  HANDLE FindFirstFileA(LPCSTR lpFileName, WIN32_FIND_DATAA* lpFindFileData) override;
  BOOL FindNextFileA(HANDLE hFindFile, WIN32_FIND_DATAA* lpFindFileData) override;
  BOOL FindClose(HANDLE hFindFile) override;
  BOOL DeleteFileA(LPCSTR lpFileName) override;
  BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) override;
  void GetLocalTime(SYSTEMTIME* lpSystemTime) override;
  DWORD GetLastError() override;
  LONG BuildJournalSecurity(bool bFolder, std::vector<BYTE>& descriptor) override;
  DWORD GetCurrentUserSid(std::vector<BYTE>& sid) override;

 private:
  HMODULE m_hShell32 = nullptr;
};
#endif
