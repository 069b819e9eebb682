// A ".svc" file is chosen by the user and may be anything. The input is the
// file; it is applied to an in-memory service control manager that knows the
// services the seed files name. Beside the reader's own checks, a plain
// reading of the file's text says which start type every service must end
// with: a line applies only to the service its text names.
#include "knowledge/configfile/ConfigurationFile.h"
#include "framework/testing/FakeMessageBox.h"
#include "service/testing/FakeServiceControl.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

namespace {

const char* const kServices[] = {"Alerter", "Messenger", "browser", "BootOne", "SysOne",
                                 "Twice",   "Last",      "Amp",     "Spooler", "W32Time"};
// A start type no line can give, so that any change shows.
constexpr DWORD kUntouched = SERVICE_BOOT_START;

std::string FilePath() {
  const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(dir) + "/fuzz_svc_apply." + std::to_string(getpid()) + ".svc";
}

std::string Lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The file read as text: it ends at the first Ctrl-Z, each line at its
// line feed (a CR before it dropped); a line holding a NUL is no text and a
// line longer than the limit is not read. Each other line "name&word" with
// one of the three words sets the service its name matches (letter case
// aside). The result: the start type each lower-cased name ends with.
std::map<std::string, DWORD> PlainReading(const std::string& bytes) {
  std::map<std::string, DWORD> result;
  const std::string text = bytes.substr(0, bytes.find('\x1A'));
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool hasFeed = end != std::string::npos;
    if (!hasFeed) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (hasFeed && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('\0') != std::string::npos || line.size() > kMaxConfigurationLineLength) continue;
    const std::size_t amp = line.find('&');
    if (amp == std::string::npos) continue;
    const std::string word = line.substr(amp + 1);
    DWORD startType = 0;
    if (word == "自动") startType = SERVICE_AUTO_START;
    else if (word == "手动") startType = SERVICE_DEMAND_START;
    else if (word == "已禁用") startType = SERVICE_DISABLED;
    else continue;
    result[Lowered(line.substr(0, amp))] = startType;
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = FilePath();
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
  }

  CFakeServiceControl scm;
  for (const char* name : kServices) {
    FakeService service;
    service.name = name;
    service.displayName = name;
    service.startType = kUntouched;
    scm.AddService(service);
  }
  scm.Find("SysOne")->serviceType = SERVICE_KERNEL_DRIVER;
  scm.Find("Spooler")->deniesAccess = true;
  CFakeMessageBox messages;
  {
    CServiceManager manager(scm, messages);
    FUZZ_CHECK(configfile::ApplyConfigurationFile(manager, path, messages));
    // Every service opened was closed again and every lock released.
    FUZZ_CHECK(scm.OpenHandleCount() == 1);
    FUZZ_CHECK(!scm.DatabaseLocked());
  }
  FUZZ_CHECK(scm.OpenHandleCount() == 0);
  // Applying a file shows nothing, whatever the file holds.
  FUZZ_CHECK(messages.shown.empty());
  const std::map<std::string, DWORD> expected =
      PlainReading(std::string(reinterpret_cast<const char*>(data), size));
  for (const char* name : kServices) {
    const auto named = expected.find(Lowered(name));
    const bool refused = std::string(name) == "Spooler";
    const DWORD want = named == expected.end() || refused ? kUntouched : named->second;
    FUZZ_CHECK(scm.Find(name)->startType == want);
  }
  return 0;
}
