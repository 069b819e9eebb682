// The host build's threads, for the unit tests and the benchmarks.
#include "fleet/WorkerThreads.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

class CStdWorkerThreads : public IWorkerThreads {
 public:
  CStdWorkerThreads() = default;
  CStdWorkerThreads(const CStdWorkerThreads&) = delete;
  CStdWorkerThreads& operator=(const CStdWorkerThreads&) = delete;
  // Destroying a std::thread that is still joinable terminates the program, so those left are
  // detached.
  ~CStdWorkerThreads() override {
    for (auto& running : m_running) running.second.detach();
  }

  bool Start(int id, std::function<void()> task) override {
    if (m_running.size() >= static_cast<std::size_t>(kMaxWorkerThreads)) return false;
    // The thread gets its own share of the queue and no pointer to this object, which may be gone
    // when the task ends.
    std::shared_ptr<Ended> ended = m_ended;
    try {
      m_running[id] = std::thread([ended, id, task = std::move(task)]() mutable {
        try {
          task();
        } catch (...) {
        }
        // What the task holds goes before the end is told.
        task = nullptr;
        std::lock_guard<std::mutex> lock(ended->lock);
        ended->ids.push_back(id);
        ended->signal.notify_all();
      });
    } catch (const std::system_error&) {
      // The map may already hold an empty entry for id, which would count as a running thread.
      m_running.erase(id);
      return false;
    }
    return true;
  }

  int WaitAny(DWORD dwMilliseconds) override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
    std::unique_lock<std::mutex> lock(m_ended->lock);
    for (;;) {
      // Queued ends are looked at before any waiting, so a wait of 0 still picks up a thread that
      // has ended.
      while (!m_ended->ids.empty()) {
        const int id = m_ended->ids.front();
        m_ended->ids.pop_front();
        auto found = m_running.find(id);
        // An abandoned thread tells its end too; nobody waits for it.
        if (found == m_running.end()) continue;
        // Other threads can report their ends during the join, which waits for this one to leave
        // its function.
        lock.unlock();
        found->second.join();
        m_running.erase(found);
        return id;
      }
      // A wake-up that brings no usable id goes round again with the same deadline; an id that
      // came in just as time ran out is still taken.
      if (m_ended->signal.wait_until(lock, deadline) == std::cv_status::timeout &&
          m_ended->ids.empty()) {
        return -1;
      }
    }
  }

  void Abandon(int id) override {
    auto found = m_running.find(id);
    if (found == m_running.end()) return;
    found->second.detach();
    m_running.erase(found);
  }

  DWORD Now() override {
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count());
  }

 private:
  // Shared with the threads, which may outlive this object.
  struct Ended {
    std::mutex lock;
    std::condition_variable signal;
    std::deque<int> ids;
  };
  std::shared_ptr<Ended> m_ended = std::make_shared<Ended>();
  // Touched by the methods but not by the threads, so it needs no lock of its own.
  std::map<int, std::thread> m_running;
};

}  // namespace

std::unique_ptr<IWorkerThreads> MakeWorkerThreads() {
  return std::unique_ptr<IWorkerThreads>(new CStdWorkerThreads);
}

WorkerLock MakeWorkerLock() {
  auto shared = std::make_shared<std::mutex>();
  return [shared](const std::function<void()>& work) {
    // Released on a throw as well. The mutex is not recursive: work must not call the same lock
    // again.
    std::lock_guard<std::mutex> hold(*shared);
    work();
  };
}
