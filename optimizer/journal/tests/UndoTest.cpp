// A recorded change and its undo against the in-memory manager and folder:
// the set is written before the first change call, outcomes are written
// after, an undo restores only services still at the set's type, an undo
// can itself be undone, and a set that is not ours is never applied.
#include "journal/Undo.h"

#include "framework/testing/FakeMessageBox.h"
#include "journal/testing/FakeJournalFiles.h"
#include "journal/testing/RecordedChange.h"
#include "service/testing/FakeServiceControl.h"

#include <gtest/gtest.h>

namespace {

// Sorts services by whether they were installed, not by success: a change that failed still lands
// in set, and kNotInstalled alone leads to skipped.
struct Counter : IStartTypeObserver {
  void OnOutcome(const StartTypeOutcome& outcome) override {
    (outcome.kind == StartTypeOutcomeKind::kNotInstalled ? skipped : set).push_back(outcome.serviceName);
  }
  std::vector<std::string> set, skipped;
};

class UndoTest : public ::testing::Test {
 protected:
  // Starting types: Alerter and Dhcp 2, Browser and Eventlog 3, ClipSrv 4. The expected values in
  // the tests below are worked out from these.
  void SetUp() override {
    for (auto [name, type] : {std::pair<const char*, DWORD>{"Alerter", 2}, {"Browser", 3}, {"ClipSrv", 4},
                              {"Dhcp", 2}, {"Eventlog", 3}}) {
      FakeService service;
      service.name = name;
      service.startType = type;
      scm.AddService(service);
    }
  }
  // The service must be one known to scm, since the result of Find is dereferenced unchecked.
  DWORD TypeOf(const char* name) { return scm.Find(name)->startType; }
  std::string Folder() const { return files.appDataFolder + "\\Kelvane"; }

  // Returns the number of the recorded set. Each test starts with an empty folder, so the first
  // change is expected to be 1.
  int Change(const StartTypeChanges& changes) { return RecordedChange(manager, journal, "测试", changes, &counter); }
  // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value; after a
  // failed read the caller gets whatever set holds.
  ChangeSet Read(int number) {
    ChangeSet set;
    EXPECT_TRUE(journal.Read(number, set)) << journal.Error();
    return set;
  }

  CFakeServiceControl scm;
  CFakeMessageBox boxes;
  CServiceManager manager{scm, boxes};
  CFakeJournalFiles files;
  CChangeJournal journal{files};
  Counter counter;
};

TEST_F(UndoTest, ASetIsWrittenBeforeTheFirstChangeAndItsOutcomesAfter) {
  int changesWhenWritten = -1;
  std::string fileAtFirstChange;
  // The hook runs inside the first change call, which is already counted, hence the - 1: a result
  // of 0 shows that no change was made before the file existed. The file is copied now because it
  // is rewritten once the outcomes are known.
  scm.BeforeNext("ChangeServiceConfigA", [&] {
    changesWhenWritten = scm.CallCount("ChangeServiceConfigA") - 1;
    fileAtFirstChange = files.Contents(Folder() + "\\000001.svc");
  });
  // System start is for drivers: the manager refuses it for Dhcp.
  const int number = Change({{"Alerter", 4}, {"Browser", 3}, {"Dhcp", 1}, {"NotInstalled", 4}});
  ASSERT_EQ(1, number);
  EXPECT_EQ(0, changesWhenWritten);
  ChangeSet before;
  ASSERT_TRUE(ParseChangeSet(fileAtFirstChange, before));
  EXPECT_FALSE(before.OutcomesRecorded());
  // Browser, already manual, is not about to change.
  ASSERT_EQ(2u, before.changes.size());
  // Three calls for two recorded changes: Browser is still set to the 3 it already has, while
  // NotInstalled gets no call.
  EXPECT_EQ(3, scm.CallCount("ChangeServiceConfigA"));

  const ChangeSet after = Read(1);
  EXPECT_EQ("测试", after.source);
  const struct {
    const char* name;
    DWORD oldType, newType;
    ChangeOutcome outcome;
    int code;
  } expected[] = {{"Alerter", 2, 4, ChangeOutcome::Changed, 0},
                  {"Dhcp", 2, 1, ChangeOutcome::Failed, ERROR_INVALID_PARAMETER}};
  ASSERT_EQ(2u, after.changes.size());
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(expected[i].name, after.changes[i].serviceName);
    EXPECT_EQ(expected[i].oldType, after.changes[i].oldStartType);
    EXPECT_EQ(expected[i].newType, after.changes[i].newStartType);
    EXPECT_EQ(expected[i].outcome, after.changes[i].outcome) << expected[i].name;
    EXPECT_EQ(expected[i].code, after.changes[i].code);
  }
  // The outcomes still reached the change's own observer.
  EXPECT_EQ((std::vector<std::string>{"Alerter", "Browser", "Dhcp"}), counter.set);
  EXPECT_EQ((std::vector<std::string>{"NotInstalled"}), counter.skipped);
}

TEST_F(UndoTest, AChangeWhoseSetCannotBeWrittenIsNotMade) {
  // With no room left, the write fails with 112, ERROR_DISK_FULL. Begin must then return false,
  // which tells the caller not to make the change.
  files.SetFreeSpace(0);
  CChangePlan plan;
  plan.Read(manager, "Alerter", 4);
  CJournaledChange change(journal, counter);
  EXPECT_FALSE(change.Begin(plan, "测试"));
  EXPECT_EQ("更改记录无法写入(错误 112)。", change.Error());
  EXPECT_FALSE(change.Written());

  // A service whose start type cannot be read could not be put back.
  files.SetFreeSpace(static_cast<std::size_t>(-1));
  CChangePlan unreadable;
  // The failure hits the next query alone, so Browser cannot be read and Alerter can. One
  // unreadable service is enough to refuse the whole plan, since its old type would be lost.
  scm.FailNext("QueryServiceConfigA", ERROR_ACCESS_DENIED);
  unreadable.Read(manager, "Browser", 4);
  unreadable.Read(manager, "Alerter", 4);
  EXPECT_FALSE(change.Begin(unreadable, "测试"));
  EXPECT_EQ("服务 Browser 的启动类型无法读取, 更改后将无法恢复。", change.Error());
  // Neither refused attempt may leave a file behind or reach the change call.
  EXPECT_TRUE(files.FileNames(Folder()).empty());
  EXPECT_EQ(0, scm.CallCount("ChangeServiceConfigA"));
}

// Runs the planning alone, with a lambda in place of the manager, so that each combination of
// recorded outcome and present type can be set up directly.
TEST_F(UndoTest, PlanByOutcomeAndTypeNow) {
  ChangeSet set;
  set.changes = {{"Changed", 2, 4, ChangeOutcome::Changed},         {"Again", 3, 4, ChangeOutcome::Changed},
                 {"Gone", 2, 4, ChangeOutcome::Changed},            {"Hidden", 2, 4, ChangeOutcome::Changed},
                 {"Same", 3, 3, ChangeOutcome::Unchanged},          {"Failed", 3, 4, ChangeOutcome::Failed, 5},
                 {"Skipped", 3, 4, ChangeOutcome::Skipped, 1060},   {"Stopped midway", 3, 2, ChangeOutcome::NotRecorded},
                 {"Not reached", 3, 3, ChangeOutcome::NotRecorded}};
  DeletedService deleted;
  deleted.serviceName = "Deleted";
  set.deletions = {deleted};
  // Collects the names PlanUndo looks up, to show that it does not query services whose record
  // already settles the verdict.
  std::vector<std::string> asked;
  // The answer is an error code followed by the type now. The default of 4 matches the type most
  // entries were set to, so a service not named here counts as unchanged since.
  const auto steps = PlanUndo(set, [&asked](const std::string& name) {
    asked.push_back(name);
    if (name == "Gone") return CurrentStartType{ERROR_SERVICE_DOES_NOT_EXIST, 0};
    if (name == "Hidden") return CurrentStartType{ERROR_ACCESS_DENIED, 0};
    if (name == "Again") return CurrentStartType{0, 2};
    // No outcome was recorded for this one, but it was to go from 3 to 2 and is now at 2. The
    // change is taken as made, and the plan restores 3.
    if (name == "Stopped midway") return CurrentStartType{0, 2};
    return CurrentStartType{0, 4};
  });
  // In the order of the set, with the deletion last. Changed is still at its 4, so it is restored;
  // Again is at 2 instead of 4, so it is left alone. Not reached was to go from 3 to 3, so there
  // is nothing to take back.
  const UndoVerdict expected[] = {UndoVerdict::Restore,    UndoVerdict::ChangedAgain, UndoVerdict::Gone,
                                  UndoVerdict::Unreadable, UndoVerdict::NotChanged,   UndoVerdict::NotChanged,
                                  UndoVerdict::NotChanged, UndoVerdict::Restore,      UndoVerdict::NotChanged,
                                  UndoVerdict::Deleted};
  ASSERT_EQ(10u, steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(expected[i], steps[i].verdict) << steps[i].serviceName;
  EXPECT_EQ(2u, steps[0].restoreStartType);
  EXPECT_EQ(3u, steps[7].restoreStartType);
  EXPECT_STREQ("已被再次更改", UndoVerdictText(steps[1].verdict));
  // Asked about are the entries recorded as Changed, and the unrecorded one whose two types
  // differ.
  EXPECT_EQ((std::vector<std::string>{"Changed", "Again", "Gone", "Hidden", "Stopped midway"}), asked);
}

TEST_F(UndoTest, UndoRestoresOnlyServicesStillAtTheSetsType) {
  // Set 1 takes Alerter from 2 to 4, Browser from 3 to 4 and Dhcp from 2 to 3.
  ASSERT_EQ(1, Change({{"Alerter", 4}, {"Browser", 4}, {"Dhcp", 3}}));
  // Changed again since, by someone else.
  scm.Find("Browser")->startType = SERVICE_AUTO_START;

  int changesWhenWritten = -1;
  // As above, the call in progress is subtracted. The set of the undo, number 2, must be on disk
  // before its first service is touched.
  scm.BeforeNext("ChangeServiceConfigA", [&] {
    changesWhenWritten = scm.CallCount("ChangeServiceConfigA") - 1;
    EXPECT_TRUE(files.Exists(Folder() + "\\000002.svc"));
  });
  // Taken after set 1 was applied, so the comparison below counts calls made by the undo alone.
  const int changesBefore = scm.CallCount("ChangeServiceConfigA");
  Counter restored;
  const UndoResult result = UndoChangeSet(1, manager, journal, UndoSourceText("命令行", 1), false, restored);
  ASSERT_TRUE(result.bDone) << result.error;
  EXPECT_EQ(changesBefore, changesWhenWritten);
  EXPECT_EQ(2u, TypeOf("Alerter"));
  // This 2 comes from the later change; restoring Browser would have given 3.
  EXPECT_EQ(2u, TypeOf("Browser"));
  EXPECT_EQ(2u, TypeOf("Dhcp"));
  EXPECT_EQ(2, result.restored);
  EXPECT_EQ(0, result.failed);
  ASSERT_EQ(3u, result.steps.size());
  EXPECT_EQ(UndoVerdict::ChangedAgain, result.steps[1].verdict);
  // Browser is passed over in the plan, so the observer hears nothing of it.
  EXPECT_EQ((std::vector<std::string>{"Alerter", "Dhcp"}), restored.set);

  const ChangeSet undo = Read(2);
  EXPECT_EQ("命令行 撤销更改 1", undo.source);
  EXPECT_EQ(1, undo.undoes);
  // The undo's set lists just the services it restores, with the types the other way round:
  // Alerter goes from 4 to 2. That makes it an ordinary set that can be undone in turn.
  ASSERT_EQ(2u, undo.changes.size());
  EXPECT_EQ("Alerter", undo.changes[0].serviceName);
  EXPECT_EQ(4u, undo.changes[0].oldStartType);
  EXPECT_EQ(2u, undo.changes[0].newStartType);
  EXPECT_EQ(ChangeOutcome::Changed, undo.changes[0].outcome);
}

// Alerter goes 2, 4, 2, 4 and ClipSrv 4, 3, 4, 3 through the change, its undo and the undo of that
// undo.
TEST_F(UndoTest, AnUndoCanBeUndone) {
  ASSERT_EQ(1, Change({{"Alerter", 4}, {"ClipSrv", 3}}));
  ASSERT_TRUE(UndoChangeSet(1, manager, journal, "撤销 1", false, counter).bDone);
  EXPECT_EQ(2u, TypeOf("Alerter"));
  EXPECT_EQ(4u, TypeOf("ClipSrv"));
  const UndoResult again = UndoChangeSet(2, manager, journal, "撤销 2", false, counter);
  ASSERT_TRUE(again.bDone) << again.error;
  EXPECT_EQ(3, again.undoSet.number);
  EXPECT_EQ(2, again.undoSet.undoes);
  EXPECT_EQ(4u, TypeOf("Alerter"));
  EXPECT_EQ(3u, TypeOf("ClipSrv"));
  // Nothing is left to take back a second time.
  const UndoResult twice = UndoChangeSet(2, manager, journal, "撤销 2", false, counter);
  // Set 2 left Alerter at 2 and it is now at 4, so each step finds its service changed again. That
  // still counts as done, but no set is written: the number stays 0 and the folder keeps three
  // files.
  EXPECT_TRUE(twice.bDone);
  EXPECT_EQ(0, twice.undoSet.number);
  EXPECT_EQ(UndoVerdict::ChangedAgain, twice.steps[0].verdict);
  EXPECT_EQ((std::vector<std::string>{"000001.svc", "000002.svc", "000003.svc"}), files.FileNames(Folder()));
}

TEST_F(UndoTest, ADryRunPlansAndChangesNothing) {
  ASSERT_EQ(1, Change({{"Alerter", 4}}));
  const int changes = scm.CallCount("ChangeServiceConfigA");
  // The true asks for a dry run: the steps are planned against the present types, but neither a
  // set is written nor a service changed.
  const UndoResult result = UndoChangeSet(1, manager, journal, "撤销 1", true, counter);
  ASSERT_TRUE(result.bDone);
  EXPECT_EQ(UndoVerdict::Restore, result.steps[0].verdict);
  EXPECT_EQ(changes, scm.CallCount("ChangeServiceConfigA"));
  EXPECT_EQ(4u, TypeOf("Alerter"));
  EXPECT_EQ(1u, files.FileNames(Folder()).size());
}

// Builds one record for each reason to refuse, numbered 2 to 5, while set 1 stays valid. Number 9
// has no file.
TEST_F(UndoTest, SetsThatCannotBeUndoneChangeNothing) {
  ASSERT_EQ(1, Change({{"Alerter", 4}}));
  ChangeSet deletion;
  deletion.source = "删除服务";
  DeletedService old;
  old.serviceName = "Old";
  old.startType = 3;
  deletion.deletions = {old};
  ASSERT_TRUE(journal.Write(deletion));
  ChangeSet elsewhere;
  elsewhere.machine = "\\\\SERVER7";
  elsewhere.changes = {{"Alerter", 2, 4, ChangeOutcome::Changed}};
  ASSERT_TRUE(journal.Write(elsewhere));
  // Written twice on purpose: set 3 stays as written, and set 4 is altered below.
  ASSERT_TRUE(journal.Write(elsewhere));
  std::string tampered = files.Contents(Folder() + "\\000004.svc");
  // The replacement has the same length, so the text keeps its form and just one digit differs.
  // The altered content must be refused before the machine name is considered, as the expected
  // error shows.
  files.SetContents(Folder() + "\\000004.svc", tampered.replace(tampered.find("SERVER7"), 7, "SERVER8"));
  // A true copy of set 1, rights included, under another number. Neither its content nor its
  // rights are wrong in themselves, so the refusal rests on the number not matching.
  files.SetContents(Folder() + "\\000005.svc", files.Contents(Folder() + "\\000001.svc"));
  files.SetDescriptor(Folder() + "\\000005.svc", files.Descriptor(Folder() + "\\000001.svc"));

  const int changes = scm.CallCount("ChangeServiceConfigA");
  const struct {
    int number;
    std::string error;
  } cases[] = {
      {2, "更改记录 2 是删除服务的记录, 删除的服务无法通过撤销恢复。"},
      {3, "更改记录 3 是计算机 \\\\SERVER7 的更改, 不能在这里撤销。"},
      {4, "更改记录 4 不是本程序写入的或已被改动, 已拒绝。"},
      {5, "更改记录 5 不是本程序写入的或已被改动, 已拒绝。"},
      {9, "没有编号为 9 的更改记录。"},
  };
  for (const auto& c : cases) {
    const UndoResult result = UndoChangeSet(c.number, manager, journal, "撤销", false, counter);
    EXPECT_FALSE(result.bDone) << c.number;
    EXPECT_EQ(c.error, result.error);
  }
  // Compared after the whole loop: none of the five refusals may have led to a change call, a new
  // type for Alerter or a sixth file.
  EXPECT_EQ(changes, scm.CallCount("ChangeServiceConfigA"));
  EXPECT_EQ(4u, TypeOf("Alerter"));
  EXPECT_EQ(5u, files.FileNames(Folder()).size());
}

}  // namespace
