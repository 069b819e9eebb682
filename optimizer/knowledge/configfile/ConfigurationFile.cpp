#include "knowledge/configfile/ConfigurationFile.h"

#include "service/ServiceTexts.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Puts the finished file in place of the old one in one step.
bool ReplaceFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

// False when path names a file that cannot be written (read-only, held
// open by another program) or a folder. A missing file is writable here;
// whether its folder takes a new file shows when the temporary file is made.
bool TargetWritable(const std::string& path) {
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return false;
  // Replacing it takes write and delete access that others do not block.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE | DELETE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
#else
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return true;
  if (S_ISDIR(status.st_mode)) return false;
  const int file = open(path.c_str(), O_WRONLY);
  if (file < 0) return false;
  close(file);
  return true;
#endif
}

// A new, empty file in the folder of path under a name no file there has;
// its name goes to temporary.
File CreateFileBeside(const std::string& path, std::string* temporary) {
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  char name[MAX_PATH];
  if (!GetTempFileNameA(folder.c_str(), "kvs", 0, name)) return nullptr;
  *temporary = name;
  File file(std::fopen(name, "wb"));
  if (!file) DeleteFileA(name);
  return file;
#else
  std::string name = path + ".XXXXXX";
  const int descriptor = mkstemp(&name[0]);
  if (descriptor < 0) return nullptr;
  // mkstemp makes the file private; the export gets the usual permissions.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
  *temporary = name;
  File file(fdopen(descriptor, "wb"));
  if (!file) {
    close(descriptor);
    std::remove(name.c_str());
  }
  return file;
#endif
}

// Writes one line per service to file; false when a write failed.
bool WriteLines(CServiceManager& manager, std::FILE* file, const ServiceErrorReporter& report) {
  std::vector<ServiceEntry> services;
  if (int code = manager.EnumerateServices(kListSystemServices, &services)) report(code);
  bool written = true;
  for (const ServiceEntry& service : services) {
    if (int code = manager.OpenServiceByName(service.serviceName, kAccessRead)) {
      report(code);
      continue;
    }
    DWORD startType = 0;
    if (int code = manager.QueryConfig(&startType, nullptr, nullptr, nullptr, nullptr, nullptr)) {
      report(code);
      manager.CloseService();
      continue;
    }
    // The files are read and written as text files of Windows: CR LF ends
    // every line.
    std::string line = service.serviceName + "&" + StartTypeName(startType) + "\r\n";
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) written = false;
    manager.CloseService();
  }
  return written;
}

// The lines of a ".svc" file, one at a time, as a text-mode read of
// Windows gives them, holding no more than one chunk of the file and one
// line of at most kMaxConfigurationLineLength bytes.
class LineReader {
 public:
  explicit LineReader(std::FILE* file) : m_file(file), m_chunk(kChunkSize) {}

  // The next line without its line feed and the CR before it; false at the
  // end of the file. usable is false for a line holding a NUL byte (it is
  // no text) and for one longer than the limit (it is not read).
  bool Next(std::string& line, bool& usable) {
    line.clear();
    bool hasNul = false, tooLong = false, any = false;
    for (;;) {
      if (m_at == m_end && !Fill()) break;
      any = true;
      const char* begin = m_chunk.data() + m_at;
      const std::size_t available = m_end - m_at;
      const char* feed = static_cast<const char*>(std::memchr(begin, '\n', available));
      const std::size_t part = feed ? static_cast<std::size_t>(feed - begin) : available;
      if (std::memchr(begin, '\0', part)) hasNul = true;
      // One byte beyond the limit is kept: it may be the CR of the line end.
      if (!tooLong && line.size() + part <= kMaxConfigurationLineLength + 1) {
        line.append(begin, part);
      } else {
        tooLong = true;
        line.clear();
      }
      m_at += part;
      if (feed) {
        ++m_at;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        break;
      }
    }
    if (line.size() > kMaxConfigurationLineLength) tooLong = true;
    usable = !hasNul && !tooLong;
    return any;
  }

 private:
  static constexpr std::size_t kChunkSize = 64 * 1024;

  // Reads the next chunk; false at the end of the file. A Ctrl-Z ends the
  // file where it stands.
  bool Fill() {
    if (m_ended) return false;
    m_at = 0;
    m_end = std::fread(m_chunk.data(), 1, m_chunk.size(), m_file);
    if (const void* stop = std::memchr(m_chunk.data(), 0x1A, m_end)) {
      m_end = static_cast<std::size_t>(static_cast<const char*>(stop) - m_chunk.data());
      m_ended = true;
    } else if (m_end < m_chunk.size()) {
      m_ended = true;
    }
    return m_end > 0;
  }

  std::FILE* m_file;
  std::vector<char> m_chunk;
  std::size_t m_at = 0;
  std::size_t m_end = 0;
  bool m_ended = false;
};

}  // namespace

bool WriteConfigurationFile(CServiceManager& manager, const std::string& path,
                            const ServiceErrorReporter& report) {
  if (!TargetWritable(path)) return false;
  std::string partial;
  File file = CreateFileBeside(path, &partial);
  if (!file) return false;
  bool written = WriteLines(manager, file.get(), report);
  written = std::fflush(file.get()) == 0 && written;
  written = std::fclose(file.release()) == 0 && written;
  if (written && ReplaceFile(partial, path)) return true;
  std::remove(partial.c_str());
  return false;
}

void ExportConfigurationFile(CServiceManager& manager, const std::string& path,
                             const ServiceErrorReporter& report, IMessageBoxApi& messages) {
  const char* text = WriteConfigurationFile(manager, path, report) ? "服务配置文件保存成功!"
                                                                   : "服务配置文件保存失败!";
  messages.MessageBoxA(nullptr, text, "提示", MB_OK | MB_ICONEXCLAMATION);
}

bool ApplyConfigurationFile(CServiceManager& manager, const std::string& path,
                            IMessageBoxApi& messages) {
  IStartTypeObserver ignore;
  return ApplyConfigurationFile(manager, path, messages, ignore);
}

bool ApplyConfigurationFile(CServiceManager& manager, const std::string& path,
                            IMessageBoxApi& messages, IStartTypeObserver& observer,
                            const StartTypeApplyOptions& options) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    messages.MessageBoxA(nullptr, "文件错误！请选择正确的配置文件！", "提示",
                         MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  LineReader reader(file.get());
  std::string line;
  bool usable = false;
  while (reader.Next(line, usable)) {
    if (!usable) continue;
    // A line without "&" names no service.
    const std::size_t amp = line.find('&');
    if (amp == std::string::npos) continue;
    const std::string word = line.substr(amp + 1);
    if (word != "自动" && word != "手动" && word != "已禁用") continue;
    ApplyServiceStartType(manager, line.substr(0, amp), StartTypeFromName(word), options,
                          observer);
  }
  return true;
}
