// The main window's list logic over the in-memory service control manager,
// natively: one refresh tick over 300 listed services beside the raw calls
// it has to make (open, status query, configuration query, close per row;
// target: at most 1.1x), the list writes of a tick on which nothing changed
// (target: 0), and a start-type change of 100 ticked rows beside its raw
// calls (open, lock, change, unlock, close per row; target: at most 1.1x).
// bench/wine/ServiceListBench.cpp has the same against Wine's manager.
#include "mainwindow/ServiceList.h"
#include "mainwindow/ServiceOperations.h"
#include "mainwindow/testing/RecordingServiceWindow.h"
#include "mainwindow/testing/VectorServiceRows.h"
#include "service/ServiceManager.h"
#include "service/testing/FakeMessageBox.h"
#include "service/testing/FakeServiceControl.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

struct Listed {
  explicit Listed(int count) {
    for (int i = 0; i < count; ++i) {
      FakeService service;
      service.name = "Service" + std::to_string(i);
      service.displayName = "Display name of service " + std::to_string(i);
      service.state = i % 3 ? SERVICE_RUNNING : SERVICE_STOPPED;
      service.binaryPath = "C:\\WINDOWS\\system32\\svchost.exe -k netsvcs";
      service.dependencies = {"RpcSs"};
      scm.AddService(service);
      names.push_back(service.name);
    }
    std::string countLine;
    FillServiceList(kCategoryAllServices, slot, rows, window, &countLine);
    rows.ResetWrites();
  }
  CFakeServiceControl scm;
  CFakeMessageBox boxes;
  CServiceManager manager{scm, boxes};
  CServiceSlot slot{manager};
  CVectorServiceRows rows;
  CRecordingServiceWindow window;
  std::vector<std::string> names;
};

void BM_RefreshRows_300(benchmark::State& state) {
  Listed listed(300);
  int selected = 7;
  for (auto _ : state) RefreshRows(listed.slot, listed.rows, listed.window, selected);
  state.counters["list_writes_per_unchanged_tick"] = benchmark::Counter(
      listed.rows.Writes(), benchmark::Counter::kAvgIterations);
  state.counters["reports"] = static_cast<double>(listed.window.Errors().size());
}

void BM_RefreshRows_300_RawCalls_Reference(benchmark::State& state) {
  Listed listed(300);
  IServiceControl& scm = listed.scm;
  SC_HANDLE manager = scm.OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  std::vector<BYTE> buffer(kInitialQueryBufferSize);
  for (auto _ : state) {
    for (const std::string& name : listed.names) {
      SC_HANDLE service = scm.OpenServiceA(manager, name.c_str(), kAccessRead);
      ServiceStatusRecord status;
      scm.QueryServiceStatus(service, &status);
      DWORD needed = 0;
      auto* config = reinterpret_cast<ServiceConfigRecord*>(buffer.data());
      scm.QueryServiceConfigA(service, config, static_cast<DWORD>(buffer.size()), &needed);
      benchmark::DoNotOptimize(status.dwCurrentState);
      benchmark::DoNotOptimize(config->dwStartType);
      scm.CloseServiceHandle(service);
    }
  }
  scm.CloseServiceHandle(manager);
}

// Every row is ticked again before each change (plain vector writes, a few
// hundred nanoseconds in all); the two start types alternate so that every
// change is a real one.
void BM_StartTypes_100Ticked(benchmark::State& state) {
  Listed listed(100);
  DWORD startType = SERVICE_AUTO_START;
  for (auto _ : state) {
    for (auto& row : listed.rows.rows) row.ticked = true;
    startType = startType == SERVICE_AUTO_START ? SERVICE_DEMAND_START : SERVICE_AUTO_START;
    ApplyStartTypeToTickedRows(startType, listed.slot, listed.rows, listed.window);
  }
  state.counters["reports"] = static_cast<double>(listed.window.Errors().size());
}

void BM_StartTypes_100Ticked_RawCalls_Reference(benchmark::State& state) {
  Listed listed(100);
  IServiceControl& scm = listed.scm;
  SC_HANDLE manager = scm.OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  DWORD startType = SERVICE_AUTO_START;
  for (auto _ : state) {
    startType = startType == SERVICE_AUTO_START ? SERVICE_DEMAND_START : SERVICE_AUTO_START;
    for (const std::string& name : listed.names) {
      SC_HANDLE service = scm.OpenServiceA(manager, name.c_str(), kAccessChangeStartType);
      SC_LOCK lock = scm.LockServiceDatabase(manager);
      scm.ChangeServiceConfigA(service, SERVICE_NO_CHANGE, startType, SERVICE_NO_CHANGE, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
      scm.UnlockServiceDatabase(lock);
      scm.CloseServiceHandle(service);
    }
  }
  scm.CloseServiceHandle(manager);
}

BENCHMARK(BM_RefreshRows_300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshRows_300_RawCalls_Reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartTypes_100Ticked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartTypes_100Ticked_RawCalls_Reference)->Unit(benchmark::kMicrosecond);

}  // namespace
