// The hand-over of a RAS notification under Wine, the shipped program's
// lock beside the one it replaced, in one run: a stand-in RAS thread puts
// each notification into the mailbox, whose wake-up posts the message the
// program's window thread runs the notify tick on (CreateApplicationDialUpUi),
// and the tick reads and frees the slot. Each notification waits until the
// previous one was read, then 1 ms more, so that the window thread is idle
// again, as between the states of a dial. Figures: time from Put to the
// tick, median and spread, and how many did not arrive in their order.
//
//   handover_bench.exe [count]     (default 10000 for each lock, in ten
//                                   rounds that alternate the two locks)
#include "bench/HandOverFigures.h"
#include "bench/StdMailbox.h"
#include "dialup/NotifyMailbox.h"
#include "window/DialUpUiWin32.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

LONGLONG Ticks() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

// Gives up on a notification that has not arrived after this long.
const DWORD GiveUpMs = 5000;

// What one lock's rounds gathered.
struct TLockRuns {
  const char* Title;
  std::vector<double> Us;
  int Lost = 0;
};

// One round of count notifications through Mailbox.
template <class Mailbox>
void Round(int count, TLockRuns& runs) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  std::unique_ptr<IDialUpUi> ui = CreateApplicationDialUpUi();
  IDialUpUi* wake = ui.get();
  Mailbox mailbox([wake] { wake->WakeUiThread(); });
  std::vector<LONGLONG> sent(count);
  THandOverOrder order;
  std::atomic<int> delivered{0};
  ui->Attach(
      [&] {
        TNotification n;
        if (!mailbox.Peek(n)) return;
        const LONGLONG at = Ticks();
        if (n.State < sent.size()) runs.Us.push_back((at - sent[n.State]) * 1e6 / frequency.QuadPart);
        order.Saw(n.State);
        mailbox.Free();
        ++delivered;
      },
      [] {});
  std::atomic<bool> stuck{false};
  std::thread ras([&] {
    for (int i = 0; i < count && !stuck.load(); ++i) {
      while (delivered.load() < i && !stuck.load()) Sleep(0);
      Sleep(1);
      sent[i] = Ticks();
      if (!mailbox.Put(WM_USER, static_cast<DWORD>(i), 0)) break;
    }
  });
  DWORD last = GetTickCount();
  int seen = 0;
  while (delivered.load() < count) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (delivered.load() != seen) {
      seen = delivered.load();
      last = GetTickCount();
    } else if (GetTickCount() - last > GiveUpMs) {
      break;
    }
  }
  stuck = true;
  mailbox.Close();
  ras.join();
  runs.Lost += order.Lost() + (count - delivered.load());
}

void Report(const TLockRuns& runs) {
  const THandOverFigures f = HandOverFigures(runs.Us, runs.Lost);
  std::printf("%-34s n=%zu  median %7.1f us  p10 %7.1f  p90 %7.1f  p99 %7.1f  max %8.1f  lost %d\n", runs.Title,
              f.Count, f.Median, f.P10, f.P90, f.P99, f.Max, f.Lost);
  std::printf("%-34s target: median at most 1000 us, p99 at most 2000 us, none lost: %s\n", "",
              f.Median <= 1000 && f.P99 <= 2000 && f.Lost == 0 ? "MET" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(10, std::atoi(argv[1])) : 10000;
  // Ten rounds each, taking turns to go first, so that both locks see the
  // same load on a shared machine.
  const int rounds = 10;
  TLockRuns fresh{"new lock (critical section, event)", {}, 0};
  TLockRuns old{"old lock (std::mutex, cond. var.)", {}, 0};
  timeBeginPeriod(1);
  for (int r = 0; r < rounds; ++r) {
    const int n = count / rounds + (r < count % rounds ? 1 : 0);
    if (r % 2 == 0) {
      Round<TNotifyMailbox>(n, fresh);
      Round<TStdMailbox>(n, old);
    } else {
      Round<TStdMailbox>(n, old);
      Round<TNotifyMailbox>(n, fresh);
    }
  }
  timeEndPeriod(1);
  Report(fresh);
  Report(old);
  return 0;
}
