/*
 * Passes work to one worker thread through a single request slot and a queue of answers, both
 * guarded by m_lock. Requests fill the slot and set m_hWake; Run empties it, reads with the lock
 * released, queues the answer and then posts the message. Start must come before any request,
 * because it makes the event that requests set.
 */
#include "mainwindow/ServiceListThread.h"

#include "service/ServiceManager.h"

#include <utility>

namespace {

// The thread's manager shows nothing: what it fails at reaches the window
// as the codes of its answers, and the window's own manager has shown its
// messages already.
class CNoMessageBox : public IMessageBoxApi {
 public:
  int MessageBoxA(HWND, LPCSTR, LPCSTR, UINT) override { return IDOK; }
};

// Holds a critical section for a scope.
class CLock {
 public:
  explicit CLock(CRITICAL_SECTION& lock) : m_lock(lock) { ::EnterCriticalSection(&m_lock); }
  ~CLock() { ::LeaveCriticalSection(&m_lock); }
  CLock(const CLock&) = delete;
  CLock& operator=(const CLock&) = delete;

 private:
  CRITICAL_SECTION& m_lock;
};

}  // namespace

CServiceListThread::CServiceListThread(IServiceControl& system, IRunRegistry& registry,
                                       HWND hWnd, UINT uMessage)
    : m_system(system), m_registry(registry), m_hWnd(hWnd), m_uMessage(uMessage) {
  ::InitializeCriticalSection(&m_lock);
}

CServiceListThread::~CServiceListThread() {
  if (m_hThread) {
    // Set before the wake event, so that the woken thread finds it. The handles and the lock may
    // go only after the wait, as Run uses them to its end.
    m_bStop = true;
    ::SetEvent(m_hWake);
    ::WaitForSingleObject(m_hThread, INFINITE);
    ::CloseHandle(m_hThread);
  }
  if (m_hWake) ::CloseHandle(m_hWake);
  ::DeleteCriticalSection(&m_lock);
}

bool CServiceListThread::Start() {
  m_hWake = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (!m_hWake) return false;
  DWORD dwThreadId = 0;
  m_hThread = ::CreateThread(nullptr, 0, &CServiceListThread::ThreadProc, this, 0, &dwThreadId);
  return m_hThread != nullptr;
}

// Overwrites the waiting request but does not interrupt a read under way: with refresh 4 being
// read, a fill with ticket 5 leaves both answers to come, 4 first, and nTicket tells them apart.
void CServiceListThread::RequestFill(int nCategory, unsigned nTicket) {
  {
    CLock lock(m_lock);
    m_request = Request();
    m_request.kind = kFillRequest;
    m_request.nTicket = nTicket;
    m_request.nCategory = nCategory;
  }
  ::SetEvent(m_hWake);
}

bool CServiceListThread::RequestRefresh(std::vector<ListedRow> rows, bool bLookAtEveryKey,
                                        unsigned nTicket) {
  {
    CLock lock(m_lock);
    if (m_bReading || m_request.kind != kNoRequest) return false;
    m_request.kind = kRefreshRequest;
    m_request.nTicket = nTicket;
    m_request.rows = std::move(rows);
    m_request.bLookAtEveryKey = bLookAtEveryKey;
  }
  ::SetEvent(m_hWake);
  return true;
}

bool CServiceListThread::IsIdle() {
  CLock lock(m_lock);
  return !m_bReading && m_request.kind == kNoRequest;
}

std::vector<ServiceListAnswer> CServiceListThread::TakeAnswers() {
  std::vector<ServiceListAnswer> answers;
  CLock lock(m_lock);
  answers.swap(m_answers);
  return answers;
}

DWORD WINAPI CServiceListThread::ThreadProc(LPVOID pParameter) {
  static_cast<CServiceListThread*>(pParameter)->Run();
  return 0;
}

void CServiceListThread::Run() {
  // The manager handle and the key watch belong to this thread: Windows
  // 2000 and XP end a change notification with the thread that asked.
  CNoMessageBox noMessages;
  CServiceManager manager(m_system, noMessages);
  CServiceListReader reader(manager, &m_registry);
  reader.SetStopFlag(&m_bStop);
  while (!m_bStop) {
    ::WaitForSingleObject(m_hWake, INFINITE);
    // Several SetEvent calls before a wait collapse into one wake-up, so the slot is emptied until
    // nothing waits, not once per wake-up.
    for (;;) {
      Request request;
      {
        CLock lock(m_lock);
        if (m_bStop || m_request.kind == kNoRequest) break;
        request = std::move(m_request);
        m_request = Request();
        // Set under the same lock that empties the slot, so IsIdle cannot see a gap between
        // waiting and being read.
        m_bReading = true;
      }
      ServiceListAnswer answer;
      answer.nTicket = request.nTicket;
      answer.bFill = request.kind == kFillRequest;
      if (answer.bFill) {
        answer.fill = reader.ReadFill(request.nCategory);
      } else {
        if (request.bLookAtEveryKey) reader.LookAtEveryKey();
        answer.news = reader.ReadRefresh(request.rows);
      }
      {
        CLock lock(m_lock);
        m_bReading = false;
        // A read cut short by the stop flag is incomplete, so its answer is dropped.
        if (!m_bStop) m_answers.push_back(std::move(answer));
      }
      ::PostMessageA(m_hWnd, m_uMessage, 0, 0);
    }
  }
}
