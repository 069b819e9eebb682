// The hand-over of a RAS notification from the RAS thread to the
// user-interface thread through TNotifyMailbox, natively: the wake-up as a
// signal the waiting thread sleeps on (what a posted message is to a
// message loop), beside a thread that looks into the slot once a
// millisecond (what a 1 ms timer does). Figures: latency from Put to the
// reader's Peek, median and spread over every notification of the run.
#include "dialup/NotifyMailbox.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

void Report(benchmark::State& state, std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p10_us"] = us[us.size() / 10];
  state.counters["p90_us"] = us[us.size() * 9 / 10];
  state.counters["max_us"] = us.back();
}

// polled: the reader looks every millisecond instead of waiting for the wake.
void HandOver(benchmark::State& state, bool polled) {
  Signal wake;
  TNotifyMailbox mailbox([&wake] { wake.Raise(); });
  std::atomic<bool> stop{false};
  std::atomic<int64_t> sentAt{0};
  std::thread ras([&] {
    for (DWORD i = 0; !stop.load(); ++i) {
      sentAt = Clock::now().time_since_epoch().count();
      if (!mailbox.Put(0xCCCD, i, 0)) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));  // let the reader fall idle
    }
  });
  std::vector<double> us;
  for (auto _ : state) {
    TNotification n;
    if (polled) {
      while (!mailbox.Peek(n)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
      do wake.Wait(); while (!mailbox.Peek(n));
    }
    const auto at = Clock::now().time_since_epoch().count();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::duration(at - sentAt.load())).count());
    mailbox.Free();
  }
  stop = true;
  mailbox.Close();
  ras.join();
  Report(state, us);
}

void BM_HandOver_WakeUp(benchmark::State& state) { HandOver(state, false); }
void BM_HandOver_1msPoll_Reference(benchmark::State& state) { HandOver(state, true); }

BENCHMARK(BM_HandOver_WakeUp)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandOver_1msPoll_Reference)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace
