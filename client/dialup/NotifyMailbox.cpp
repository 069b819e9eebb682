/*
 * Passes notifications between two threads through a single slot: Put fills it and wakes the
 * reader, Peek copies it without emptying it, and only Free lets the next Put in.
 */
#include "dialup/NotifyMailbox.h"

bool TNotifyMailbox::Put(UINT Msg, DWORD State, DWORD Error) {
  TLockGuard lock(FLock);
  while (FPending && !FClosed) FSlotFree.Wait(FLock);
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
  TLockGuard lock(FLock);
  Out.Msg = FPendingMsg;
  Out.State = FPendingState;
  Out.Error = FPendingError;
  return FPending;
}

void TNotifyMailbox::Free() {
  TLockGuard lock(FLock);
  FPending = false;
  FSlotFree.WakeAll();
}

void TNotifyMailbox::Close() {
  TLockGuard lock(FLock);
  FClosed = true;
  FSlotFree.WakeAll();
}
