// An in-memory service control manager for tests. It keeps services with
// their configuration and state, hands out handles with access rights,
// checks them like the system does, lays out its records in the caller's
// buffer, and produces the system's error codes from the situations that
// cause them (unknown name, disabled service, running dependents, missing
// rights, ...). Any call can also be made to fail once with a chosen code.
// Services change state at once: there are no pending states unless a test
// sets one.
#pragma once

#include "service/ServiceControl.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct FakeService {
  std::string name;
  std::string displayName;
  DWORD serviceType = SERVICE_WIN32_OWN_PROCESS;
  DWORD startType = SERVICE_DEMAND_START;
  DWORD state = SERVICE_STOPPED;
  DWORD controlsAccepted = SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_PAUSE_CONTINUE;
  std::string binaryPath;
  std::string loadOrderGroup;
  std::string account = "LocalSystem";
  std::vector<std::string> dependencies;
  bool hasDescription = false;  // false: the description pointer is null
  std::string description;
  bool deniesAccess = false;       // every open is refused with 5
  bool startTimesOut = false;      // a start answers 1053
  bool markedForDelete = false;
  // Enumerations and the configuration give a null display name, as Wine's
  // manager does for a service created without one.
  bool nullDisplayName = false;
};

class CFakeServiceControl : public IServiceControl {
 public:
  // Adds a service at the end of the enumeration order. The reference is
  // valid until the next service is added.
  FakeService& AddService(const FakeService& service);
  // The service of that name (case-insensitive), or null.
  FakeService* Find(const std::string& name);

  // False: OpenSCManagerA fails with ERROR_ACCESS_DENIED.
  void SetManagerAvailable(bool available) { m_managerAvailable = available; }
  // True: starts and controls fail with ERROR_SHUTDOWN_IN_PROGRESS.
  void SetShuttingDown(bool shuttingDown) { m_shuttingDown = shuttingDown; }
  // The next call of the named function (for example "ChangeServiceConfigA")
  // fails with code, without doing anything.
  void FailNext(const std::string& function, DWORD code);
  // Runs action when the named function is next called, before it does its
  // work: the system changing between two calls of a caller.
  void BeforeNext(const std::string& function, std::function<void()> action);

  // Names of the functions called, in order.
  const std::vector<std::string>& Calls() const { return m_calls; }
  int CallCount(const std::string& function) const;
  bool DatabaseLocked() const { return m_lock != 0; }
  DWORD SleptMilliseconds() const { return m_slept; }
  // Handles opened and not yet closed, the manager's included.
  std::size_t OpenHandleCount() const { return m_handles.size(); }
  // The buffer size of every EnumServicesStatusA call, in order.
  const std::vector<DWORD>& EnumerationBufferSizes() const { return m_enumerationSizes; }

  SC_HANDLE OpenSCManagerA(LPCSTR lpMachineName, LPCSTR lpDatabaseName,
                           DWORD dwDesiredAccess) override;
  SC_HANDLE OpenServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName,
                         DWORD dwDesiredAccess) override;
  BOOL CloseServiceHandle(SC_HANDLE hSCObject) override;
  BOOL QueryServiceStatus(SC_HANDLE hService, ServiceStatusRecord* lpServiceStatus) override;
  BOOL QueryServiceConfigA(SC_HANDLE hService, ServiceConfigRecord* lpServiceConfig,
                           DWORD cbBufSize, LPDWORD pcbBytesNeeded) override;
  BOOL QueryServiceConfig2A(SC_HANDLE hService, DWORD dwInfoLevel, LPBYTE lpBuffer,
                            DWORD cbBufSize, LPDWORD pcbBytesNeeded) override;
  BOOL EnumServicesStatusA(SC_HANDLE hSCManager, DWORD dwServiceType, DWORD dwServiceState,
                           EnumServiceStatusRecord* lpServices, DWORD cbBufSize,
                           LPDWORD pcbBytesNeeded, LPDWORD lpServicesReturned,
                           LPDWORD lpResumeHandle) override;
  BOOL EnumDependentServicesA(SC_HANDLE hService, DWORD dwServiceState,
                              EnumServiceStatusRecord* lpServices, DWORD cbBufSize,
                              LPDWORD pcbBytesNeeded, LPDWORD lpServicesReturned) override;
  SC_LOCK LockServiceDatabase(SC_HANDLE hSCManager) override;
  BOOL ChangeServiceConfigA(SC_HANDLE hService, DWORD dwServiceType, DWORD dwStartType,
                            DWORD dwErrorControl, LPCSTR lpBinaryPathName,
                            LPCSTR lpLoadOrderGroup, LPDWORD lpdwTagId, LPCSTR lpDependencies,
                            LPCSTR lpServiceStartName, LPCSTR lpPassword,
                            LPCSTR lpDisplayName) override;
  BOOL UnlockServiceDatabase(SC_LOCK ScLock) override;
  BOOL StartServiceA(SC_HANDLE hService, DWORD dwNumServiceArgs,
                     LPCSTR* lpServiceArgVectors) override;
  BOOL ControlService(SC_HANDLE hService, DWORD dwControl,
                      ServiceStatusRecord* lpServiceStatus) override;
  BOOL DeleteService(SC_HANDLE hService) override;
  DWORD GetLastError() override { return m_lastError; }
  void Sleep(DWORD dwMilliseconds) override;

 private:
  struct Handle {
    bool manager;
    std::string service;
    DWORD access;
  };

  // Records the call; true when an injected failure answers it.
  bool Enter(const char* function);
  BOOL Fail(DWORD code);
  Handle* FindHandle(SC_HANDLE handle, bool manager);
  // The service behind a service handle holding all of the rights in need;
  // null with the last error set otherwise.
  FakeService* ServiceFor(SC_HANDLE handle, DWORD need);
  bool HasRunningDependents(const FakeService& service) const;
  std::vector<const FakeService*> DependentsOf(const FakeService& service) const;
  BOOL WriteEntries(const std::vector<const FakeService*>& services, DWORD first,
                    EnumServiceStatusRecord* buffer, DWORD cbBufSize, LPDWORD needed,
                    LPDWORD returned, DWORD* next);
  void FillStatus(const FakeService& service, ServiceStatusRecord* status) const;
  void RemoveIfUnused(const std::string& name);

  std::vector<FakeService> m_services;
  std::map<std::uintptr_t, Handle> m_handles;
  std::uintptr_t m_nextHandle = 0x100;
  std::uintptr_t m_lock = 0;
  std::map<std::string, std::vector<DWORD>> m_failures;
  std::map<std::string, std::vector<std::function<void()>>> m_actions;
  std::vector<std::string> m_calls;
  std::vector<DWORD> m_enumerationSizes;
  DWORD m_lastError = 0;
  DWORD m_slept = 0;
  bool m_managerAvailable = true;
  bool m_shuttingDown = false;
};
