// The main window's list logic over the in-memory service control manager
// and registry, natively: one refresh tick over 300 listed services, with
// the services key watched and nothing changing, beside the calls the
// refresh made per row before (open, status query, configuration query,
// close). The fake's calls cost microseconds where Wine's cost milliseconds,
// so the time "ratio" here is the logic's own cost and has no target; the
// figure that carries over is "manager_calls_per_tick" (target: 1, the
// enumeration, against 4 per row before). Also the list writes of a tick on
// which nothing changed (target: 0), and a start-type change of 100 ticked rows
// beside its raw calls (open, lock, change, unlock, close per row; target:
// "ratio" at most 1.1).
// bench/wine/ServiceListBench.cpp has the same against Wine's manager.
#include "mainwindow/ServiceList.h"
#include "mainwindow/ServiceOperations.h"
#include "mainwindow/testing/RecordingServiceWindow.h"
#include "mainwindow/testing/VectorServiceRows.h"
#include "service/ServiceManager.h"
#include "framework/testing/FakeMessageBox.h"
#include "service/testing/FakeServiceControl.h"
#include "startup/testing/FakeRunRegistry.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

struct Listed {
  explicit Listed(int count) {
    registry.AddKey(HKEY_LOCAL_MACHINE, kServicesKey);
    for (int i = 0; i < count; ++i) {
      FakeService service;
      service.name = "Service" + std::to_string(i);
      service.displayName = "Display name of service " + std::to_string(i);
      service.state = i % 3 ? SERVICE_RUNNING : SERVICE_STOPPED;
      service.binaryPath = "C:\\WINDOWS\\system32\\svchost.exe -k netsvcs";
      service.dependencies = {"RpcSs"};
      scm.AddService(service);
      registry.SetDword(HKEY_LOCAL_MACHINE, std::string(kServicesKey) + "\\" + service.name, "Start",
                        service.startType);
      names.push_back(service.name);
    }
    std::string countLine;
    servicelist::FillServiceList(kCategoryAllServices, reader, slot, rows, window, &countLine);
    // The first tick after a fill looks at every key.
    int none = -1;
    servicelist::RefreshRows(reader, slot, rows, window, none);
    rows.ResetWrites();
  }
  CFakeServiceControl scm;
  CFakeMessageBox boxes;
  CServiceManager manager{scm, boxes};
  CServiceSlot slot{manager};
  CFakeRunRegistry registry;
  CServiceListReader reader{manager, &registry};
  CVectorServiceRows rows;
  CRecordingServiceWindow window;
  std::vector<std::string> names;
};

using Clock = std::chrono::steady_clock;

// Times the logic and its raw calls in turn, in alternating order so that
// neither always runs warm and both see the same load on the machine. The
// benchmark's own time is the logic's; "raw_us" is the raw calls' time per
// iteration and "ratio" the two sums' quotient.
template <typename Logic, typename Raw>
void Interleave(benchmark::State& state, Logic logic, Raw raw) {
  double logicSeconds = 0, rawSeconds = 0;
  bool rawFirst = false;
  for (auto _ : state) {
    double seconds[2];
    for (int side = 0; side < 2; ++side) {
      const bool runRaw = (side == 0) == rawFirst;
      const auto t0 = Clock::now();
      if (runRaw) raw(); else logic();
      seconds[runRaw ? 1 : 0] = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    rawFirst = !rawFirst;
    logicSeconds += seconds[0];
    rawSeconds += seconds[1];
    state.SetIterationTime(seconds[0]);
  }
  state.counters["raw_us"] =
      benchmark::Counter(rawSeconds * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = rawSeconds > 0 ? logicSeconds / rawSeconds : 0;
}

// One refresh tick on which nothing changes, beside one open, status query,
// configuration query and close per listed service (the refresh before).
void BM_RefreshRows_300(benchmark::State& state) {
  Listed listed(300), reference(300);
  IServiceControl& scm = reference.scm;
  SC_HANDLE manager = scm.OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  std::vector<BYTE> buffer(kInitialQueryBufferSize);
  int selected = 7;
  const std::size_t callsBefore = listed.scm.Calls().size();
  Interleave(
      state,
      [&] {
        servicelist::RefreshRows(listed.reader, listed.slot, listed.rows, listed.window, selected);
      },
      [&] {
        for (const std::string& name : reference.names) {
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
      });
  state.counters["manager_calls_per_tick"] = benchmark::Counter(
      static_cast<double>(listed.scm.Calls().size() - callsBefore), benchmark::Counter::kAvgIterations);
  state.counters["list_writes_per_unchanged_tick"] = benchmark::Counter(
      listed.rows.Writes(), benchmark::Counter::kAvgIterations);
  state.counters["reports"] = static_cast<double>(listed.window.Errors().size());
  scm.CloseServiceHandle(manager);
}

// 100 ticked rows changed to the other of two start types, beside one open,
// lock, change, unlock and close per service. The rows are ticked again
// before each change (plain vector writes, a few hundred nanoseconds).
void BM_StartTypes_100Ticked(benchmark::State& state) {
  Listed listed(100), reference(100);
  IServiceControl& scm = reference.scm;
  SC_HANDLE manager = scm.OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  DWORD startType = SERVICE_AUTO_START, rawStartType = SERVICE_AUTO_START;
  Interleave(
      state,
      [&] {
        for (auto& row : listed.rows.rows) row.ticked = true;
        startType = startType == SERVICE_AUTO_START ? SERVICE_DEMAND_START : SERVICE_AUTO_START;
        ApplyStartTypeToTickedRows(startType, listed.slot, listed.rows, listed.window);
      },
      [&] {
        rawStartType =
            rawStartType == SERVICE_AUTO_START ? SERVICE_DEMAND_START : SERVICE_AUTO_START;
        for (const std::string& name : reference.names) {
          SC_HANDLE service = scm.OpenServiceA(manager, name.c_str(), kAccessChangeStartType);
          SC_LOCK lock = scm.LockServiceDatabase(manager);
          scm.ChangeServiceConfigA(service, SERVICE_NO_CHANGE, rawStartType, SERVICE_NO_CHANGE,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
          scm.UnlockServiceDatabase(lock);
          scm.CloseServiceHandle(service);
        }
      });
  state.counters["reports"] = static_cast<double>(listed.window.Errors().size());
  scm.CloseServiceHandle(manager);
}

BENCHMARK(BM_RefreshRows_300)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartTypes_100Ticked)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
