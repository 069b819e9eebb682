// The one-slot hand-over of RAS notifications from the RAS thread to the
// user-interface thread. The RAS thread waits while the slot is taken, fills
// it and wakes the user-interface thread; that thread reads the slot, raises
// its event and frees it. One notification at a time, in order, none lost.
#pragma once

#include "common/WinTypes.h"
#include "dialup/HandOverLock.h"

#include <functional>

struct TNotification {
  UINT Msg = 0;
  DWORD State = 0;
  DWORD Error = 0;
};

class TNotifyMailbox {
 public:
  // Wake runs on the RAS thread after each store; it must not block.
  explicit TNotifyMailbox(std::function<void()> Wake) : FWake(std::move(Wake)) {}

  // RAS thread: waits for the slot, stores and wakes. False once closed.
  bool Put(UINT Msg, DWORD State, DWORD Error);
  // User-interface thread: the stored values, true while they are pending.
  bool Peek(TNotification& Out) const;
  // User-interface thread: frees the slot for the next notification.
  void Free();
  // Ends the hand-over: waiting and later Puts return false and Wake is
  // never called again.
  void Close();

 private:
  mutable TLock FLock;
  // Woken when the slot is freed or the hand-over closed: what Put waits for.
  TCondition FSlotFree;
  std::function<void()> FWake;
  bool FClosed = false;
  bool FPending = false;
  UINT FPendingMsg = 0;
  DWORD FPendingState = 0;
  DWORD FPendingError = 0;
};
