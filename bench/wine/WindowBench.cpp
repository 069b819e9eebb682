// Kelvane's window as a user meets it while the list refreshes, measured
// from outside the program, beside an empty dialog and beside a window that
// refreshes the way Kelvane did before (every listed service opened and
// queried every 500 ms on the window's thread).
//
//   kv_window_bench services N        at least N Win32 services in the manager
//                                      (throw-away ones named KvWindowBenchNNN)
//   kv_window_bench remove            deletes those throw-away services
//   kv_window_bench per-row-window    the window refreshed row by row: a list
//                                      of every Win32 service and a count in
//                                      static 1013 once it is filled
//   kv_window_bench hold SECONDS PROGRAM [ARGUMENTS...]
//        starts PROGRAM, waits until its window is shown (and its static 1013
//        reads something, where it has one), lets it settle, prints "ready",
//        leaves it alone for SECONDS, prints "done" and ends it (Wine's
//        process times of other processes are not kept: scripts/bench.sh
//        reads the CPU time from the host's /proc between the two lines)
//   kv_window_bench input-delay SECONDS PROGRAM [ARGUMENTS...]
//        the same start, then SendMessageTimeout(WM_NULL) to the window every
//        20 ms for SECONDS: the round trips' median, 90th and 99th percentile
//        and maximum, in milliseconds
// Figures only: nothing here passes or fails on a target; scripts/bench.sh
// puts them side by side.
#include "WineBench.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kCountId = 1013;
constexpr char kPrefix[] = "KvWindowBench";

std::vector<ENUM_SERVICE_STATUSA> Services(SC_HANDLE scm, std::vector<BYTE>& buffer) {
  DWORD needed = 0, count = 0, resume = 0;
  EnumServicesStatusA(scm, SERVICE_WIN32, SERVICE_STATE_ALL, nullptr, 0, &needed, &count, &resume);
  buffer.assign(needed + 1, 0);
  resume = 0;
  EnumServicesStatusA(scm, SERVICE_WIN32, SERVICE_STATE_ALL,
                      reinterpret_cast<ENUM_SERVICE_STATUSA*>(buffer.data()),
                      static_cast<DWORD>(buffer.size()), &needed, &count, &resume);
  const auto* entries = reinterpret_cast<const ENUM_SERVICE_STATUSA*>(buffer.data());
  return std::vector<ENUM_SERVICE_STATUSA>(entries, entries + count);
}

int MakeServices(int wanted) {
  SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  std::vector<BYTE> buffer;
  int listed = static_cast<int>(Services(scm, buffer).size());
  for (int i = 0; listed < wanted; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%03d", kPrefix, i);
    if (CreateThrowawayService(scm, name)) ++listed;
    else if (GetLastError() != ERROR_SERVICE_EXISTS) break;
  }
  CloseServiceHandle(scm);
  std::printf("%d Win32 services\n", listed);
  return listed >= wanted ? 0 : 1;
}

int RemoveServices() {
  SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  std::vector<BYTE> buffer;
  std::vector<std::string> ours;
  for (const ENUM_SERVICE_STATUSA& entry : Services(scm, buffer)) {
    if (std::strncmp(entry.lpServiceName, kPrefix, sizeof kPrefix - 1) == 0) ours.push_back(entry.lpServiceName);
  }
  DeleteServices(scm, ours);
  CloseServiceHandle(scm);
  return 0;
}

// The refresh as it was: per row an open, a status query, a configuration
// query and a close, and the row's texts written when they changed.
struct PerRowWindow {
  HWND list = nullptr;
  SC_HANDLE scm = nullptr;
  std::vector<std::string> names;
};
PerRowWindow g_window;

std::string CellText(int row, int column) {
  char text[64] = {};
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(g_window.list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

void SetCell(int row, int column, const std::string& text) {
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text.c_str());
  SendMessageA(g_window.list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
}

void RefreshRowByRow() {
  std::vector<BYTE> config(4096);
  for (size_t row = 0; row < g_window.names.size(); ++row) {
    SC_HANDLE service = OpenServiceA(g_window.scm, g_window.names[row].c_str(), GENERIC_READ);
    if (!service) continue;
    SERVICE_STATUS status = {};
    QueryServiceStatus(service, &status);
    DWORD needed = 0;
    auto* record = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(config.data());
    QueryServiceConfigA(service, record, static_cast<DWORD>(config.size()), &needed);
    CloseServiceHandle(service);
    const std::string state = std::to_string(status.dwCurrentState);
    const std::string start = std::to_string(record->dwStartType);
    const int index = static_cast<int>(row);
    if (CellText(index, 1) != state || CellText(index, 2) != start) {
      SetCell(index, 1, state);
      SetCell(index, 2, start);
    }
  }
}

LRESULT CALLBACK PerRowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      RefreshRowByRow();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

int RunPerRowWindow() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = PerRowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "KvPerRowRefresh";
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  RegisterClassA(&windowClass);
  HWND window = CreateWindowA("KvPerRowRefresh", "per-row refresh", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                              600, nullptr, nullptr, windowClass.hInstance, nullptr);
  HWND count = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 20, window,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCountId)), windowClass.hInstance,
                             nullptr);
  g_window.list = CreateWindowA(WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 20, 780, 540, window,
                                nullptr, windowClass.hInstance, nullptr);
  for (int column = 0; column < 3; ++column) {
    LVCOLUMNA heading = {LVCF_TEXT | LVCF_WIDTH, 0, 200, const_cast<char*>("column")};
    SendMessageA(g_window.list, LVM_INSERTCOLUMNA, column, reinterpret_cast<LPARAM>(&heading));
  }
  // Shown first, then filled, as Kelvane does.
  UpdateWindow(window);
  g_window.scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  std::vector<BYTE> buffer;
  SendMessageA(g_window.list, WM_SETREDRAW, FALSE, 0);
  for (const ENUM_SERVICE_STATUSA& entry : Services(g_window.scm, buffer)) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(g_window.names.size());
    item.pszText = entry.lpDisplayName ? entry.lpDisplayName : entry.lpServiceName;
    SendMessageA(g_window.list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    g_window.names.push_back(entry.lpServiceName);
  }
  RefreshRowByRow();
  SendMessageA(g_window.list, WM_SETREDRAW, TRUE, 0);
  SetWindowTextA(count, std::to_string(g_window.names.size()).c_str());
  SetTimer(window, 1, 500, nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}

struct Search {
  DWORD process;
  HWND found;
};

BOOL CALLBACK FindShownWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == search->process && IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// Starts the program and waits until its window is shown and, where it has
// a static 1013, that reads something (the list is filled).
struct Started {
  PROCESS_INFORMATION process;
  HWND window;
};

bool Start(std::string command, Started* started) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  const double t0 = Now();
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started->process)) {
    std::fprintf(stderr, "cannot start %s: %lu\n", command.c_str(), GetLastError());
    return false;
  }
  for (int poll = 0; poll < 120000; ++poll) {
    Search search = {started->process.dwProcessId, nullptr};
    EnumWindows(FindShownWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) {
      HWND count = GetDlgItem(search.found, kCountId);
      char text[128] = {};
      if (count) GetWindowTextA(count, text, sizeof text);
      if (!count || text[0]) {
        started->window = search.found;
        std::printf("shown and filled after %.0f ms\n", Now() - t0);
        std::fflush(stdout);
        return true;
      }
    }
    Sleep(1);
  }
  std::fprintf(stderr, "%s showed no filled window\n", command.c_str());
  return false;
}

void Stop(Started& started) {
  TerminateProcess(started.process.hProcess, 0);
  WaitForSingleObject(started.process.hProcess, 5000);
  CloseHandle(started.process.hThread);
  CloseHandle(started.process.hProcess);
}

int Hold(const std::string& command, int seconds) {
  Started started = {};
  if (!Start(command, &started)) return 1;
  // The fade-in and the first refresh ticks pass first.
  Sleep(2000);
  std::printf("ready\n");
  std::fflush(stdout);
  Sleep(static_cast<DWORD>(seconds) * 1000);
  DWORD code = 0;
  if (GetExitCodeProcess(started.process.hProcess, &code) && code != STILL_ACTIVE) {
    std::printf("the program ended early, exit code %lu\n", code);
  }
  std::printf("done\n");
  std::fflush(stdout);
  // The reader of "done" looks at the process before it goes.
  Sleep(1000);
  Stop(started);
  return 0;
}

int InputDelay(const std::string& command, int seconds) {
  Started started = {};
  if (!Start(command, &started)) return 1;
  Sleep(1000);
  timeBeginPeriod(1);
  std::vector<double> trips;
  const double end = Now() + seconds * 1000.0;
  while (Now() < end) {
    DWORD_PTR result = 0;
    const double t0 = Now();
    SendMessageTimeoutA(started.window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
    trips.push_back(Now() - t0);
    Sleep(20);
  }
  timeEndPeriod(1);
  Stop(started);
  std::sort(trips.begin(), trips.end());
  auto at = [&](double share) { return trips[std::min(trips.size() - 1, static_cast<size_t>(share * trips.size()))]; };
  std::printf("WM_NULL round trips, %zu: median %.3f ms  p90 %.3f  p99 %.3f  max %.3f\n", trips.size(), at(0.5),
              at(0.9), at(0.99), trips.back());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string verb = argc > 1 ? argv[1] : "";
  if (verb == "services" && argc > 2) return MakeServices(std::atoi(argv[2]));
  if (verb == "remove") return RemoveServices();
  if (verb == "per-row-window") return RunPerRowWindow();
  if ((verb == "hold" || verb == "input-delay") && argc > 3) {
    std::string command = std::string("\"") + argv[3] + "\"";
    for (int i = 4; i < argc; ++i) command += std::string(" ") + argv[i];
    return verb == "hold" ? Hold(command, std::atoi(argv[2])) : InputDelay(command, std::atoi(argv[2]));
  }
  std::fprintf(stderr, "usage: see the top of WindowBench.cpp\n");
  return 2;
}
