// The main dialog in-process over the fake service manager when one
// service fails: every operation tells the failure once, in words that do
// not announce the end, and the program goes on (no quit request, the
// refresh still running); only a manager that could not be opened ends it
// (MainWindowCommandsTest). A stop that waits for the service's program
// leaves the window answering; a service without a display name is listed
// by its service name.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/testing/FakeMessageBox.h"
#include "mainwindow/ServiceMgrDlg.h"
#include "mainwindow/testing/MainDlgTesting.h"
#include "resource.h"
#include "service/testing/FakeServiceControl.h"

namespace {

FakeService Service(const char* pszName, const char* pszDisplay, DWORD dwStart, DWORD dwState) {
  FakeService service;
  service.name = pszName;
  service.displayName = pszDisplay;
  service.startType = dwStart;
  service.state = dwState;
  service.binaryPath = std::string("C:\\") + pszName + ".exe";
  return service;
}

// The fake's services, in byte order of display name so that rows keep
// these indexes; "Alerter" is a service of the knowledge base, which the
// profiles change.
void AddServices(CFakeServiceControl& scm) {
  scm.AddService(Service("svcA", "A stopped", SERVICE_DEMAND_START, SERVICE_STOPPED));
  scm.AddService(Service("svcB", "B running", SERVICE_AUTO_START, SERVICE_RUNNING));
  scm.AddService(Service("svcC", "C paused", SERVICE_DEMAND_START, SERVICE_PAUSED));
  scm.AddService(Service("Alerter", "D known", SERVICE_AUTO_START, SERVICE_STOPPED));
}

// The window over the fake, its list filled.
struct OpenWindow {
  OpenWindow(IServiceControl& scm, CFakeMessageBox& boxes) : dlg(scm, boxes) {
    EXPECT_TRUE(OpenMainDlg(dlg));
    hDlg = dlg.GetSafeHwnd();
    list.AttachDlgItem(hDlg, IDC_SERVICE_LIST);
  }
  ~OpenWindow() {
    if (::IsWindow(hDlg)) ::DestroyWindow(hDlg);
  }
  // The list selects the row and tells its parent, as a click does.
  void Select(int nRow) {
    list.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    NMHDR header = {list.GetSafeHwnd(), IDC_SERVICE_LIST, static_cast<UINT>(NM_CLICK)};
    ::SendMessageA(hDlg, WM_NOTIFY, IDC_SERVICE_LIST, reinterpret_cast<LPARAM>(&header));
  }
  void Command(int nId) { ::SendMessageA(hDlg, WM_COMMAND, nId, 0); }

  CTestMgrDlg dlg;
  HWND hDlg = nullptr;
  CListCtrl list;
};

bool QuitAsked() {
  MSG msg;
  return ::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

// Deleted by another program that still holds it open: marked for deletion.
struct MarkedForDeletion {
  MarkedForDeletion(CFakeServiceControl& scm, const char* pszName) : m_scm(scm) {
    m_hManager = scm.OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    m_hService = scm.OpenServiceA(m_hManager, pszName, SERVICE_ALL_ACCESS);
    scm.DeleteService(m_hService);
  }
  ~MarkedForDeletion() {
    m_scm.CloseServiceHandle(m_hService);
    m_scm.CloseServiceHandle(m_hManager);
  }
  CFakeServiceControl& m_scm;
  SC_HANDLE m_hManager, m_hService;
};

// Deleted by another program, which then let it go: gone from the manager.
void DeleteElsewhere(CFakeServiceControl& scm, const char* pszName) { MarkedForDeletion marked(scm, pszName); }

TEST(MainWindowFailures, EveryOperationTellsOneServicesFailureOnceAndTheProgramGoesOn) {
  struct Case {
    const char* what;
    int nRow;  // the row selected first
    std::function<void(CFakeServiceControl&, OpenWindow&)> act;
    const char* pszMessage;
  } cases[] = {
      {"start, the program file missing", 0,
       [](CFakeServiceControl& scm, OpenWindow& w) {
         scm.FailNext("StartServiceA", ERROR_FILE_NOT_FOUND);
         w.Command(IDC_START);
       },
       "未知操作错误(代码2),本次操作失败!"},
      {"stop", 1,
       [](CFakeServiceControl& scm, OpenWindow& w) {
         scm.FailNext("ControlService", ERROR_SERVICE_MARKED_FOR_DELETE);
         w.Command(IDC_STOP);
       },
       "未知操作错误(代码1072),本次操作失败!"},
      {"pause", 1,
       [](CFakeServiceControl& scm, OpenWindow& w) {
         scm.FailNext("ControlService", ERROR_SERVICE_DATABASE_LOCKED);
         w.Command(ID_PAUSE_SERVICE);
       },
       "未知操作错误(代码1055),本次操作失败!"},
      {"continue", 2,
       [](CFakeServiceControl& scm, OpenWindow& w) {
         scm.FailNext("ControlService", ERROR_INVALID_HANDLE);
         w.Command(IDC_START);
       },
       "服务句柄无效,本次操作失败!"},
      {"start type of the selected row, marked for deletion", 0,
       [](CFakeServiceControl& scm, OpenWindow& w) {
         MarkedForDeletion marked(scm, "svcA");
         w.Command(ID_TYPE_DISABLED);
       },
       "未知操作错误(代码1072),本次操作失败!"},
      {"start type of the ticked rows", 0,
       [](CFakeServiceControl& scm, OpenWindow& w) {
         w.list.SetCheck(1, true);
         MarkedForDeletion marked(scm, "svcB");
         w.Command(IDC_TYPE_MANUAL);
       },
       "未知操作错误(代码1072),本次操作失败!"},
      {"delete", 0,
       [](CFakeServiceControl& scm, OpenWindow& w) {
         MarkedForDeletion marked(scm, "svcA");
         w.Command(ID_DELETE_SERVICE);
       },
       "未知操作错误(代码1072),本次操作失败!"},
      {"profile", -1,
       [](CFakeServiceControl& scm, OpenWindow& w) {
         scm.FailNext("ChangeServiceConfigA", ERROR_SERVICE_DATABASE_LOCKED);
         w.dlg.ApplyProfile(5);
       },
       "未知操作错误(代码1055),本次操作失败!"},
      {"start of a service deleted since the fill", 0,
       [](CFakeServiceControl& scm, OpenWindow& w) {
         DeleteElsewhere(scm, "svcA");
         w.Command(IDC_START);
       },
       "服务不存在,本次操作失败!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFakeServiceControl scm;
    AddServices(scm);
    CFakeMessageBox boxes;
    boxes.answer = IDYES;  // the delete's question
    OpenWindow window(scm, boxes);
    if (c.nRow >= 0) window.Select(c.nRow);
    c.act(scm, window);

    std::vector<std::string> failures;
    for (const ShownMessage& box : boxes.shown) {
      if (box.caption == "提示" && box.text != "警告:删除此服务将会造成此服务不可恢复,并有可能造成系统故障,您是否有200%的把握?") {
        failures.push_back(box.text);
      }
    }
    EXPECT_EQ(failures, std::vector<std::string>{c.pszMessage});
    EXPECT_FALSE(QuitAsked()) << "the program goes on";
    EXPECT_TRUE(::KillTimer(window.hDlg, kRefreshTimer)) << "the refresh goes on";
    EXPECT_TRUE(::IsWindowEnabled(window.hDlg));
  }
}

TEST(MainWindowFailures, AServiceGoneSinceTheFillLosesItsRowAndTheSelection) {
  CFakeServiceControl scm;
  AddServices(scm);
  CFakeMessageBox boxes;
  OpenWindow window(scm, boxes);
  window.Select(0);
  DeleteElsewhere(scm, "svcA");
  window.Command(IDC_START);
  EXPECT_EQ(window.list.GetItemCount(), 3);
  EXPECT_EQ(window.list.GetItemText(0, kColServiceName), "svcB");
  EXPECT_EQ(window.dlg.GetSelectedItem(), -1);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window.hDlg, IDC_STOP)));
  char sz[256] = {};
  ::GetDlgItemTextA(window.hDlg, IDC_DETAIL_TEXT, sz, sizeof sz);
  EXPECT_STREQ(sz, "");
  // The next command finds no row rather than another service.
  boxes.shown.clear();
  window.Command(IDC_STOP);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "请选择服务!");
  EXPECT_EQ(scm.Find("svcB")->state, DWORD(SERVICE_RUNNING));

  // Deleted while selected, found by the refresh: the row goes without a
  // message, and so do its pane and commands.
  boxes.shown.clear();
  window.Select(2);  // Alerter, stopped
  ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(window.hDlg, IDC_START)));
  DeleteElsewhere(scm, "Alerter");
  ::SendMessageA(window.hDlg, WM_TIMER, kRefreshTimer, 0);
  EXPECT_EQ(window.list.GetItemCount(), 2);
  EXPECT_EQ(window.dlg.GetSelectedItem(), -1);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window.hDlg, IDC_START)));
  ::GetDlgItemTextA(window.hDlg, IDC_DETAIL_TEXT, sz, sizeof sz);
  EXPECT_STREQ(sz, "");
  EXPECT_TRUE(boxes.shown.empty());
}

// A stop that waits for the service's program, as one whose handler hangs
// does. It is released from the window's thread, which must therefore be
// handling its messages while it waits; bounded, so that a window that does
// not answer fails the test instead of hanging it.
class CSlowStopControl : public CFakeServiceControl {
 public:
  CSlowStopControl() : hRelease(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~CSlowStopControl() override { ::CloseHandle(hRelease); }
  BOOL ControlService(SC_HANDLE hService, DWORD dwControl, ServiceStatusRecord* pStatus) override {
    if (dwControl == SERVICE_CONTROL_STOP) {
      ::InterlockedExchange(&stopping, 1);
      ::WaitForSingleObject(hRelease, 5000);
      ::InterlockedExchange(&stopping, 0);
    }
    return CFakeServiceControl::ControlService(hService, dwControl, pStatus);
  }
  HANDLE hRelease;
  LONG volatile stopping = 0;
};

struct WhileStopping {
  CSlowStopControl* control;
  HWND hDlg;
  bool answered = false;
  bool windowEnabled = true;
};
WhileStopping g_whileStopping;

// Ticks of a timer of the test's thread until the stop has begun waiting.
VOID CALLBACK AnswerWhileStopping(HWND, UINT, UINT_PTR nTimer, DWORD) {
  if (g_whileStopping.control->stopping == 0) return;
  ::KillTimer(nullptr, nTimer);
  g_whileStopping.answered = true;
  g_whileStopping.windowEnabled = ::IsWindowEnabled(g_whileStopping.hDlg) != FALSE;
  ::SetEvent(g_whileStopping.control->hRelease);
}

TEST(MainWindowFailures, AStopThatWaitsLeavesTheWindowAnswering) {
  CSlowStopControl scm;
  AddServices(scm);
  CFakeMessageBox boxes;
  OpenWindow window(scm, boxes);
  window.Select(1);
  ::SetFocus(window.list.GetSafeHwnd());
  g_whileStopping = {&scm, window.hDlg};
  const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 20, AnswerWhileStopping);
  window.Command(IDC_STOP);
  ::KillTimer(nullptr, nTimer);

  EXPECT_TRUE(g_whileStopping.answered) << "the window's messages were handled while the stop waited";
  EXPECT_FALSE(g_whileStopping.windowEnabled) << "no second command while it waits";
  EXPECT_TRUE(::IsWindowEnabled(window.hDlg));
  EXPECT_EQ(::GetFocus(), window.list.GetSafeHwnd());
  // The same outcome as a stop that does not wait.
  EXPECT_EQ(scm.Find("svcB")->state, DWORD(SERVICE_STOPPED));
  EXPECT_EQ(window.list.GetItemText(1, kColState), "正在停止");
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(window.hDlg, IDC_START)));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_FALSE(QuitAsked());
}

TEST(MainWindowFailures, AServiceWithoutADisplayNameIsListedByItsServiceName) {
  CFakeServiceControl scm;
  AddServices(scm);
  FakeService nameless = Service("Nameless", "", SERVICE_DEMAND_START, SERVICE_STOPPED);
  nameless.nullDisplayName = true;
  scm.AddService(nameless);
  FakeService client = Service("Client", "Client of it", SERVICE_DEMAND_START, SERVICE_STOPPED);
  client.dependencies = {"Nameless"};
  scm.AddService(client);
  CFakeMessageBox boxes;
  OpenWindow window(scm, boxes);
  std::vector<std::string> names;
  for (int i = 0; i < window.list.GetItemCount(); ++i) names.push_back(window.list.GetItemText(i, kColDisplayName));
  EXPECT_EQ(names, (std::vector<std::string>{"A stopped", "B running", "C paused", "Client of it", "D known",
                                             "Nameless"}));
  // Its dependent shows it by that name in the dependency tree.
  window.Select(3);
  CTreeCtrl tree;
  tree.AttachDlgItem(window.hDlg, IDC_DEPENDENCY_TREE);
  EXPECT_EQ(tree.GetItemText(tree.GetChildItem(tree.GetRootItem())), "◇ Nameless");
  window.Select(5);
  char sz[512] = {};
  ::GetDlgItemTextA(window.hDlg, IDC_DETAIL_TEXT, sz, sizeof sz);
  EXPECT_NE(std::string(sz).find("C:\\Nameless.exe"), std::string::npos);
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
