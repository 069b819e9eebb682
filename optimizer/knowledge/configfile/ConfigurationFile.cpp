#include "knowledge/configfile/ConfigurationFile.h"

#include "service/ServiceTexts.h"

#include <cstdio>
#include <memory>

#ifdef _WIN32
#include <windows.h>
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

// The lines of a text file as a text-mode read gives them: without the line
// feed and the carriage return before it.
std::vector<std::string> SplitLines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    if (!line.empty() && line.back() == '\r' && end < content.size()) line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

bool WriteConfigurationFile(CServiceManager& manager, const std::string& path,
                            const ServiceErrorReporter& report) {
  const std::string partial = path + ".part";
  File file(std::fopen(partial.c_str(), "wb"));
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
  std::string content;
  {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
      messages.MessageBoxA(nullptr, "文件错误！请选择正确的配置文件！", "提示",
                           MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) content.append(chunk, got);
  }
  for (const std::string& line : SplitLines(content)) {
    // A line without "&" gives an empty name, which no service has.
    const std::size_t amp = line.find('&');
    const std::string name = amp == std::string::npos ? std::string() : line.substr(0, amp);
    const std::string word = amp == std::string::npos ? line : line.substr(amp + 1);
    if (manager.OpenServiceByName(name, kAccessChangeStartType) != 0) continue;
    if (word == "自动" || word == "手动" || word == "已禁用") {
      manager.SetStartType(StartTypeFromName(word));
    }
    manager.CloseService();
  }
  return true;
}
