// How long a RAS notification takes from the RAS thread's callback to the
// OnAsyncEvent handler on the user-interface thread: with the posted
// message the component uses, and with a 1 ms window timer for comparison.
// The RAS side is a stand-in that calls the notifier from a thread of its
// own, one notification after the previous one was delivered.
#include "dialup/DialUp.h"
#include "base/RegistryApi.h"
#include "window/DialUpUiWin32.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

LARGE_INTEGER Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t;
}

int Count = 2000;
std::vector<LONGLONG> Sent;
std::thread RasThread;
std::atomic<int> Delivered{0};
std::atomic<bool> TimerPolled{false};

DWORD WINAPI GetEntryDialParams(LPCSTR, TRasDialParams*, BOOL* lpfPassword) {
  *lpfPassword = FALSE;
  return 0;
}

DWORD WINAPI Dial(LPVOID, LPCSTR, TRasDialParams*, DWORD, LPVOID lpvNotifier, THRasConn* lphRasConn) {
  *lphRasConn = reinterpret_cast<THRasConn>(0x100);
  TRasDialFunc notify = reinterpret_cast<TRasDialFunc>(lpvNotifier);
  RasThread = std::thread([notify] {
    for (int i = 0; i < Count; ++i) {
      while (Delivered.load() < i) Sleep(0);
      Sleep(1);  // let the user-interface thread fall idle in its loop
      Sent[i] = Now().QuadPart;
      notify(WM_RASDIALEVENT, 0x10000 + i, 0);
    }
  });
  return 0;
}

DWORD WINAPI HangUp(THRasConn) { return ERROR_INVALID_HANDLE; }

template <typename F>
FARPROC Export(F f) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

class TBenchLoader : public IRasLoader {
 public:
  HMODULE LoadLibraryA(LPCSTR) override { return reinterpret_cast<HMODULE>(1); }
  FARPROC GetProcAddress(HMODULE, LPCSTR name) override {
    std::string n(name);
    if (n == "RasGetEntryDialParamsA") return Export(&GetEntryDialParams);
    if (n == "RasDialA") return Export(&Dial);
    if (n == "RasHangUpA") return Export(&HangUp);
    return nullptr;
  }
  BOOL FreeLibrary(HMODULE) override { return TRUE; }
};

// The hand-over through a window timer of 1 ms: the RAS thread arms it
// (SetTimer on the window of the user-interface thread); where the system
// refuses a timer for another thread's window, the timer runs all the time
// and each tick looks into the slot.
class TTimerUi : public IDialUpUi {
 public:
  TTimerUi() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &TTimerUi::WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "DialUpBenchTimer";
    RegisterClassA(&wc);
    FWindow = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrA(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~TTimerUi() override { DestroyWindow(FWindow); }
  void Attach(std::function<void()> NotifyTick, std::function<void()>) override { FTick = std::move(NotifyTick); }
  void WakeUiThread() override {
    if (!FPolling && SetTimer(FWindow, 1, 1, nullptr) == 0) {
      FPolling = true;
      TimerPolled = true;
      PostMessageA(FWindow, WM_APP, 0, 0);
    }
  }
  void SetLineTimer(bool) override {}
  void ProcessMessages() override {}
  void WaitForMessages(DWORD Milliseconds) override { Sleep(Milliseconds); }
  DWORD TickCount() override { return GetTickCount(); }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TTimerUi*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self && message == WM_APP) {
      SetTimer(hwnd, 1, 1, nullptr);
      return 0;
    }
    if (self && message == WM_TIMER) {
      if (!self->FPolling) KillTimer(hwnd, 1);
      self->FTick();
      return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  HWND FWindow = nullptr;
  std::function<void()> FTick;
  std::atomic<bool> FPolling{false};
};

void Report(const char* title, std::vector<double> us) {
  std::sort(us.begin(), us.end());
  auto at = [&](double q) { return us[static_cast<size_t>(q * (us.size() - 1))]; };
  std::printf("%-28s n=%zu  median %8.1f us  p10 %8.1f  p90 %8.1f  p99 %8.1f  min %8.1f  max %8.1f\n", title,
              us.size(), at(0.5), at(0.1), at(0.9), at(0.99), us.front(), us.back());
}

void Run(const char* title, std::unique_ptr<IDialUpUi> ui) {
  TBenchLoader loader;
  TRasLibrary ras(loader);
  TDialUp dialer(ras, std::move(ui), SystemRegistry(), 2);
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  std::vector<double> latency(Count);
  Sent.assign(Count, 0);
  Delivered = 0;
  dialer.OnAsyncEvent = [&](TDialUp*, int state, int, const std::string&) {
    int i = state - 0x10000;
    latency[i] = (Now().QuadPart - Sent[i]) * 1e6 / frequency.QuadPart;
    Delivered = i + 1;
  };
  dialer.SetEntry("Bench");
  dialer.Dial();
  MSG msg;
  while (Delivered.load() < Count && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  RasThread.join();
  Report(title, latency);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) Count = std::max(10, std::atoi(argv[1]));
  timeBeginPeriod(1);
  Run("posted message", CreateApplicationDialUpUi());
  Run("1 ms timer (SetTimer)", std::unique_ptr<IDialUpUi>(new TTimerUi));
  if (TimerPolled) std::printf("(SetTimer for another thread's window was refused: the 1 ms timer ran throughout)\n");
  timeEndPeriod(1);
  return 0;
}
