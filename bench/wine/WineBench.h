// What the Wine benchmark programs of the service optimizer share: a
// millisecond clock, and throw-away services of their own made and removed
// around a measurement.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

// Milliseconds from the performance counter.
inline double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// kv_throwaway_service.exe beside the running program, quoted for a
// service's command line.
inline std::string ThrowawayServiceCommand() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string self(path, length);
  return "\"" + self.substr(0, self.find_last_of('\\') + 1) + "kv_throwaway_service.exe\"";
}

// A demand-start throw-away service that is never started; false when the
// manager refuses it.
inline bool CreateThrowawayService(SC_HANDLE scm, const std::string& name) {
  SC_HANDLE made = CreateServiceA(scm, name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                                  SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                                  SERVICE_ERROR_IGNORE, ThrowawayServiceCommand().c_str(),
                                  nullptr, nullptr, nullptr, nullptr, nullptr);
  if (!made) return false;
  CloseServiceHandle(made);
  return true;
}

inline void DeleteServices(SC_HANDLE scm, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    SC_HANDLE handle = OpenServiceA(scm, name.c_str(), DELETE);
    if (handle) {
      DeleteService(handle);
      CloseServiceHandle(handle);
    }
  }
}
