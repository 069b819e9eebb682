// The main dialog's commands, list clicks, keys and pop-ups, in-process over
// the fake service manager: each routed to the list logic with the window's
// selection, and its effect read back from the rows and the fake.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "framework/testing/FakeMessageBox.h"
#include "mainwindow/ServiceMgrDlg.h"
#include "mainwindow/testing/MainDlgTesting.h"
#include "resource.h"
#include "service/testing/FakeServiceControl.h"

namespace {

// The tests address rows by number: 0 to 3 are svcA to svcD, which start out stopped, running,
// paused and stopped. No row is selected until a test calls SelectRow.
class MainWindowCommands : public MainDlgFixture {
 protected:
  static constexpr char kProgram[] = "C:\\svc.exe";
  void SetUp() override {
    // In byte order of display name, so that rows keep these indexes; one
    // program for all.
    Add("svcA", "A stopped", SERVICE_DEMAND_START, SERVICE_STOPPED, kProgram);
    Add("svcB", "B running", SERVICE_AUTO_START, SERVICE_RUNNING, kProgram);
    Add("svcC", "C paused", SERVICE_DEMAND_START, SERVICE_PAUSED, kProgram);
    Add("svcD", "D stopped", SERVICE_AUTO_START, SERVICE_STOPPED, kProgram);
    Open();
  }
  std::string Cell(int nRow, int nColumn) { return list.GetItemText(nRow, nColumn); }
};

TEST_F(MainWindowCommands, CommandsThatNeedARowAskForOne) {
  // The wording is listed per command because IDC_TYPE_AUTO answers 请选择相应的服务! while the other five
  // say 请选择服务!
  struct Case {
    int nId;
    const char* pszText;
  } cases[] = {
      {ID_TYPE_AUTO, "请选择服务!"},     {ID_TYPE_DISABLED, "请选择服务!"}, {IDC_TYPE_AUTO, "请选择相应的服务!"},
      {IDC_TYPE_MANUAL, "请选择服务!"},  {IDC_START, "请选择服务!"},      {ID_DELETE_SERVICE, "请选择服务!"},
  };
  // Filling the list may already have opened services, so the count is taken here and compared at
  // the end instead of being expected to be zero.
  const int nOpens = scm.CallCount("OpenServiceA");
  for (const Case& c : cases) {
    boxes.shown.clear();
    Command(c.nId);
    EXPECT_EQ(Texts(), std::vector<std::string>{c.pszText}) << c.nId;
  }
  EXPECT_EQ(scm.CallCount("OpenServiceA"), nOpens) << "no service is opened";
}

TEST_F(MainWindowCommands, StartPauseContinueAndStopTheSelectedService) {
  SelectRow(0);
  Command(IDC_START);
  // The row shows the pending wording while the fake already stands at its final state, so the
  // cell and the fake are checked separately.
  EXPECT_EQ(Cell(0, kColState), "正在启动");
  EXPECT_EQ(scm.Find("svcA")->state, DWORD(SERVICE_RUNNING));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hDlg, IDC_START)));

  SelectRow(2);  // paused: the start button continues it
  Command(IDC_START);
  EXPECT_EQ(Cell(2, kColState), "正在继续");
  EXPECT_EQ(scm.Find("svcC")->state, DWORD(SERVICE_RUNNING));

  SelectRow(1);
  Command(ID_PAUSE_SERVICE);
  EXPECT_EQ(Cell(1, kColState), "正在暂停");
  Command(IDC_STOP);
  EXPECT_EQ(Cell(1, kColState), "正在停止");
  EXPECT_EQ(scm.Find("svcB")->state, DWORD(SERVICE_STOPPED));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindowCommands, StartTypeButtonsChangeTheTickedRowsInTheProgressDialog) {
  // The ticked rows 1 and 3 and the selected row 0 do not overlap, so the start types afterwards
  // tell which of the two the button followed.
  list.SetCheck(1, true);
  list.SetCheck(3, true);
  SelectRow(0);
  Command(IDC_TYPE_DISABLED);  // runs the progress dialog until it has applied
  EXPECT_EQ(dlg.m_nApplyMode, 1);
  EXPECT_EQ(dlg.m_nApplyValue, SERVICE_DISABLED);
  EXPECT_EQ(scm.Find("svcB")->startType, DWORD(SERVICE_DISABLED));
  EXPECT_EQ(scm.Find("svcD")->startType, DWORD(SERVICE_DISABLED));
  EXPECT_EQ(scm.Find("svcA")->startType, DWORD(SERVICE_DEMAND_START)) << "selected but not ticked";
  EXPECT_EQ(Cell(1, kColStartType), "已禁用");
  EXPECT_FALSE(list.GetCheck(1));
  EXPECT_FALSE(list.GetCheck(3));

  // The menu items change the selected row directly.
  Command(ID_TYPE_AUTO);
  EXPECT_EQ(dlg.m_nApplyMode, 2);
  EXPECT_EQ(scm.Find("svcA")->startType, DWORD(SERVICE_AUTO_START));
  EXPECT_EQ(Cell(0, kColStartType), "自动");
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindowCommands, DeleteAsksFirstAndRemovesTheRowOnlyWhenDone) {
  SelectRow(3);
  boxes.answer = IDNO;
  Command(ID_DELETE_SERVICE);
  EXPECT_NE(scm.Find("svcD"), nullptr);
  EXPECT_EQ(list.GetItemCount(), 4);
  // KillTimer succeeds only when the timer exists, which makes it a probe for the running refresh.
  // It also stops that timer, so StartRefresh follows to put the window back in its normal state
  // before the second delete.
  EXPECT_TRUE(::KillTimer(hDlg, kRefreshTimer)) << "the refresh keeps running";
  dlg.StartRefresh();

  boxes.answer = IDYES;
  Command(ID_DELETE_SERVICE);
  EXPECT_EQ(scm.Find("svcD"), nullptr);
  EXPECT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(dlg.GetSelectedItem(), -1);
  EXPECT_EQ(boxes.shown.back().text, "删除成功!");
  EXPECT_TRUE(::KillTimer(hDlg, kRefreshTimer)) << "the refresh runs again";
}

TEST_F(MainWindowCommands, DoubleClickTogglesTheTickAndLeavesTheDetail) {
  SelectRow(1);
  // The detail is read while row 1 is selected; after the double click on row 2 it must still be
  // the same text, although the selection has moved.
  char szDetail[512] = {};
  ::GetDlgItemTextA(hDlg, IDC_DETAIL_TEXT, szDetail, sizeof szDetail);
  SelectRow(2, NM_DBLCLK);
  EXPECT_EQ(dlg.GetSelectedItem(), 2);
  EXPECT_TRUE(list.GetCheck(2));
  char szAfter[512] = {};
  ::GetDlgItemTextA(hDlg, IDC_DETAIL_TEXT, szAfter, sizeof szAfter);
  EXPECT_STREQ(szAfter, szDetail);
  SelectRow(2, NM_DBLCLK);
  EXPECT_FALSE(list.GetCheck(2));
}

TEST_F(MainWindowCommands, PopupsUnderTheirButtonsAndAtARightClick) {
  Command(IDC_CONFIGURE);
  Command(IDC_SYSTEM_TOOLS);
  Command(IDC_HELP_MENU);
  ASSERT_EQ(dlg.popups.size(), 3u);
  const int buttons[] = {IDC_CONFIGURE, IDC_SYSTEM_TOOLS, IDC_HELP_MENU};
  const int popups[] = {kConfigurePopup, kToolsPopup, kHelpPopup};
  for (int i = 0; i < 3; ++i) {
    RECT rc;
    ::GetWindowRect(::GetDlgItem(hDlg, buttons[i]), &rc);
    EXPECT_EQ(dlg.popups[i].nPopup, popups[i]);
    // GetWindowRect gives screen coordinates, so left and bottom are the button's lower left
    // corner, where the menu is expected.
    EXPECT_EQ(dlg.popups[i].point.x, rc.left);
    EXPECT_EQ(dlg.popups[i].point.y, rc.bottom);
  }
  ::SetCursorPos(300, 200);
  // Unlike the double click, a right click fills the detail as well as selecting the row, and then
  // opens the service menu at the cursor, here at x = 300.
  SelectRow(1, NM_RCLICK);
  EXPECT_EQ(dlg.GetSelectedItem(), 1);
  char szDetail[512] = {};
  ::GetDlgItemTextA(hDlg, IDC_DETAIL_TEXT, szDetail, sizeof szDetail);
  EXPECT_NE(std::string(szDetail).find(kProgram), std::string::npos);
  ASSERT_EQ(dlg.popups.size(), 4u);
  EXPECT_EQ(dlg.popups[3].nPopup, kServicePopup);
  EXPECT_EQ(dlg.popups[3].point.x, 300);
}

TEST_F(MainWindowCommands, ArrowKeysInTheCategoryTreeFillWithoutTheDriverWarning) {
  CTreeCtrl tree;
  tree.AttachDlgItem(hDlg, IDC_CATEGORY_TREE);
  // The drivers node is the second top-level item. The visible item just above it is selected
  // first, so that one step down leads to the drivers.
  HTREEITEM hDrivers = tree.GetNextSiblingItem(tree.GetRootItem());
  tree.SelectItem(tree.GetPrevVisibleItem(hDrivers));  // "网络服务"
  // Only the notification is sent; the tree itself gets no key press. The dialog has to work out
  // which item the arrow leads to, and the panel text naming the drivers shows that it did.
  NMTVKEYDOWN key = {};
  key.hdr = {tree.GetSafeHwnd(), IDC_CATEGORY_TREE, static_cast<UINT>(TVN_KEYDOWN)};
  key.wVKey = VK_DOWN;
  ::SendMessageA(hDlg, WM_NOTIFY, IDC_CATEGORY_TREE, reinterpret_cast<LPARAM>(&key));
  EXPECT_TRUE(boxes.shown.empty());
  char sz[128] = {};
  ::GetDlgItemTextA(hDlg, IDC_PANEL_TEXT, sz, sizeof sz);
  EXPECT_STREQ(sz, "共有0项全部驱动服务");
}

TEST_F(MainWindowCommands, AFailureOfOneServiceInTheRefreshIsToldAndTheProgramGoesOn) {
  // Armed after the window has opened, so that the failure hits the refresh tick sent below and
  // not the first fill.
  scm.FailNext("OpenServiceA", ERROR_INVALID_HANDLE);
  ::SendMessageA(hDlg, WM_TIMER, kRefreshTimer, 0);
  ASSERT_EQ(Texts(), std::vector<std::string>{"服务句柄无效,本次操作失败!"});
  EXPECT_TRUE(::KillTimer(hDlg, kRefreshTimer)) << "the refresh goes on";
  MSG msg;
  EXPECT_FALSE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// Without the service manager (it could not be opened) the first fill ends
// the program: the refresh stops before the message.
TEST(MainWindowWithoutManager, TheFirstFillEndsTheProgram) {
  CFakeServiceControl scm;
  // Must come before OpenMainDlg, because the first fill runs during opening and is what finds the
  // manager missing.
  scm.SetManagerAvailable(false);
  CFakeMessageBox boxes;
  CTestMgrDlg dlg{scm, boxes};
  ASSERT_TRUE(OpenMainDlg(dlg));
  HWND hDlg = dlg.GetSafeHwnd();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "服务句柄无效!程序将退出!");
  EXPECT_FALSE(::KillTimer(hDlg, kRefreshTimer));
  MSG msg;
  // PM_REMOVE takes the quit request off the thread's queue, so a later test on the same thread
  // does not find it.
  EXPECT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the program is asked to end";
  ::DestroyWindow(hDlg);
}

}  // namespace
