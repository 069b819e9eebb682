// The main window's list logic against the system's service control
// manager and registry, timed.
//
// 1. The 500 ms refresh with 16, 100 and 300 Win32 services listed: one
//    RefreshRows tick (states from one enumeration, start types through the
//    manager only where the watched services key says they may have
//    changed) beside what the refresh did before: an open, a status query,
//    a configuration query and a close per row (targets at 300 services: at
//    most 0.05x on a tick where nothing changed, at most 0.3x on the tick
//    after another program changed a start type). List writes of the ticks
//    on which nothing changed (target: 0).
// 2. A start-type change of 100 ticked rows beside its raw calls (open,
//    lock, change, unlock, close per row; target: at most 1.1x).
// Throw-away services (never started) are created as the counts need them,
// and deleted afterwards.
//
//   kv_servicelist_bench.exe [passes]
#include "mainwindow/ServiceList.h"
#include "mainwindow/ServiceListReader.h"
#include "mainwindow/ServiceOperations.h"
#include "mainwindow/testing/RecordingServiceWindow.h"
#include "mainwindow/testing/VectorServiceRows.h"
#include "service/ServiceManager.h"
#include "service/SystemServiceControl.h"
#include "startup/RunRegistry.h"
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

// What the refresh did per tick before: every row opened and queried.
void PerRowRefresh(SC_HANDLE scm, const std::vector<std::string>& names) {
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

// A watch of the bench's own on the services key: it signals when the
// manager has written a change there, as the reader's does.
class CKeyChange {
 public:
  CKeyChange() {
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServicesKey, 0, KEY_NOTIFY, &m_key);
    m_event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  }
  ~CKeyChange() {
    RegCloseKey(m_key);
    CloseHandle(m_event);
  }
  void Arm() {
    RegNotifyChangeKeyValue(m_key, TRUE, REG_NOTIFY_CHANGE_LAST_SET, m_event, TRUE);
  }
  bool Wait() { return WaitForSingleObject(m_event, 5000) == WAIT_OBJECT_0; }

 private:
  HKEY m_key = nullptr;
  HANDLE m_event = nullptr;
};

struct TickFigures {
  int listed;
  double perRow, steady, changed;
  int writes;
};

// Ticks with the list of all Win32 services filled, beside per-row passes.
TickFigures MeasureTicks(SC_HANDLE scm, CServiceManager& manager, CSystemRunRegistry& registry,
                         const std::string& changing, int passes) {
  CServiceSlot slot(manager);
  CServiceListReader reader(manager, &registry);
  CRecordingServiceWindow window;
  CVectorServiceRows rows;
  std::string countLine;
  servicelist::FillServiceList(kCategoryAllServices, reader, slot, rows, window, &countLine);
  const std::vector<std::string> names = rows.Column(kColServiceName);
  int selected = 0;
  // The first tick after a fill looks at every service's key.
  servicelist::RefreshRows(reader, slot, rows, window, selected);
  rows.ResetWrites();

  std::vector<double> steady, perRow, changed;
  for (int i = 0; i < passes; ++i) {
    // Alternate the order so that neither side always runs warm.
    for (int side = 0; side < 2; ++side) {
      const double t0 = Now();
      if ((i + side) % 2) {
        servicelist::RefreshRows(reader, slot, rows, window, selected);
        steady.push_back(Now() - t0);
      } else {
        PerRowRefresh(scm, names);
        perRow.push_back(Now() - t0);
      }
    }
  }
  const int writes = rows.Writes();

  // Another program re-types one service; the tick after the manager wrote
  // it into the registry is timed.
  CKeyChange change;
  SC_HANDLE other = OpenServiceA(scm, changing.c_str(), SERVICE_CHANGE_CONFIG);
  for (int i = 0; i < passes; ++i) {
    change.Arm();
    ChangeServiceConfigA(other, SERVICE_NO_CHANGE,
                         i % 2 ? SERVICE_DEMAND_START : SERVICE_DISABLED, SERVICE_NO_CHANGE,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!change.Wait()) std::printf("  no change notification came\n");
    const double t0 = Now();
    servicelist::RefreshRows(reader, slot, rows, window, selected);
    changed.push_back(Now() - t0);
  }
  CloseServiceHandle(other);
  return {rows.Count(), Median(perRow), Median(steady), Median(changed), writes};
}

}  // namespace

int main(int argc, char** argv) {
  const int passes = argc > 1 ? std::max(3, std::atoi(argv[1])) : 20;
  CSystemServiceControl system;
  CSystemRunRegistry registry;
  CRecordingServiceWindow window;  // also the message boxes: none expected
  CServiceManager manager(system, window);
  if (!manager.HasManager()) {
    std::printf("service list bench: no service control manager\n");
    return 1;
  }
  SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  std::vector<ServiceEntry> existing;
  manager.EnumerateServices(kListSystemServices, &existing);
  std::vector<std::string> created;
  auto growTo = [&](std::size_t count) {
    while (existing.size() + created.size() < count) {
      char name[32];
      std::snprintf(name, sizeof name, "KvListBench%03zu", created.size());
      if (!CreateThrowawayService(scm, name)) {
        std::printf("service list bench: CreateServiceA %s failed with %lu\n", name, GetLastError());
        return false;
      }
      created.push_back(name);
    }
    return true;
  };

  std::printf("refresh tick, %d ticks each (median ms; targets at 300: steady at most 0.05x, "
              "after an outside change at most 0.3x the per-row calls):\n",
              passes);
  std::printf("  %8s %12s %12s %8s %14s %8s %12s\n", "services", "per-row", "steady", "ratio",
              "after change", "ratio", "list writes");
  for (std::size_t count : {std::size_t{16}, std::size_t{100}, std::size_t{300}}) {
    // One throw-away service at least: the one another program re-types.
    if (!growTo(std::max(count, existing.size() + 1))) break;
    const std::string changing = created.front();
    const TickFigures f = MeasureTicks(scm, manager, registry, changing, passes);
    std::printf("  %8d %12.3f %12.3f %7.3fx %14.3f %7.3fx %12d\n", f.listed, f.perRow, f.steady,
                f.steady / f.perRow, f.changed, f.changed / f.perRow, f.writes);
    if (count == 300) {
      std::printf("  at %d: steady %s, after a change %s, list writes on unchanged ticks %s\n",
                  f.listed, f.steady <= 0.05 * f.perRow ? "MET" : "MISSED",
                  f.changed <= 0.3 * f.perRow ? "MET" : "MISSED", f.writes == 0 ? "MET" : "MISSED");
    }
  }

  CServiceSlot slot(manager);
  CServiceListReader reader(manager, &registry);
  CVectorServiceRows rows;
  std::string countLine;
  servicelist::FillServiceList(kCategoryAllServices, reader, slot, rows, window, &countLine);
  const std::vector<std::string> ticked(created.begin(),
                                        created.begin() + std::min<std::size_t>(100, created.size()));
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
  std::printf("start type of %zu ticked rows, %d changes each:\n", ticked.size(), passes);
  std::printf("  ApplyStartTypes  median %8.3f ms\n  raw advapi32     median %8.3f ms\n", a, r);
  std::printf("  ratio %.3fx  (target: at most 1.1x)  %s\n", a / r, a <= 1.1 * r ? "MET" : "MISSED");
  std::printf("  failures reported: %zu\n", window.Errors().size());

  DeleteServices(scm, created);
  CloseServiceHandle(scm);
  return 0;
}
