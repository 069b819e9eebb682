// The texts of the history dialog: its two lists, its note, the question
// before an undo and the report after it.
#include "journal/HistoryView.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

// Wraps a set as an entry that was read and accepted. The number is copied before the set is moved
// from, and that order must stay.
JournalEntry Entry(ChangeSet set) {
  JournalEntry entry;
  entry.number = set.number;
  entry.trusted = true;
  entry.set = std::move(set);
  return entry;
}

// One service for each of four outcomes, so a single set covers the outcome texts. Start types
// show as 2 自动, 3 手动 and 4 已禁用.
ChangeSet Profile() {
  ChangeSet set;
  set.number = 7;
  set.time = "2024-05-01 09:30:00";
  set.source = "快速配置 5 发烧配置";
  set.changes = {{"Alerter", 2, 4, ChangeOutcome::Changed, 0},
                 {"Browser", 3, 3, ChangeOutcome::Unchanged, 0},
                 {"Dhcp", 2, 4, ChangeOutcome::Failed, 1072},
                 {"Themes", 4, 2, ChangeOutcome::Skipped, 0}};
  return set;
}

TEST(HistoryViewTest, ListsNoteAndQuestionOfASet) {
  const JournalEntry entry = Entry(Profile());
  // The last column counts the services in the set whatever their outcome, so the unchanged,
  // failed and skipped ones make it 4.
  EXPECT_EQ((Texts{"7", "2024-05-01 09:30:00", "快速配置 5 发烧配置", "4"}), HistorySetTexts(entry));
  EXPECT_EQ((std::vector<Texts>{{"Alerter", "自动 → 已禁用", "已更改"},
                                {"Browser", "手动 → 手动", "未变"},
                                {"Dhcp", "自动 → 已禁用", "失败 (1072)"},
                                {"Themes", "已禁用 → 自动", "跳过"}}),
            HistoryServiceTexts(entry));
  // A set that undoes nothing and has its outcomes recorded needs no note.
  EXPECT_EQ("", HistoryNote(entry));
  EXPECT_TRUE(HistoryCanUndo(entry));
  EXPECT_EQ("确实要撤销更改 7 (2024-05-01 09:30:00, 快速配置 5 发烧配置) 吗?\n此次更改之后又被更改过的服务将保持不变。",
            UndoQuestion(entry));

  ChangeSet undo = Profile();
  undo.undoes = 3;
  // With no outcome recorded, the note joins two sentences: which set was undone, and that the
  // results are unknown.
  for (ServiceChange& change : undo.changes) change.outcome = ChangeOutcome::NotRecorded;
  EXPECT_EQ("此次更改撤销了更改 3。更改的结果没有记录。", HistoryNote(Entry(undo)));
  EXPECT_EQ("未记录", HistoryServiceTexts(Entry(undo))[0][2]);
}

TEST(HistoryViewTest, RefusedFilesAndDeletionsCannotBeUndone) {
  // A refused entry carries a number and a reason but no set, so its time and count stay blank and
  // the reason serves as the note.
  JournalEntry refused;
  refused.number = 4;
  refused.refusal = "更改记录 4 不是本程序写入的或已被改动, 已拒绝。";
  EXPECT_EQ((Texts{"4", "", "不可信, 已拒绝", ""}), HistorySetTexts(refused));
  EXPECT_TRUE(HistoryServiceTexts(refused).empty());
  EXPECT_EQ(refused.refusal, HistoryNote(refused));
  EXPECT_FALSE(HistoryCanUndo(refused));

  ChangeSet set;
  set.number = 5;
  set.source = "删除服务";
  DeletedService deleted;
  deleted.serviceName = "Old";
  deleted.startType = 3;
  deleted.displayName = "旧服务";
  deleted.binaryPath = "C:\\old.exe";
  deleted.accountName = "LocalSystem";
  deleted.outcome = ChangeOutcome::Deleted;
  // A deletion has no new start type: the row shows the old one, 3, followed by 删除, and the note
  // keeps the details of the service for reference.
  set.deletions = {deleted};
  const JournalEntry deletion = Entry(set);
  EXPECT_EQ((std::vector<Texts>{{"Old", "手动 → 删除", "已删除"}}), HistoryServiceTexts(deletion));
  EXPECT_EQ("删除的服务无法撤销, 此记录仅供参考。Old: 旧服务, C:\\old.exe, LocalSystem", HistoryNote(deletion));
  EXPECT_FALSE(HistoryCanUndo(deletion));
}

TEST(HistoryViewTest, TheReportNamesWhatWasLeftAlone) {
  UndoResult result;
  result.bDone = true;
  // The three numbers after a name are the type the set gave, the type to restore and the type
  // found now. Browser was set to 4 from 3 and is now 2, hence ChangedAgain. Two services share
  // that verdict to show the names joined on one line.
  result.steps = {{"Alerter", 4, 2, 4, 0, UndoVerdict::Restore},
                  {"Browser", 4, 3, 2, 0, UndoVerdict::ChangedAgain},
                  {"Cisvc", 4, 3, 2, 0, UndoVerdict::ChangedAgain},
                  {"Dhcp", 4, 2, 0, 1060, UndoVerdict::Gone},
                  {"Eventlog", 4, 2, 4, 0, UndoVerdict::Restore}};
  result.undoSet.number = 9;
  // Eventlog was planned as Restore but failed with 5, so the failure line has to come from the
  // outcomes of the undo's own set, not from the steps.
  result.undoSet.changes = {{"Alerter", 4, 2, ChangeOutcome::Changed, 0},
                            {"Eventlog", 4, 2, ChangeOutcome::Failed, 5}};
  result.restored = 1;
  result.failed = 1;
  EXPECT_EQ("已撤销更改 7: 1 个服务已恢复为更改前的启动类型 (更改记录 9)。\n"
            "已被再次更改, 未恢复: Browser, Cisvc\n"
            "服务已不存在: Dhcp\n"
            "恢复失败: Eventlog (5)",
            UndoReport(7, result));

  UndoResult nothing;
  nothing.bDone = true;
  // No undo set was written, so its number stays 0 and the report says that nothing could be
  // restored, then still names what was left.
  nothing.steps = {{"Browser", 4, 3, 2, 0, UndoVerdict::ChangedAgain}};
  EXPECT_EQ("更改 7 中没有可以恢复的服务, 没有更改任何服务。\n已被再次更改, 未恢复: Browser", UndoReport(7, nothing));

  // When bDone is left false, the report is the error text alone.
  UndoResult refused;
  refused.error = "更改记录无法写入(错误 112)。";
  EXPECT_EQ(refused.error, UndoReport(7, refused));
}

}  // namespace
