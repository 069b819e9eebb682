#include "dialup/HandOverLock.h"

#include <new>

#ifdef _WIN32

TLock::TLock() { InitializeCriticalSection(&FSection); }
TLock::~TLock() { DeleteCriticalSection(&FSection); }
void TLock::Enter() { EnterCriticalSection(&FSection); }
void TLock::Leave() { LeaveCriticalSection(&FSection); }

TGate::TGate(bool Open) : FEvent(CreateEventA(nullptr, TRUE, Open ? TRUE : FALSE, nullptr)) {
  // Without its event the gate could not block: a waiter would spin.
  if (FEvent == nullptr) throw std::bad_alloc();
}
TGate::~TGate() { CloseHandle(FEvent); }
void TGate::Open() { SetEvent(FEvent); }
void TGate::Shut() { ResetEvent(FEvent); }
void TGate::Wait(TLock& Held) {
  Held.Leave();
  WaitForSingleObject(FEvent, INFINITE);
  Held.Enter();
}

#else

TLock::TLock() {}
TLock::~TLock() {}
void TLock::Enter() { FMutex.lock(); }
void TLock::Leave() { FMutex.unlock(); }

TGate::TGate(bool Open) : FOpen(Open) {}
TGate::~TGate() {}
void TGate::Open() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FOpen = true;
  }
  FOpened.notify_all();
}
void TGate::Shut() {
  std::lock_guard<std::mutex> lock(FMutex);
  FOpen = false;
}
void TGate::Wait(TLock& Held) {
  Held.Leave();
  {
    std::unique_lock<std::mutex> lock(FMutex);
    FOpened.wait(lock, [this] { return FOpen; });
  }
  Held.Enter();
}

#endif
