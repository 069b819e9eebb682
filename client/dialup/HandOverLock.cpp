/*
 * Provides the lock and the wait that the notification hand-over blocks on, with one version for
 * Windows and one built on the standard library.
 */
#include "dialup/HandOverLock.h"

#include <new>

#ifdef _WIN32

TLock::TLock() { InitializeCriticalSection(&FSection); }
TLock::~TLock() { DeleteCriticalSection(&FSection); }
void TLock::Enter() { EnterCriticalSection(&FSection); }
void TLock::Leave() { LeaveCriticalSection(&FSection); }

TCondition::TCondition() : FEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
  // Without its event a waiter could not block, only spin.
  if (FEvent == nullptr) throw std::bad_alloc();
}
TCondition::~TCondition() { CloseHandle(FEvent); }

void TCondition::Wait(TLock& Held) {
  ResetEvent(FEvent);
  ++FWaiters;
  Held.Leave();
  // There is no time limit: a waiter stays here until some WakeAll opens the event.
  WaitForSingleObject(FEvent, INFINITE);
  Held.Enter();
  --FWaiters;
}

void TCondition::WakeAll() {
  if (FWaiters > 0) SetEvent(FEvent);
}

#else

TLock::TLock() {}
TLock::~TLock() {}
// Entering twice on one thread is an error with std::mutex, though a critical section would allow
// it.
void TLock::Enter() { FMutex.lock(); }
void TLock::Leave() { FMutex.unlock(); }

TCondition::TCondition() {}
TCondition::~TCondition() {}

void TCondition::Wait(TLock& Held) {
  struct TLockable {
    TLock& Lock;
    void lock() { Lock.Enter(); }
    void unlock() { Lock.Leave(); }
  } lockable{Held};
  FCondition.wait(lockable);
}

void TCondition::WakeAll() { FCondition.notify_all(); }

#endif
