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
#include "resource.h"
#include "service/testing/FakeServiceControl.h"

namespace {

const bool g_bControls = [] {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
  return ::InitCommonControlsEx(&controls) != FALSE;
}();

BOOL WINAPI IgnoreAlpha(HWND, COLORREF, BYTE, DWORD) { return TRUE; }

struct Popup {
  int nPopup;
  POINT point;
};

// Pop-ups are recorded instead of tracked (tracking waits for the user).
class CTestMgrDlg : public CServiceMgrDlg {
 public:
  using CServiceMgrDlg::CServiceMgrDlg;
  std::vector<Popup> popups;

 protected:
  int GetHorizontalResolution() override { return 1024; }
  void TrackPopup(int nPopup, int x, int y) override { popups.push_back({nPopup, {x, y}}); }
};

class MainWindowCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // In byte order of display name, so that rows keep these indexes.
    Add("svcA", "A stopped", SERVICE_DEMAND_START, SERVICE_STOPPED);
    Add("svcB", "B running", SERVICE_AUTO_START, SERVICE_RUNNING);
    Add("svcC", "C paused", SERVICE_DEMAND_START, SERVICE_PAUSED);
    Add("svcD", "D stopped", SERVICE_AUTO_START, SERVICE_STOPPED);
    dlg.SetLayeredWindowFunction(IgnoreAlpha);
    ASSERT_TRUE(dlg.Create());
    hDlg = dlg.GetSafeHwnd();
    // Shown as the modal run shows it; the first fade-in tick fills the list.
    ::ShowWindow(hDlg, SW_SHOWNA);
    ::SendMessageA(hDlg, WM_TIMER, kFadeInTimer, 0);
    list.AttachDlgItem(hDlg, IDC_SERVICE_LIST);
  }
  void TearDown() override {
    // A fatal failure asks the program to end; the request stays with the test.
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  void Add(const char* pszName, const char* pszDisplay, DWORD dwStart, DWORD dwState) {
    FakeService service;
    service.name = pszName;
    service.displayName = pszDisplay;
    service.startType = dwStart;
    service.state = dwState;
    service.binaryPath = "C:\\svc.exe";
    scm.AddService(service);
  }
  void Command(int nId) { ::SendMessageA(hDlg, WM_COMMAND, nId, 0); }
  void Notify(int nId, UINT nCode) {
    NMHDR header = {::GetDlgItem(hDlg, nId), static_cast<UINT_PTR>(nId), nCode};
    ::SendMessageA(hDlg, WM_NOTIFY, nId, reinterpret_cast<LPARAM>(&header));
  }
  void SelectRow(int nRow, UINT nCode = NM_CLICK) {
    list.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Notify(IDC_SERVICE_LIST, nCode);
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const ShownMessage& box : boxes.shown) texts.push_back(box.text);
    return texts;
  }
  std::string Cell(int nRow, int nColumn) { return list.GetItemText(nRow, nColumn); }

  CFakeServiceControl scm;
  CFakeMessageBox boxes;
  CTestMgrDlg dlg{scm, boxes};
  HWND hDlg = nullptr;
  CListCtrl list;
};

TEST_F(MainWindowCommands, CommandsThatNeedARowAskForOne) {
  struct Case {
    int nId;
    const char* pszText;
  } cases[] = {
      {ID_TYPE_AUTO, "请选择服务!"},     {ID_TYPE_DISABLED, "请选择服务!"}, {IDC_TYPE_AUTO, "请选择相应的服务!"},
      {IDC_TYPE_MANUAL, "请选择服务!"},  {IDC_START, "请选择服务!"},      {ID_DELETE_SERVICE, "请选择服务!"},
  };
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
    EXPECT_EQ(dlg.popups[i].point.x, rc.left);
    EXPECT_EQ(dlg.popups[i].point.y, rc.bottom);
  }
  ::SetCursorPos(300, 200);
  SelectRow(1, NM_RCLICK);
  EXPECT_EQ(dlg.GetSelectedItem(), 1);
  char szDetail[512] = {};
  ::GetDlgItemTextA(hDlg, IDC_DETAIL_TEXT, szDetail, sizeof szDetail);
  EXPECT_NE(std::string(szDetail).find("C:\\svc.exe"), std::string::npos);
  ASSERT_EQ(dlg.popups.size(), 4u);
  EXPECT_EQ(dlg.popups[3].nPopup, kServicePopup);
  EXPECT_EQ(dlg.popups[3].point.x, 300);
}

TEST_F(MainWindowCommands, ArrowKeysInTheCategoryTreeFillWithoutTheDriverWarning) {
  CTreeCtrl tree;
  tree.AttachDlgItem(hDlg, IDC_CATEGORY_TREE);
  HTREEITEM hDrivers = tree.GetNextSiblingItem(tree.GetRootItem());
  tree.SelectItem(tree.GetPrevVisibleItem(hDrivers));  // "网络服务"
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
  scm.SetManagerAvailable(false);
  CFakeMessageBox boxes;
  CTestMgrDlg dlg{scm, boxes};
  dlg.SetLayeredWindowFunction(IgnoreAlpha);
  ASSERT_TRUE(dlg.Create());
  HWND hDlg = dlg.GetSafeHwnd();
  ::ShowWindow(hDlg, SW_SHOWNA);
  ::SendMessageA(hDlg, WM_TIMER, kFadeInTimer, 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "服务句柄无效!程序将退出!");
  EXPECT_FALSE(::KillTimer(hDlg, kRefreshTimer));
  MSG msg;
  EXPECT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the program is asked to end";
  ::DestroyWindow(hDlg);
}

}  // namespace
