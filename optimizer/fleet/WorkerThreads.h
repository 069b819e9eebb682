// Threads for work on many machines at once: each task on a thread of its
// own, waited for with a time limit, and given up on when it takes too
// long. The Windows build makes them with _beginthreadex and waits with
// WaitForMultipleObjects; the host build, which the unit tests run on, with
// the C++ library's threads.
#pragma once

#include "common/WinTypes.h"

#include <functional>
#include <memory>

// At most this many threads are waited for at once: the number of handles
// WaitForMultipleObjects takes.
constexpr int kMaxWorkerThreads = 64;

class IWorkerThreads {
 public:
  virtual ~IWorkerThreads() = default;
  // Runs task on a new thread known by id. False when no thread could be
  // made; the task is then not run. A task that throws ends its thread.
  virtual bool Start(int id, std::function<void()> task) = 0;
  // Waits at most dwMilliseconds for a started thread to end: its id, or -1
  // when none ended in time. Each thread is reported once; everything its
  // task wrote is then there to read.
  virtual int WaitAny(DWORD dwMilliseconds) = 0;
  // Stops waiting for thread id. The thread runs on by itself, holding what
  // its task holds, and ends with the process if not before: a task must
  // therefore own everything it touches.
  virtual void Abandon(int id) = 0;
  // Milliseconds on a clock that only goes forward (it wraps: subtract).
  virtual DWORD Now() = 0;
};

// The threads of the build: Win32 threads in the Windows build.
std::unique_ptr<IWorkerThreads> MakeWorkerThreads();

// Runs work holding a lock that every copy of it shares: for what the
// threads' tasks must not do at once. The lock lives as long as its last
// copy, so a task given up on may keep it. What work throws passes on with
// the lock left.
using WorkerLock = std::function<void(const std::function<void()>& work)>;
WorkerLock MakeWorkerLock();
