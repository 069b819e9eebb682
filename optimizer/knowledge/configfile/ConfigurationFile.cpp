#include "knowledge/configfile/ConfigurationFile.h"

#include "knowledge/configfile/Files.h"
#include "service/ServiceTexts.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Writes one line per service to file; false, with error set, when a write
// failed.
bool WriteLines(CServiceManager& manager, std::FILE* file, const ServiceErrorReporter& report,
                int& error) {
  std::vector<ServiceEntry> services;
  if (int code = manager.EnumerateServices(kListSystemServices, &services)) report(code);
  bool written = true;
  for (const ServiceEntry& service : services) {
    if (int code = manager.OpenServiceByName(service.serviceName, kAccessRead)) {
      report(code);
      continue;
    }
    ServiceConfig config;
    if (int code = manager.QueryConfig(&config)) {
      report(code);
      manager.CloseService();
      continue;
    }
    // The files are read and written as text files of Windows: CR LF ends
    // every line.
    std::string line = service.serviceName + "&" + StartTypeName(config.startType) + "\r\n";
    if (written) {
      ForgetFileError();
      if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) {
        written = false;
        error = LastFileError();
      }
    }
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

  // The system's code when reading failed, else 0.
  int Error() const { return m_error; }

 private:
  static constexpr std::size_t kChunkSize = 64 * 1024;

  // Reads the next chunk; false at the end of the file. A Ctrl-Z ends the
  // file where it stands.
  bool Fill() {
    if (m_ended) return false;
    m_at = 0;
    ForgetFileError();
    m_end = std::fread(m_chunk.data(), 1, m_chunk.size(), m_file);
    if (m_end < m_chunk.size() && std::ferror(m_file)) {
      m_error = LastFileError();
      if (m_error == 0) m_error = -1;
    }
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
  int m_error = 0;
};

}  // namespace

bool WriteConfigurationFile(CServiceManager& manager, const std::string& path,
                            const ServiceErrorReporter& report, int* error) {
  int code = 0;
  int& failure = error ? *error : code;
  if (!TargetWritable(path, failure)) return false;
  CFileBeside file;
  if (!file.Create(path, failure)) return false;
  return WriteLines(manager, file.Get(), report, failure) && file.PutInPlace(failure);
}

std::string ExportFailureText(const std::string& path, const std::string& reason) {
  std::string text = "服务配置文件保存失败! " + path;
  if (!reason.empty()) text += ": " + reason;
  return text;
}

void ExportConfigurationFile(CServiceManager& manager, const std::string& path,
                             const ServiceErrorReporter& report, IMessageBoxApi& messages) {
  int error = 0;
  const std::string text = WriteConfigurationFile(manager, path, report, &error)
                               ? std::string("服务配置文件保存成功!")
                               : ExportFailureText(path, SystemErrorText(error));
  ShowNotice(messages, text);
}

ConfigurationLine ParseConfigurationLine(const std::string& text, bool usable) {
  ConfigurationLine line;
  if (usable && text.empty()) return line;
  line.kind = ConfigurationLine::kUnreadable;
  const std::size_t amp = text.find('&');
  if (!usable || amp == std::string::npos || amp == 0) return line;
  line.serviceName = text.substr(0, amp);
  const std::string word = text.substr(amp + 1);
  if (word != "自动" && word != "手动" && word != "已禁用") {
    line.kind = ConfigurationLine::kUnknownWord;
    return line;
  }
  line.kind = ConfigurationLine::kStartType;
  line.startType = StartTypeFromName(word);
  return line;
}

int ReadConfigurationLines(const std::string& path,
                           const std::function<bool(int line, const ConfigurationLine&)>& visit,
                           bool* opened) {
  int error = 0;
  File file = OpenForReading(path, error);
  if (opened) *opened = file != nullptr;
  if (!file) return error ? error : -1;
  LineReader reader(file.get());
  std::string text;
  bool usable = false;
  for (int number = 1; reader.Next(text, usable); ++number) {
    if (!visit(number, ParseConfigurationLine(text, usable))) return 0;
  }
  return reader.Error();
}

bool configfile::ApplyConfigurationFile(CServiceManager& manager, const std::string& path,
                                        IMessageBoxApi& messages) {
  bool opened = false;
  CStartTypeApplier applier(manager, StartTypeApplyOptions());
  ReadConfigurationLines(
      path,
      [&](int, const ConfigurationLine& line) {
        if (line.kind == ConfigurationLine::kStartType) applier.Apply(line.serviceName, line.startType);
        return true;
      },
      &opened);
  if (!opened) {
    ShowNotice(messages, kConfigFileErrorText);
  }
  return opened;
}

int configfile::ApplyConfigurationFile(CServiceManager& manager, const std::string& path,
                                       IStartTypeObserver& observer,
                                       const StartTypeApplyOptions& options) {
  CStartTypeApplier applier(manager, options);
  return ReadConfigurationLines(path, [&](int number, const ConfigurationLine& line) {
    if (!observer.KeepGoing()) return false;
    StartTypeOutcome outcome;
    switch (line.kind) {
      case ConfigurationLine::kBlank:
        return true;
      case ConfigurationLine::kUnreadable:
        outcome.kind = StartTypeOutcomeKind::kUnreadableLine;
        break;
      case ConfigurationLine::kUnknownWord:
        outcome.kind = StartTypeOutcomeKind::kUnknownWord;
        outcome.serviceName = line.serviceName;
        break;
      case ConfigurationLine::kStartType:
        outcome = applier.Apply(line.serviceName, line.startType);
        break;
    }
    outcome.line = number;
    observer.OnOutcome(outcome);
    return true;
  });
}
