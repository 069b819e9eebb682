#include "dialup/NotifyMailbox.h"

bool TNotifyMailbox::Put(UINT Msg, DWORD State, DWORD Error) {
  std::unique_lock<std::mutex> lock(FLock);
  FSlotFree.wait(lock, [this] { return !FPending || FClosed; });
  if (FClosed) return false;
  FPending = true;
  FPendingMsg = Msg;
  FPendingState = State;
  FPendingError = Error;
  // Woken under the lock so that Close can promise no wake-up after it.
  FWake();
  return true;
}

bool TNotifyMailbox::Peek(TNotification& Out) const {
  std::lock_guard<std::mutex> lock(FLock);
  Out.Msg = FPendingMsg;
  Out.State = FPendingState;
  Out.Error = FPendingError;
  return FPending;
}

void TNotifyMailbox::Free() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FPending = false;
  }
  FSlotFree.notify_all();
}

void TNotifyMailbox::Close() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FClosed = true;
  }
  FSlotFree.notify_all();
}
