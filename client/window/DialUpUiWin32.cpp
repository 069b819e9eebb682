/*
 * Ties the dial-up component to the thread that creates this object. WakeUiThread and the line
 * timer both put messages in that thread's queue; WindowProc finds the object through the window's
 * user data and runs the callback given to Attach under Application.Guard. A tick therefore runs
 * only when the thread dispatches messages, as ProcessMessages does, while WaitForMessages merely
 * waits.
 */
#include "window/DialUpUiWin32.h"

#include <windows.h>

#include "forms/Application.h"
#include "forms/WindowClass.h"

namespace {

const UINT WM_DIALUP_NOTIFY = WM_APP + 0x0D1;
const UINT_PTR LineTimerId = 1;
const UINT LineTimerInterval = 500;
const char WindowClassName[] = "DialnestDialUpWindow";

class TApplicationDialUpUi : public IDialUpUi {
 public:
  TApplicationDialUpUi() {
    forms::RegisterWindowClass(WindowClassName, &TApplicationDialUpUi::WindowProc);
    FWindow = CreateWindowExA(0, WindowClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    // Messages sent during CreateWindowExA find no pointer yet and go to DefWindowProcA.
    SetWindowLongPtrA(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~TApplicationDialUpUi() override {
    // Cleared first, so that messages sent by DestroyWindow no longer reach the object.
    // DestroyWindow works only on the thread that created the window.
    SetWindowLongPtrA(FWindow, GWLP_USERDATA, 0);
    DestroyWindow(FWindow);
  }

  void Attach(std::function<void()> NotifyTick, std::function<void()> LineTick) override {
    FNotifyTick = std::move(NotifyTick);
    FLineTick = std::move(LineTick);
  }
  void WakeUiThread() override { PostMessageA(FWindow, WM_DIALUP_NOTIFY, 0, 0); }
  void SetLineTimer(bool Enabled) override {
    if (Enabled)
      SetTimer(FWindow, LineTimerId, LineTimerInterval, nullptr);
    else
      KillTimer(FWindow, LineTimerId);
  }
  void ProcessMessages() override { forms::Application.ProcessMessages(); }
  void WaitForMessages(DWORD Milliseconds) override {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, Milliseconds, QS_ALLINPUT);
  }
  // Wraps to zero after about 49.7 days, so intervals hold only as unsigned differences.
  DWORD TickCount() override { return GetTickCount(); }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TApplicationDialUpUi*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self != nullptr) {
      if (message == WM_DIALUP_NOTIFY) {
        if (self->FNotifyTick) forms::Application.Guard(self->FNotifyTick);
        return 0;
      }
      if (message == WM_TIMER && wParam == LineTimerId) {
        if (self->FLineTick) forms::Application.Guard(self->FLineTick);
        return 0;
      }
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }

  HWND FWindow = nullptr;
  std::function<void()> FNotifyTick;
  std::function<void()> FLineTick;
};

}  // namespace

std::unique_ptr<IDialUpUi> CreateApplicationDialUpUi() {
  return std::unique_ptr<IDialUpUi>(new TApplicationDialUpUi());
}
