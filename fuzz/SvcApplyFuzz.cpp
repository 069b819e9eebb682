// A ".svc" file is chosen by the user and may be anything. The input is the
// file; it is applied to an in-memory service control manager that knows the
// services the seed files name.
#include "knowledge/configfile/ConfigurationFile.h"
#include "framework/testing/FakeMessageBox.h"
#include "service/testing/FakeServiceControl.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

const char* const kServices[] = {"Alerter", "Messenger", "browser", "BootOne", "SysOne",
                                 "Twice",   "Last",      "Amp",     "Spooler", "W32Time"};

std::string FilePath() {
  const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(dir) + "/fuzz_svc_apply." + std::to_string(getpid()) + ".svc";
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
    scm.AddService(service);
  }
  scm.Find("SysOne")->serviceType = SERVICE_KERNEL_DRIVER;
  scm.Find("Spooler")->deniesAccess = true;
  CFakeMessageBox messages;
  {
    CServiceManager manager(scm, messages);
    FUZZ_CHECK(ApplyConfigurationFile(manager, path, messages));
    // Every service opened was closed again and every lock released.
    FUZZ_CHECK(scm.OpenHandleCount() == 1);
    FUZZ_CHECK(!scm.DatabaseLocked());
  }
  FUZZ_CHECK(scm.OpenHandleCount() == 0);
  // Applying a file shows nothing, whatever the file holds.
  FUZZ_CHECK(messages.shown.empty());
  for (const char* name : kServices) {
    const DWORD startType = scm.Find(name)->startType;
    FUZZ_CHECK(startType == SERVICE_AUTO_START || startType == SERVICE_DEMAND_START ||
               startType == SERVICE_DISABLED);
  }
  return 0;
}
