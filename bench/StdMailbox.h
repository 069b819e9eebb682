// The hand-over as Dialnest had it before its shipped build moved to the
// win32 thread model: the one-slot mailbox of TNotifyMailbox, locked with
// std::mutex and waited on with std::condition_variable (libwinpthread's, in
// the posix-model Windows build). The win32 model has neither, and
// libwinpthread imports what Windows 2000 lacks; the hand-over benchmarks
// keep this one to measure it beside TNotifyMailbox in the same run.
#pragma once

#include "dialup/NotifyMailbox.h"

#include <condition_variable>
#include <functional>
#include <mutex>

class TStdMailbox {
 public:
  explicit TStdMailbox(std::function<void()> Wake) : FWake(std::move(Wake)) {}

  bool Put(UINT Msg, DWORD State, DWORD Error) {
    std::unique_lock<std::mutex> lock(FLock);
    FSlotFree.wait(lock, [this] { return !FPending || FClosed; });
    if (FClosed) return false;
    FPending = true;
    FSlot = TNotification{Msg, State, Error};
    FWake();
    return true;
  }
  bool Peek(TNotification& Out) const {
    std::lock_guard<std::mutex> lock(FLock);
    Out = FSlot;
    return FPending;
  }
  void Free() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FPending = false;
    }
    FSlotFree.notify_all();
  }
  void Close() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FClosed = true;
    }
    FSlotFree.notify_all();
  }

 private:
  mutable std::mutex FLock;
  std::condition_variable FSlotFree;
  std::function<void()> FWake;
  bool FClosed = false;
  bool FPending = false;
  TNotification FSlot;
};
