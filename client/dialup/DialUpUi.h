// What the dial-up component needs of the user-interface thread: a wake-up
// that any thread may send, a 500 ms line-watch timer, and the message pump
// and clock that keep the window alive while a hang-up is waited for.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/WinTypes.h"

class IDialUpUi {
 public:
  virtual ~IDialUpUi() = default;
  // Called once by the component: NotifyTick runs on the user-interface
  // thread once per WakeUiThread, LineTick every 500 ms while the line timer
  // is on.
  virtual void Attach(std::function<void()> NotifyTick, std::function<void()> LineTick) = 0;
  // Any thread.
  virtual void WakeUiThread() = 0;
  virtual void SetLineTimer(bool Enabled) = 0;
  // Runs the pending messages of the calling (user-interface) thread.
  virtual void ProcessMessages() = 0;
  // Sleeps until a message arrives for the calling (user-interface) thread,
  // or Milliseconds have passed.
  virtual void WaitForMessages(DWORD Milliseconds) = 0;
  // Milliseconds since some fixed moment, wrapping like GetTickCount.
  virtual DWORD TickCount() = 0;
};
