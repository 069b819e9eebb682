// Throw-away services of the system's service control manager for tests.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Services named like knowledge-base records that this system lacks,
// created for the test and deleted afterwards. Their program is never run.
class KnownNameServices {
 public:
  // Full access normally needs administrator rights. Without them the handle is null and Create
  // returns false.
  KnownNameServices() : m_scm(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)) {}
  ~KnownNameServices() {
    for (const std::string& name : m_created) {
      SC_HANDLE service = OpenServiceA(m_scm, name.c_str(), DELETE);
      // DeleteService only marks the service; it disappears once its last handle is closed, so the
      // close has to follow.
      if (service) ::DeleteService(service);
      if (service) CloseServiceHandle(service);
    }
    if (m_scm) CloseServiceHandle(m_scm);
  }
  // Fails when the name already exists. Such a service does not enter m_created, so the destructor
  // leaves it alone.
  bool Create(const std::string& name) {
    SC_HANDLE service = CreateServiceA(m_scm, name.c_str(), ("Kelvane test " + name).c_str(),
                                       SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                       SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                                       "C:\\kelvane-test\\never-run.exe", nullptr, nullptr,
                                       nullptr, nullptr, nullptr);
    if (!service) return false;
    CloseServiceHandle(service);
    m_created.push_back(name);
    return true;
  }
  bool SetStartType(const std::string& name, DWORD startType) {
    SC_HANDLE service = OpenServiceA(m_scm, name.c_str(), SERVICE_CHANGE_CONFIG);
    // SERVICE_NO_CHANGE and the null pointers keep every other setting; only the start type is
    // replaced.
    BOOL done = service && ChangeServiceConfigA(service, SERVICE_NO_CHANGE, startType,
                                                SERVICE_NO_CHANGE, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, nullptr, nullptr);
    if (service) CloseServiceHandle(service);
    return done;
  }
  DWORD StartType(const std::string& name) {
    SC_HANDLE service = OpenServiceA(m_scm, name.c_str(), SERVICE_QUERY_CONFIG);
    // The strings of the configuration are stored behind the structure in the same buffer, so it
    // must be larger than the structure itself.
    BYTE buffer[8192];
    DWORD needed = 0;
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer);
    // 0xFFFFFFFF stands for a service that cannot be opened or read; it equals no real start type,
    // so a comparison with an expected type fails.
    DWORD startType = service && QueryServiceConfigA(service, config, sizeof buffer, &needed)
                          ? config->dwStartType
                          : 0xFFFFFFFF;
    if (service) CloseServiceHandle(service);
    return startType;
  }

 private:
  SC_HANDLE m_scm;
  std::vector<std::string> m_created;
};
