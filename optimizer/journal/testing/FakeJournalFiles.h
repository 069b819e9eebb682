// An in-memory file system for the journal's tests: the all-users
// application data folder with the folders and files made in it, each with
// the security descriptor it was made with, handles that read and write
// them, a disk that can fill up, and any call made to fail once with a
// chosen code.
#pragma once

#include "journal/JournalFiles.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CFakeJournalFiles : public IJournalFiles {
 public:
  CFakeJournalFiles();

  // What SHGetFolderPathA names (made at construction); empty: it fails.
  std::string appDataFolder = "C:\\Documents and Settings\\All Users\\Application Data";
  // The user the program runs as.
  std::string userSid = "S-1-5-21-1004336348-1177238915-682003330-1003";

  // The next call of the named function fails with code, doing nothing.
  void FailNext(const std::string& function, DWORD code);
  // Bytes that can still be written, all files together.
  void SetFreeSpace(std::size_t bytes) { m_freeSpace = bytes; }

  bool Exists(const std::string& path) const;
  // Files (not folders) directly in folder, in name order.
  std::vector<std::string> FileNames(const std::string& folder) const;
  std::string Contents(const std::string& path) const;
  void SetContents(const std::string& path, const std::string& bytes);
  const std::vector<BYTE>& Descriptor(const std::string& path) const;
  void SetDescriptor(const std::string& path, const std::vector<BYTE>& descriptor);
  // A folder with that descriptor.
  void AddFolder(const std::string& path, const std::vector<BYTE>& descriptor);
  // The descriptor of what is made without one: the creator's, with
  // everyone reading.
  std::vector<BYTE> DefaultDescriptor() const;

  const std::vector<std::string>& Calls() const { return m_calls; }
  int CallCount(const std::string& function) const;
  std::size_t OpenHandleCount() const { return m_handles.size(); }

  HRESULT SHGetFolderPathA(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPSTR pszPath) override;
  BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) override;
  BOOL GetFileSecurityA(LPCSTR lpFileName, SECURITY_INFORMATION RequestedInformation,
                        PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD nLength,
                        LPDWORD lpnLengthNeeded) override;
  HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                     DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) override;
  BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                LPOVERLAPPED lpOverlapped) override;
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
  DWORD GetLastError() override { return m_lastError; }
  LONG BuildJournalSecurity(bool bFolder, std::vector<BYTE>& descriptor) override;
  DWORD GetCurrentUserSid(std::vector<BYTE>& sid) override;

 private:
  struct Node {
    std::string path;  // as made
    bool folder = false;
    std::string bytes;
    std::vector<BYTE> descriptor;
  };
  struct Handle {
    std::string key;
    std::size_t position = 0;
    bool writing = false;
    std::vector<std::string> names;  // of a search
  };

  bool Enter(const char* function);
  BOOL Fail(DWORD code);
  const Node* Find(const std::string& path) const;
  Node* Find(const std::string& path);
  bool ParentExists(const std::string& path) const;
  std::vector<BYTE> DescriptorOf(LPSECURITY_ATTRIBUTES attributes) const;
  HANDLE NewHandle(const Handle& handle);
  // The next name of a search.
  BOOL NextFound(Handle& search, WIN32_FIND_DATAA* lpFindFileData);

  std::map<std::string, Node> m_nodes;  // by path in lower case
  std::map<std::uintptr_t, Handle> m_handles;
  std::uintptr_t m_nextHandle = 0x1000;
  std::map<std::string, std::vector<DWORD>> m_failures;
  std::vector<std::string> m_calls;
  std::size_t m_freeSpace = static_cast<std::size_t>(-1);
  DWORD m_lastError = 0;
  int m_nSeconds = 0;
};
