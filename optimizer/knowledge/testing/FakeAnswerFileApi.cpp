/*
 * Keeps files as strings in a map and open handles in a second map that refers to them by path.
 * CreateFileA hands out the handle that WriteFile and CloseHandle look up, while DeleteFileA
 * checks the handles still open on its path. Failing calls leave their code for GetLastError.
 */
#include "knowledge/testing/FakeAnswerFileApi.h"

#include <cstring>

// With several handles on one path the lowest numbered is returned. The pointer is valid only
// until that handle is closed.
const CFakeAnswerFileApi::OpenFile* CFakeAnswerFileApi::HandleOn(const std::string& path) const {
  for (const auto& entry : m_handles) {
    if (entry.second.path == path) return &entry.second;
  }
  return nullptr;
}

DWORD CFakeAnswerFileApi::GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  if (tempPath.empty()) {
    Fail(ERROR_ACCESS_DENIED);
    return 0;
  }
  const DWORD length = static_cast<DWORD>(tempPath.size());
  // Too small a buffer is left untouched and the needed size, terminator included, is returned; on
  // success the length excludes it.
  if (length + 1 > nBufferLength) return length + 1;
  std::memcpy(lpBuffer, tempPath.c_str(), length + 1);
  return length;
}

// The forced failure comes first, then existence, then sharing. Content is touched only after all
// of them pass, so a refused open leaves the file as it was.
HANDLE CFakeAnswerFileApi::CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess,
                                       DWORD dwShareMode, LPSECURITY_ATTRIBUTES, 
                                       DWORD dwCreationDisposition, DWORD, HANDLE) {
  const std::string path = lpFileName;
  if (createError != 0) {
    Fail(createError);
    return INVALID_HANDLE_VALUE;
  }
  const bool exists = Exists(path);
  if (dwCreationDisposition == CREATE_NEW && exists) {
    Fail(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
  }
  if (dwCreationDisposition == OPEN_EXISTING && !exists) {
    Fail(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Each open handle must allow what the new one asks for, and the new one
  // must allow what each open handle holds.
  for (const auto& entry : m_handles) {
    const OpenFile& other = entry.second;
    if (other.path != path) continue;
    const bool mutuallyShared =
        (!(dwDesiredAccess & GENERIC_READ) || (other.share & FILE_SHARE_READ)) &&
        (!(dwDesiredAccess & GENERIC_WRITE) || (other.share & FILE_SHARE_WRITE)) &&
        (!(other.access & GENERIC_READ) || (dwShareMode & FILE_SHARE_READ)) &&
        (!(other.access & GENERIC_WRITE) || (dwShareMode & FILE_SHARE_WRITE));
    if (!mutuallyShared) {
      Fail(ERROR_SHARING_VIOLATION);
      return INVALID_HANDLE_VALUE;
    }
  }
  if (dwCreationDisposition == CREATE_NEW || dwCreationDisposition == CREATE_ALWAYS) {
    files[path].clear();
  }
  // Numbers are not reused, so a closed handle stays invalid for later calls.
  const std::uintptr_t handle = m_nextHandle++;
  m_handles[handle] = {path, dwDesiredAccess, dwShareMode};
  m_lastError = 0;
  return reinterpret_cast<HANDLE>(handle);
}

BOOL CFakeAnswerFileApi::WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                   LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED) {
  *lpNumberOfBytesWritten = 0;
  auto found = m_handles.find(reinterpret_cast<std::uintptr_t>(hFile));
  if (found == m_handles.end()) return Fail(ERROR_INVALID_HANDLE);
  if (!(found->second.access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED);
  DWORD count = nNumberOfBytesToWrite;
  // A write that only partly fits succeeds with a short count: with room for 5 bytes, writing 8
  // stores 5 and reports 5, and the next write fails with disk full.
  if (writeRoom >= 0 && count > writeRoom) count = static_cast<DWORD>(writeRoom);
  // A write of zero bytes is no failure, even with no room left.
  if (count == 0 && nNumberOfBytesToWrite != 0) return Fail(ERROR_HANDLE_DISK_FULL);
  files[found->second.path].append(static_cast<const char*>(lpBuffer), count);
  if (writeRoom >= 0) writeRoom -= count;
  *lpNumberOfBytesWritten = count;
  return TRUE;
}

BOOL CFakeAnswerFileApi::CloseHandle(HANDLE hObject) {
  if (m_handles.erase(reinterpret_cast<std::uintptr_t>(hObject)) == 0) {
    return Fail(ERROR_INVALID_HANDLE);
  }
  return TRUE;
}

BOOL CFakeAnswerFileApi::DeleteFileA(LPCSTR lpFileName) {
  const std::string path = lpFileName;
  if (!Exists(path)) return Fail(ERROR_FILE_NOT_FOUND);
  for (const auto& entry : m_handles) {
    // One open handle without FILE_SHARE_DELETE is enough to block the deletion.
    if (entry.second.path == path && !(entry.second.share & FILE_SHARE_DELETE)) {
      return Fail(ERROR_SHARING_VIOLATION);
    }
  }
  files.erase(path);
  deleted.push_back(path);
  return TRUE;
}
