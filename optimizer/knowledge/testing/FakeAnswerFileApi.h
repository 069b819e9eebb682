// An in-memory folder for tests of the answer file: files with their bytes,
// handles with their access and share modes checked the way Windows checks
// them, and the failures a real disk gives on demand.
#pragma once

#include "knowledge/wizard/AnswerFileApi.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CFakeAnswerFileApi : public IAnswerFileApi {
 public:
  struct OpenFile {
    std::string path;
    DWORD access;
    DWORD share;
  };

  // What GetTempPathA answers; empty: it fails.
  std::string tempPath = "C:\\Users\\kv\\AppData\\Local\\Temp\\";
  DWORD processId = 0x1234;
  DWORD tickCount = 0x5000;
  // Creating any file fails with this code (0: creation works).
  DWORD createError = 0;
  // Bytes that may still be written before writes fail with disk full
  // (-1: no limit).
  int64_t writeRoom = -1;

  std::map<std::string, std::string> files;  // path (as given) -> content
  std::vector<std::string> deleted;

  bool Exists(const std::string& path) const { return files.count(path) != 0; }
  std::size_t OpenHandleCount() const { return m_handles.size(); }
  const OpenFile* HandleOn(const std::string& path) const;

  DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) override;
  DWORD GetCurrentProcessId() override { return processId; }
  DWORD GetTickCount() override { return tickCount; }
  HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                     DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) override;
  BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                 LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) override;
  BOOL CloseHandle(HANDLE hObject) override;
  BOOL DeleteFileA(LPCSTR lpFileName) override;
  DWORD GetLastError() override { return m_lastError; }

 private:
  BOOL Fail(DWORD code) {
    m_lastError = code;
    return FALSE;
  }

  std::map<std::uintptr_t, OpenFile> m_handles;
  std::uintptr_t m_nextHandle = 0x40;
  DWORD m_lastError = 0;
};
