// Fifty machines at /parallel 8 beside the same fifty one at a time
// (bench/FleetBench.h), on the Win32 threads of the shipped program:
//   kv_fleet_bench.exe [ROUNDS]
#include "bench/FleetBench.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 2;
  double serial = 0, parallel = 0;
  for (int round = 0; round < rounds; ++round) {
    const FleetBenchResult one = RunFleetBench(1);
    const FleetBenchResult eight = RunFleetBench(kDefaultParallelMachines);
    serial += one.milliseconds;
    parallel += eight.milliseconds;
    std::printf("round %d: one at a time %.0f ms, eight at once %.0f ms (%d of %d machines, %d services set)\n",
                round + 1, one.milliseconds, eight.milliseconds, eight.machinesDone,
                kFleetBenchMachines, eight.servicesSet);
  }
  const double ratio = parallel / serial;
  std::printf("50 machines at /parallel 8 / one at a time: %.3fx  (target: at most 0.2x)  %s\n", ratio,
              ratio <= 0.2 ? "MET" : "MISSED");
  return 0;
}
