/*
 * Implements the user-interface side of the dial-up component with a hidden message-only window.
 * Wake-ups from other threads are posted to it and line ticks reach it as WM_TIMER, so WindowProc
 * runs both callbacks on the thread that created the window. That thread must therefore create and
 * destroy the object and run a message loop. Exceptions from the callbacks end in ReportError.
 */
#include "dialup/DialUp.h"
#include "net/GetOSVersion.h"
#include "settings/RegistryApi.h"

#include <exception>

namespace {

const UINT WM_DIALUP_NOTIFY = WM_APP + 0x0D1;
const UINT_PTR LineTimerId = 1;
const UINT LineTimerInterval = 500;
const char WindowClassName[] = "DialnestDialUpWindow";

std::function<void(const std::string&)>& ErrorReport() {
  // A local static is built at first use, so a report can be set or read during start-up whatever
  // the order of static construction.
  static std::function<void(const std::string&)> report;
  return report;
}

void ReportError(const std::string& message) {
  if (ErrorReport())
    ErrorReport()(message);
  else
    MessageBoxA(nullptr, message.c_str(), "错误提示", MB_OK | MB_ICONWARNING);
}

class TWin32DialUpUi : public IDialUpUi {
 public:
  TWin32DialUpUi() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &TWin32DialUpUi::WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = WindowClassName;
    RegisterClassA(&wc);  // fails harmlessly when already registered
    FWindow = CreateWindowExA(0, WindowClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    // Messages sent while the window is being created still find no object here and go to
    // DefWindowProcA.
    SetWindowLongPtrA(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~TWin32DialUpUi() override {
    // Cleared first, so messages sent during DestroyWindow no longer reach this object.
    SetWindowLongPtrA(FWindow, GWLP_USERDATA, 0);
    DestroyWindow(FWindow);
  }

  void Attach(std::function<void()> NotifyTick, std::function<void()> LineTick) override {
    FNotifyTick = std::move(NotifyTick);
    FLineTick = std::move(LineTick);
  }
  // Posting returns without waiting for the window's thread. The mailbox calls this with its lock
  // held, so a sending call could deadlock with a user-interface thread that wants that lock.
  void WakeUiThread() override { PostMessageA(FWindow, WM_DIALUP_NOTIFY, 0, 0); }
  void SetLineTimer(bool Enabled) override {
    if (Enabled)
      SetTimer(FWindow, LineTimerId, LineTimerInterval, nullptr);
    else
      KillTimer(FWindow, LineTimerId);
  }
  void ProcessMessages() override {
    MSG msg;
    // The null window takes in messages for all windows of the thread, so any of the program's
    // handlers may run inside this call.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Left for the application's own loop to end on.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  void YieldTimeSlice() override { Sleep(0); }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TWin32DialUpUi*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self != nullptr) {
      if (message == WM_DIALUP_NOTIFY) {
        self->Run(self->FNotifyTick);
        return 0;
      }
      if (message == WM_TIMER && wParam == LineTimerId) {
        self->Run(self->FLineTick);
        return 0;
      }
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }

  // No exception may cross back into Windows.
  static void Run(const std::function<void()>& tick) {
    if (!tick) return;
    try {
      tick();
    } catch (const std::exception& e) {
      ReportError(e.what());
    } catch (...) {
      ReportError("Unknown error");
    }
  }

  HWND FWindow = nullptr;
  std::function<void()> FNotifyTick;
  std::function<void()> FLineTick;
};

DWORD RunningPlatformId() {
  TOSVersionInfoExA info;
  // When the version cannot be read, the system is taken for an NT one.
  if (!FetchVersionInfo(SystemVersionApi(), info)) return VER_PLATFORM_WIN32_NT;
  return info.dwPlatformId;
}

}  // namespace

std::unique_ptr<IDialUpUi> CreateWin32DialUpUi() { return std::unique_ptr<IDialUpUi>(new TWin32DialUpUi()); }

void SetDialUpErrorReport(std::function<void(const std::string& Message)> Report) {
  // An empty Report brings back the message box.
  ErrorReport() = std::move(Report);
}

TDialUp::TDialUp() : TDialUp(DefaultRasLibrary(), CreateWin32DialUpUi(), SystemRegistry(), RunningPlatformId()) {}
