// Start to first paint of a program's main window: the time from just
// before CreateProcess until the window is visible and its update region is
// empty, which it is only once its first WM_PAINT has been handled (the
// system validates the region when the paint ends). Polled every
// millisecond, so a figure is late by at most about 1 ms. The program is
// ended after each run.
//
//   first_paint.exe PROGRAM WINDOW_CLASS [runs]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Search {
  DWORD process;
  const char* windowClass;
  HWND found;
};

BOOL CALLBACK FindMainWindow(HWND window, LPARAM data) {
  Search* search = reinterpret_cast<Search*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char name[64];
  if (process == search->process && GetClassNameA(window, name, sizeof name) &&
      lstrcmpA(name, search->windowClass) == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: first_paint PROGRAM WINDOW_CLASS [runs]\n");
    return 2;
  }
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
  timeBeginPeriod(1);
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER start, now;
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(argv[1], nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      std::fprintf(stderr, "cannot start %s: %lu\n", argv[1], GetLastError());
      return 1;
    }
    bool painted = false;
    double created = -1, shown = -1;
    for (int poll = 0; poll < 20000 && !painted; ++poll) {
      Search search = {process.dwProcessId, argv[2], nullptr};
      EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
      const bool visible = search.found && IsWindowVisible(search.found);
      painted = visible && !GetUpdateRect(search.found, nullptr, FALSE);
      QueryPerformanceCounter(&now);
      if (search.found && created < 0) created = Milliseconds(start, now);
      if (visible && shown < 0) shown = Milliseconds(start, now);
      if (!painted) Sleep(1);
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (!painted) {
      std::fprintf(stderr, "run %d: no painted main window of class %s\n", run, argv[2]);
      return 1;
    }
    times.push_back(Milliseconds(start, now));
    std::printf("  run %d: window created %.1f ms, visible %.1f ms, painted %.1f ms\n", run, created, shown,
                times.back());
  }
  timeEndPeriod(1);
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  std::printf("start to first paint, %d runs (the first one included): median %.1f ms  min %.1f  max %.1f  "
              "(target: at most 150 ms)  %s\n",
              runs, sorted[sorted.size() / 2], sorted.front(), sorted.back(),
              sorted[sorted.size() / 2] <= 150.0 ? "MET" : "MISSED");
  return 0;
}
