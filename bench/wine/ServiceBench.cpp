// The service layer against the system's service control manager, timed.
//
// 1. One full pass over every Win32 service: open, status query,
//    configuration query and close, through CServiceManager, beside the same
//    raw advapi32 calls made directly (the layer may cost at most 1.1x).
// 2. A profile applied to the knowledge base's 93 service names: each record
//    loaded, its service opened for a start-type change, the start type set
//    under the database lock, the service closed (target: at most 1 s).
//    Names the system lacks are created first as throw-away services (never
//    started) and deleted afterwards; services that exist keep the start type
//    they had before.
//
//   kv_service_bench.exe [passes]
#include "knowledge/KnowledgeBase.h"
#include "service/ServiceManager.h"
#include "framework/SystemMessageBox.h"
#include "service/SystemServiceControl.h"
#include "WineBench.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Spread {
  double median, min, max;
};

Spread Summary(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.front(), ms.back()};
}

class CSilentMessages : public IMessageBoxApi {
 public:
  int MessageBoxA(HWND, LPCSTR text, LPCSTR, UINT) override {
    std::fprintf(stderr, "message: %s\n", text);
    return IDOK;
  }
};

// Through the layer: the services listed once, then each one opened,
// queried twice and closed. Returns the services visited.
size_t LayerPass(CServiceManager& manager, const std::vector<ServiceEntry>& services) {
  size_t visited = 0;
  for (const ServiceEntry& service : services) {
    if (manager.OpenServiceByName(service.serviceName, kAccessRead) != 0) continue;
    ServiceState state;
    ServiceConfig config;
    manager.QueryStatus(&state);
    manager.QueryConfig(&config);
    manager.CloseService();
    ++visited;
  }
  return visited;
}

// The same calls straight to advapi32, with the same growing buffer and the
// same copies of the configuration texts.
size_t RawPass(SC_HANDLE scm, const std::vector<ServiceEntry>& services, std::vector<BYTE>& buffer) {
  size_t visited = 0;
  auto text = [](LPCSTR p) { return p ? std::string(p) : std::string(); };
  for (const ServiceEntry& service : services) {
    SC_HANDLE handle = OpenServiceA(scm, service.serviceName.c_str(), GENERIC_READ);
    if (!handle) continue;
    SERVICE_STATUS status;
    QueryServiceStatus(handle, &status);
    DWORD needed = 0;
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
    if (!QueryServiceConfigA(handle, config, static_cast<DWORD>(buffer.size()), &needed) &&
        GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
      buffer.resize(needed);
      config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
      QueryServiceConfigA(handle, config, needed, &needed);
    }
    std::string path = text(config->lpBinaryPathName), dependency = text(config->lpDependencies),
                display = text(config->lpDisplayName), group = text(config->lpLoadOrderGroup),
                account = text(config->lpServiceStartName);
    CloseServiceHandle(handle);
    ++visited;
  }
  return visited;
}

}  // namespace

int main(int argc, char** argv) {
  const int passes = argc > 1 ? std::max(3, std::atoi(argv[1])) : 50;
  CSystemServiceControl system;
  CSilentMessages messages;
  CServiceManager manager(system, messages);
  if (!manager.HasManager()) {
    std::printf("service bench: no service control manager\n");
    return 1;
  }
  std::vector<ServiceEntry> services;
  manager.EnumerateServices(kListSystemServices, &services);

  SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  std::vector<BYTE> buffer(kInitialQueryBufferSize);
  std::vector<double> layer, raw;
  size_t visited = 0;
  for (int i = 0; i < passes; ++i) {
    // Alternate the order so that neither side always runs warm.
    double t0 = Now();
    if (i % 2) visited = LayerPass(manager, services); else RawPass(scm, services, buffer);
    double t1 = Now();
    if (i % 2) RawPass(scm, services, buffer); else visited = LayerPass(manager, services);
    double t2 = Now();
    (i % 2 ? layer : raw).push_back(t1 - t0);
    (i % 2 ? raw : layer).push_back(t2 - t1);
  }
  const Spread l = Summary(layer), r = Summary(raw);
  std::printf("service pass over %zu services (open, status, configuration, close), %d passes each:\n",
              visited, passes);
  std::printf("  CServiceManager   median %7.3f ms  min %7.3f  max %7.3f\n", l.median, l.min, l.max);
  std::printf("  raw advapi32      median %7.3f ms  min %7.3f  max %7.3f\n", r.median, r.min, r.max);
  std::printf("  ratio %.3fx  (target: at most 1.1x)  %s\n", l.median / r.median,
              l.median <= 1.1 * r.median ? "MET" : "MISSED");

  // The profile: the 93 names of the knowledge base.
  std::vector<std::string> names;
  for (UINT id = IDS_FIRST_SERVICE_ADVICE; id <= IDS_LAST_SERVICE_ADVICE; ++id) {
    ServiceAdviceRecord record;
    if (ServiceAdviceRecord::Load(id, record)) names.push_back(record.ServiceName());
  }
  std::vector<std::string> created;
  std::vector<std::pair<std::string, DWORD>> existing;
  for (const std::string& name : names) {
    ServiceConfig config;
    if (manager.OpenServiceByName(name, kAccessRead) == 0 && manager.QueryConfig(&config) == 0) {
      existing.push_back({name, config.startType});
      manager.CloseService();
      continue;
    }
    manager.CloseService();
    if (CreateThrowawayService(scm, name)) created.push_back(name);
  }
  std::vector<double> apply;
  int failures = 0;
  for (int round = 0; round < 5; ++round) {
    const int profile = 1 + round % 5;
    const double t0 = Now();
    for (UINT id = IDS_FIRST_SERVICE_ADVICE; id <= IDS_LAST_SERVICE_ADVICE; ++id) {
      ServiceAdviceRecord record;
      if (!ServiceAdviceRecord::Load(id, record)) continue;
      if (manager.OpenServiceByName(record.ServiceName(), kAccessChangeStartType) != 0) {
        ++failures;
        continue;
      }
      if (manager.SetStartType(ProfileStartType(record, profile)) != 0) ++failures;
      manager.CloseService();
    }
    apply.push_back(Now() - t0);
  }
  const Spread a = Summary(apply);
  std::printf("profile applied to the %zu knowledge-base names (%zu created for the run), 5 profiles:\n",
              names.size(), created.size());
  std::printf("  median %7.1f ms  min %7.1f  max %7.1f  failures %d  (target: at most 1000 ms)  %s\n",
              a.median, a.min, a.max, failures, a.max <= 1000.0 ? "MET" : "MISSED");

  for (const auto& kept : existing) {
    if (manager.OpenServiceByName(kept.first, kAccessChangeStartType) == 0) {
      manager.SetStartType(kept.second);
      manager.CloseService();
    }
  }
  DeleteServices(scm, created);
  CloseServiceHandle(scm);
  return 0;
}
