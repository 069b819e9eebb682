// The service manager as the main window reaches it. The calls that wait
// for a service's own program (a start, a control such as stop, and the
// pause before a deletion) can take seconds: a stop whose handler hangs
// takes the manager's whole timeout. They run on a thread of their own
// while the window's thread goes on handling its messages, so the window
// keeps painting and answering; the window is disabled meanwhile, as under
// a modal dialog, so that no second command starts on the one service slot.
// Their outcome is the same as a direct call's. Every other call passes
// straight through.
#pragma once

#include "service/ServiceControl.h"

#include <windows.h>

#include <functional>

class CResponsiveServiceControl : public IServiceControl {
 public:
  // hWindow: the window disabled while a call waits (it may be null).
  CResponsiveServiceControl(IServiceControl& system, const HWND& hWindow)
      : m_system(system), m_hWindow(hWindow) {}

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
  // These three wait with the window's messages handled.
  BOOL StartServiceA(SC_HANDLE hService, DWORD dwNumServiceArgs,
                     LPCSTR* lpServiceArgVectors) override;
  BOOL ControlService(SC_HANDLE hService, DWORD dwControl,
                      ServiceStatusRecord* lpServiceStatus) override;
  void Sleep(DWORD dwMilliseconds) override;
  BOOL DeleteService(SC_HANDLE hService) override;
  // The code of the last call, whichever thread made it.
  DWORD GetLastError() override;

 private:
  // Runs call on a thread of its own and handles the thread's messages
  // until it is done; its result and last error are those of the call.
  BOOL CallWhileAnswering(const std::function<BOOL()>& call);
  // A call made here, on the window's thread.
  template <typename Result>
  Result Direct(Result result) {
    m_bWaitedCall = false;
    return result;
  }

  IServiceControl& m_system;
  const HWND& m_hWindow;
  // Whether the last call ran on a thread of its own, and the code it left.
  bool m_bWaitedCall = false;
  DWORD m_dwWaitedError = 0;
};
