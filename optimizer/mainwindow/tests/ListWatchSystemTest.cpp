// The main dialog in-process, reading its list on its own thread as the
// program does, against the system's service control manager and registry
// under Wine: a start type changed by another process shows at the next
// refresh, and while nothing changes the refresh asks the manager for
// nothing but one enumeration per tick (its calls counted).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <string>

#include "common/testing/DialogDriver.h"
#include "framework/testing/FakeMessageBox.h"
#include "mainwindow/ServiceListReader.h"
#include "mainwindow/ServiceMgrDlg.h"
#include "resource.h"
#include "service/SystemServiceControl.h"

namespace {

const bool g_bControls = [] {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
  return ::InitCommonControlsEx(&controls) != FALSE;
}();

constexpr char kService[] = "KvListWatchTest";

// Whether the registry has a key for the service that can be read (Wine's
// device hosts have none).
bool HasKey(LPCSTR pszServiceName) {
  HKEY hKey = nullptr;
  const std::string strKey = std::string(kServicesKey) + "\\" + pszServiceName;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, strKey.c_str(), 0, KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS) return false;
  ::RegCloseKey(hKey);
  return true;
}

// The system's manager, with the calls the list's thread makes counted.
// Services without a key are read through the manager on every tick; the
// opens of all others are counted apart.
class CCountingServiceControl : public CSystemServiceControl {
 public:
  SC_HANDLE OpenServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName, DWORD dwDesiredAccess) override {
    if (HasKey(lpServiceName)) ++keyedOpens;
    if (std::string(lpServiceName) == kService) ++testServiceOpens;
    return CSystemServiceControl::OpenServiceA(hSCManager, lpServiceName, dwDesiredAccess);
  }
  BOOL EnumServicesStatusA(SC_HANDLE hSCManager, DWORD dwServiceType, DWORD dwServiceState,
                           EnumServiceStatusRecord* lpServices, DWORD cbBufSize, LPDWORD pcbBytesNeeded,
                           LPDWORD lpServicesReturned, LPDWORD lpResumeHandle) override {
    // The measuring call of a fill or of a new buffer passes no buffer.
    if (lpServices) ++enumerations;
    return CSystemServiceControl::EnumServicesStatusA(hSCManager, dwServiceType, dwServiceState, lpServices,
                                                      cbBufSize, pcbBytesNeeded, lpServicesReturned,
                                                      lpResumeHandle);
  }

  std::atomic<int> keyedOpens{0}, testServiceOpens{0}, enumerations{0};
};

std::string Beside(const char* pszProgram) {
  char szSelf[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, szSelf, MAX_PATH);
  const std::string strSelf = szSelf;
  return strSelf.substr(0, strSelf.find_last_of('\\') + 1) + pszProgram;
}

// Runs another process to its end; its exit code, or -1.
int RunProcess(std::string strCommand) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessA(nullptr, &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
    return -1;
  }
  ::WaitForSingleObject(process.hProcess, 60000);
  DWORD dwCode = static_cast<DWORD>(-1);
  ::GetExitCodeProcess(process.hProcess, &dwCode);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(dwCode);
}

class ListWatchSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_hManager = ::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(m_hManager, nullptr);
    DeleteService();
    const std::string strCommand = "\"" + Beside("kv_throwaway_service.exe") + "\" " + kService;
    SC_HANDLE hService = ::CreateServiceA(m_hManager, kService, kService, SERVICE_ALL_ACCESS,
                                          SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                                          strCommand.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hService, nullptr) << ::GetLastError();
    ::CloseServiceHandle(hService);
  }
  void TearDown() override {
    if (dlg.GetSafeHwnd()) ::DestroyWindow(dlg.GetSafeHwnd());
    DeleteService();
    ::CloseServiceHandle(m_hManager);
  }
  void DeleteService() {
    SC_HANDLE hService = ::OpenServiceA(m_hManager, kService, DELETE);
    if (!hService) return;
    ::DeleteService(hService);
    ::CloseServiceHandle(hService);
  }
  // Handles the window's messages until done() holds, for at most 30 s.
  template <typename Done>
  bool PumpUntil(Done done) {
    const DWORD dwStart = ::GetTickCount();
    while (!done()) {
      if (::GetTickCount() - dwStart > 30000) return false;
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      MSG msg;
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
    }
    return true;
  }
  int Row(const std::string& strName) {
    IServiceRows& rows = dlg.GetRows();
    for (int i = 0; i < rows.Count(); ++i) {
      if (rows.Text(i, kColServiceName) == strName) return i;
    }
    return -1;
  }
  std::string StartTypeShown() {
    const int nRow = Row(kService);
    return nRow < 0 ? std::string() : dlg.GetRows().Text(nRow, kColStartType);
  }

  SC_HANDLE m_hManager = nullptr;
  CSystemServiceControl system;
  CCountingServiceControl counted;
  CSystemRunRegistry registry;
  CFakeMessageBox boxes;
  CServiceMgrDlg dlg{system, boxes};
};

TEST_F(ListWatchSystemTest, AnOutsideRetypeShowsAtTheNextRefreshAndNothingIsReadWhileNothingChanges) {
  dlg.ReadListOnOwnThread(counted, registry);
  ASSERT_TRUE(dlg.Create());
  HWND hDlg = dlg.GetSafeHwnd();
  ::ShowWindow(hDlg, SW_SHOWNA);
  ::SendMessageA(hDlg, WM_TIMER, kFadeInTimer, 0);
  // The list is read on the list's thread: the window answers meanwhile.
  ASSERT_TRUE(PumpUntil([&] { return !DlgText(hDlg, IDC_PANEL_TEXT).empty(); })) << "no fill came";
  ASSERT_EQ(StartTypeShown(), "手动");

  // Three refresh ticks on which nothing changes: an enumeration each, and
  // no service that has a key opened, the first tick after the fill (which
  // compares every service's key with its row) included.
  const int nOpens = counted.keyedOpens, nEnumerations = counted.enumerations;
  ASSERT_TRUE(PumpUntil([&] { return counted.enumerations >= nEnumerations + 3; }));
  EXPECT_EQ(counted.keyedOpens - nOpens, 0);
  EXPECT_TRUE(boxes.shown.empty());

  // Another program disables the service through the manager.
  ASSERT_EQ(RunProcess("\"" + Beside("kv_throwaway_service.exe") + "\" /start-type " + kService + " 4"), 0);
  const int nBefore = counted.enumerations, nTestOpens = counted.testServiceOpens;
  const DWORD dwChanged = ::GetTickCount();
  ASSERT_TRUE(PumpUntil([&] { return StartTypeShown() == "已禁用"; })) << "the row kept " << StartTypeShown();
  // A tick already reading when the change came may miss it; the next one
  // shows it.
  EXPECT_LE(counted.enumerations - nBefore, 2);
  EXPECT_EQ(counted.keyedOpens - nOpens, 1) << "only the changed service is read through the manager";
  EXPECT_EQ(counted.testServiceOpens - nTestOpens, 1);
  std::printf("the row read 已禁用 %lu ms after the other process ended\n", ::GetTickCount() - dwChanged);

  ::DestroyWindow(hDlg);
}

}  // namespace
