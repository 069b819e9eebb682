// The hand-over of a RAS notification from the RAS thread to the
// user-interface thread, natively: TNotifyMailbox with the lock of the
// shipped program beside TStdMailbox, the std::mutex and
// std::condition_variable one it replaced, each with a wake-up the reading
// thread sleeps on (what a posted message is to a message loop); and, for
// reference, a reader that looks into the slot once a millisecond (what a
// 1 ms timer does). Figures: latency from Put to the reader's Peek, median
// and spread over every notification of the run, and how many did not
// arrive in order.
#include "bench/HandOverFigures.h"
#include "bench/StdMailbox.h"
#include "dialup/NotifyMailbox.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Signal {
  std::mutex lock;
  std::condition_variable raised;
  bool set = false;
  void Raise() {
    { std::lock_guard<std::mutex> guard(lock); set = true; }
    raised.notify_one();
  }
  void Wait() {
    std::unique_lock<std::mutex> guard(lock);
    raised.wait(guard, [this] { return set; });
    set = false;
  }
};

// polled: the reader looks every millisecond instead of waiting for the wake.
template <class Mailbox>
void HandOver(benchmark::State& state, bool polled) {
  Signal wake;
  Mailbox mailbox([&wake] { wake.Raise(); });
  std::atomic<bool> stop{false};
  // When each state was put; the mailbox's lock orders each write before
  // the reader's look.
  std::vector<int64_t> sentAt(static_cast<size_t>(state.max_iterations) + 2);
  std::thread ras([&] {
    for (DWORD i = 0; !stop.load() && i < sentAt.size(); ++i) {
      sentAt[i] = Clock::now().time_since_epoch().count();
      if (!mailbox.Put(0xCCCD, i, 0)) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));  // let the reader fall idle
    }
  });
  std::vector<double> us;
  THandOverOrder order;
  for (auto _ : state) {
    TNotification n;
    if (polled) {
      while (!mailbox.Peek(n)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
      do wake.Wait(); while (!mailbox.Peek(n));
    }
    const auto at = Clock::now().time_since_epoch().count();
    if (n.State < sentAt.size()) {
      us.push_back(std::chrono::duration<double, std::micro>(Clock::duration(at - sentAt[n.State])).count());
    }
    order.Saw(n.State);
    mailbox.Free();
  }
  stop = true;
  mailbox.Close();
  ras.join();
  const THandOverFigures f = HandOverFigures(us, order.Lost());
  state.counters["median_us"] = f.Median;
  state.counters["p10_us"] = f.P10;
  state.counters["p90_us"] = f.P90;
  state.counters["p99_us"] = f.P99;
  state.counters["max_us"] = f.Max;
  state.counters["lost"] = f.Lost;
}

void BM_HandOver_WakeUp_NewLock(benchmark::State& state) { HandOver<TNotifyMailbox>(state, false); }
void BM_HandOver_WakeUp_OldLock(benchmark::State& state) { HandOver<TStdMailbox>(state, false); }
void BM_HandOver_1msPoll_Reference(benchmark::State& state) { HandOver<TNotifyMailbox>(state, true); }

BENCHMARK(BM_HandOver_WakeUp_NewLock)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandOver_WakeUp_OldLock)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandOver_1msPoll_Reference)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace
