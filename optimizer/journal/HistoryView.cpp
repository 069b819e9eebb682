/*
 * Builds the texts of the history dialog from journal entries and undo results, without touching a
 * window, the journal or a service. The functions for an entry look at its trusted flag before
 * they use its set, except UndoQuestion, which is meant for an entry that HistoryCanUndo has
 * accepted. UndoReport puts its text together from the steps of the undo and from the outcomes in
 * the set the undo wrote.
 */
#include "journal/HistoryView.h"

#include "service/ServiceTexts.h"

const char kHistoryTitle[] = "更改记录";
const char kHistoryUndoButton[] = "撤销此次更改";

namespace {

constexpr char kArrow[] = " → ";

// A failure shows its code even when it is 0, a skipped service only when there is one: Failed
// with 5 gives "失败 (5)". The cast shows negative codes as the unsigned numbers in which the file
// holds them.
std::string OutcomeText(ChangeOutcome outcome, int code) {
  std::string text = ChangeOutcomeText(outcome);
  if (outcome == ChangeOutcome::Failed || (outcome == ChangeOutcome::Skipped && code != 0)) {
    text += " (" + std::to_string(static_cast<DWORD>(code)) + ")";
  }
  return text;
}

// "A, B, C" of the services with verdict.
std::string Names(const std::vector<UndoStep>& steps, UndoVerdict verdict) {
  std::string names;
  for (const UndoStep& step : steps) {
    if (step.verdict != verdict) continue;
    if (!names.empty()) names += ", ";
    names += step.serviceName;
  }
  return names;
}

}  // namespace

std::vector<std::string> HistorySetTexts(const JournalEntry& entry) {
  // A refused entry has no usable set, so its number comes from the entry. Four texts are returned
  // here as well, to fill the same columns.
  if (!entry.trusted) return {std::to_string(entry.number), "", "不可信, 已拒绝", ""};
  const ChangeSet& set = entry.set;
  return {std::to_string(set.number), set.time, set.source,
          std::to_string(set.changes.size() + set.deletions.size())};
}

std::vector<std::vector<std::string>> HistoryServiceTexts(const JournalEntry& entry) {
  std::vector<std::vector<std::string>> rows;
  // No rows for a refused file: nothing it claims about services is shown.
  if (!entry.trusted) return rows;
  for (const ServiceChange& change : entry.set.changes) {
    rows.push_back({change.serviceName,
                    std::string(StartTypeName(change.oldStartType)) + kArrow + StartTypeName(change.newStartType),
                    OutcomeText(change.outcome, change.code)});
  }
  for (const DeletedService& deleted : entry.set.deletions) {
    rows.push_back({deleted.serviceName, std::string(StartTypeName(deleted.startType)) + kArrow + "删除",
                    OutcomeText(deleted.outcome, deleted.code)});
  }
  return rows;
}

std::string HistoryNote(const JournalEntry& entry) {
  if (!entry.trusted) return entry.refusal;
  const ChangeSet& set = entry.set;
  std::string note;
  // Deletions come first and end the note; only the first deleted service is described. Otherwise
  // both sentences below can appear together, for an undo whose outcomes were not written.
  if (!set.deletions.empty()) {
    const DeletedService& deleted = set.deletions.front();
    note = "删除的服务无法撤销, 此记录仅供参考。" + deleted.serviceName + ": " + deleted.displayName +
           ", " + deleted.binaryPath;
    if (!deleted.accountName.empty()) note += ", " + deleted.accountName;
    return note;
  }
  if (set.undoes) note = "此次更改撤销了更改 " + std::to_string(set.undoes) + "。";
  if (!set.OutcomesRecorded()) note += "更改的结果没有记录。";
  return note;
}

// Deletions do not count here, since they are kept for reference only.
bool HistoryCanUndo(const JournalEntry& entry) { return entry.trusted && !entry.set.changes.empty(); }

std::string UndoQuestion(const JournalEntry& entry) {
  return "确实要撤销更改 " + std::to_string(entry.number) + " (" + entry.set.time + ", " + entry.set.source +
         ") 吗?\n此次更改之后又被更改过的服务将保持不变。";
}

std::string UndoReport(int number, const UndoResult& result) {
  // When the undo was not done, the error is the whole report and the other members are not looked
  // at.
  if (!result.bDone) return result.error;
  std::string text;
  // Number 0 means that no set was written for the undo, so there is no record to name.
  if (result.undoSet.number == 0) {
    text = "更改 " + std::to_string(number) + " 中没有可以恢复的服务, 没有更改任何服务。";
  } else {
    text = "已撤销更改 " + std::to_string(number) + ": " + std::to_string(result.restored) +
           " 个服务已恢复为更改前的启动类型 (更改记录 " + std::to_string(result.undoSet.number) + ")。";
  }
  // Each group of services left alone gets a line of its own, and only when it has a name in it.
  const std::string again = Names(result.steps, UndoVerdict::ChangedAgain);
  if (!again.empty()) text += "\n已被再次更改, 未恢复: " + again;
  const std::string gone = Names(result.steps, UndoVerdict::Gone);
  if (!gone.empty()) text += "\n服务已不存在: " + gone;
  const std::string unreadable = Names(result.steps, UndoVerdict::Unreadable);
  if (!unreadable.empty()) text += "\n启动类型无法读取, 未恢复: " + unreadable;
  std::string failed;
  // Services that were to be restored but were not are found by the outcomes of the new set, not
  // by the verdicts, which sort the services into groups before this. Each is listed with its
  // code, as in "A (5), B (1060)".
  for (const ServiceChange& change : result.undoSet.changes) {
    if (change.outcome != ChangeOutcome::Failed && change.outcome != ChangeOutcome::Skipped) continue;
    failed += (failed.empty() ? "" : ", ") + change.serviceName + " (" + std::to_string(static_cast<DWORD>(change.code)) + ")";
  }
  if (!failed.empty()) text += "\n恢复失败: " + failed;
  // Comes last and is added to the report instead of replacing it, so the counts above are still
  // shown.
  if (!result.outcomeError.empty()) text += "\n" + result.outcomeError;
  return text;
}
