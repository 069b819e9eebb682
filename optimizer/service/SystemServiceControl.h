// The service control manager of the running system (Windows builds only).
#pragma once

#include "service/ServiceControl.h"

// CServiceManager keeps its IServiceControl by reference, so an object of this class has to
// outlive the manager that uses it. There are no data members: destroying the object closes no
// handle and releases no lock.
class CSystemServiceControl : public IServiceControl {
 public:
  SC_HANDLE OpenSCManagerA(LPCSTR lpMachineName, LPCSTR lpDatabaseName,
                           DWORD dwDesiredAccess) override;
  SC_HANDLE OpenServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName,
                         DWORD dwDesiredAccess) override;
  // Takes manager handles and service handles alike; each successful open needs one close.
  BOOL CloseServiceHandle(SC_HANDLE hSCObject) override;
  BOOL QueryServiceStatus(SC_HANDLE hService, ServiceStatusRecord* lpServiceStatus) override;
  BOOL QueryServiceConfigA(SC_HANDLE hService, ServiceConfigRecord* lpServiceConfig,
                           DWORD cbBufSize, LPDWORD pcbBytesNeeded) override;
  BOOL QueryServiceConfig2A(SC_HANDLE hService, DWORD dwInfoLevel, LPBYTE lpBuffer,
                            DWORD cbBufSize, LPDWORD pcbBytesNeeded) override;
  // A FALSE result with ERROR_MORE_DATA is a partial answer, not an empty one: lpServicesReturned
  // counts the entries that did arrive, and lpResumeHandle tells where to go on.
  BOOL EnumServicesStatusA(SC_HANDLE hSCManager, DWORD dwServiceType, DWORD dwServiceState,
                           EnumServiceStatusRecord* lpServices, DWORD cbBufSize,
                           LPDWORD pcbBytesNeeded, LPDWORD lpServicesReturned,
                           LPDWORD lpResumeHandle) override;
  // Without a resume handle a listing cannot be continued; a caller whose buffer was too small has
  // to ask again from the start.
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
  // Part of the interface so that callers read the code from the same object that failed,
  // whichever implementation it is.
  DWORD GetLastError() override;
  void Sleep(DWORD dwMilliseconds) override;
};
