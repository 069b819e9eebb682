// A door a test's worker thread waits at until the test opens it: an event
// in the Windows build, a condition variable in the host build.
#pragma once

#include "common/WinTypes.h"

#ifdef _WIN32
class CGate {
 public:
  CGate() : m_hEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~CGate() { CloseHandle(m_hEvent); }
  CGate(const CGate&) = delete;
  CGate& operator=(const CGate&) = delete;
  void Open() { SetEvent(m_hEvent); }
  // False when the door stayed shut for dwMilliseconds.
  bool Wait(DWORD dwMilliseconds) {
    return WaitForSingleObject(m_hEvent, dwMilliseconds) == WAIT_OBJECT_0;
  }

 private:
  HANDLE m_hEvent;
};
#else
#include <chrono>
#include <condition_variable>
#include <mutex>

class CGate {
 public:
  void Open() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_open = true;
    m_signal.notify_all();
  }
  bool Wait(DWORD dwMilliseconds) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_signal.wait_for(lock, std::chrono::milliseconds(dwMilliseconds),
                             [this] { return m_open; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_signal;
  bool m_open = false;
};
#endif
