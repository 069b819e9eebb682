#include "cli/CommandLine.h"

#include "journal/HistoryView.h"
#include "knowledge/StartTypeApply.h"
#include "knowledge/configfile/ConfigurationFile.h"
#include "framework/MessageBoxApi.h"
#include "service/ServiceManager.h"
#include "service/ServiceTexts.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>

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

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// One line per service: name, old start type, and the new start type or
// the failure's code and text, separated by tabs. Lines go to the report
// file, or to the console when there is none.
class CReport : public IStartTypeObserver {
 public:
  CReport(CommandLineContext& context, std::FILE* file) : m_context(context), m_file(file) {}

  void OnStartTypeSet(const StartTypeResult& result) override {
    std::string line = result.serviceName + "\t" + StartTypeName(result.oldStartType) + "\t";
    if (result.code == 0) {
      line += StartTypeName(result.newStartType);
      ++m_applied;
    } else {
      line += "失败 " + std::to_string(result.code) + " " + m_context.errorText(result.code);
      ++m_failed;
    }
    if (m_file) {
      line += "\r\n";
      if (std::fwrite(line.data(), 1, line.size(), m_file) != line.size()) m_writeFailed = true;
    } else {
      m_context.writeLine(line);
    }
  }

  int Applied() const { return m_applied; }
  int Failed() const { return m_failed; }
  bool WriteFailed() const { return m_writeFailed; }

 private:
  CommandLineContext& m_context;
  std::FILE* m_file;
  int m_applied = 0;
  int m_failed = 0;
  bool m_writeFailed = false;
};

// The export, with each failed service's code on the console; the exit
// code it earns.
int Export(CServiceManager& manager, const std::string& path, CommandLineContext& context) {
  int failures = 0;
  const bool written = WriteConfigurationFile(manager, path, [&](int code) {
    ++failures;
    context.writeLine("失败 " + std::to_string(code) + " " + context.errorText(code));
  });
  if (!written) {
    context.writeLine("服务配置文件保存失败!");
    return kExitBadArguments;
  }
  context.writeLine("服务配置文件保存成功!");
  return failures ? kExitSomeFailed : kExitAllApplied;
}

// The report file of /report, created; false (and said) when it cannot be.
bool OpenReport(const CommandLineRequest& request, CommandLineContext& context, File& reportFile) {
  if (request.report.empty()) return true;
  reportFile.reset(std::fopen(request.report.c_str(), "wb"));
  if (!reportFile) context.writeLine("报告文件无法写入: " + request.report);
  return reportFile != nullptr;
}

// Closes the report file; says so when the report could not be written whole.
void CloseReport(const CommandLineRequest& request, CommandLineContext& context, File& reportFile,
                 const CReport& report) {
  bool reportWritten = !report.WriteFailed();
  if (reportFile) reportWritten = std::fclose(reportFile.release()) == 0 && reportWritten;
  if (!reportWritten) context.writeLine("报告文件写入失败: " + request.report);
}

// The step of /import or /profile, with its results going to observer;
// false when the file cannot be opened (said through messages).
bool ApplyStep(const CommandLineRequest& request, CServiceManager& manager, CommandLineContext& context,
               IMessageBoxApi& messages, IStartTypeObserver& observer, const StartTypeApplyOptions& options) {
  if (request.mode == CommandLineMode::Import) {
    return ApplyConfigurationFile(manager, request.file, messages, observer, options);
  }
  ApplyProfile(manager, request.profile, observer, options, context.knowledge);
  return true;
}

std::string ApplySource(const CommandLineRequest& request) {
  return request.mode == CommandLineMode::Import ? "命令行 /import " + request.file
                                                 : "命令行 /profile " + std::to_string(request.profile);
}

int Apply(const CommandLineRequest& request, CServiceManager& manager,
          CommandLineContext& context, IMessageBoxApi& messages) {
  File reportFile;
  if (!OpenReport(request, context, reportFile)) return kExitBadArguments;
  if (!request.backup.empty()) {
    const int backup = Export(manager, request.backup, context);
    if (backup != kExitAllApplied) {
      context.writeLine("备份未能完成, 没有更改任何服务。");
      return backup;
    }
  }
  CReport report(context, reportFile.get());
  // What is about to change is written to the journal first, read by a dry
  // run of the same step; without its record nothing is changed.
  CChangeJournal journal(context.journal);
  CJournaledChange change(journal, report);
  StartTypeApplyOptions dryRun;
  dryRun.dryRun = true;
  if (!request.dryRun) {
    CChangePlan plan;
    if (!ApplyStep(request, manager, context, messages, plan, dryRun)) return kExitBadArguments;
    if (!change.Begin(plan, ApplySource(request))) {
      context.writeLine(kJournalStoppedText);
      context.writeLine(change.Error());
      return kExitBadArguments;
    }
  }
  StartTypeApplyOptions options;
  options.readOldStartTypes = true;
  options.dryRun = request.dryRun;
  if (!ApplyStep(request, manager, context, messages, change, options)) return kExitBadArguments;
  if (!change.Finish()) {
    context.writeLine("更改已经完成, 但结果未能写入更改记录: " + change.Error());
  }
  if (request.dryRun) {
    context.writeLine("试运行: " + std::to_string(report.Applied()) +
                      " 个服务将被设置, 没有更改任何服务。");
  } else {
    context.writeLine("已设置 " + std::to_string(report.Applied()) + " 个服务, 失败 " +
                      std::to_string(report.Failed()) + " 个。");
  }
  CloseReport(request, context, reportFile, report);
  return report.Failed() ? kExitSomeFailed : kExitAllApplied;
}

// One line of /history: number, time, source, and what became of the
// services; a refused file with the reason.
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
  return number + set.time + "\t" + set.source + "\t" + counts;
}

int History(CommandLineContext& context) {
  CChangeJournal journal(context.journal);
  std::vector<JournalEntry> entries;
  if (!journal.List(entries)) {
    context.writeLine(journal.Error());
    return kExitBadArguments;
  }
  if (entries.empty()) context.writeLine("没有更改记录。");
  for (const JournalEntry& entry : entries) context.writeLine(HistoryLine(entry));
  return kExitAllApplied;
}

int Undo(const CommandLineRequest& request, CServiceManager& manager, CommandLineContext& context) {
  CChangeJournal journal(context.journal);
  int number = request.undo;
  if (number == 0) {
    std::vector<JournalEntry> entries;
    if (!journal.List(entries)) {
      context.writeLine(journal.Error());
      return kExitBadArguments;
    }
    if (entries.empty()) {
      context.writeLine("没有更改记录, 没有可以撤销的更改。");
      return kExitBadArguments;
    }
    number = entries.front().number;
  }
  File reportFile;
  if (!OpenReport(request, context, reportFile)) return kExitBadArguments;
  CReport report(context, reportFile.get());
  const UndoResult result = UndoChangeSet(number, manager, journal, UndoSourceText("命令行", number),
                                          request.dryRun, report);
  if (!result.bDone) {
    context.writeLine(result.error);
    CloseReport(request, context, reportFile, report);
    return kExitBadArguments;
  }
  if (request.dryRun) {
    int restorable = 0;
    for (const UndoStep& step : result.steps) {
      if (step.verdict != UndoVerdict::Restore) {
        context.writeLine(step.serviceName + "\t" + UndoVerdictText(step.verdict));
        continue;
      }
      StartTypeResult would;
      would.serviceName = step.serviceName;
      would.oldStartType = step.currentStartType;
      would.newStartType = step.restoreStartType;
      report.OnStartTypeSet(would);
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
  CloseReport(request, context, reportFile, report);
  return result.failed ? kExitSomeFailed : kExitAllApplied;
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
  enum { kExport, kImport, kProfile, kReport, kBackup, kDryRun, kUsage, kHistory, kUndo, kOptions };
  bool seen[kOptions] = {};
  enum ValueKind { kNoValue, kValue, kOptionalValue };
  const struct {
    const char* name;
    int option;
    ValueKind value;
  } options[] = {{"/export", kExport, kValue},   {"/import", kImport, kValue},
                 {"/profile", kProfile, kValue}, {"/report", kReport, kValue},
                 {"/backup", kBackup, kValue},   {"/dry-run", kDryRun, kNoValue},
                 {"/?", kUsage, kNoValue},       {"/history", kHistory, kNoValue},
                 {"/undo", kUndo, kOptionalValue}};
  auto find = [&options](const std::string& arg) {
    const std::string name = Lowered(arg);
    const auto* option = std::begin(options);
    while (option != std::end(options) && name != option->name) ++option;
    return option;
  };
  std::string profile;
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
  if (seen[kHistory]) {
    if (args.size() != 1) return Bad("/history 不能与其他参数一起使用");
    request.mode = CommandLineMode::History;
    return request;
  }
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
         "  /import 文件        应用 .svc 配置文件中的启动类型, 未安装的服务跳过\r\n"
         "  /profile N          应用预设配置 N: 1 默认配置, 2 安全配置, 3 网络配置,\r\n"
         "                      4 游戏配置, 5 发烧配置\r\n"
         "  /backup 文件        与 /profile 一起: 先导出当前启动类型, 导出失败则不应用\r\n"
         "  /history            列出更改记录: 编号、时间、来源和服务数, 最近的在前\r\n"
         "  /undo [N]           撤销编号为 N 的更改(不指定时为最近一次): 只恢复启动类型\r\n"
         "                      仍为该次更改所设的服务, 之后又被更改过的服务保持不变\r\n"
         "  /report 文件        与 /import、/profile 或 /undo 一起: 每个服务一行, 写出\r\n"
         "                      服务名、原启动类型和新启动类型或失败代码; 不指定时写到控制台\r\n"
         "  /dry-run            与 /import、/profile 或 /undo 一起: 只报告将要设置的启动\r\n"
         "                      类型, 不更改任何服务\r\n"
         "  /?                  显示本说明\r\n"
         "\r\n"
         "每次更改启动类型之前, 都先把更改前的启动类型写入更改记录; 记录无法写入时不做更改。\r\n"
         "\r\n"
         "退出代码: 0 全部设置成功, 1 部分服务失败(见报告), 2 参数错误、文件无法读写或\r\n"
         "          更改记录不可用, 3 无法打开服务控制管理器";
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
    case CommandLineMode::History:
      return History(context);
    default:
      break;
  }
  CConsoleMessageBox messages(context);
  CServiceManager manager(context.system, messages);
  if (!manager.HasManager()) {
    context.writeLine("无法打开服务控制管理器, 请以管理员身份运行。");
    return kExitNoServiceManager;
  }
  if (request.mode == CommandLineMode::Export) return Export(manager, request.file, context);
  if (request.mode == CommandLineMode::Undo) return Undo(request, manager, context);
  return Apply(request, manager, context, messages);
}
