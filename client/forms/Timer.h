// A timer of the user-interface thread: while enabled, OnTimer runs once per
// interval from the message loop.
#pragma once

#include <windows.h>

#include <functional>

namespace forms {

class TTimer {
public:
  TTimer() = default;
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;
  ~TTimer();

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  UINT Interval() const { return FInterval; }
  void SetInterval(UINT Milliseconds);
  std::function<void()> OnTimer;

private:
  static void CALLBACK TimerProc(HWND Window, UINT Message, UINT_PTR Id, DWORD Time);
  void Start();
  void Stop();

  bool FEnabled = false;
  UINT FInterval = 1000;
  UINT_PTR FId = 0;
};

}  // namespace forms
