// Fifty machines at /parallel 8 beside the same fifty one at a time
// (bench/FleetBench.h); "ratio" is the parallel run's time over the serial
// run's (target: at most 0.2). The benchmark's time is the parallel run's.
#include "bench/FleetBench.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Fleet50Machines_Parallel8(benchmark::State& state) {
  double serial = 0, parallel = 0;
  int done = 0;
  for (auto _ : state) {
    const FleetBenchResult one = RunFleetBench(1);
    const FleetBenchResult eight = RunFleetBench(kDefaultParallelMachines);
    serial += one.milliseconds;
    parallel += eight.milliseconds;
    done = eight.machinesDone;
    state.SetIterationTime(eight.milliseconds / 1000.0);
  }
  state.counters["serial_ms"] = serial / static_cast<double>(state.iterations());
  state.counters["parallel_ms"] = parallel / static_cast<double>(state.iterations());
  state.counters["ratio"] = parallel / serial;
  state.counters["machines_done"] = done;
}

}  // namespace

BENCHMARK(BM_Fleet50Machines_Parallel8)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
