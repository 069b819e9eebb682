/*
 * Runs one callable over a list of machines and formats the results as a table. A single loop on
 * the calling thread fills free slots with new threads, passes on the runs whose turn has come,
 * then waits for the next end or time limit. A machine's output gathers in a MachineJob shared
 * with its thread and is read once that thread has ended, so the loop's own bookkeeping needs no
 * lock. The table code stands apart and takes rows the caller has filled.
 */
#include "fleet/FleetRun.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

// What a machine's thread leaves behind. The thread shares it, so that a
// thread given up on still writes into memory of its own.
struct MachineJob {
  std::vector<std::string> lines;
  MachineOutcome outcome;
  bool finished = false;
};

std::string Padded(const std::string& text, std::size_t width, bool right) {
  if (text.size() >= width) return text;
  const std::string blanks(width - text.size(), ' ');
  return right ? blanks + text : text + blanks;
}

// Rounds to the nearest tenth, halves up: 1250 gives 1300 / 100 = 13 tenths, so "1.3", and 21049
// gives 210, so "21.0".
std::string Seconds(DWORD milliseconds) {
  const DWORD tenths = (milliseconds + 50) / 100;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

}  // namespace

std::vector<MachineRun> RunOnMachines(const std::vector<std::string>& machines,
                                      const MachineWork& work, const FleetOptions& options,
                                      IWorkerThreads& threads,
                                      const std::function<void(const MachineRun&)>& onRun) {
  const int count = static_cast<int>(machines.size());
  // At least 1, or the loop below would start nothing and spin; at most the number of threads that
  // can be waited for at once.
  const std::size_t parallel =
      static_cast<std::size_t>(std::max(1, std::min(options.parallel, kMaxParallelMachines)));
  std::vector<MachineRun> runs(machines.size());
  std::vector<bool> ended(machines.size(), false);
  std::vector<std::shared_ptr<MachineJob>> jobs(machines.size());
  std::map<int, DWORD> started;  // running machines and when they started
  int next = 0, handedOn = 0;

  auto handOn = [&] {
    while (handedOn < count && ended[handedOn]) onRun(runs[handedOn++]);
  };
  // Ends machine i and frees its slot. The job is not read for a machine that timed out, whose
  // thread may still be writing to it; the thread's own share keeps the job alive after the reset
  // here.
  auto finish = [&](int i, MachineEnd end, DWORD milliseconds) {
    runs[i].end = end;
    runs[i].milliseconds = milliseconds;
    if (end == MachineEnd::Finished) {
      runs[i].lines = std::move(jobs[i]->lines);
      runs[i].outcome = jobs[i]->outcome;
      // The thread ended without reaching the last line of its task, so the work threw.
      if (!jobs[i]->finished) runs[i].end = MachineEnd::Broken;
    }
    jobs[i].reset();
    ended[i] = true;
    started.erase(i);
  };

  while (next < count || !started.empty()) {
    while (started.size() < parallel && next < count) {
      const int i = next++;
      runs[i].machine = machines[i];
      auto job = std::make_shared<MachineJob>();
      jobs[i] = job;
      const std::string machine = machines[i];
      // Captures by value, since an abandoned thread may outlive this call and its arguments.
      const bool running = threads.Start(i, [job, work, machine] {
        MachineJob* pJob = job.get();
        pJob->outcome =
            work(machine, [pJob](const std::string& line) { pJob->lines.push_back(line); });
        pJob->finished = true;
      });
      if (running) {
        started[i] = threads.Now();
      } else {
        finish(i, MachineEnd::Broken, 0);
      }
    }
    handOn();
    // With nothing running, the loop above has used up the list as well, so this leaves the outer
    // loop.
    if (started.empty()) continue;

    // Wait until a machine ends or the first time limit is reached.
    DWORD now = threads.Now();
    DWORD wait = options.timeoutMilliseconds;
    for (const auto& running : started) {
      // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 is 32 ms.
      const DWORD elapsed = now - running.second;
      wait = std::min(wait, elapsed >= options.timeoutMilliseconds
                                ? 0
                                : options.timeoutMilliseconds - elapsed);
    }
    const int i = threads.WaitAny(wait);
    now = threads.Now();
    // An end is taken before the limits are checked, so a machine reported right at its limit
    // still counts as finished.
    if (i >= 0 && started.count(i)) finish(i, MachineEnd::Finished, now - started[i]);
    // Gathered first, because finish erases from started and would break a loop still walking it.
    std::vector<int> late;
    for (const auto& running : started) {
      if (now - running.second >= options.timeoutMilliseconds) late.push_back(running.first);
    }
    for (int machine : late) {
      threads.Abandon(machine);
      finish(machine, MachineEnd::TimedOut, options.timeoutMilliseconds);
    }
    handOn();
  }
  return runs;
}

std::vector<std::string> FormatFleetSummary(const std::vector<FleetSummaryRow>& rows) {
  const std::vector<std::string> heading = {"计算机", "结果", "设置", "未变", "跳过", "失败", "秒"};
  std::vector<std::vector<std::string>> cells = {heading};
  for (const FleetSummaryRow& row : rows) {
    cells.push_back({row.machine, row.result, std::to_string(row.applied),
                     std::to_string(row.unchanged), std::to_string(row.skipped),
                     std::to_string(row.failed), Seconds(row.milliseconds)});
  }
  std::vector<std::size_t> widths(heading.size(), 0);
  for (const auto& line : cells) {
    for (std::size_t c = 0; c < line.size(); ++c) widths[c] = std::max(widths[c], line[c].size());
  }
  std::vector<std::string> lines;
  for (const auto& line : cells) {
    // The machine and the result read from the left, the figures from the
    // right.
    std::string text = Padded(line[0], widths[0], false) + "  " + Padded(line[1], widths[1], false);
    for (std::size_t c = 2; c < line.size(); ++c) text += "  " + Padded(line[c], widths[c], true);
    lines.push_back(text);
  }
  return lines;
}
