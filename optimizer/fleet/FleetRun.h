// One piece of work done on many machines: each machine on a thread of its
// own, a bounded number at once, each within a time limit. A machine's
// lines are kept apart and handed on in list order, so that the output
// reads as one block per machine whatever order they finish in.
#pragma once

#include "common/WinTypes.h"
#include "fleet/WorkerThreads.h"

#include <functional>
#include <string>
#include <vector>

constexpr int kDefaultParallelMachines = 8;
constexpr int kMaxParallelMachines = kMaxWorkerThreads;
constexpr int kDefaultMachineTimeoutSeconds = 60;

// What a machine's work came to, as the summary shows it.
struct MachineOutcome {
  int exitCode = 0;
  std::string result;  // a few words for the summary's result column
  int applied = 0;
  int unchanged = 0;
  int skipped = 0;
  int failed = 0;
};

enum class MachineEnd {
  Finished,
  TimedOut,  // given up on at its time limit; its thread was left running
  Broken,    // no thread could be made for it, or its work threw
};

struct MachineRun {
  std::string machine;
  MachineEnd end = MachineEnd::Broken;
  // The work's lines and outcome; empty for a machine that did not finish.
  std::vector<std::string> lines;
  MachineOutcome outcome;
  DWORD milliseconds = 0;
};

using MachineLineWriter = std::function<void(const std::string& line)>;
// The work for one machine. It runs on a thread of its own, and a machine
// past its time limit is left running when the run ends: the work owns (or
// shares) everything it touches, and writes only through writeLine.
using MachineWork = std::function<MachineOutcome(const std::string& machine,
                                                 const MachineLineWriter& writeLine)>;

struct FleetOptions {
  int parallel = kDefaultParallelMachines;  // 1 to kMaxParallelMachines
  DWORD timeoutMilliseconds = kDefaultMachineTimeoutSeconds * 1000;
};

// Runs work for every machine, at most options.parallel at once, starting
// them in list order. Each machine's run goes to onRun in list order as soon
// as it and every machine before it have ended; the result holds them all.
std::vector<MachineRun> RunOnMachines(const std::vector<std::string>& machines,
                                      const MachineWork& work, const FleetOptions& options,
                                      IWorkerThreads& threads,
                                      const std::function<void(const MachineRun&)>& onRun);

// One row of the summary.
struct FleetSummaryRow {
  std::string machine;
  std::string result;
  int applied = 0;
  int unchanged = 0;
  int skipped = 0;
  int failed = 0;
  DWORD milliseconds = 0;
};

// The summary table: a heading line and one line per row, in columns
// padded with blanks (a code page 936 character is two bytes and two
// columns wide on the console), seconds with one decimal.
std::vector<std::string> FormatFleetSummary(const std::vector<FleetSummaryRow>& rows);
