// The main dialog's selection in-process over the fake service manager,
// driven the way a user drives it: keys and characters go to the list
// control itself, which moves its highlight and tells the dialog. The row
// every command acts on is the highlighted one, whatever moved it; every
// fill clears it; a click in the category tree lists the category where the
// click happened; the keyboard starts in the list and Enter closes nothing.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "common/testing/DialogDriver.h"
#include "framework/testing/FakeMessageBox.h"
#include "mainwindow/ServiceMgrDlg.h"
#include "mainwindow/testing/MainDlgTesting.h"
#include "resource.h"
#include "service/testing/FakeServiceControl.h"

namespace {

class MainWindowSelection : public MainDlgFixture {
 protected:
  void SetUp() override {
    // In byte order of display name, so that rows keep these indexes.
    Add("svcA", "A stopped", SERVICE_DEMAND_START, SERVICE_STOPPED);
    Add("svcB", "B running", SERVICE_AUTO_START, SERVICE_RUNNING);
    Add("svcC", "C paused", SERVICE_DEMAND_START, SERVICE_PAUSED);
    Add("svcD", "D stopped", SERVICE_AUTO_START, SERVICE_STOPPED);
    Add("svcZ", "Z disabled", SERVICE_DISABLED, SERVICE_STOPPED);
    Open();
    tree.AttachDlgItem(hDlg, IDC_CATEGORY_TREE);
  }
  // A key as the list receives it from the keyboard.
  void ListKey(WORD wKey) {
    ::SendMessageA(list.GetSafeHwnd(), WM_KEYDOWN, wKey, 1);
    ::SendMessageA(list.GetSafeHwnd(), WM_KEYUP, wKey, 0xC0000001);
  }
  void ListChar(char c) { ::SendMessageA(list.GetSafeHwnd(), WM_CHAR, static_cast<unsigned char>(c), 1); }
  // A text of the pane, with its line ends as "\n".
  std::string Text(int nId) { return DlgLines(hDlg, nId); }
  std::string Detail() { return Text(IDC_DETAIL_TEXT); }
  bool Enabled(int nId) { return ::IsWindowEnabled(::GetDlgItem(hDlg, nId)) != FALSE; }
  bool QuitAsked() {
    MSG msg;
    return ::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
  }

  CTreeCtrl tree;
};

TEST_F(MainWindowSelection, EveryWayTheHighlightMovesMovesTheSelectionItsPaneAndCommands) {
  struct Step {
    const char* what;
    std::function<void()> move;
    int nRow;
    bool bStart, bPause, bStop;
  } steps[] = {
      {"click", [&] { SelectRow(1); }, 1, false, true, true},
      {"End", [&] { ListKey(VK_END); }, 4, false, false, false},
      {"Home", [&] { ListKey(VK_HOME); }, 0, true, false, false},
      {"Page Down", [&] { ListKey(VK_NEXT); }, 4, false, false, false},
      {"Up", [&] { ListKey(VK_UP); }, 3, true, false, false},
      {"Page Up", [&] { ListKey(VK_PRIOR); }, 0, true, false, false},
      {"type-ahead", [&] { ListChar('c'); }, 2, true, false, true},
      {"Down", [&] { ListKey(VK_DOWN); }, 3, true, false, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.move();
    ASSERT_EQ(list.GetFirstSelected(), step.nRow);
    EXPECT_EQ(dlg.GetSelectedItem(), step.nRow);
    const std::string strName = list.GetItemText(step.nRow, kColServiceName);
    EXPECT_NE(Detail().find("C:\\" + strName + ".exe"), std::string::npos) << Detail();
    EXPECT_EQ(Enabled(IDC_START), step.bStart);
    EXPECT_EQ(Enabled(IDC_PAUSE), step.bPause);
    EXPECT_EQ(Enabled(IDC_STOP), step.bStop);
  }
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindowSelection, EndThenStartStartsTheHighlightedRow) {
  SelectRow(0);
  ListKey(VK_END);
  ListKey(VK_UP);  // "D stopped"
  Command(IDC_START);
  EXPECT_EQ(scm.Find("svcD")->state, DWORD(SERVICE_RUNNING));
  EXPECT_EQ(scm.Find("svcA")->state, DWORD(SERVICE_STOPPED)) << "the row clicked before";
  EXPECT_EQ(list.GetItemText(3, kColState), "正在启动");
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindowSelection, EveryFillClearsTheSelectionAndNothingActsOnAnEmptyName) {
  // The arrow keys in the category tree refill the list: from "已停止" up to
  // "已暂停" (one row) and down from "网络服务" to the drivers (none).
  HTREEITEM hServices = tree.GetRootItem();
  HTREEITEM hStates = tree.GetChildItem(hServices);
  HTREEITEM hStopped = tree.GetNextSiblingItem(tree.GetNextSiblingItem(tree.GetChildItem(hStates)));
  HTREEITEM hDrivers = tree.GetNextSiblingItem(hServices);
  auto treeKey = [&](HTREEITEM hCaret, WORD wKey) {
    tree.SelectItem(hCaret);
    ::SendMessageA(tree.GetSafeHwnd(), WM_KEYDOWN, wKey, 1);
  };

  SelectRow(3);
  treeKey(hStopped, VK_UP);
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(dlg.GetSelectedItem(), -1);
  EXPECT_EQ(list.GetFirstSelected(), -1);
  EXPECT_EQ(Detail(), "");
  EXPECT_EQ(Text(IDC_PANEL_TEXT), "共有1项已暂停系统服务");
  for (int nId : {IDC_START, IDC_PAUSE, IDC_STOP}) EXPECT_FALSE(Enabled(nId)) << nId;

  SelectRow(0);
  treeKey(tree.GetPrevVisibleItem(hDrivers), VK_DOWN);
  ASSERT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(dlg.GetSelectedItem(), -1);
  const int nOpens = scm.CallCount("OpenServiceA");
  Command(IDC_STOP);
  ListKey(VK_DOWN);
  Command(ID_TYPE_DISABLED);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"请选择服务!", "请选择服务!"}));
  EXPECT_EQ(scm.CallCount("OpenServiceA"), nOpens) << "nothing is opened by an empty name";
  EXPECT_FALSE(QuitAsked());
}

// The position of the message being handled: posted with the cursor at
// pt, taken from the queue after the cursor moved on to ptLater.
void MessageFrom(POINT pt, POINT ptLater) {
  ::SetCursorPos(pt.x, pt.y);
  ::PostThreadMessageA(::GetCurrentThreadId(), WM_NULL, 0, 0);
  ::SetCursorPos(ptLater.x, ptLater.y);
  MSG msg;
  ::PeekMessageA(&msg, nullptr, WM_NULL, WM_NULL, PM_REMOVE);
}

TEST_F(MainWindowSelection, ACategoryClickListsTheCategoryWhereTheClickHappened) {
  auto labelCentre = [&](HTREEITEM hItem) {
    RECT rc = {};
    tree.GetItemRect(hItem, rc, true);
    POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    ::ClientToScreen(tree.GetSafeHwnd(), &pt);
    return pt;
  };
  HTREEITEM hServices = tree.GetRootItem();
  HTREEITEM hStates = tree.GetChildItem(hServices);
  HTREEITEM hRunning = tree.GetChildItem(hStates);
  HTREEITEM hPaused = tree.GetNextSiblingItem(hRunning);

  // Clicked on "已暂停"; by the time the notification is handled the mouse
  // is on "已启动".
  SelectRow(1);
  MessageFrom(labelCentre(hPaused), labelCentre(hRunning));
  NMHDR header = {tree.GetSafeHwnd(), IDC_CATEGORY_TREE, static_cast<UINT>(NM_CLICK)};
  ::SendMessageA(hDlg, WM_NOTIFY, IDC_CATEGORY_TREE, reinterpret_cast<LPARAM>(&header));
  EXPECT_EQ(Text(IDC_PANEL_TEXT), "共有1项已暂停系统服务");
  EXPECT_EQ(list.GetItemText(0, kColServiceName), "svcC");
  EXPECT_EQ(dlg.GetSelectedItem(), -1);

  // Clicked beside a label, the mouse then on one: nothing is listed, and
  // the highlight goes with the selection.
  SelectRow(0);
  POINT ptBeside = labelCentre(hPaused);
  RECT rcTree = tree.GetWindowRect();
  ptBeside.x = rcTree.right - 25;
  MessageFrom(ptBeside, labelCentre(hRunning));
  ::SendMessageA(hDlg, WM_NOTIFY, IDC_CATEGORY_TREE, reinterpret_cast<LPARAM>(&header));
  EXPECT_EQ(list.GetItemText(0, kColServiceName), "svcC");
  EXPECT_EQ(list.GetFirstSelected(), -1);
  EXPECT_EQ(dlg.GetSelectedItem(), -1);
  EXPECT_EQ(Detail(), "");
}

TEST_F(MainWindowSelection, TheKeyboardStartsInTheListAndOnlyEscapeCloses) {
  EXPECT_EQ(::GetFocus(), list.GetSafeHwnd());
  // Enter from the list and from a button with the focus, as the dialog's
  // loop hands them on.
  for (HWND hFocus : {list.GetSafeHwnd(), ::GetDlgItem(hDlg, IDC_CLOSE), ::GetDlgItem(hDlg, IDC_START)}) {
    ::SetFocus(hFocus);
    MSG msg = {hFocus, WM_KEYDOWN, VK_RETURN, 0x001C0001, 0, {}};
    ::IsDialogMessageA(hDlg, &msg);
    MSG pending;
    while (::PeekMessageA(&pending, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&pending);
    ASSERT_TRUE(::IsWindow(hDlg)) << "Enter closed the window";
  }
  MSG msg = {list.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0x00010001, 0, {}};
  ::IsDialogMessageA(hDlg, &msg);
  EXPECT_FALSE(::IsWindow(hDlg)) << "Escape closes it at once";
}

}  // namespace
