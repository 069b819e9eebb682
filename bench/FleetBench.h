// Fifty machines at eight at once beside the same fifty one at a time, for
// the native and the Wine benchmark alike. Each machine is an in-memory
// service control manager holding the knowledge base's services, whose
// open answers after a delay of the machine's own (20 to 200 ms: a network
// and a busy target); the work is profile 5 applied through CServiceManager.
// The threads are the build's own: std::thread natively, _beginthreadex
// and WaitForMultipleObjects under Wine. Target: at most 0.2x.
#pragma once

#include "fleet/FleetRun.h"
#include "framework/testing/FakeMessageBox.h"
#include "knowledge/StartTypeApply.h"
#include "service/testing/FakeServiceControl.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
inline void WaitMilliseconds(DWORD milliseconds) { Sleep(milliseconds); }
#else
#include <thread>
inline void WaitMilliseconds(DWORD milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
#endif

constexpr int kFleetBenchMachines = 50;

// The chosen delays: spread over 20 to 200 ms, in no order.
inline DWORD FleetBenchDelay(int machine) { return 20 + static_cast<DWORD>(machine * 67 % 181); }

struct FleetBenchResult {
  double milliseconds = 0;
  int machinesDone = 0;
  int servicesSet = 0;
};

// One run over fresh machines at the given number at once.
inline FleetBenchResult RunFleetBench(int parallel) {
  std::vector<std::string> machines;
  std::map<std::string, std::shared_ptr<CFakeServiceControl>> systems;
  for (int i = 0; i < kFleetBenchMachines; ++i) {
    const std::string name = "PC" + std::to_string(i);
    machines.push_back(name);
    auto scm = std::make_shared<CFakeServiceControl>();
    for (UINT id = IDS_FIRST_SERVICE_ADVICE; id <= IDS_LAST_SERVICE_ADVICE; ++id) {
      ServiceAdviceRecord record;
      if (!ServiceAdviceRecord::Load(id, record) || scm->Find(record.ServiceName())) continue;
      FakeService service;
      service.name = record.ServiceName();
      scm->AddService(service);
    }
    const DWORD delay = FleetBenchDelay(i);
    scm->BeforeNext("OpenSCManagerA", [delay] { WaitMilliseconds(delay); });
    systems[name] = scm;
  }
  MachineWork work = [systems](const std::string& machine, const MachineLineWriter&) {
    CFakeMessageBox boxes;
    CServiceManager manager(*systems.at(machine), boxes, machine);
    struct Count : IStartTypeObserver {
      StartTypeTally tally;
      void OnOutcome(const StartTypeOutcome& outcome) override { tally.Add(outcome); }
    } count;
    apply::ApplyProfile(manager, 5, count);
    MachineOutcome outcome;
    outcome.applied = count.tally.applied;
    return outcome;
  };
  std::unique_ptr<IWorkerThreads> threads = MakeWorkerThreads();
  FleetOptions options;
  options.parallel = parallel;
  FleetBenchResult result;
  const auto start = std::chrono::steady_clock::now();
  const std::vector<MachineRun> runs =
      RunOnMachines(machines, work, options, *threads, [](const MachineRun&) {});
  result.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  for (const MachineRun& run : runs) {
    result.machinesDone += run.end == MachineEnd::Finished;
    result.servicesSet += run.outcome.applied;
  }
  return result;
}
