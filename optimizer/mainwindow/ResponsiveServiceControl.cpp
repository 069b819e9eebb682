/*
 * Forwards service calls to another IServiceControl by one of two routes, which differ in the
 * thread used and in where the error code is kept. StartServiceA, ControlService and Sleep go
 * through CallWhileAnswering, which hands the call to a new thread and dispatches messages until
 * it ends; the other service calls go through Direct. Windows keeps the last error per thread, so
 * the worker reads it itself, and m_bWaitedCall tells GetLastError whether to return that stored
 * code or ask the system object. A new method needs one of these routes, or GetLastError may
 * answer for an earlier call.
 */
#include "mainwindow/ResponsiveServiceControl.h"

namespace {

// Lives on the stack of CallWhileAnswering and is shared with the worker by pointer. It needs no
// lock, because result and error are read after the thread has ended.
struct WaitedCall {
  const std::function<BOOL()>* call;
  IServiceControl* system;
  BOOL result;
  DWORD error;
};

// The thread of one waited call: its result and, on the same thread, its code.
DWORD WINAPI RunWaitedCall(LPVOID pParameter) {
  auto* waited = static_cast<WaitedCall*>(pParameter);
  waited->result = (*waited->call)();
  // Has to follow the call directly and on this thread: the window's thread cannot see this
  // thread's last error, and another call in between could replace it.
  waited->error = waited->system->GetLastError();
  return 0;
}

// Dispatches the messages that are waiting. A quit request is kept
// (*pQuit, *pQuitCode) for the loop that runs the program.
void DispatchWaitingMessages(bool* pQuit, WPARAM* pQuitCode) {
  MSG msg;
  // Empties the queue instead of taking one message, since MsgWaitForMultipleObjects does not wake
  // again for input that a peek has already seen.
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      *pQuit = true;
      *pQuitCode = msg.wParam;
      // Messages behind the quit are still dispatched. A second quit would overwrite the code of
      // the first.
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

}  // namespace

BOOL CResponsiveServiceControl::CallWhileAnswering(const std::function<BOOL()>& call) {
  WaitedCall waited = {&call, &m_system, FALSE, 0};
  HANDLE hThread = ::CreateThread(nullptr, 0, RunWaitedCall, &waited, 0, nullptr);
  if (!hThread) {
    // No thread to be had: the call is made here, as it would be without us.
    RunWaitedCall(&waited);
  } else {
    // A copy, because m_hWindow refers to the owner's variable, which a dispatched message could
    // change; the window enabled at the end has to be the one disabled here.
    const HWND hWindow = m_hWindow;
    // A window that is already disabled, by a modal dialog or an outer wait, stays that way
    // afterwards: whoever disabled it enables it again.
    const bool bDisable = hWindow && ::IsWindowEnabled(hWindow);
    const HWND hFocus = ::GetFocus();
    if (bDisable) ::EnableWindow(hWindow, FALSE);
    bool bQuit = false;
    WPARAM nQuitCode = 0;
    for (;;) {
      // With one handle, WAIT_OBJECT_0 means the thread has ended and WAIT_OBJECT_0 + 1 means
      // messages have arrived.
      const DWORD dwWait = ::MsgWaitForMultipleObjects(1, &hThread, FALSE, INFINITE, QS_ALLINPUT);
      if (dwWait == WAIT_OBJECT_0) break;
      // A failed wait gives up on messages but not on the thread, which still uses waited and the
      // caller's arguments.
      if (dwWait != WAIT_OBJECT_0 + 1) {
        ::WaitForSingleObject(hThread, INFINITE);
        break;
      }
      DispatchWaitingMessages(&bQuit, &nQuitCode);
    }
    ::CloseHandle(hThread);
    if (bDisable) {
      ::EnableWindow(hWindow, TRUE);
      // Disabling took the focus away; it goes back unless the user has
      // gone to another window meanwhile.
      if (hFocus && ::IsWindow(hFocus) && ::GetActiveWindow() == hWindow) ::SetFocus(hFocus);
    }
    // The request to end belongs to the loop that runs the program.
    if (bQuit) ::PostQuitMessage(static_cast<int>(nQuitCode));
  }
  // Set after the wait, since a message dispatched meanwhile may have made calls through this
  // object and left their outcome in these fields.
  m_bWaitedCall = true;
  m_dwWaitedError = waited.error;
  return waited.result;
}

SC_HANDLE CResponsiveServiceControl::OpenSCManagerA(LPCSTR lpMachineName, LPCSTR lpDatabaseName,
                                                    DWORD dwDesiredAccess) {
  // The argument is evaluated before Direct clears m_bWaitedCall, and clearing a flag leaves this
  // thread's last error as the call set it.
  return Direct(m_system.OpenSCManagerA(lpMachineName, lpDatabaseName, dwDesiredAccess));
}

SC_HANDLE CResponsiveServiceControl::OpenServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName,
                                                  DWORD dwDesiredAccess) {
  return Direct(m_system.OpenServiceA(hSCManager, lpServiceName, dwDesiredAccess));
}

BOOL CResponsiveServiceControl::CloseServiceHandle(SC_HANDLE hSCObject) {
  return Direct(m_system.CloseServiceHandle(hSCObject));
}

BOOL CResponsiveServiceControl::QueryServiceStatus(SC_HANDLE hService,
                                                   ServiceStatusRecord* lpServiceStatus) {
  return Direct(m_system.QueryServiceStatus(hService, lpServiceStatus));
}

BOOL CResponsiveServiceControl::QueryServiceConfigA(SC_HANDLE hService,
                                                    ServiceConfigRecord* lpServiceConfig,
                                                    DWORD cbBufSize, LPDWORD pcbBytesNeeded) {
  return Direct(m_system.QueryServiceConfigA(hService, lpServiceConfig, cbBufSize, pcbBytesNeeded));
}

BOOL CResponsiveServiceControl::QueryServiceConfig2A(SC_HANDLE hService, DWORD dwInfoLevel,
                                                     LPBYTE lpBuffer, DWORD cbBufSize,
                                                     LPDWORD pcbBytesNeeded) {
  return Direct(m_system.QueryServiceConfig2A(hService, dwInfoLevel, lpBuffer, cbBufSize, pcbBytesNeeded));
}

BOOL CResponsiveServiceControl::EnumServicesStatusA(SC_HANDLE hSCManager, DWORD dwServiceType,
                                                    DWORD dwServiceState,
                                                    EnumServiceStatusRecord* lpServices,
                                                    DWORD cbBufSize, LPDWORD pcbBytesNeeded,
                                                    LPDWORD lpServicesReturned,
                                                    LPDWORD lpResumeHandle) {
  return Direct(m_system.EnumServicesStatusA(hSCManager, dwServiceType, dwServiceState, lpServices,
                                             cbBufSize, pcbBytesNeeded, lpServicesReturned,
                                             lpResumeHandle));
}

BOOL CResponsiveServiceControl::EnumDependentServicesA(SC_HANDLE hService, DWORD dwServiceState,
                                                       EnumServiceStatusRecord* lpServices,
                                                       DWORD cbBufSize, LPDWORD pcbBytesNeeded,
                                                       LPDWORD lpServicesReturned) {
  return Direct(m_system.EnumDependentServicesA(hService, dwServiceState, lpServices, cbBufSize,
                                                pcbBytesNeeded, lpServicesReturned));
}

SC_LOCK CResponsiveServiceControl::LockServiceDatabase(SC_HANDLE hSCManager) {
  return Direct(m_system.LockServiceDatabase(hSCManager));
}

BOOL CResponsiveServiceControl::ChangeServiceConfigA(
    SC_HANDLE hService, DWORD dwServiceType, DWORD dwStartType, DWORD dwErrorControl,
    LPCSTR lpBinaryPathName, LPCSTR lpLoadOrderGroup, LPDWORD lpdwTagId, LPCSTR lpDependencies,
    LPCSTR lpServiceStartName, LPCSTR lpPassword, LPCSTR lpDisplayName) {
  return Direct(m_system.ChangeServiceConfigA(hService, dwServiceType, dwStartType, dwErrorControl,
                                              lpBinaryPathName, lpLoadOrderGroup, lpdwTagId,
                                              lpDependencies, lpServiceStartName, lpPassword,
                                              lpDisplayName));
}

BOOL CResponsiveServiceControl::UnlockServiceDatabase(SC_LOCK ScLock) {
  return Direct(m_system.UnlockServiceDatabase(ScLock));
}

BOOL CResponsiveServiceControl::StartServiceA(SC_HANDLE hService, DWORD dwNumServiceArgs,
                                              LPCSTR* lpServiceArgVectors) {
  // Capturing by reference works because CallWhileAnswering does not return before the thread is
  // done with the arguments.
  return CallWhileAnswering(
      [&] { return m_system.StartServiceA(hService, dwNumServiceArgs, lpServiceArgVectors); });
}

BOOL CResponsiveServiceControl::ControlService(SC_HANDLE hService, DWORD dwControl,
                                               ServiceStatusRecord* lpServiceStatus) {
  return CallWhileAnswering([&] { return m_system.ControlService(hService, dwControl, lpServiceStatus); });
}

void CResponsiveServiceControl::Sleep(DWORD dwMilliseconds) {
  // The TRUE merely fits the signature and is dropped. A pause counts as the last call too, so the
  // code of an earlier failure has to be read before it.
  CallWhileAnswering([&] {
    m_system.Sleep(dwMilliseconds);
    return TRUE;
  });
}

BOOL CResponsiveServiceControl::DeleteService(SC_HANDLE hService) {
  return Direct(m_system.DeleteService(hService));
}

// If StartServiceA fails with 1056 on its thread, this returns the stored 1056 until the next
// Direct call hands the question back to m_system.
DWORD CResponsiveServiceControl::GetLastError() {
  return m_bWaitedCall ? m_dwWaitedError : m_system.GetLastError();
}
