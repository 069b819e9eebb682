#include "cli/CommandLine.h"

#include "cli/MachineCommand.h"
#include "fleet/MachineList.h"
#include "journal/HistoryView.h"
#include "knowledge/StartTypeApply.h"
#include "knowledge/configfile/ConfigurationFile.h"
#include "knowledge/configfile/Files.h"
#include "framework/MessageBoxApi.h"
#include "service/ServiceManager.h"
#include "service/ServiceTexts.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <new>

namespace {

std::string Lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

CommandLineRequest Bad(const std::string& error) {
  CommandLineRequest request;
  request.mode = CommandLineMode::BadArguments;
  request.error = error;
  return request;
}

// The service layer's messages, written to the console: in this mode no
// box is shown, and a question is answered No.
class CConsoleMessageBox : public IMessageBoxApi {
 public:
  explicit CConsoleMessageBox(CommandLineContext& context) : m_context(context) {}
  int MessageBoxA(HWND, LPCSTR lpText, LPCSTR, UINT uType) override {
    m_context.writeLine(lpText ? lpText : "");
    return (uType & MB_YESNO) ? IDNO : IDOK;
  }

 private:
  CommandLineContext& m_context;
};

// The file and the system's reason, for a message.
std::string FileAndReason(const std::string& path, int code, CommandLineContext& context) {
  return code > 0 ? path + ": " + context.errorText(code) : path;
}

// The report of a run: one line per outcome (services not installed are
// only counted), written as it happens to a new file beside the report's
// target, each line flushed, or to the console when there is no target.
// The file takes the target's place when the run has ended normally; an
// unfinished one is removed and the target stays as it was.
class CRunReport : public IStartTypeObserver {
 public:
  CRunReport(CommandLineContext& context, StartTypeTally& tally)
      : m_context(context), m_tally(tally) {}

  // Makes the file beside path; false, with the message written, when it
  // cannot be.
  bool Open(const std::string& path) {
    m_path = path;
    int error = 0;
    if (TargetWritable(path, error) && m_file.Create(path, error)) return true;
    m_context.writeLine("报告文件无法写入: " + FileAndReason(path, error, m_context));
    return false;
  }

  void OnOutcome(const StartTypeOutcome& outcome) override {
    m_tally.Add(outcome);
    if (outcome.kind == StartTypeOutcomeKind::kNotInstalled) return;
    const std::string line = CommandLineReportLine(outcome, m_context.errorText);
    if (!m_file.Get()) {
      m_context.writeLine(line);
    } else if (!WriteAndFlush(m_file.Get(), line + "\r\n", m_writeError) && m_writeError == 0) {
      m_writeError = -1;
    }
  }
  // A line that could not be written ends the run: no service is changed
  // that the report would not name.
  bool KeepGoing() const override { return m_writeError == 0; }

  // Puts the report in place; false, with the message written, when a line
  // or the report itself could not be written.
  bool Finish() {
    if (m_writeError) {
      m_context.writeLine("报告文件写入失败, 其余服务没有更改: " +
                          FileAndReason(m_path, m_writeError, m_context));
      return false;
    }
    int error = 0;
    if (!m_file.Get() || m_file.PutInPlace(error)) return true;
    m_context.writeLine("报告文件写入失败: " + FileAndReason(m_path, error, m_context));
    return false;
  }

 private:
  CommandLineContext& m_context;
  StartTypeTally& m_tally;
  std::string m_path;
  CFileBeside m_file;
  int m_writeError = 0;
};

// The export, with each failed service's code on the console; the exit
// code it earns. The failed services are added to failed.
int Export(CServiceManager& manager, const std::string& path, CommandLineContext& context,
           int& failed) {
  int failures = 0;
  int error = 0;
  const bool written = WriteConfigurationFile(
      manager, path,
      [&](int code) {
        ++failures;
        context.writeLine("失败 " + std::to_string(code) + " " + context.errorText(code));
      },
      &error);
  failed += failures;
  if (!written) {
    context.writeLine(ExportFailureText(path, error > 0 ? context.errorText(error) : ""));
    return kExitBadArguments;
  }
  context.writeLine("服务配置文件保存成功!");
  return failures ? kExitSomeFailed : kExitAllApplied;
}

// The input file read through before anything else is opened: false, with
// the message written, when it cannot be read or names no start type.
bool CheckInputFile(const std::string& path, CommandLineContext& context) {
  int named = 0;
  const int error = ReadConfigurationLines(path, [&named](int, const ConfigurationLine& line) {
    if (line.kind == ConfigurationLine::kStartType) ++named;
    return true;
  });
  if (error) {
    context.writeLine("文件错误！请选择正确的配置文件！ " + FileAndReason(path, error, context));
    return false;
  }
  if (named == 0) {
    context.writeLine("文件中没有指定启动类型的行, 没有更改任何服务: " + path);
    return false;
  }
  return true;
}

std::string ApplySource(const CommandLineRequest& request) {
  return request.mode == CommandLineMode::Import ? "命令行 /import " + request.file
                                                 : "命令行 /profile " + std::to_string(request.profile);
}

// Runs journal work alone among the machines' threads that share the journal.
void Alone(CommandLineContext& context, const std::function<void()>& work) {
  if (context.alone) {
    context.alone(work);
  } else {
    work();
  }
}

int Apply(const CommandLineRequest& request, CServiceManager& manager,
          CommandLineContext& context, StartTypeTally& tally, const std::string& machine) {
  CRunReport report(context, tally);
  if (!request.report.empty() && !report.Open(request.report)) return kExitBadArguments;
  if (!request.backup.empty()) {
    int backupFailures = 0;
    const int backup = Export(manager, request.backup, context, backupFailures);
    if (backup != kExitAllApplied) {
      context.writeLine("备份未能完成, 没有更改任何服务。");
      return backup;
    }
  }
  // What is about to change is written to the journal first, read by a dry
  // run of the same step; without its record nothing is changed.
  CChangeJournal journal(context.journal);
  CJournaledChange change(journal, report);
  if (!request.dryRun) {
    CChangePlan plan;
    StartTypeApplyOptions dryRun;
    dryRun.dryRun = true;
    if (request.mode == CommandLineMode::Import) {
      configfile::ApplyConfigurationFile(manager, request.file, plan, dryRun);
    } else {
      apply::ApplyProfile(manager, request.profile, plan, dryRun, context.knowledge);
    }
    bool begun = false;
    Alone(context, [&] { begun = change.Begin(plan, ApplySource(request), 0, machine); });
    if (!begun) {
      context.writeLine(kJournalStoppedText);
      context.writeLine(change.Error());
      return kExitBadArguments;
    }
  }
  StartTypeApplyOptions options;
  options.readOldStartTypes = true;
  options.skipUnchanged = true;
  options.dryRun = request.dryRun;
  if (request.mode == CommandLineMode::Import) {
    if (int error = configfile::ApplyConfigurationFile(manager, request.file, change, options)) {
      Alone(context, [&] { change.Finish(); });
      context.writeLine("文件错误！请选择正确的配置文件！ " +
                        FileAndReason(request.file, error, context));
      context.writeLine(CommandLineSummary(tally, request.dryRun));
      return tally.applied && !request.dryRun ? kExitSomeFailed : kExitBadArguments;
    }
  } else {
    apply::ApplyProfile(manager, request.profile, change, options, context.knowledge);
  }
  bool recorded = false;
  Alone(context, [&] { recorded = change.Finish(); });
  if (!recorded) context.writeLine("更改已经完成, 但结果未能写入更改记录: " + change.Error());
  const bool reported = report.Finish();
  context.writeLine(CommandLineSummary(tally, request.dryRun));
  return reported ? CommandLineExitCode(tally) : kExitBadArguments;
}

// The machine a set was made on, as /history and the undo's messages name it.
std::string MachineText(const std::string& machine) { return machine.empty() ? "本机" : machine; }

// One line of /history: number, time, machine, source, and what became of
// the services; a refused file with the reason.
std::string HistoryLine(const JournalEntry& entry) {
  const std::string number = std::to_string(entry.number) + "\t";
  if (!entry.trusted) return number + entry.refusal;
  const ChangeSet& set = entry.set;
  std::string counts;
  if (!set.deletions.empty()) {
    counts = "删除 " + std::to_string(set.deletions.size()) + " 个服务";
  } else {
    counts = std::to_string(set.changes.size()) + " 个服务";
    if (set.OutcomesRecorded()) {
      int changed = 0, failed = 0;
      for (const ServiceChange& change : set.changes) {
        if (change.outcome == ChangeOutcome::Changed) ++changed;
        if (change.outcome == ChangeOutcome::Failed || change.outcome == ChangeOutcome::Skipped) ++failed;
      }
      counts += ", 已更改 " + std::to_string(changed) + ", 失败 " + std::to_string(failed);
    } else {
      counts += ", 结果未记录";
    }
  }
  if (set.undoes) counts += ", 撤销了更改 " + std::to_string(set.undoes);
  return number + set.time + "\t" + MachineText(set.machine) + "\t" + set.source + "\t" + counts;
}

// Whether entry may be a set of /computer's machine (any, without one): a
// refused file, whose machine is not known, is shown with its reason.
bool OfMachine(const JournalEntry& entry, const CommandLineRequest& request) {
  return request.computer.empty() || !entry.trusted || SameMachineName(entry.set.machine, request.computer);
}

int History(const CommandLineRequest& request, CommandLineContext& context) {
  CChangeJournal journal(context.journal);
  std::vector<JournalEntry> entries;
  if (!journal.List(entries)) {
    context.writeLine(journal.Error());
    return kExitBadArguments;
  }
  int listed = 0;
  for (const JournalEntry& entry : entries) {
    if (!OfMachine(entry, request)) continue;
    context.writeLine(HistoryLine(entry));
    ++listed;
  }
  if (listed == 0) {
    context.writeLine(request.computer.empty() ? "没有更改记录。"
                                               : "没有计算机 " + request.computer + " 的更改记录。");
  }
  return kExitAllApplied;
}

// Which set /undo takes back and where: the one named, or the newest of
// /computer's machine (of this one without it); the machine is the one the
// set was made on, spelt as it was recorded. A set of another machine than
// /computer names is refused. Code 0, or the exit code of the refusal.
int ResolveUndo(CommandLineRequest& request, CommandLineContext& context) {
  CChangeJournal journal(context.journal);
  const std::string machine = request.computer;
  if (request.undo == 0) {
    std::vector<JournalEntry> entries;
    if (!journal.List(entries)) {
      context.writeLine(journal.Error());
      return kExitBadArguments;
    }
    const JournalEntry* newest = nullptr;
    for (const JournalEntry& entry : entries) {
      const bool ours = !entry.trusted || (machine.empty() ? entry.set.machine.empty()
                                                           : SameMachineName(entry.set.machine, machine));
      if (ours) {
        newest = &entry;
        break;
      }
    }
    if (!newest) {
      context.writeLine(machine.empty() ? "没有更改记录, 没有可以撤销的更改。"
                                        : "没有计算机 " + machine + " 的更改记录, 没有可以撤销的更改。");
      return kExitBadArguments;
    }
    request.undo = newest->number;
    // A refused file is refused again, with its reason, by the undo itself.
    if (newest->trusted) request.computer = newest->set.machine;
    return kExitAllApplied;
  }
  ChangeSet set;
  if (!journal.Read(request.undo, set)) {
    context.writeLine(journal.Error());
    return kExitBadArguments;
  }
  if (!machine.empty() && !SameMachineName(set.machine, machine)) {
    context.writeLine("更改记录 " + std::to_string(request.undo) + " 是计算机 " + MachineText(set.machine) +
                      " 的更改, 不是 " + machine + " 的, 没有更改任何服务。");
    return kExitBadArguments;
  }
  request.computer = set.machine;
  return kExitAllApplied;
}

// The undo of set request.undo (resolved by ResolveUndo) on machine.
int Undo(const CommandLineRequest& request, CServiceManager& manager, CommandLineContext& context,
         StartTypeTally& tally, const std::string& machine) {
  CChangeJournal journal(context.journal);
  const int number = request.undo;
  CRunReport report(context, tally);
  if (!request.report.empty() && !report.Open(request.report)) return kExitBadArguments;
  UndoResult result;
  Alone(context, [&] {
    result = UndoChangeSet(number, manager, journal, UndoSourceText("命令行", number), request.dryRun,
                           report, machine);
  });
  if (!result.bDone) {
    context.writeLine(result.error);
    report.Finish();
    return kExitBadArguments;
  }
  if (request.dryRun) {
    int restorable = 0;
    for (const UndoStep& step : result.steps) {
      if (step.verdict != UndoVerdict::Restore) {
        context.writeLine(step.serviceName + "\t" + UndoVerdictText(step.verdict));
        continue;
      }
      StartTypeOutcome would;
      would.serviceName = step.serviceName;
      would.oldStartType = step.currentStartType;
      would.newStartType = step.restoreStartType;
      report.OnOutcome(would);
      ++restorable;
    }
    context.writeLine("试运行: " + std::to_string(restorable) + " 个服务将被恢复, 没有更改任何服务。");
  } else {
    const std::string text = UndoReport(number, result);
    for (std::size_t at = 0; at <= text.size();) {
      const std::size_t end = std::min(text.find('\n', at), text.size());
      context.writeLine(text.substr(at, end - at));
      at = end + 1;
    }
  }
  const bool reported = report.Finish();
  if (!reported) return kExitBadArguments;
  return result.failed ? kExitSomeFailed : kExitAllApplied;
}

// Which two options name one file, or null.
const char* SameFileOptions(const CommandLineRequest& request) {
  if (request.report.empty()) return nullptr;
  if (request.mode == CommandLineMode::Import && SameFilePath(request.report, request.file)) {
    return "/import 和 /report";
  }
  if (!request.backup.empty() && SameFilePath(request.report, request.backup)) {
    return "/backup 和 /report";
  }
  return nullptr;
}

// The summary's words for a machine's exit code.
std::string ResultText(int exitCode) {
  switch (exitCode) {
    case kExitAllApplied: return "成功";
    case kExitSomeFailed: return "部分失败";
    case kExitBadArguments: return "文件错误";
    case kExitNoServiceManager: return "无法连接";
    default: return "未完成";
  }
}

// The request on machine ("" for this one). The start types' outcomes go
// to tally; the export's failed services and the result of a manager that
// cannot be opened go to outcome.
int Run(const CommandLineRequest& request, CommandLineContext& context, const std::string& machine,
        StartTypeTally& tally, MachineOutcome& outcome) {
  if (request.mode == CommandLineMode::Import && !CheckInputFile(request.file, context)) {
    return kExitBadArguments;
  }
  if (request.mode == CommandLineMode::History) return History(request, context);
  CConsoleMessageBox messages(context);
  CServiceManager manager(context.system, messages, machine);
  if (!manager.HasManager()) {
    const int code = manager.ManagerError();
    if (machine.empty()) {
      context.writeLine("无法打开服务控制管理器, 请以管理员身份运行。");
    } else {
      context.writeLine("无法打开计算机 " + machine + " 的服务控制管理器: " +
                        std::to_string(code) + " " + context.errorText(code));
    }
    outcome.result = ResultText(kExitNoServiceManager) + " " + std::to_string(code);
    return kExitNoServiceManager;
  }
  if (request.mode == CommandLineMode::Export) {
    return Export(manager, request.file, context, outcome.failed);
  }
  if (request.mode == CommandLineMode::Undo) return Undo(request, manager, context, tally, machine);
  return Apply(request, manager, context, tally, machine);
}

// A number of decimal digits only, within [low, high].
bool NumberFrom(const std::string& text, int low, int high, int& number) {
  if (text.empty() || text.size() > 6) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return false;
  number = value;
  return true;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> args;
  std::size_t i = 0;
  const std::size_t n = commandLine.size();
  for (;;) {
    while (i < n && (commandLine[i] == ' ' || commandLine[i] == '\t')) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    for (; i < n; ++i) {
      const char c = commandLine[i];
      if (!quoted && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        std::size_t slashes = 0;
        while (i < n && commandLine[i] == '\\') {
          ++slashes;
          ++i;
        }
        if (i < n && commandLine[i] == '"') {
          // 2n backslashes and a quote: n backslashes, and the quote
          // groups; 2n+1: n backslashes and a quote character.
          arg.append(slashes / 2, '\\');
          if (slashes % 2) {
            arg += '"';
            continue;
          }
          --i;
          continue;
        }
        arg.append(slashes, '\\');
        --i;
        continue;
      }
      if (c == '"') {
        // Inside quotes, "" is a quote character.
        if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
          arg += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        continue;
      }
      arg += c;
    }
    args.push_back(arg);
  }
  return args;
}

CommandLineRequest ParseCommandLine(const std::vector<std::string>& args) {
  CommandLineRequest request;
  if (args.empty()) return request;
  enum {
    kExport, kImport, kProfile, kReport, kBackup, kDryRun, kUsage, kHistory, kUndo,
    kComputer, kComputers, kParallel, kTimeout, kOptionCount
  };
  bool seen[kOptionCount] = {};
  enum ValueKind { kNoValue, kValue, kOptionalValue };
  const struct {
    const char* name;
    int option;
    ValueKind value;
  } options[] = {{"/export", kExport, kValue},       {"/import", kImport, kValue},
                 {"/profile", kProfile, kValue},     {"/report", kReport, kValue},
                 {"/backup", kBackup, kValue},       {"/dry-run", kDryRun, kNoValue},
                 {"/?", kUsage, kNoValue},           {"/history", kHistory, kNoValue},
                 {"/undo", kUndo, kOptionalValue},   {"/computer", kComputer, kValue},
                 {"/computers", kComputers, kValue}, {"/parallel", kParallel, kValue},
                 {"/timeout", kTimeout, kValue}};
  auto find = [&options](const std::string& arg) {
    const std::string name = Lowered(arg);
    const auto* option = std::begin(options);
    while (option != std::end(options) && name != option->name) ++option;
    return option;
  };
  std::string profile, computer, parallel, timeout;
  std::string undo;
  bool undoNumbered = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto* option = find(args[i]);
    if (option == std::end(options)) return Bad("未知参数: " + args[i]);
    if (seen[option->option]) return Bad("参数重复: " + args[i]);
    seen[option->option] = true;
    if (option->value == kNoValue) continue;
    if (option->value == kOptionalValue) {
      undoNumbered = i + 1 < args.size() && find(args[i + 1]) == std::end(options);
      if (undoNumbered) undo = args[++i];
      continue;
    }
    // An option name in the place of the value means the value is missing.
    if (i + 1 >= args.size() || args[i + 1].empty() || find(args[i + 1]) != std::end(options)) {
      return Bad("参数缺少值: " + args[i]);
    }
    const std::string& value = args[++i];
    switch (option->option) {
      case kExport:
      case kImport: request.file = value; break;
      case kProfile: profile = value; break;
      case kReport: request.report = value; break;
      case kBackup: request.backup = value; break;
      case kComputer: computer = value; break;
      case kComputers: request.computers = value; break;
      case kParallel: parallel = value; break;
      case kTimeout: timeout = value; break;
    }
  }
  const int modes =
      seen[kExport] + seen[kImport] + seen[kProfile] + seen[kUsage] + seen[kHistory] + seen[kUndo];
  if (modes != 1) return Bad("请指定 /export、/import、/profile、/history、/undo 或 /? 中的一个");
  if (seen[kUsage]) {
    if (args.size() != 1) return Bad("/? 不能与其他参数一起使用");
    request.mode = CommandLineMode::Usage;
    return request;
  }
  if (seen[kComputer] && seen[kComputers]) return Bad("/computer 与 /computers 只能用一个");
  if (seen[kComputer] && !MachineNameFrom(computer, request.computer)) {
    return Bad("不是计算机名: " + computer);
  }
  if (seen[kHistory]) {
    // The journal is this machine's: /computer only picks the sets of that machine.
    if (static_cast<int>(args.size()) != 1 + 2 * seen[kComputer]) {
      return Bad("/history 只能与 /computer 一起使用");
    }
    request.mode = CommandLineMode::History;
    return request;
  }
  if (seen[kUndo] && seen[kComputers]) return Bad("/undo 不能与 /computers 一起使用");
  if (seen[kExport] && (seen[kReport] || seen[kBackup] || seen[kDryRun])) {
    return Bad("/export 不能与 /report、/backup 或 /dry-run 一起使用");
  }
  if ((seen[kImport] || seen[kUndo]) && seen[kBackup]) return Bad("/backup 只能与 /profile 一起使用");
  if (undoNumbered) {
    DWORD number = 0;
    bool digits = !undo.empty() && undo.size() <= 9 && undo[0] != '0';
    for (char c : undo) {
      digits = digits && c >= '0' && c <= '9';
      if (digits) number = number * 10 + static_cast<DWORD>(c - '0');
    }
    if (!digits) return Bad("更改记录编号应为正整数: " + undo);
    request.undo = static_cast<int>(number);
  }
  if (seen[kProfile]) {
    if (profile.size() != 1 || profile[0] < '1' || profile[0] > '5') {
      return Bad("配置编号应为 1 到 5: " + profile);
    }
    request.profile = profile[0] - '0';
  }
  if (seen[kParallel] && !seen[kComputers]) return Bad("/parallel 只能与 /computers 一起使用");
  if (seen[kParallel] &&
      !NumberFrom(parallel, 1, kMaxParallelMachines, request.parallel)) {
    return Bad("同时处理的计算机数应为 1 到 " + std::to_string(kMaxParallelMachines) + ": " +
               parallel);
  }
  if (seen[kTimeout] && !seen[kComputer] && !seen[kComputers]) {
    return Bad("/timeout 只能与 /computer 或 /computers 一起使用");
  }
  if (seen[kTimeout] &&
      !NumberFrom(timeout, 1, kMaxMachineTimeoutSeconds, request.timeoutSeconds)) {
    return Bad("每台计算机的时限应为 1 到 " + std::to_string(kMaxMachineTimeoutSeconds) +
               " 秒: " + timeout);
  }
  request.mode = seen[kExport]   ? CommandLineMode::Export
                 : seen[kImport] ? CommandLineMode::Import
                 : seen[kUndo]   ? CommandLineMode::Undo
                                 : CommandLineMode::Profile;
  request.dryRun = seen[kDryRun];
  return request;
}

const char* CommandLineUsage() {
  return "用法: Kelvane.exe [参数]\r\n"
         "不带参数时打开主窗口。\r\n"
         "\r\n"
         "  /export 文件        把所有系统服务的启动类型导出为 .svc 配置文件\r\n"
         "  /import 文件        应用 .svc 配置文件中的启动类型; 未安装的服务跳过,\r\n"
         "                      已是该启动类型的服务不再设置\r\n"
         "  /profile N          应用预设配置 N: 1 默认配置, 2 安全配置, 3 网络配置,\r\n"
         "                      4 游戏配置, 5 发烧配置\r\n"
         "  /backup 文件        与 /profile 一起: 先导出当前启动类型, 导出失败则不应用\r\n"
         "  /history            列出更改记录: 编号、时间、计算机、来源和服务数, 新的在前\r\n"
         "  /undo [N]           撤销编号为 N 的更改(不指定时为本机或 /computer 所指计算机\r\n"
         "                      最近一次的更改), 在该次更改所在的计算机上: 只恢复启动类型\r\n"
         "                      仍为该次更改所设的服务, 之后又被更改过的服务保持不变\r\n"
         "  /report 文件        与 /import、/profile 或 /undo 一起: 每个服务一行, 写出\r\n"
         "                      服务名、原启动类型和新启动类型、未改变或失败代码; 运行\r\n"
         "                      结束后才替换原文件; 不指定时写到控制台\r\n"
         "  /dry-run            与 /import、/profile 或 /undo 一起: 只报告将要设置的启动\r\n"
         "                      类型, 不更改任何服务\r\n"
         "  /computer 计算机名  在另一台计算机上执行 (需要该计算机的管理员权限); 与\r\n"
         "                      /history 一起: 只列出该计算机的更改记录\r\n"
         "  /computers 文件     在列表文件中的每台计算机上执行: 每行一个计算机名, # 开始\r\n"
         "                      注释; /export、/backup 和 /report 的值此时是文件夹, 每台\r\n"
         "                      计算机写一个文件 (计算机名.svc 或 计算机名.txt)\r\n"
         "  /parallel N         与 /computers 一起: 同时处理 N 台计算机 (1 到 64, 默认 8)\r\n"
         "  /timeout 秒         与 /computer 或 /computers 一起: 每台计算机的时限\r\n"
         "                      (1 到 86400, 默认 60), 超过时限的计算机不再等待\r\n"
         "  /?                  显示本说明\r\n"
         "\r\n"
         "每次更改启动类型之前, 都先把更改前的启动类型写入本机的更改记录, 连同所更改的\r\n"
         "计算机; 记录无法写入时不做更改。\r\n"
         "\r\n"
         "退出代码: 0 全部设置成功, 1 部分服务失败(见报告), 2 参数错误、文件无法读写、\r\n"
         "          文件中没有指定启动类型的行或更改记录不可用, 3 无法打开服务控制管理器,\r\n"
         "          4 计算机超过时限未完成; 多台计算机时为各台中最大的代码";
}

std::string CommandLineReportLine(const StartTypeOutcome& outcome,
                                  const std::function<std::string(int code)>& errorText) {
  const std::string head = outcome.serviceName + "\t";
  const std::string old = head + StartTypeName(outcome.oldStartType) + "\t";
  const std::string where = "跳过 第 " + std::to_string(outcome.line) + " 行: ";
  switch (outcome.kind) {
    case StartTypeOutcomeKind::kApplied: return old + StartTypeName(outcome.newStartType);
    case StartTypeOutcomeKind::kUnchanged: return old + "未改变";
    case StartTypeOutcomeKind::kNotInstalled:
      return head + "\t跳过 " + std::to_string(outcome.code) + " " + errorText(outcome.code);
    case StartTypeOutcomeKind::kUnknownWord: return head + "\t" + where + "启动类型无法识别";
    case StartTypeOutcomeKind::kUnreadableLine: return head + "\t" + where + "无法读取";
    case StartTypeOutcomeKind::kFailed:
      return old + "失败 " + std::to_string(outcome.code) + " " + errorText(outcome.code);
  }
  return std::string();
}

std::string CommandLineSummary(const StartTypeTally& tally, bool dryRun) {
  const std::string counts =
      "未改变 " + std::to_string(tally.unchanged) + " 个, 跳过 " + std::to_string(tally.Skipped()) +
      " 个 (未安装 " + std::to_string(tally.notInstalled) + " 个, 启动类型无法识别 " +
      std::to_string(tally.unknownWord) + " 行, 无法读取 " + std::to_string(tally.unreadableLine) +
      " 行), 失败 " + std::to_string(tally.failed) + " 个";
  if (dryRun) {
    return "试运行: " + std::to_string(tally.applied) + " 个服务将被设置, " + counts +
           "; 没有更改任何服务。";
  }
  return "已设置 " + std::to_string(tally.applied) + " 个服务, " + counts + "。";
}

int CommandLineExitCode(const StartTypeTally& tally) {
  return tally.failed ? kExitSomeFailed : kExitAllApplied;
}

int RunCommandLine(const CommandLineRequest& request, CommandLineContext& context) {
  switch (request.mode) {
    case CommandLineMode::Window:
    case CommandLineMode::Usage:
      context.writeLine(CommandLineUsage());
      return kExitAllApplied;
    case CommandLineMode::BadArguments:
      context.writeLine(request.error);
      context.writeLine(CommandLineUsage());
      return kExitBadArguments;
    default:
      break;
  }
  CommandLineRequest resolved = request;
  if (request.mode == CommandLineMode::Undo) {
    int refused = kExitBadArguments;
    try {
      refused = ResolveUndo(resolved, context);
    } catch (...) {
      try {
        context.writeLine("操作中止, 没有更改任何服务。");
      } catch (...) {
      }
    }
    if (refused != kExitAllApplied) return refused;
  }
  // The journal is this machine's: /history runs here whatever /computer names.
  if (resolved.mode != CommandLineMode::History &&
      (!resolved.computer.empty() || !resolved.computers.empty())) {
    try {
      return RunOnComputers(resolved, context);
    } catch (...) {
      // The machines' own runs catch what they throw; this is the list's
      // reading and the output's. A machine's thread may be running on.
      try {
        context.writeLine("操作中止, 部分计算机可能没有完成。");
      } catch (...) {
      }
      return kExitUnfinished;
    }
  }
  return RunOnMachine(resolved, context, std::string()).exitCode;
}

MachineOutcome RunOnMachine(const CommandLineRequest& request, CommandLineContext& context,
                            const std::string& machine) {
  MachineOutcome outcome;
  StartTypeTally tally;
  std::string reason;
  try {
    // Checked before anything is opened: the report would destroy the file.
    if (const char* options = SameFileOptions(request)) {
      context.writeLine(std::string(options) + " 指定了同一个文件, 没有更改任何服务。");
      outcome.exitCode = kExitBadArguments;
    } else {
      outcome.exitCode = Run(request, context, machine, tally, outcome);
    }
  } catch (const std::bad_alloc&) {
    reason = "内存不足";
  } catch (const std::exception& failure) {
    reason = failure.what();
  } catch (...) {
    reason = "未知错误";
  }
  if (!reason.empty()) {
    // Nothing thrown leaves the program: the run ends with one line.
    const int changed = request.dryRun ? 0 : tally.applied;
    try {
      context.writeLine("操作中止 (" + reason + "), 已设置 " + std::to_string(changed) +
                        " 个服务。");
    } catch (...) {
    }
    outcome.exitCode = changed ? kExitSomeFailed : kExitBadArguments;
  }
  outcome.applied = tally.applied;
  outcome.unchanged = tally.unchanged;
  outcome.skipped = tally.Skipped();
  outcome.failed += tally.failed;
  if (outcome.result.empty()) outcome.result = ResultText(outcome.exitCode);
  return outcome;
}
