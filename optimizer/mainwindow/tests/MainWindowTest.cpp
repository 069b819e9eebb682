// The main dialog in-process: created from its template over the fake
// service manager, driven with messages, and read back from its controls.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/testing/DialogDriver.h"
#include "framework/testing/FakeMessageBox.h"
#include "mainwindow/AboutDlg.h"
#include "mainwindow/ServiceMgrDlg.h"
#include "mainwindow/testing/MainDlgTesting.h"
#include "resource.h"
#include "service/testing/FakeServiceControl.h"

namespace {

// What the fades hand to the layered-window call.
std::vector<int> g_alphas;
BOOL WINAPI RecordAlpha(HWND, COLORREF, BYTE bAlpha, DWORD dwFlags) {
  g_alphas.push_back(dwFlags == LWA_ALPHA ? bAlpha : -1);
  return TRUE;
}

struct TipSearch {
  HWND hOwner;
  HWND hTip;
};

BOOL CALLBACK FindToolTip(HWND hWnd, LPARAM lParam) {
  auto* search = reinterpret_cast<TipSearch*>(lParam);
  char szClass[64] = {};
  ::GetClassNameA(hWnd, szClass, sizeof szClass);
  if (::lstrcmpiA(szClass, TOOLTIPS_CLASSA) == 0 && ::GetWindow(hWnd, GW_OWNER) == search->hOwner) {
    search->hTip = hWnd;
    return FALSE;
  }
  return TRUE;
}

RECT Placement(HWND hDlg, int nId) {
  RECT rc;
  HWND hControl = ::GetDlgItem(hDlg, nId);
  ::GetWindowRect(hControl, &rc);
  ::MapWindowPoints(HWND_DESKTOP, hDlg, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Add("Zeta", "zeta service", SERVICE_AUTO_START, SERVICE_RUNNING, "C:\\WINDOWS\\system32\\svchost.exe -k z");
    Add("lower", "alpha service", SERVICE_DEMAND_START, SERVICE_STOPPED, "C:\\tools\\RUNDLL32.EXE x");
    Add("RpcSs", "Remote Procedure Call (RPC)", SERVICE_AUTO_START, SERVICE_RUNNING, "svchost -k rpcss");
    Add("cn", "中文服务", SERVICE_DISABLED, SERVICE_STOPPED, "");
    FakeService driver;
    driver.name = "drv";
    driver.displayName = "A driver";
    driver.serviceType = SERVICE_KERNEL_DRIVER;
    driver.startType = SERVICE_SYSTEM_START;
    driver.state = SERVICE_RUNNING;
    scm.AddService(driver);
    g_alphas.clear();
  }
  void Add(const char* pszName, const char* pszDisplay, DWORD dwStart, DWORD dwState, const char* pszPath) {
    FakeService service;
    service.name = pszName;
    service.displayName = pszDisplay;
    service.startType = dwStart;
    service.state = dwState;
    service.binaryPath = pszPath;
    scm.AddService(service);
  }
  // Creates the dialog modeless, as its template says, with the fades
  // recorded; unless bFirstTick is false it is shown, as the modal run
  // shows it, and the first fade-in tick, which fills the list, follows.
  HWND Open(int nScreenWidth = 1024, bool bFirstTick = true) {
    dlg.m_nScreenWidth = nScreenWidth;
    dlg.SetLayeredWindowFunction(RecordAlpha);
    EXPECT_TRUE(dlg.Create());
    if (bFirstTick) {
      ::ShowWindow(dlg.GetSafeHwnd(), SW_SHOWNA);
      ::SendMessageA(dlg.GetSafeHwnd(), WM_TIMER, kFadeInTimer, 0);
      g_alphas.clear();
    }
    return dlg.GetSafeHwnd();
  }
  std::vector<std::string> Column(int nColumn) {
    std::vector<std::string> texts;
    IServiceRows& rows = dlg.GetRows();
    for (int i = 0; i < rows.Count(); ++i) texts.push_back(rows.Text(i, nColumn));
    return texts;
  }
  // The list tells its parent about a click after it selected the row.
  void ClickRow(HWND hDlg, int nRow) {
    HWND hList = ::GetDlgItem(hDlg, IDC_SERVICE_LIST);
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageA(hList, LVM_SETITEMSTATE, nRow, reinterpret_cast<LPARAM>(&item));
    Notify(hDlg, IDC_SERVICE_LIST, NM_CLICK);
  }
  void Notify(HWND hDlg, int nId, UINT nCode) {
    NMHDR header = {::GetDlgItem(hDlg, nId), static_cast<UINT_PTR>(nId), nCode};
    ::SendMessageA(hDlg, WM_NOTIFY, nId, reinterpret_cast<LPARAM>(&header));
  }
  // A key as the list receives it; the list moves its highlight and tells the dialog.
  void ListKey(HWND hDlg, WORD wKey) {
    ::SendMessageA(::GetDlgItem(hDlg, IDC_SERVICE_LIST), WM_KEYDOWN, wKey, 1);
  }
  bool Enabled(HWND hDlg, int nId) { return ::IsWindowEnabled(::GetDlgItem(hDlg, nId)) != FALSE; }
  bool MenuEnabled(UINT nId) {
    return (::GetMenuState(dlg.GetServiceMenu(), nId, MF_BYCOMMAND) & (MF_DISABLED | MF_GRAYED)) == 0;
  }

  CFakeServiceControl scm;
  CFakeMessageBox boxes;
  CTestMgrDlg dlg{scm, boxes};
};

TEST_F(MainWindowTest, OpensWithTheSystemServicesInByteOrderAndTheCategoryTree) {
  HWND hDlg = Open();
  EXPECT_EQ(Column(kColDisplayName),
            (std::vector<std::string>{"Remote Procedure Call (RPC)", "alpha service", "zeta service", "中文服务"}));
  EXPECT_EQ(Column(kColServiceName), (std::vector<std::string>{"RpcSs", "lower", "Zeta", "cn"}));
  EXPECT_EQ(Column(kColStartType), (std::vector<std::string>{"自动", "手动", "自动", "已禁用"}));
  EXPECT_EQ(DlgLines(hDlg, IDC_PANEL_TEXT), "共有4项全部系统服务");
  EXPECT_TRUE(boxes.shown.empty());

  CListCtrl list;
  list.AttachDlgItem(hDlg, IDC_SERVICE_LIST);
  EXPECT_EQ(list.GetItemImage(0), 0);
  EXPECT_EQ(list.GetItemImage(1), 1);
  EXPECT_EQ(list.GetItemImage(3), 2);
  EXPECT_EQ(list.GetExtendedStyle() & 0x25, 0x25u);
  const char* headings[] = {"服务显示名称", "服务名", "状态", "启动类型", "启动组", "登录类型"};
  const int widths[] = {250, 150, 60, 65, 120, 65};
  CHeaderCtrl header;
  header.Attach(list.GetHeaderCtrl());
  ASSERT_EQ(header.GetItemCount(), 6);
  for (int i = 0; i < 6; ++i) {
    char sz[64] = {};
    HDITEMA item = {};
    item.mask = HDI_TEXT;
    item.pszText = sz;
    item.cchTextMax = sizeof sz;
    header.GetItem(i, item);
    EXPECT_STREQ(sz, headings[i]);
    EXPECT_EQ(list.GetColumnWidth(i), widths[i]);
  }

  // Every item with its value, every group expanded, nothing selected.
  CTreeCtrl tree;
  tree.AttachDlgItem(hDlg, IDC_CATEGORY_TREE);
  std::vector<std::string> visible;
  for (HTREEITEM h = tree.GetRootItem(); h; h = tree.GetNextVisibleItem(h)) {
    visible.push_back(tree.GetItemText(h) + "=" + std::to_string(tree.GetItemData(h)));
  }
  EXPECT_EQ(visible, (std::vector<std::string>{
                         "Windows系统服务=1000", "运行状态=1000", "已启动=1001", "已暂停=1002", "已停止=1003",
                         "启动类型=1000", "自动=1004", "手动=1005", "已禁用=1006", "登录类型=1000",
                         "本地系统=1007", "本地服务=1008", "网络服务=1009", "Windows驱动服务=1010", "运行状态=1010",
                         "已启动=1011", "已暂停=1012", "已停止=1013", "启动类型=1010", "自动=1014", "手动=1015",
                         "已禁用=1016", "系统加载=1017", "引导加载=1018"}));
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);

  // The window lost its caption and became layered; nothing can be started yet.
  EXPECT_EQ(::GetWindowLongA(hDlg, GWL_STYLE) & WS_CAPTION, 0);
  EXPECT_NE(::GetWindowLongA(hDlg, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  for (int nId : {IDC_START, IDC_PAUSE, IDC_STOP}) EXPECT_FALSE(Enabled(hDlg, nId)) << nId;
  for (UINT nId : {ID_START_SERVICE, ID_PAUSE_SERVICE, ID_STOP_SERVICE}) EXPECT_FALSE(MenuEnabled(nId)) << nId;
  // Tips for five buttons; the drag icon of the minimised window is the program icon.
  TipSearch search = {hDlg, nullptr};
  ::EnumThreadWindows(::GetCurrentThreadId(), FindToolTip, reinterpret_cast<LPARAM>(&search));
  ASSERT_NE(search.hTip, nullptr);
  CToolTipCtrl tips;
  tips.Attach(search.hTip);
  EXPECT_EQ(tips.GetToolCount(), 5);
  EXPECT_EQ(tips.GetToolText(::GetDlgItem(hDlg, IDC_PAUSE)), "暂停服务");
  EXPECT_EQ(tips.GetToolText(::GetDlgItem(hDlg, IDC_IMPORT)), "导入服务配置");
  tips.Attach(nullptr);
  EXPECT_NE(::SendMessageA(hDlg, WM_QUERYDRAGICON, 0, 0), 0);
  // Every button is drawn by the skin.
  EXPECT_EQ(::GetWindowLongA(::GetDlgItem(hDlg, IDC_CLOSE), GWL_STYLE) & 0x4B, 0x4B);
}

TEST_F(MainWindowTest, FadesInThenOutAndCloses) {
  HWND hDlg = Open(1024, false);
  // Shown fully transparent, and painted before the list is filled: the
  // first paint posts the fill. A fade-in tick before the window is shown
  // fills nothing.
  ::SendMessageA(hDlg, WM_TIMER, kFadeInTimer, 0);
  EXPECT_EQ(dlg.GetRows().Count(), 0) << "a tick before the window is shown";
  dlg.m_nAlpha = 0;
  g_alphas.clear();
  // Shown as the modal run shows it; without a display nothing asks for the
  // first paint, so it is asked for here.
  ::ShowWindow(hDlg, SW_SHOWNA);
  ::InvalidateRect(hDlg, nullptr, TRUE);
  ::UpdateWindow(hDlg);
  EXPECT_EQ(dlg.GetRows().Count(), 0) << "not inside the paint";
  MSG fill;
  ASSERT_TRUE(::PeekMessageA(&fill, hDlg, kFillListMessage, kFillListMessage, PM_REMOVE));
  ::DispatchMessageA(&fill);
  EXPECT_EQ(dlg.GetRows().Count(), 4);
  EXPECT_EQ(DlgLines(hDlg, IDC_PANEL_TEXT), "共有4项全部系统服务");
  EXPECT_TRUE(g_alphas.empty());
  const int nOpens = scm.CallCount("OpenServiceA");
  for (int i = 0; i < 7; ++i) ::SendMessageA(hDlg, WM_TIMER, kFadeInTimer, 0);
  EXPECT_EQ(scm.CallCount("OpenServiceA"), nOpens) << "the fade-in does not fill again";
  EXPECT_EQ(g_alphas, (std::vector<int>{0, 50, 100, 150, 200, 250, 255}));
  EXPECT_FALSE(::KillTimer(hDlg, kFadeInTimer)) << "the fade-in stops its timer";

  g_alphas.clear();
  ::SendMessageA(hDlg, WM_COMMAND, IDC_CLOSE, 0);
  EXPECT_FALSE(::KillTimer(hDlg, kRefreshTimer)) << "the refresh stops before the fade-out";
  for (int i = 0; i < 5; ++i) ::SendMessageA(hDlg, WM_TIMER, kFadeOutTimer, 0);
  EXPECT_TRUE(::IsWindow(hDlg));
  ::SendMessageA(hDlg, WM_TIMER, kFadeOutTimer, 0);
  EXPECT_EQ(g_alphas, (std::vector<int>{250, 200, 150, 100, 50, 0}));
  // The dialog answers WM_CLOSE with a posted Cancel.
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  EXPECT_FALSE(::IsWindow(hDlg)) << "the sixth tick closes the window";
}

// Left, top, width and height of a rectangle.
std::vector<LONG> Box(const RECT& rc) { return {rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top}; }

TEST_F(MainWindowTest, BothLayoutsAndAgainOnADoubleClickInTheTitleStrip) {
  HWND hDlg = Open(1024);
  auto window = [hDlg] {
    RECT rc;
    ::GetWindowRect(hDlg, &rc);
    return Box(rc);
  };
  EXPECT_EQ(window(), (std::vector<LONG>{0, 0, 883, 678}));
  EXPECT_EQ(Box(Placement(hDlg, IDC_CLOSE)), (std::vector<LONG>{860, 5, 16, 16}));
  EXPECT_EQ(Box(Placement(hDlg, IDC_MINIMIZE)), (std::vector<LONG>{824, 5, 16, 16}));
  CListCtrl list;
  list.AttachDlgItem(hDlg, IDC_SERVICE_LIST);
  EXPECT_EQ(list.GetColumnWidth(kColServiceName), 150);

  dlg.m_nScreenWidth = 800;
  // Below the strip nothing happens; in it the layout is made again.
  ::SendMessageA(hDlg, WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 26));
  EXPECT_EQ(window(), (std::vector<LONG>{0, 0, 883, 678}));
  ::SendMessageA(hDlg, WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 25));
  EXPECT_EQ(window(), (std::vector<LONG>{0, 0, 800, 570}));
  EXPECT_EQ(Box(Placement(hDlg, IDC_SERVICE_LIST)), (std::vector<LONG>{172, 78, 464, 380}));
  EXPECT_EQ(Box(Placement(hDlg, IDC_CLOSE)), (std::vector<LONG>{776, 5, 16, 16}));
  EXPECT_EQ(Box(Placement(hDlg, IDC_DEPENDENCY_TREE)), (std::vector<LONG>{462, 466, 322, 94}));
  EXPECT_EQ(Box(Placement(hDlg, IDC_MENU_STRIP))[2], 568);
  EXPECT_EQ(Box(Placement(hDlg, IDC_TYPE_STRIP))[2], 520);
  EXPECT_EQ(list.GetColumnWidth(kColServiceName), 78);
}

// The frames around the panel, the list, the lower half and the detail
// text, in the window's client coordinates.
std::vector<RECT> Frames(HWND hDlg) {
  std::vector<RECT> frames;
  for (HWND h = ::GetWindow(hDlg, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (::GetDlgCtrlID(h) != 0xFFFF && ::GetDlgCtrlID(h) != -1) continue;
    RECT rc;
    ::GetWindowRect(h, &rc);
    ::MapWindowPoints(HWND_DESKTOP, hDlg, reinterpret_cast<POINT*>(&rc), 2);
    frames.push_back(rc);
    break;
  }
  for (int nId : {IDC_LIST_FRAME, IDC_DETAIL_FRAME, IDC_DETAIL_TEXT_FRAME}) frames.push_back(Placement(hDlg, nId));
  return frames;
}

// An etched frame draws two-pixel lines along its edges: two frames keep
// their lines apart when they lie apart or one lies inside the other with
// room for both lines on every side.
bool LinesApart(const RECT& a, const RECT& b) {
  const bool bApart = a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
  auto inside = [](const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left + 2 && inner.top >= outer.top + 2 && inner.right <= outer.right - 2 &&
           inner.bottom <= outer.bottom - 2;
  };
  return bApart || inside(a, b) || inside(b, a);
}

TEST_F(MainWindowTest, NoFrameLinesCrossAndTheVerticalLabelsFitInEitherLayout) {
  HWND hDlg = Open(800);
  for (int nWidth : {800, 1024}) {
    SCOPED_TRACE(nWidth);
    dlg.m_nScreenWidth = nWidth;
    ::SendMessageA(hDlg, WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 10));
    const std::vector<RECT> frames = Frames(hDlg);
    ASSERT_EQ(frames.size(), 4u);
    for (size_t i = 0; i < frames.size(); ++i) {
      for (size_t j = i + 1; j < frames.size(); ++j) {
        EXPECT_TRUE(LinesApart(frames[i], frames[j]))
            << "frames " << i << " and " << j << ": " << testing::PrintToString(Box(frames[i])) << " "
            << testing::PrintToString(Box(frames[j]));
      }
    }
    for (int nId : {IDC_DETAIL_PICTURE, IDC_DEPENDENCY_PICTURE}) {
      HWND hLabel = ::GetDlgItem(hDlg, nId);
      RECT rcText = {0, 0, 20, 0};
      const std::string strText = DlgLines(hDlg, nId);
      HDC hDC = ::GetDC(hLabel);
      HGDIOBJ hOld = ::SelectObject(hDC, reinterpret_cast<HGDIOBJ>(::SendMessageA(hLabel, WM_GETFONT, 0, 0)));
      ::DrawTextA(hDC, strText.c_str(), -1, &rcText, DT_CALCRECT | DT_CENTER | DT_WORDBREAK);
      ::SelectObject(hDC, hOld);
      ::ReleaseDC(hLabel, hDC);
      RECT rcLabel;
      ::GetClientRect(hLabel, &rcLabel);
      EXPECT_LE(rcText.bottom, rcLabel.bottom) << nId << " [" << strText << "]";
      EXPECT_EQ(strText.substr(strText.find_first_not_of('\n')),
                nId == IDC_DETAIL_PICTURE ? "详\n细\n信\n息" : "依\n赖\n关\n系");
    }
  }
}

// A text of a pane is reachable when its last line can be scrolled into view.
bool LastLineReachable(HWND hPane) {
  const int nLines = static_cast<int>(::SendMessageA(hPane, EM_GETLINECOUNT, 0, 0));
  RECT rc = {};
  ::SendMessageA(hPane, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rc));
  HDC hDC = ::GetDC(hPane);
  HGDIOBJ hOld = ::SelectObject(hDC, reinterpret_cast<HGDIOBJ>(::SendMessageA(hPane, WM_GETFONT, 0, 0)));
  TEXTMETRICA metrics = {};
  ::GetTextMetricsA(hDC, &metrics);
  ::SelectObject(hDC, hOld);
  ::ReleaseDC(hPane, hDC);
  const int nShown = metrics.tmHeight > 0 ? (rc.bottom - rc.top) / metrics.tmHeight : 0;
  ::SendMessageA(hPane, WM_VSCROLL, SB_BOTTOM, 0);
  const int nFirst = static_cast<int>(::SendMessageA(hPane, EM_GETFIRSTVISIBLELINE, 0, 0));
  return nLines > 0 && nFirst + nShown >= nLines;
}

TEST_F(MainWindowTest, ALongDescriptionAdviceAndVerdictCanBeScrolledIntoViewInTheCompactLayout) {
  // Named like a service of the knowledge base, with a long description
  // and a path that draws the serious warning.
  FakeService known;
  known.name = "RSVP";
  known.displayName = "QoS RSVP";
  known.binaryPath = "C:\\Program Files\\Some Vendor\\Long Folder Name\\bin\\rundll32.exe qosrsvp.dll,ServiceMain";
  known.hasDescription = true;
  for (int i = 0; i < 8; ++i) known.description += "为依赖服务质量的程序提供网络信号和本地流量控制。";
  scm.AddService(known);
  HWND hDlg = Open(800);
  int nRow = 0;
  while (dlg.GetRows().Text(nRow, kColServiceName) != "RSVP") ++nRow;
  ClickRow(hDlg, nRow);
  const std::string strPanel = DlgLines(hDlg, IDC_PANEL_TEXT);
  ASSERT_NE(strPanel.find("★建议"), std::string::npos) << strPanel;
  ASSERT_NE(DlgLines(hDlg, IDC_DETAIL_TEXT).find("严重警告"), std::string::npos);
  for (int nId : {IDC_PANEL_TEXT, IDC_DETAIL_TEXT}) {
    HWND hPane = ::GetDlgItem(hDlg, nId);
    EXPECT_NE(::GetWindowLongA(hPane, GWL_STYLE) & WS_VSCROLL, 0) << nId << ": a scroll bar for the long text";
    EXPECT_TRUE(LastLineReachable(hPane)) << nId;
  }
  // A short text needs no scroll bar: the count line of a fill.
  dlg.FillServiceList(1000);
  EXPECT_EQ(::GetWindowLongA(::GetDlgItem(hDlg, IDC_PANEL_TEXT), GWL_STYLE) & WS_VSCROLL, 0);
}

TEST_F(MainWindowTest, SelectingARowShowsItsDetailAndCommands) {
  HWND hDlg = Open();
  ClickRow(hDlg, 1);  // "alpha service": stopped, manual, a suspicious path
  EXPECT_EQ(dlg.GetSelectedItem(), 1);
  EXPECT_EQ(DlgLines(hDlg, IDC_DETAIL_TEXT),
            "★文件路径:\n\n  C:\\tools\\RUNDLL32.EXE x\n\n★安全等级:严重警告 (此服务为非正常服务,有可能是木马或病毒!)\n  ");
  EXPECT_EQ(DlgLines(hDlg, IDC_PANEL_TEXT).rfind("★服务描述:\n\n  \n\n★启动组:无\n\n★登录类型:", 0), 0u)
      << DlgLines(hDlg, IDC_PANEL_TEXT);
  EXPECT_TRUE(Enabled(hDlg, IDC_START));
  EXPECT_FALSE(Enabled(hDlg, IDC_PAUSE));
  EXPECT_FALSE(Enabled(hDlg, IDC_STOP));
  EXPECT_TRUE(MenuEnabled(ID_START_SERVICE));
  EXPECT_TRUE(MenuEnabled(ID_DELETE_SERVICE));

  CTreeCtrl tree;
  tree.AttachDlgItem(hDlg, IDC_DEPENDENCY_TREE);
  HTREEITEM hFirst = tree.GetRootItem();
  EXPECT_EQ(tree.GetItemText(hFirst), "★此服务依赖于以下服务");
  EXPECT_EQ(tree.GetItemText(tree.GetNextSiblingItem(hFirst)), "★以下服务依赖于此服务");

  // The protected record of the knowledge base cannot be deleted; arrow keys move the selection.
  ListKey(hDlg, VK_UP);
  EXPECT_EQ(dlg.GetSelectedItem(), 0);
  EXPECT_EQ(DlgLines(hDlg, IDC_DETAIL_TEXT).find("svchost -k rpcss"), std::string("★文件路径:\n\n  ").size());
  EXPECT_FALSE(MenuEnabled(ID_DELETE_SERVICE));
  EXPECT_TRUE(Enabled(hDlg, IDC_STOP));
  EXPECT_TRUE(Enabled(hDlg, IDC_PAUSE));
  ListKey(hDlg, VK_UP);
  EXPECT_EQ(dlg.GetSelectedItem(), 0);
  ListKey(hDlg, VK_DOWN);
  ListKey(hDlg, VK_DOWN);
  EXPECT_EQ(dlg.GetSelectedItem(), 2);
  EXPECT_NE(DlgLines(hDlg, IDC_DETAIL_TEXT).find("安全"), std::string::npos);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindowTest, UpArrowWithNoRowShowsNothing) {
  HWND hDlg = Open();
  size_t nCalls = scm.Calls().size();
  ListKey(hDlg, VK_UP);
  EXPECT_EQ(dlg.GetSelectedItem(), -1);
  EXPECT_EQ(DlgLines(hDlg, IDC_DETAIL_TEXT), "");
  EXPECT_EQ(scm.Calls().size(), nCalls);
}

TEST_F(MainWindowTest, RefreshFollowsTheServicesAndAHeadingSorts) {
  HWND hDlg = Open();
  scm.Find("lower")->startType = SERVICE_DISABLED;
  scm.Find("Zeta")->state = SERVICE_STOPPED;
  ::SendMessageA(hDlg, WM_TIMER, kRefreshTimer, 0);
  EXPECT_EQ(Column(kColStartType), (std::vector<std::string>{"自动", "已禁用", "自动", "已禁用"}));
  EXPECT_EQ(Column(kColState), (std::vector<std::string>{"已启动", "", "", ""}));
  CListCtrl list;
  list.AttachDlgItem(hDlg, IDC_SERVICE_LIST);
  EXPECT_EQ(list.GetItemImage(1), 2);

  dlg.GetRows().SetText(0, kColDisplayName, "zz last");
  Notify(hDlg, IDC_SERVICE_LIST, LVN_COLUMNCLICK);
  EXPECT_EQ(Column(kColDisplayName),
            (std::vector<std::string>{"alpha service", "zeta service", "zz last", "中文服务"}));
}

TEST_F(MainWindowTest, ACategoryLabelFillsTheListAndDriversAreWarnedOf) {
  HWND hDlg = Open();
  CTreeCtrl tree;
  tree.AttachDlgItem(hDlg, IDC_CATEGORY_TREE);
  HTREEITEM hDrivers = tree.GetNextSiblingItem(tree.GetRootItem());
  RECT rc;
  ASSERT_TRUE(tree.GetItemRect(hDrivers, rc, true));
  ::MapWindowPoints(tree.GetSafeHwnd(), HWND_DESKTOP, reinterpret_cast<POINT*>(&rc), 2);
  // The click is hit-tested where it happened: at the position of the
  // message being handled, which a message posted with the cursor there has.
  auto clickAt = [&](int x, int y) {
    ::SetCursorPos(x, y);
    ::PostThreadMessageA(::GetCurrentThreadId(), WM_NULL, 0, 0);
    MSG msg;
    ::PeekMessageA(&msg, nullptr, WM_NULL, WM_NULL, PM_REMOVE);
    Notify(hDlg, IDC_CATEGORY_TREE, NM_CLICK);
  };
  // Beside the label: the selection and detail are cleared, the list stays.
  clickAt(rc.left - 30, (rc.top + rc.bottom) / 2);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(DlgLines(hDlg, IDC_PANEL_TEXT), "共有4项全部系统服务");
  // On the label.
  clickAt((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "警告");
  EXPECT_EQ(Column(kColServiceName), (std::vector<std::string>{"drv"}));
  EXPECT_EQ(DlgLines(hDlg, IDC_PANEL_TEXT), "共有1项全部驱动服务");
}

TEST(AboutDialog, SkinnedOkButtonAndPlatformLine) {
  CAboutDlg about;
  ASSERT_TRUE(about.Create());
  HWND hAbout = about.GetSafeHwnd();
  EXPECT_EQ(::GetWindowLongA(::GetDlgItem(hAbout, IDOK), GWL_STYLE) & 0x4B, 0x4B);
  char sz[128] = {};
  ::GetDlgItemTextA(hAbout, IDOK, sz, sizeof sz);
  EXPECT_STREQ(sz, "确定");
  std::vector<std::string> texts;
  for (HWND h = ::GetWindow(hAbout, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    ::GetWindowTextA(h, sz, sizeof sz);
    texts.push_back(sz);
  }
  EXPECT_NE(std::find(texts.begin(), texts.end(), "运行平台:简体中文 Win2000/XP/2003"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Kelvane"), texts.end());
}

}  // namespace
