// The main window's list logic against the system's service control
// manager, timed.
//
// 1. The 500 ms refresh: one RefreshRows tick over every listed Win32
//    service beside the raw advapi32 calls it has to make (open, status
//    query, configuration query, close per row; target: at most 1.1x), and
//    the list writes of the ticks on which nothing changed (target: 0).
// 2. A start-type change of 100 ticked rows beside its raw calls (open,
//    lock, change, unlock, close per row; target: at most 1.1x).
// Throw-away services (never started) are created so that the list holds
// at least 300 services, and deleted afterwards.
//
//   kv_servicelist_bench.exe [passes]
#include "mainwindow/ServiceList.h"
#include "mainwindow/ServiceOperations.h"
#include "mainwindow/testing/RecordingServiceWindow.h"
#include "mainwindow/testing/VectorServiceRows.h"
#include "service/ServiceManager.h"
#include "service/SystemServiceControl.h"
#include "WineBench.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double Median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

void RawRefresh(SC_HANDLE scm, const std::vector<std::string>& names) {
  std::vector<BYTE> buffer(kInitialQueryBufferSize);
  for (const std::string& name : names) {
    SC_HANDLE handle = OpenServiceA(scm, name.c_str(), GENERIC_READ);
    if (!handle) continue;
    SERVICE_STATUS status;
    QueryServiceStatus(handle, &status);
    DWORD needed = 0;
    QueryServiceConfigA(handle, reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data()),
                        static_cast<DWORD>(buffer.size()), &needed);
    CloseServiceHandle(handle);
  }
}

void RawStartTypes(SC_HANDLE scm, const std::vector<std::string>& names, DWORD startType) {
  for (const std::string& name : names) {
    SC_HANDLE handle = OpenServiceA(scm, name.c_str(), SERVICE_CHANGE_CONFIG);
    if (!handle) continue;
    SC_LOCK lock = LockServiceDatabase(scm);
    ChangeServiceConfigA(handle, SERVICE_NO_CHANGE, startType, SERVICE_NO_CHANGE, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (lock) UnlockServiceDatabase(lock);
    CloseServiceHandle(handle);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int passes = argc > 1 ? std::max(3, std::atoi(argv[1])) : 20;
  CSystemServiceControl system;
  CRecordingServiceWindow window;  // also the message boxes: none expected
  CServiceManager manager(system, window);
  CServiceSlot slot(manager);
  if (!manager.HasManager()) {
    std::printf("service list bench: no service control manager\n");
    return 1;
  }
  SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  std::vector<ServiceEntry> existing;
  manager.EnumerateServices(kListSystemServices, &existing);
  std::vector<std::string> created;
  for (int i = 0; created.size() < 100 || existing.size() + created.size() < 300; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "KvListBench%03d", i);
    if (!CreateThrowawayService(scm, name)) {
      std::printf("service list bench: CreateServiceA %s failed with %lu\n", name, GetLastError());
      break;
    }
    created.push_back(name);
  }

  CVectorServiceRows rows;
  std::string countLine;
  FillServiceList(kCategoryAllServices, slot, rows, window, &countLine);
  const std::vector<std::string> names = rows.Column(kColServiceName);
  rows.ResetWrites();

  std::vector<double> ticks, raw;
  int selected = 0;
  for (int i = 0; i < passes; ++i) {
    // Alternate the order so that neither side always runs warm.
    for (int side = 0; side < 2; ++side) {
      const double t0 = Now();
      if ((i + side) % 2) {
        RefreshRows(slot, rows, window, selected);
        ticks.push_back(Now() - t0);
      } else {
        RawRefresh(scm, names);
        raw.push_back(Now() - t0);
      }
    }
  }
  const double tick = Median(ticks), rawTick = Median(raw);
  std::printf("refresh tick over %d listed services, %d ticks each:\n", rows.Count(), passes);
  std::printf("  RefreshRows   median %8.3f ms\n  raw advapi32  median %8.3f ms\n", tick, rawTick);
  std::printf("  ratio %.3fx  (target: at most 1.1x)  %s\n", tick / rawTick,
              tick <= 1.1 * rawTick ? "MET" : "MISSED");
  std::printf("  list writes on %d unchanged ticks: %d  (target: 0)  %s\n", passes, rows.Writes(),
              rows.Writes() == 0 ? "MET" : "MISSED");

  const std::vector<std::string> ticked(created.begin(), created.begin() + 100);
  std::vector<double> apply, rawApply;
  for (int i = 0; i < passes; ++i) {
    const DWORD startType = i % 2 ? SERVICE_AUTO_START : SERVICE_DEMAND_START;
    for (int side = 0; side < 2; ++side) {
      if ((i + side) % 2) {
        for (int row = 0; row < rows.Count(); ++row) {
          const std::string& name = rows.rows[static_cast<size_t>(row)].texts[kColServiceName];
          rows.rows[static_cast<size_t>(row)].ticked =
              std::find(ticked.begin(), ticked.end(), name) != ticked.end();
        }
        const double t0 = Now();
        ApplyStartTypeToTickedRows(startType, slot, rows, window);
        apply.push_back(Now() - t0);
      } else {
        const double t0 = Now();
        RawStartTypes(scm, ticked, startType);
        rawApply.push_back(Now() - t0);
      }
    }
  }
  const double a = Median(apply), r = Median(rawApply);
  std::printf("start type of 100 ticked rows, %d changes each:\n", passes);
  std::printf("  ApplyStartTypes  median %8.3f ms\n  raw advapi32     median %8.3f ms\n", a, r);
  std::printf("  ratio %.3fx  (target: at most 1.1x)  %s\n", a / r, a <= 1.1 * r ? "MET" : "MISSED");
  std::printf("  failures reported: %zu\n", window.Errors().size());

  DeleteServices(scm, created);
  CloseServiceHandle(scm);
  return 0;
}
