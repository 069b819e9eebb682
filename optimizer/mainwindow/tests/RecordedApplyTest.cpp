// The main window's changes with their record, against the in-memory
// manager and folder: every path (ticked rows, selected row, profile, file,
// undo, deletion) has its set in the journal before its first changing
// call, its outcomes after, and makes no change when the set cannot be
// written.
#include "mainwindow/RecordedApply.h"

#include "journal/testing/FakeJournalFiles.h"
#include "mainwindow/tests/ServiceListTestFixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// ChangingCalls() counts just the calls named here. A changing call under another name would go
// unseen, and the expectations that nothing was changed would still pass.
const char* const kChangingCalls[] = {"ChangeServiceConfigA", "ControlService", "DeleteService"};

// The services go into rows 0, 1 and 2 in the order Alerter, Messenger, Themes, and the row
// numbers in the tests below rely on that order.
class RecordedApplyTest : public ServiceListFixture {
 protected:
  void SetUp() override {
    // Named like known services: profile 5 disables Alerter and Messenger
    // and sets Themes to automatic.
    for (auto [name, type] : {std::pair<const char*, DWORD>{"Alerter", SERVICE_AUTO_START},
                              {"Messenger", SERVICE_DEMAND_START},
                              {"Themes", SERVICE_DISABLED}}) {
      scm.AddService(Service(name, SERVICE_STOPPED, type));
      rows.Add(name, name, "", "");
    }
  }
  // What the journal holds when call is next made.
  void SeeJournalBefore(const char* call) {
    // Cleared first, so that a value found later proves the hook ran in this path and is not left
    // over from the case before.
    seenAtFirstChange.reset();
    // The hook runs inside the manager's call, after the call is counted but before the test sees
    // its result. A snapshot taken after Apply returns could not tell a set written first from one
    // written last.
    scm.BeforeNext(call, [this] {
      seenAtFirstChange = Journal();
      // The call itself is counted already.
      --seenAtFirstChange->changingCallsBefore;
    });
  }
  // File() writes to one fixed path, so a single removal cleans up however often a test called it.
  // The name stays empty in tests that needed no file.
  void TearDown() override {
    if (!file.empty()) fs::remove(file);
  }

  // The count and the journal's entries are taken together, so a test can say which sets existed
  // after how many changing calls.
  struct Seen {
    int changingCallsBefore;
    std::vector<JournalEntry> entries;
  };
  Seen Journal() {
    Seen seen{ChangingCalls(), {}};
    EXPECT_TRUE(journal.List(seen.entries)) << journal.Error();
    return seen;
  }
  int ChangingCalls() const {
    int calls = 0;
    for (const char* call : kChangingCalls) calls += scm.CallCount(call);
    return calls;
  }
  // The recording window is passed twice, as the main window and as the message box, so errors and
  // boxes both end up in it. The source text carries the mode's number: a profile, mode 3, is
  // recorded as "来源 3", which the failure test reads back.
  UndoResult Apply(int mode, int value, int selected = -1, const std::string& path = "") {
    ApplyRequest request;
    request.nMode = mode;
    request.nValue = value;
    request.nSelectedItem = selected;
    request.strPath = path;
    request.strSource = "来源 " + std::to_string(mode);
    return ApplyStartTypesRecorded(request, slot, rows, window, window, journal);
  }
  std::string File(const std::string& text) {
    // A second call overwrites the text of the first, so a test can have one such file at a time.
    file = (fs::temp_directory_path() / "kv-recorded-apply.svc").string();
    // Binary mode keeps the \r\n of the text as given; text mode would write \r\r\n. The stream is
    // a temporary and is closed at the end of this statement, before the path is handed out.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  CFakeJournalFiles files;
  // The journal works on the files object above it, so that one must be declared first. Tests
  // change the files later, for instance their free space, and the journal sees it.
  CChangeJournal journal{files};
  std::optional<Seen> seenAtFirstChange;
  std::string file;
};

// The cases share one manager and run in order, each starting from the types the one before left.
// Ticked rows leave Alerter and Themes manual, the selected row then disables Messenger, and so
// the profile finds Messenger already at its target.
TEST_F(RecordedApplyTest, EachPathWritesItsSetBeforeItsFirstChange) {
  const struct {
    const char* what;
    int mode, value, selected;
    std::vector<int> ticked;
    const char* file;
    Strings services;  // in the set, in order
    int changes;       // changing calls the path makes
  } cases[] = {
      {"ticked rows", kApplyTickedRows, SERVICE_DEMAND_START, 1, {0, 2}, "", {"Alerter", "Themes"}, 2},
      {"selected row", kApplySelectedRow, SERVICE_DISABLED, 1, {}, "", {"Messenger"}, 1},
      // Messenger is disabled already: set again, but not about to change.
      {"profile", kApplyProfile, 5, -1, {}, "", {"Alerter", "Themes"}, 3},
      {"file", kApplyFile, 0, -1, {}, "Themes&手动\r\nNotInstalled&自动\r\nAlerter&手动\r\nThemes&自动\r\n",
       {"Themes", "Alerter"}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Assigned in place because the journal keeps using this object. The empty store makes the set
    // of this case the single entry expected below.
    files = CFakeJournalFiles();
    SeeJournalBefore("ChangeServiceConfigA");
    for (int row : c.ticked) rows.SetTicked(row, true);
    // The manager's counts run on through the cases, so a case is measured by the difference: the
    // file case makes 3 calls, Themes twice and Alerter once, while NotInstalled makes none.
    const int before = ChangingCalls();
    Apply(c.mode, c.value, c.selected, *c.file ? File(c.file) : "");
    EXPECT_EQ(c.changes, ChangingCalls() - before);
    ASSERT_TRUE(seenAtFirstChange.has_value());
    // No changing call had been made for this path when its set was already in the journal.
    EXPECT_EQ(before, seenAtFirstChange->changingCallsBefore);
    ASSERT_EQ(1u, seenAtFirstChange->entries.size());
    const ChangeSet& written = seenAtFirstChange->entries[0].set;
    // The names show how the file is condensed: Themes stands in it twice but is in the set once,
    // at the place of its first line.
    Strings names;
    for (const ServiceChange& change : written.changes) names.push_back(change.serviceName);
    EXPECT_EQ(c.services, names);
    EXPECT_FALSE(written.OutcomesRecorded());
    // After the change: the outcomes, each service at its new type.
    const Seen after = Journal();
    ASSERT_EQ(1u, after.entries.size());
    for (const ServiceChange& change : after.entries[0].set.changes) {
      EXPECT_NE(ChangeOutcome::NotRecorded, change.outcome) << change.serviceName;
      // For the file this means the last line wins: Themes is set to manual and then to automatic,
      // and the set's new type has to be automatic.
      EXPECT_EQ(change.newStartType, scm.Find(change.serviceName)->startType) << change.serviceName;
    }
    EXPECT_TRUE(window.Boxes().empty());
    EXPECT_FALSE(slot.IsBusy());
  }
}

// Row 0 is ticked and selected, and both the profile and the file name Alerter, which is automatic
// and would be disabled. So each of the four paths has a change to make, and a count of 0 is not
// for want of work.
TEST_F(RecordedApplyTest, ASetThatCannotBeWrittenStopsEveryPathBeforeAnyChange) {
  rows.SetTicked(0, true);
  // With no room the journal's write fails with 112, the Windows error for a full disk, which the
  // box quotes.
  files.SetFreeSpace(0);
  const std::string fileOfFour = File("Alerter&已禁用\r\n");
  for (auto [mode, value] : {std::pair<int, int>{kApplyTickedRows, 4}, {kApplySelectedRow, 4},
                             {kApplyProfile, 5}, {kApplyFile, 0}}) {
    // Exactly one box is expected for each mode, so those of the mode before must go.
    window.Clear();
    Apply(mode, value, 0, fileOfFour);
    EXPECT_EQ((Strings{std::string(kJournalStoppedText) + "\n更改记录无法写入(错误 112)。"}), window.Boxes())
        << "mode " << mode;
  }
  EXPECT_EQ(0, ChangingCalls());
  // A stopped change leaves the tick, so the user's choice of rows is still there.
  EXPECT_TRUE(rows.IsTicked(0));
  EXPECT_EQ(SERVICE_AUTO_START, scm.Find("Alerter")->startType);
}

TEST_F(RecordedApplyTest, FailuresAreReportedAsBeforeAndRecorded) {
  // The failure hits the first change of the profile, Alerter. Messenger comes next and must still
  // be changed, which changes[1] shows.
  scm.FailNext("ChangeServiceConfigA", ERROR_ACCESS_DENIED);
  Apply(kApplyProfile, 5);
  EXPECT_EQ((std::vector<int>{ERROR_ACCESS_DENIED}), window.Errors());
  ChangeSet set;
  ASSERT_TRUE(journal.Read(1, set));
  EXPECT_EQ("来源 3", set.source);
  EXPECT_EQ(ChangeOutcome::Failed, set.changes[0].outcome);
  EXPECT_EQ(ChangeOutcome::Changed, set.changes[1].outcome);
  // A file with nothing to do writes no set and changes nothing.
  Apply(kApplyFile, 0, -1, File("NotInstalled&自动\r\n"));
  // Sets are numbered from 1 and the profile took 1, so a missing set 2 shows that the file wrote
  // none.
  EXPECT_FALSE(journal.Read(2, set));
  // A file that cannot be opened says so once.
  window.Clear();
  Apply(kApplyFile, 0, -1, (fs::temp_directory_path() / "kv-absent.svc").string());
  EXPECT_EQ((Strings{"文件错误！请选择正确的配置文件！"}), window.Boxes());
}

// In an undo request the value is the number of the set to take back. Alerter goes from disabled
// back to automatic. Messenger was manual, set 1 disabled it, and it is automatic by the time of
// the undo, so it no longer has the type that set 1 gave it and is left alone.
TEST_F(RecordedApplyTest, TheWindowsChangeAndItsUndo) {
  rows.SetTicked(0, true);
  rows.SetTicked(1, true);
  Apply(kApplyTickedRows, SERVICE_DISABLED, 0);
  // Written straight into the manager, as another program would change it, so the journal knows
  // nothing of it.
  scm.Find("Messenger")->startType = SERVICE_AUTO_START;
  const UndoResult undo = Apply(kApplyUndo, 1);
  ASSERT_TRUE(undo.bDone) << undo.error;
  // The undo is recorded as a set of its own, with a source text naming the set it took back
  // instead of the request's text.
  EXPECT_EQ(2, undo.undoSet.number);
  EXPECT_EQ("更改记录 撤销更改 1", undo.undoSet.source);
  EXPECT_EQ(SERVICE_AUTO_START, scm.Find("Alerter")->startType);
  EXPECT_EQ(SERVICE_AUTO_START, scm.Find("Messenger")->startType);
  EXPECT_EQ(UndoVerdict::ChangedAgain, undo.steps[1].verdict);
  // There is no set 7, so nothing can be undone.
  EXPECT_FALSE(Apply(kApplyUndo, 7).bDone);
}

TEST_F(RecordedApplyTest, ADeletionIsWrittenDownBeforeItIsMade) {
  scm.Find("Themes")->binaryPath = "C:\\WINDOWS\\system32\\svchost.exe -k netsvcs";
  scm.Find("Themes")->displayName = "主题";
  window.answer = IDYES;
  SeeJournalBefore("DeleteService");
  // Passed as a variable because the deletion may change the selection. Row 2 is Themes.
  int selected = 2;
  ASSERT_TRUE(DeleteSelectedService(selected, slot, rows, window, window, &journal));
  ASSERT_TRUE(seenAtFirstChange.has_value());
  ASSERT_EQ(1u, seenAtFirstChange->entries.size());
  // A deletion cannot be read back from the manager afterwards, so the set must hold the names,
  // path and start type before the call is made.
  const ChangeSet& before = seenAtFirstChange->entries[0].set;
  ASSERT_EQ(1u, before.deletions.size());
  EXPECT_EQ("Themes", before.deletions[0].serviceName);
  EXPECT_EQ("主题", before.deletions[0].displayName);
  EXPECT_EQ("C:\\WINDOWS\\system32\\svchost.exe -k netsvcs", before.deletions[0].binaryPath);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DISABLED), before.deletions[0].startType);
  EXPECT_EQ(kDeleteSource, before.source);
  ChangeSet after;
  ASSERT_TRUE(journal.Read(1, after));
  EXPECT_EQ(ChangeOutcome::Deleted, after.deletions[0].outcome);

  // No record, no deletion.
  files.SetFreeSpace(0);
  window.Clear();
  // Themes was the last row, so row 0 is still Alerter after its deletion.
  selected = 0;
  EXPECT_FALSE(DeleteSelectedService(selected, slot, rows, window, window, &journal));
  EXPECT_NE(nullptr, scm.Find("Alerter"));
  // The order of the boxes matters: the user is asked first, and the journal is tried after the
  // yes.
  EXPECT_EQ((Strings{kTextDeleteQuestion, std::string(kJournalStoppedText) + "\n更改记录无法写入(错误 112)。"}),
            window.Boxes());
  // The early way out must leave the refresh running, or the list would stand still after a
  // refused deletion.
  EXPECT_TRUE(window.refreshRunning);
  // The one open handle is the manager's own, so the service opened for the deletion was closed on
  // this way out too.
  EXPECT_EQ(1u, scm.OpenHandleCount());
}

}  // namespace
