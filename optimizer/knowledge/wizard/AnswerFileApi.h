// The file operations of the wizard's answer file, in their Win32 shape.
// The Windows build binds them to kernel32 (CSystemAnswerFileApi); tests
// bind them to the in-memory folder of knowledge/testing/FakeAnswerFileApi.h.
#pragma once

#include "common/WinTypes.h"

#ifndef _WIN32
// Declared but not defined: outside Windows only pointers to these structures are passed along, so
// their members are not needed.
struct _SECURITY_ATTRIBUTES;
typedef _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
struct _OVERLAPPED;
typedef _OVERLAPPED* LPOVERLAPPED;
typedef const void* LPCVOID;
// A failed CreateFileA returns this value and not null, so a check against nullptr would take the
// failure for a valid handle.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#ifndef GENERIC_READ
#define GENERIC_READ 0x80000000u
#endif
#define GENERIC_WRITE 0x40000000u
// The share bits are combined with |. A bit left out refuses that access to others for as long as
// the handle is open.
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
// CREATE_NEW fails if the name exists, while CREATE_ALWAYS empties an existing file.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define ERROR_SHARING_VIOLATION 32
#define ERROR_HANDLE_DISK_FULL 39
#define ERROR_FILE_EXISTS 80
#endif

class IAnswerFileApi {
 public:
  virtual ~IAnswerFileApi() = default;
  // Returns the length without the terminating null, or 0 on failure.
  virtual DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) = 0;
  virtual DWORD GetCurrentProcessId() = 0;
  virtual DWORD GetTickCount() = 0;
  virtual HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                             LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                             DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                             HANDLE hTemplateFile) = 0;
  virtual BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                         LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) = 0;
  virtual BOOL CloseHandle(HANDLE hObject) = 0;
  virtual BOOL DeleteFileA(LPCSTR lpFileName) = 0;
  // Valid only straight after the call that failed, and it has to be asked of the same object,
  // since a fake keeps its own error.
  virtual DWORD GetLastError() = 0;
};

#ifdef _WIN32
class CSystemAnswerFileApi final : public IAnswerFileApi {
 public:
  // Within these members an unqualified Win32 name means the member itself, so the system's
  // function has to be called with a leading ::.
  DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) override;
  DWORD GetCurrentProcessId() override;
  DWORD GetTickCount() override;
  HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                     DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) override;
  BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                 LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) override;
  BOOL CloseHandle(HANDLE hObject) override;
  BOOL DeleteFileA(LPCSTR lpFileName) override;
  DWORD GetLastError() override;
};
#endif
