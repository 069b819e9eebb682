#include "cli/MachineCommand.h"

#include "fleet/MachineList.h"
#include "knowledge/configfile/Files.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// A file of the machine's own in folder.
std::string MachineFile(const std::string& folder, const std::string& machine,
                        const char* extension) {
  std::string path = folder;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += kPathSeparator;
  return path + machine + extension;
}

// With a list of machines, the files named on the command line are folders,
// and each machine writes its own file there.
CommandLineRequest ForMachine(const CommandLineRequest& request, const std::string& machine) {
  CommandLineRequest own = request;
  if (own.mode == CommandLineMode::Export) own.file = MachineFile(request.file, machine, ".svc");
  if (!own.backup.empty()) own.backup = MachineFile(request.backup, machine, ".svc");
  if (!own.report.empty()) own.report = MachineFile(request.report, machine, ".txt");
  return own;
}

// The list file's bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& text) {
  int error = 0;
  File file = OpenForReading(path, error);
  if (!file) return false;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, got);
  return !std::ferror(file.get());
}

}  // namespace

int RunOnComputers(const CommandLineRequest& request, CommandLineContext& context) {
  const bool list = !request.computers.empty();
  std::vector<std::string> machines{request.computer};
  if (list) {
    std::string text;
    if (!ReadWholeFile(request.computers, text)) {
      context.writeLine("计算机列表文件无法读取: " + request.computers);
      return kExitBadArguments;
    }
    MachineList parsed = ParseMachineList(text);
    if (!parsed.error.empty()) {
      context.writeLine(parsed.error);
      return kExitBadArguments;
    }
    machines = parsed.machines;
  }

  auto connect = context.connect;
  if (!connect) {
    IServiceControl* shared = &context.system;
    connect = [shared](const std::string&) {
      return std::shared_ptr<IServiceControl>(shared, [](IServiceControl*) {});
    };
  }
  // Everything the work touches is its own copy, or lives as long as the
  // program: a machine past its time limit is left running.
  const CKnowledgeSource* knowledge = &context.knowledge;
  IJournalFiles* journal = &context.journal;
  const auto errorText = context.errorText;
  // The machines share this machine's journal: one writes into it at a time.
  const WorkerLock alone = MakeWorkerLock();
  MachineWork work = [request, list, connect, errorText, knowledge, journal, alone](
                         const std::string& machine, const MachineLineWriter& writeLine) {
    // RunOnMachine lets nothing out; what is left is the binding's making.
    std::shared_ptr<IServiceControl> system;
    try {
      system = connect(machine);
    } catch (...) {
    }
    if (!system) {
      writeLine("操作中止, 没有更改任何服务。");
      MachineOutcome outcome;
      outcome.exitCode = kExitBadArguments;
      outcome.result = "未运行";
      return outcome;
    }
    CommandLineContext own{*system, *journal, writeLine, errorText, *knowledge, nullptr, alone};
    return RunOnMachine(list ? ForMachine(request, machine) : request, own, machine);
  };

  FleetOptions options;
  options.parallel = request.parallel;
  options.timeoutMilliseconds = static_cast<DWORD>(request.timeoutSeconds) * 1000;
  std::unique_ptr<IWorkerThreads> threads = MakeWorkerThreads();
  int exitCode = kExitAllApplied;
  std::vector<FleetSummaryRow> rows;
  RunOnMachines(machines, work, options, *threads, [&](const MachineRun& run) {
    if (list) context.writeLine("==== " + run.machine + " ====");
    for (const std::string& line : run.lines) context.writeLine(line);
    MachineOutcome outcome = run.outcome;
    if (run.end == MachineEnd::TimedOut) {
      context.writeLine("计算机 " + run.machine + " 在 " + std::to_string(request.timeoutSeconds) +
                        " 秒内没有完成, 不再等待; 它的部分服务可能已经更改。");
      outcome = MachineOutcome();
      outcome.result = "超时";
    } else if (run.end == MachineEnd::Broken) {
      context.writeLine("未能在计算机 " + run.machine + " 上运行。");
      outcome = MachineOutcome();
      outcome.result = "未运行";
    }
    if (run.end != MachineEnd::Finished) outcome.exitCode = kExitUnfinished;
    exitCode = std::max(exitCode, outcome.exitCode);
    rows.push_back({run.machine, outcome.result, outcome.applied, outcome.unchanged,
                    outcome.skipped, outcome.failed, run.milliseconds});
  });
  if (list) {
    context.writeLine("");
    for (const std::string& line : FormatFleetSummary(rows)) context.writeLine(line);
  }
  return exitCode;
}
