// The lock and the wait of the hand-over between the RAS thread and the
// user-interface thread. The shipped programs are built with the win32
// thread model, whose standard library has no std::mutex or
// std::condition_variable, and they must load on Windows 2000, which has
// neither SRW locks nor condition variables (both Vista): so a critical
// section and a manual-reset event. The host build, which has no Win32,
// gets the same behaviour from the standard library.
#pragma once

#include "common/WinTypes.h"

#ifndef _WIN32
#include <condition_variable>
#include <mutex>
#endif

// A lock that is never entered twice by the same thread.
class TLock {
 public:
  TLock();
  ~TLock();
  TLock(const TLock&) = delete;
  TLock& operator=(const TLock&) = delete;

  void Enter();
  void Leave();

 private:
#ifdef _WIN32
  CRITICAL_SECTION FSection;
#else
  std::mutex FMutex;
#endif
};

class TLockGuard {
 public:
  explicit TLockGuard(TLock& Lock) : FLock(Lock) { FLock.Enter(); }
  ~TLockGuard() { FLock.Leave(); }
  TLockGuard(const TLockGuard&) = delete;
  TLockGuard& operator=(const TLockGuard&) = delete;

 private:
  TLock& FLock;
};

// A gate that is open or shut. It is opened and shut only under the lock
// that guards the condition it stands for, and always set to match it; so a
// thread that saw the condition false under the lock and then waits cannot
// miss the change that makes it true, however many threads wait.
class TGate {
 public:
  explicit TGate(bool Open);
  ~TGate();
  TGate(const TGate&) = delete;
  TGate& operator=(const TGate&) = delete;

  void Open();
  void Shut();
  // Called with Held entered: leaves it, waits until the gate is open and
  // enters it again. The condition must be tested again on return, since
  // another thread may have shut the gate before Held was entered again.
  void Wait(TLock& Held);

 private:
#ifdef _WIN32
  HANDLE FEvent;
#else
  std::mutex FMutex;
  std::condition_variable FOpened;
  bool FOpen;
#endif
};
