/*
 * Gives the configuration files their error codes, safe replacement and path comparison on Windows
 * and POSIX. A save first probes the target, then writes to a temporary file beside it, and takes
 * the target's place only after flush and close have succeeded. Until that move the old file is
 * untouched, and a failed or abandoned save removes the temporary file. Runtime calls are preceded
 * by clearing the error state, so that the code read after a failure belongs to that call.
 */
#include "knowledge/configfile/Files.h"

#include "service/ServiceTexts.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#endif

void ForgetFileError() {
  errno = 0;
#ifdef _WIN32
  _doserrno = 0;
#endif
}

// Call this directly after the failed call, since a later runtime call may overwrite the state. On
// Windows 0 means that no system code is known.
int LastFileError() {
#ifdef _WIN32
  // The C runtime keeps the system's code of a failed call; a short write
  // (a full disk) it records as ENOSPC alone.
  if (_doserrno) return static_cast<int>(_doserrno);
  switch (errno) {
    case ENOSPC: return ERROR_DISK_FULL;
    case EACCES: return ERROR_ACCESS_DENIED;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    default: return 0;
  }
#else
  return errno;
#endif
}

std::string SystemErrorText(int code) {
  if (code == 0) return std::string();
#ifdef _WIN32
  char text[512] = {};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
  // System messages end in punctuation and a line break; "Access is denied.\r\n" becomes "Access
  // is denied", which fits inside a longer sentence.
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                        text[length - 1] == ' ' || text[length - 1] == '.')) {
    --length;
  }
  if (length == 0) return "错误代码 " + std::to_string(code);
  return std::string(text, length);
#else
  return std::strerror(code);
#endif
}

File OpenForReading(const std::string& path, int& error) {
  ForgetFileError();
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) error = LastFileError();
  return file;
}

bool TargetWritable(const std::string& path, int& error) {
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // A target that does not exist yet passes; trouble with its folder shows up when the temporary
  // file is created.
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
    error = ERROR_ACCESS_DENIED;
    return false;
  }
  // Replacing it takes write and delete access that others do not block.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE | DELETE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = static_cast<int>(GetLastError());
    return false;
  }
  CloseHandle(file);
  return true;
#else
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return true;
  if (S_ISDIR(status.st_mode)) {
    error = EISDIR;
    return false;
  }
  // Opened without O_TRUNC, so the probe leaves the existing contents alone.
  const int file = open(path.c_str(), O_WRONLY);
  if (file < 0) {
    error = errno;
    return false;
  }
  close(file);
  return true;
#endif
}

namespace {

// A new, empty file in the folder of path under a name no file there has;
// its name goes to temporary.
File CreateFileBeside(const std::string& path, std::string& temporary, int& error) {
#ifdef _WIN32
  const std::size_t end = path.find_last_of("\\/:");
  const std::string folder = end == std::string::npos ? "." : path.substr(0, end + 1);
  char name[MAX_PATH];
  // With 0 as the unique number the call also creates the file, which reserves the name. That is
  // why a failed fopen below has to delete it.
  if (!GetTempFileNameA(folder.c_str(), "kvs", 0, name)) {
    error = static_cast<int>(GetLastError());
    return nullptr;
  }
  temporary = name;
  ForgetFileError();
  File file(std::fopen(name, "wb"));
  if (!file) {
    error = LastFileError();
    DeleteFileA(name);
    temporary.clear();
  }
  return file;
#else
  std::string name = path + ".XXXXXX";
  // mkstemp overwrites the six X characters in name, so from here on name is the real file name.
  const int descriptor = mkstemp(&name[0]);
  if (descriptor < 0) {
    error = errno;
    return nullptr;
  }
  // mkstemp makes the file private; the file gets the usual permissions.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
  temporary = name;
  File file(fdopen(descriptor, "wb"));
  // On success the stream owns the descriptor and closes it; only a failed fdopen leaves that to
  // this code.
  if (!file) {
    error = errno;
    close(descriptor);
    std::remove(name.c_str());
    temporary.clear();
  }
  return file;
#endif
}

// Puts the finished file from in place of to in one step.
bool MoveIntoPlace(const std::string& from, const std::string& to, int& error) {
#ifdef _WIN32
  // No copying across volumes is allowed here, so the temporary file has to be in the target's own
  // folder.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  error = static_cast<int>(GetLastError());
#else
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  error = errno;
#endif
  return false;
}

}  // namespace

CFileBeside::~CFileBeside() { Remove(); }

bool CFileBeside::Create(const std::string& target, int& error) {
  // A second Create on the same object drops the earlier unfinished file first.
  Remove();
  m_target = target;
  m_file = CreateFileBeside(target, m_name, error);
  return m_file != nullptr;
}

bool CFileBeside::PutInPlace(int& error) {
  if (!m_file) return false;
  // The empty text writes nothing and serves to flush what the caller has buffered, so a full disk
  // is noticed before the old file is replaced.
  bool done = WriteAndFlush(m_file.get(), std::string(), error);
  ForgetFileError();
  // The stream is released so that its close can be checked and is not repeated by the owner. It
  // is closed even after a failed flush, but then the first error is kept. The close also has to
  // precede the move, as Windows does not normally rename a file held open this way.
  if (std::fclose(m_file.release()) != 0 && done) {
    done = false;
    error = LastFileError();
  }
  if (done) done = MoveIntoPlace(m_name, m_target, error);
  if (done) {
    // Clearing the name gives up the claim on the file; otherwise the destructor would try to
    // remove it.
    m_name.clear();
  } else {
    Remove();
  }
  return done;
}

void CFileBeside::Remove() {
  m_file.reset();
  if (!m_name.empty()) std::remove(m_name.c_str());
  m_name.clear();
}

bool WriteAndFlush(std::FILE* file, const std::string& text, int& error) {
  ForgetFileError();
  // fwrite may merely fill the stream's buffer, so success is reported only once fflush has passed
  // the bytes to the system.
  if (std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0) {
    return true;
  }
  error = LastFileError();
  return false;
}

namespace {

#ifdef _WIN32
// The full path with long names, upper-cased as the file system compares
// names.
std::wstring ComparablePath(const std::string& path) {
  std::vector<char> full(MAX_PATH);
  DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  // When the buffer is too small the result is the size needed, otherwise the length without the
  // NUL; a result below the buffer size therefore means the path fitted.
  if (length >= full.size()) {
    full.resize(length + 1);
    length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  std::string text = length && length < full.size() ? std::string(full.data(), length) : path;
  std::vector<char> longer(32768);
  length = GetLongPathNameA(text.c_str(), longer.data(), static_cast<DWORD>(longer.size()));
  // The long form exists only for paths that exist; for others the call fails and the full path is
  // kept.
  if (length && length < longer.size()) text.assign(longer.data(), length);
  const int count = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  if (count > 0) {
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], count);
    CharUpperBuffW(&wide[0], static_cast<DWORD>(count));
  }
  return wide;
}
#else
std::string ComparablePath(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path full = fs::absolute(path, error);
  if (error) return LoweredName(path);
  // weakly_canonical resolves links in the part of the path that exists and accepts a missing
  // rest, so an export target not yet written can be compared too. If it fails, "." and ".." are
  // still folded by text alone.
  fs::path resolved = fs::weakly_canonical(full, error);
  return LoweredName((error ? full.lexically_normal() : resolved).string());
}
#endif

}  // namespace

bool SameFilePath(const std::string& a, const std::string& b) {
  return ComparablePath(a) == ComparablePath(b);
}
