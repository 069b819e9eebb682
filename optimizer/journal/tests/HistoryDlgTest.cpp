// The history dialog in-process over the in-memory journal and manager:
// the sets newest first, the services of the one selected, and an undo
// asked for, made, reported and listed.
#include "journal/HistoryDlg.h"

#include "common/testing/DialogDriver.h"
#include "framework/testing/FakeMessageBox.h"
#include "common/testing/WindowPicture.h"
#include "journal/testing/FakeJournalFiles.h"
#include "journal/testing/RecordedChange.h"
#include "HistoryDlgRes.h"
#include "service/testing/FakeServiceControl.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

namespace {

// Runs during static initialization, before gtest starts a test, because a dialog template holding
// list views cannot be created until their window class is registered.
const bool g_bControls = [] {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
  return ::InitCommonControlsEx(&controls) != FALSE;
}();

// Reads the cells back from the control itself, row by row, so the tests compare what the dialog
// really shows. The caller gives the column count: 4 for the sets, 3 for the services.
std::vector<std::vector<std::string>> Rows(CListCtrl& list, int nColumns) {
  std::vector<std::vector<std::string>> rows;
  for (int nRow = 0; nRow < list.GetItemCount(); ++nRow) {
    rows.emplace_back();
    for (int nColumn = 0; nColumn < nColumns; ++nColumn) rows.back().push_back(list.GetItemText(nRow, nColumn));
  }
  return rows;
}

// The fixture is also the host the dialog calls for an undo, so a test can see in undone which
// numbers were asked for while the real undo runs against the fakes.
class HistoryDialog : public ::testing::Test, public IChangeHistoryHost {
 protected:
  void SetUp() override {
    for (auto [name, type] : {std::pair<const char*, DWORD>{"Alerter", 2}, {"Browser", 3}, {"Themes", 4}}) {
      FakeService service;
      service.name = name;
      service.startType = type;
      scm.AddService(service);
    }
  }
  UndoResult UndoChangeSet(int number) override {
    undone.push_back(number);
    IStartTypeObserver ignore;
    // The leading :: is needed: inside the class the plain name finds this member, which hides the
    // free function. The false asks for a real undo, not a dry run.
    return ::UndoChangeSet(number, manager, journal, UndoSourceText("更改记录", number), false, ignore);
  }
  void Change(const char* source, const StartTypeChanges& changes) {
    // The recorded set's number is expected back, so 0 means that nothing was recorded.
    ASSERT_NE(0, RecordedChange(manager, journal, source, changes));
  }
  // Goes through the control's own message, so the dialog learns of the new selection by
  // notification, as it would after a click, and has refilled the service list when the call
  // returns.
  void Select(HWND hList, int nRow) {
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageA(hList, LVM_SETITEMSTATE, nRow, reinterpret_cast<LPARAM>(&item));
  }

  // Members are constructed in the order declared: scm and boxes must stay ahead of the manager
  // built from them, and files ahead of the journal.
  CFakeServiceControl scm;
  CFakeMessageBox boxes;
  CServiceManager manager{scm, boxes};
  CFakeJournalFiles files;
  CChangeJournal journal{files};
  std::vector<int> undone;
};

TEST_F(HistoryDialog, ListsTheSetsNewestFirstWithTheServicesOfTheSelectedOne) {
  Change("启动类型按钮: 已禁用", {{"Alerter", 4}});
  Change("快速配置 5 发烧配置", {{"Browser", 4}, {"Themes", 2}});
  // Kept apart from the fixture's boxes, which belong to the manager, so the counts below cover
  // the dialog's own messages.
  CFakeMessageBox messages;
  CChangeHistoryDlg dlg(journal, *this, messages);
  ASSERT_TRUE(dlg.Create());
  HWND hDlg = dlg.GetSafeHwnd();
  EXPECT_EQ("撤销此次更改", DlgText(hDlg, IDC_HISTORY_UNDO));
  const auto sets = Rows(dlg.GetSetList(), 4);
  ASSERT_EQ(2u, sets.size());
  EXPECT_EQ((std::vector<std::string>{"2", "2024-05-01 09:30:01", "快速配置 5 发烧配置", "2"}), sets[0]);
  EXPECT_EQ("启动类型按钮: 已禁用", sets[1][2]);
  // The newest is selected when the dialog opens.
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"Browser", "手动 → 已禁用", "已更改"},
                                                   {"Themes", "已禁用 → 自动", "已更改"}}),
            Rows(dlg.GetServiceList(), 3));
  Select(dlg.GetSetList().GetSafeHwnd(), 1);
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"Alerter", "自动 → 已禁用", "已更改"}}),
            Rows(dlg.GetServiceList(), 3));
  SaveWindowPicture(hDlg, "history-dialog.bmp");
  Press(hDlg, IDC_HISTORY_CLOSE);
  EXPECT_FALSE(::IsWindow(hDlg));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(HistoryDialog, UndoAsksFirstThenRestoresReportsAndListsTheUndo) {
  Change("启动类型按钮: 已禁用", {{"Alerter", 4}, {"Browser", 4}});
  // Set 1 took Browser from 3 to 4. Moving it to 2 here stands for a later change by someone else,
  // which the undo must leave alone.
  scm.Find("Browser")->startType = SERVICE_AUTO_START;
  CFakeMessageBox messages;
  messages.answer = IDNO;
  CChangeHistoryDlg dlg(journal, *this, messages);
  ASSERT_TRUE(dlg.Create());
  HWND hDlg = dlg.GetSafeHwnd();
  Press(hDlg, IDC_HISTORY_UNDO);
  // One box means that the question was put and, after No, neither the host was called nor a
  // report shown.
  ASSERT_EQ(1u, messages.shown.size());
  EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION), messages.shown[0].type);
  EXPECT_TRUE(undone.empty());
  EXPECT_EQ(4u, scm.Find("Alerter")->startType);

  messages.answer = IDYES;
  Press(hDlg, IDC_HISTORY_UNDO);
  EXPECT_EQ((std::vector<int>{1}), undone);
  EXPECT_EQ(2u, scm.Find("Alerter")->startType);
  // Browser's 2 is the later change left standing; an undo would have put back 3.
  EXPECT_EQ(2u, scm.Find("Browser")->startType);
  // The three boxes are the question answered No, the question answered Yes, and the report at
  // index 2.
  ASSERT_EQ(3u, messages.shown.size());
  EXPECT_EQ("已撤销更改 1: 1 个服务已恢复为更改前的启动类型 (更改记录 2)。\n已被再次更改, 未恢复: Browser",
            messages.shown[2].text);
  // The undo is listed at the top and selected.
  const auto sets = Rows(dlg.GetSetList(), 4);
  ASSERT_EQ(2u, sets.size());
  EXPECT_EQ("更改记录 撤销更改 1", sets[0][2]);
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"Alerter", "已禁用 → 自动", "已更改"}}),
            Rows(dlg.GetServiceList(), 3));
  EXPECT_EQ("此次更改撤销了更改 1。", DlgText(hDlg, IDC_HISTORY_NOTE));
  ::DestroyWindow(hDlg);
}

TEST_F(HistoryDialog, AJournalThatCannotBeReadSaysWhy) {
  // The folder exists beforehand with default rights, so the journal refuses it instead of making
  // its own. The note then names S-1-1-0, the well-known SID for Everyone.
  files.AddFolder(files.appDataFolder + "\\Kelvane", files.DefaultDescriptor());
  CFakeMessageBox messages;
  CChangeHistoryDlg dlg(journal, *this, messages);
  ASSERT_TRUE(dlg.Create());
  HWND hDlg = dlg.GetSafeHwnd();
  EXPECT_EQ(0, dlg.GetSetList().GetItemCount());
  EXPECT_NE(std::string::npos, DlgText(hDlg, IDC_HISTORY_NOTE).find("的权限不正确(S-1-1-0 可以访问)"));
  // With no row to select, the button must ask for a selection and not reach the host.
  Press(hDlg, IDC_HISTORY_UNDO);
  ASSERT_EQ(1u, messages.shown.size());
  EXPECT_EQ("请选择一次更改!", messages.shown[0].text);
  EXPECT_TRUE(undone.empty());
  ::DestroyWindow(hDlg);
}

}  // namespace
