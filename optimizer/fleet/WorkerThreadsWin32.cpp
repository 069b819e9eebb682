// Win32 threads, made with the C runtime's _beginthreadex so that the
// runtime's per-thread data is set up and freed with each thread.
#include "fleet/WorkerThreads.h"

#include <windows.h>

#include <process.h>

#include <algorithm>
#include <vector>

namespace {

// Owns the task it is given and deletes it before returning, so what the task holds is freed
// before the handle signals the end.
unsigned __stdcall WorkerThreadMain(void* pParam) {
  auto* pTask = static_cast<std::function<void()>*>(pParam);
  // Nothing thrown may leave a thread procedure.
  try {
    (*pTask)();
  } catch (...) {
  }
  delete pTask;
  return 0;
}

class CWin32WorkerThreads : public IWorkerThreads {
 public:
  CWin32WorkerThreads() = default;
  CWin32WorkerThreads(const CWin32WorkerThreads&) = delete;
  CWin32WorkerThreads& operator=(const CWin32WorkerThreads&) = delete;
  // Threads still running are left to themselves.
  ~CWin32WorkerThreads() override {
    for (const Running& running : m_running) CloseHandle(running.hThread);
  }

  bool Start(int id, std::function<void()> task) override {
    // Keeps WaitAny within its array and within what WaitForMultipleObjects takes.
    if (m_running.size() >= static_cast<std::size_t>(kMaxWorkerThreads)) return false;
    // On the heap, since the new thread may read it after Start has returned.
    auto* pTask = new std::function<void()>(std::move(task));
    unsigned threadId = 0;
    const uintptr_t thread = _beginthreadex(nullptr, 0, WorkerThreadMain, pTask, 0, &threadId);
    if (thread == 0) {
      // No thread came to be, so the task is still this method's to free.
      delete pTask;
      return false;
    }
    m_running.push_back({id, reinterpret_cast<HANDLE>(thread)});
    return true;
  }

  int WaitAny(DWORD dwMilliseconds) override {
    // WaitForMultipleObjects fails on a count of 0.
    if (m_running.empty()) return -1;
    HANDLE handles[kMaxWorkerThreads];
    const DWORD count = static_cast<DWORD>(m_running.size());
    for (DWORD i = 0; i < count; ++i) handles[i] = m_running[i].hThread;
    const DWORD result = WaitForMultipleObjects(count, handles, FALSE, dwMilliseconds);
    // WAIT_TIMEOUT and WAIT_FAILED both lie above the at most 64 handle indexes, so a failed wait
    // also reads as no end.
    if (result >= WAIT_OBJECT_0 + count) return -1;
    // Copied, as the erase below removes the entry. If several threads have ended, the lowest
    // index comes first and the others stay signalled for later calls.
    const Running ended = m_running[result - WAIT_OBJECT_0];
    CloseHandle(ended.hThread);
    m_running.erase(m_running.begin() + (result - WAIT_OBJECT_0));
    return ended.id;
  }

  void Abandon(int id) override {
    auto found = std::find_if(m_running.begin(), m_running.end(),
                              [id](const Running& running) { return running.id == id; });
    if (found == m_running.end()) return;
    // Closing the handle does not stop the thread, which deletes its task itself when it ends.
    CloseHandle(found->hThread);
    m_running.erase(found);
  }

  DWORD Now() override { return GetTickCount(); }

 private:
  struct Running {
    int id;
    HANDLE hThread;
  };
  std::vector<Running> m_running;
};

}  // namespace

std::unique_ptr<IWorkerThreads> MakeWorkerThreads() {
  return std::unique_ptr<IWorkerThreads>(new CWin32WorkerThreads);
}

namespace {

// A critical section: Windows 2000 has neither SRW locks nor the C++
// library's mutex in this thread model.
struct CWorkerSection {
  // A CRITICAL_SECTION must stay where it was initialised, hence no copies and one shared object
  // for each lock.
  CWorkerSection() { InitializeCriticalSection(&section); }
  ~CWorkerSection() { DeleteCriticalSection(&section); }
  CWorkerSection(const CWorkerSection&) = delete;
  CWorkerSection& operator=(const CWorkerSection&) = delete;
  CRITICAL_SECTION section;
};

}  // namespace

WorkerLock MakeWorkerLock() {
  auto shared = std::make_shared<CWorkerSection>();
  return [shared](const std::function<void()>& work) {
    EnterCriticalSection(&shared->section);
    // The section is left on a throw too. The same thread may enter it again, as a critical
    // section is recursive.
    try {
      work();
    } catch (...) {
      LeaveCriticalSection(&shared->section);
      throw;
    }
    LeaveCriticalSection(&shared->section);
  };
}
