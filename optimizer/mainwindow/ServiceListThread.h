// The service list's reads on a thread of their own, so that the window's
// thread never waits for the service control manager: the window asks for a
// fill or for refresh news, the thread reads them through a manager handle
// and a key watch of its own (CServiceListReader), keeps the answer and
// posts the window a message; the window takes the answer and writes the
// rows itself. One request is read at a time; a fill asked for while
// another request waits takes its place.
#pragma once

#include "mainwindow/ServiceListReader.h"
#include "service/ServiceControl.h"
#include "startup/RunRegistry.h"

#include <windows.h>

#include <atomic>
#include <vector>

struct ServiceListAnswer {
  unsigned nTicket = 0;  // the request's
  bool bFill = false;
  ListFill fill;
  RefreshNews news;
};

class CServiceListThread {
 public:
  // system and registry are called from the new thread only; uMessage is
  // posted to hWnd whenever an answer is ready.
  CServiceListThread(IServiceControl& system, IRunRegistry& registry, HWND hWnd, UINT uMessage);
  // Asks the thread to end, and waits until it has (a read in progress
  // stops between two services).
  ~CServiceListThread();
  CServiceListThread(const CServiceListThread&) = delete;
  CServiceListThread& operator=(const CServiceListThread&) = delete;

  // False when no thread could be made.
  bool Start();
  void RequestFill(int nCategory, unsigned nTicket);
  // Asks for news of these rows, unless a request is waiting or being read
  // (false then). bLookAtEveryKey: CServiceListReader::LookAtEveryKey first.
  bool RequestRefresh(std::vector<ListedRow> rows, bool bLookAtEveryKey, unsigned nTicket);
  // No request waiting or being read.
  bool IsIdle();
  // The answers that came since the last call, oldest first.
  std::vector<ServiceListAnswer> TakeAnswers();

 private:
  enum RequestKind { kNoRequest, kFillRequest, kRefreshRequest };
  struct Request {
    RequestKind kind = kNoRequest;
    unsigned nTicket = 0;
    int nCategory = 0;
    std::vector<ListedRow> rows;
    bool bLookAtEveryKey = false;
  };

  static DWORD WINAPI ThreadProc(LPVOID pParameter);
  void Run();

  IServiceControl& m_system;
  IRunRegistry& m_registry;
  HWND m_hWnd;
  UINT m_uMessage;
  HANDLE m_hThread = nullptr;
  HANDLE m_hWake = nullptr;
  std::atomic<bool> m_bStop{false};
  // Guarded by m_lock: the request not yet begun, whether one is being
  // read, and the answers not yet taken.
  CRITICAL_SECTION m_lock;
  Request m_request;
  bool m_bReading = false;
  std::vector<ServiceListAnswer> m_answers;
};
