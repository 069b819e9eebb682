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

// A wait for a condition guarded by a TLock, and the wake-up of its
// waiters: a condition variable that Windows 2000 can run. Wait and WakeAll
// are called with the same lock entered. Waiters test their condition again
// on return, since a wake-up is no promise that it still holds.
//
// Windows: a manual-reset event that each waiter shuts before it leaves the
// lock and WakeAll opens while anyone waits. A WakeAll after a waiter left
// the lock finds it counted and opens the event, so no wake-up is lost
// between the test and the wait; a waiter only shuts the event having seen
// its condition false under the lock, after every WakeAll that could have
// made it true. Nothing calls into the system while nobody waits.
class TCondition {
 public:
  TCondition();
  ~TCondition();
  TCondition(const TCondition&) = delete;
  TCondition& operator=(const TCondition&) = delete;

  // Leaves Held, waits for a WakeAll and enters Held again.
  void Wait(TLock& Held);
  void WakeAll();

 private:
#ifdef _WIN32
  HANDLE FEvent;
  int FWaiters = 0;
#else
  std::condition_variable_any FCondition;
#endif
};
