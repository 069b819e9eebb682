/*
 * Runs OnTimer from system timers that have no window: Start files the object under the system's
 * id, TimerProc finds it there, and Stop removes it.
 */
#include "forms/Timer.h"

#include <map>

#include "forms/Application.h"

namespace forms {

namespace {
// Timers without a window are told apart by the id the system gives them.
std::map<UINT_PTR, TTimer*>& RunningTimers() {
  static std::map<UINT_PTR, TTimer*> Timers;
  return Timers;
}
}  // namespace

TTimer::~TTimer() { Stop(); }

void TTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  if (Value)
    Start();
  else
    Stop();
}

void TTimer::SetInterval(UINT Milliseconds) {
  FInterval = Milliseconds;
  if (FEnabled) {
    // Without a window SetTimer makes a new timer each time, so the old one is killed first.
    Stop();
    Start();
  }
}

void TTimer::Start() {
  FId = SetTimer(nullptr, 0, FInterval, TimerProc);
  if (FId) RunningTimers()[FId] = this;
}

void TTimer::Stop() {
  if (!FId) return;
  KillTimer(nullptr, FId);
  RunningTimers().erase(FId);
  FId = 0;
}

void CALLBACK TTimer::TimerProc(HWND, UINT, UINT_PTR Id, DWORD) {
  auto Found = RunningTimers().find(Id);
  // A WM_TIMER already queued can still arrive after Stop.
  if (Found == RunningTimers().end()) return;
  TTimer* Timer = Found->second;
  if (Timer->OnTimer) Application.Guard([Timer] { Timer->OnTimer(); });
}

}  // namespace forms
