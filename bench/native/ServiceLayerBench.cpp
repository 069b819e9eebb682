// The service layer over the in-memory service control manager, natively:
// one full pass (open, status query, configuration query, close) over 150
// services through CServiceManager beside the same calls made straight to
// the manager (target: at most 1.1x), and a profile applied to the 93
// knowledge-base names (target: at most 1 s). The in-memory manager answers
// at once, so these figures are the layer's own cost; bench/wine has the
// same two against Wine's real service control manager.
#include "knowledge/KnowledgeBase.h"
#include "service/ServiceManager.h"
#include "framework/testing/FakeMessageBox.h"
#include "service/testing/FakeServiceControl.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

struct System {
  System() {
    for (int i = 0; i < 150; ++i) {
      FakeService service;
      service.name = "Service" + std::to_string(i);
      service.binaryPath = "C:\\WINDOWS\\system32\\svchost.exe -k netsvcs";
      service.dependencies = {"RpcSs"};
      scm.AddService(service);
    }
    for (UINT id = IDS_FIRST_SERVICE_ADVICE; id <= IDS_LAST_SERVICE_ADVICE; ++id) {
      ServiceAdviceRecord record;
      if (!ServiceAdviceRecord::Load(id, record) || scm.Find(record.ServiceName())) continue;
      FakeService service;
      service.name = record.ServiceName();
      scm.AddService(service);
    }
  }
  CFakeServiceControl scm;
  CFakeMessageBox boxes;
};

std::vector<std::string> Names(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("Service" + std::to_string(i));
  return names;
}

// Both passes keep the same five texts, so that neither loses copies the
// other makes.
void Keep(std::string& a, std::string& b, std::string& c, std::string& d, std::string& e) {
  benchmark::DoNotOptimize(a);
  benchmark::DoNotOptimize(b);
  benchmark::DoNotOptimize(c);
  benchmark::DoNotOptimize(d);
  benchmark::DoNotOptimize(e);
}

void BM_ServicePass_CServiceManager(benchmark::State& state) {
  System system;
  CServiceManager manager(system.scm, system.boxes);
  const std::vector<std::string> names = Names(150);
  for (auto _ : state) {
    for (const std::string& name : names) {
      manager.OpenServiceByName(name, kAccessRead);
      ServiceState current;
      ServiceConfig config;
      manager.QueryStatus(&current);
      manager.QueryConfig(&config);
      Keep(config.binaryPath, config.dependency, config.displayName, config.loadOrderGroup,
           config.accountName);
      manager.CloseService();
    }
  }
}

void BM_ServicePass_RawCalls_Reference(benchmark::State& state) {
  System system;
  IServiceControl& scm = system.scm;
  SC_HANDLE manager = scm.OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  const std::vector<std::string> names = Names(150);
  std::vector<BYTE> buffer(kInitialQueryBufferSize);
  auto text = [](LPCSTR p) { return p ? std::string(p) : std::string(); };
  for (auto _ : state) {
    for (const std::string& name : names) {
      SC_HANDLE service = scm.OpenServiceA(manager, name.c_str(), kAccessRead);
      ServiceStatusRecord status;
      scm.QueryServiceStatus(service, &status);
      DWORD needed = 0;
      auto* config = reinterpret_cast<ServiceConfigRecord*>(buffer.data());
      scm.QueryServiceConfigA(service, config, static_cast<DWORD>(buffer.size()), &needed);
      std::string path = text(config->lpBinaryPathName), dependency = text(config->lpDependencies),
                  display = text(config->lpDisplayName), group = text(config->lpLoadOrderGroup),
                  account = text(config->lpServiceStartName);
      Keep(path, dependency, display, group, account);
      scm.CloseServiceHandle(service);
    }
  }
  scm.CloseServiceHandle(manager);
}

void BM_ProfileApply_93Names(benchmark::State& state) {
  System system;
  CServiceManager manager(system.scm, system.boxes);
  int profile = 0;
  for (auto _ : state) {
    profile = profile % 5 + 1;
    for (UINT id = IDS_FIRST_SERVICE_ADVICE; id <= IDS_LAST_SERVICE_ADVICE; ++id) {
      ServiceAdviceRecord record;
      if (!ServiceAdviceRecord::Load(id, record)) continue;
      if (manager.OpenServiceByName(record.ServiceName(), kAccessChangeStartType) != 0) continue;
      manager.SetStartType(ProfileStartType(record, profile));
      manager.CloseService();
    }
  }
  state.counters["target_ms"] = 1000;
}

BENCHMARK(BM_ServicePass_CServiceManager)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServicePass_RawCalls_Reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProfileApply_93Names)->Unit(benchmark::kMicrosecond);

}  // namespace
