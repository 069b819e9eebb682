/*
 * Passes each file, process and error call that CAnswerFile makes through its interface on to the
 * Win32 function of the same name, with arguments and result unchanged.
 */
#include "knowledge/wizard/AnswerFileApi.h"

DWORD CSystemAnswerFileApi::GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  // The leading "::" is needed here and in the methods below: without it the name would find the
  // member itself, which would call itself without end.
  return ::GetTempPathA(nBufferLength, lpBuffer);
}

DWORD CSystemAnswerFileApi::GetCurrentProcessId() { return ::GetCurrentProcessId(); }

DWORD CSystemAnswerFileApi::GetTickCount() { return ::GetTickCount(); }

HANDLE CSystemAnswerFileApi::CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess,
                                         DWORD dwShareMode,
                                         LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                         DWORD dwCreationDisposition,
                                         DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  return ::CreateFileA(lpFileName, dwDesiredAccess, dwShareMode, lpSecurityAttributes,
                       dwCreationDisposition, dwFlagsAndAttributes, hTemplateFile);
}

BOOL CSystemAnswerFileApi::WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                     LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  return ::WriteFile(hFile, lpBuffer, nNumberOfBytesToWrite, lpNumberOfBytesWritten,
                     lpOverlapped);
}

BOOL CSystemAnswerFileApi::CloseHandle(HANDLE hObject) { return ::CloseHandle(hObject); }

BOOL CSystemAnswerFileApi::DeleteFileA(LPCSTR lpFileName) { return ::DeleteFileA(lpFileName); }

// The error code belongs to the calling thread and a later API call may replace it, so it must be
// read straight after the call that failed.
DWORD CSystemAnswerFileApi::GetLastError() { return ::GetLastError(); }
