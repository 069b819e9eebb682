// The main dialog in its window tests: the common controls it creates, a
// layered-window call that leaves the fades out, the dialog on a screen of
// a width the test sets (1024 pixels unless a test asks for the compact
// layout) with its pop-ups recorded instead of tracked (tracking waits for
// the user), and a fixture that opens it over the fake service manager.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "framework/Controls.h"
#include "framework/testing/FakeMessageBox.h"
#include "mainwindow/ServiceMgrDlg.h"
#include "resource.h"
#include "service/testing/FakeServiceControl.h"

inline const bool g_bMainDlgControls = [] {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
  return ::InitCommonControlsEx(&controls) != FALSE;
}();

inline BOOL WINAPI IgnoreAlpha(HWND, COLORREF, BYTE, DWORD) { return TRUE; }

// A pop-up the dialog asked for, and where.
struct TrackedPopup {
  int nPopup;
  POINT point;
};

class CTestMgrDlg : public CServiceMgrDlg {
 public:
  using CServiceMgrDlg::CServiceMgrDlg;
  int m_nScreenWidth = 1024;
  std::vector<TrackedPopup> popups;

 protected:
  int GetHorizontalResolution() override { return m_nScreenWidth; }
  void TrackPopup(int nPopup, int x, int y) override { popups.push_back({nPopup, {x, y}}); }
};

// Creates the window without its fades, shows it as the modal run shows it
// and gives the first fade-in tick, which fills the list; false when it
// could not be created.
inline bool OpenMainDlg(CServiceMgrDlg& dlg) {
  dlg.SetLayeredWindowFunction(IgnoreAlpha);
  if (!dlg.Create()) return false;
  ::ShowWindow(dlg.GetSafeHwnd(), SW_SHOWNA);
  ::SendMessageA(dlg.GetSafeHwnd(), WM_TIMER, kFadeInTimer, 0);
  return true;
}

// The dialog over the fake service manager: the test adds the fake's
// services, then opens the window as the modal run shows it, and drives it
// with commands and the list's notifications.
class MainDlgFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    if (::IsWindow(hDlg)) ::DestroyWindow(hDlg);
    // A fatal failure asks the program to end; the request stays with the test.
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // A service of the fake; its program is "C:\<name>.exe" unless pszPath says.
  void Add(const char* pszName, const char* pszDisplay, DWORD dwStart, DWORD dwState,
           const char* pszPath = nullptr) {
    FakeService service;
    service.name = pszName;
    service.displayName = pszDisplay;
    service.startType = dwStart;
    service.state = dwState;
    service.binaryPath = pszPath ? std::string(pszPath) : std::string("C:\\") + pszName + ".exe";
    scm.AddService(service);
  }
  void Open() {
    ASSERT_TRUE(OpenMainDlg(dlg));
    hDlg = dlg.GetSafeHwnd();
    list.AttachDlgItem(hDlg, IDC_SERVICE_LIST);
  }
  void Command(int nId) { ::SendMessageA(hDlg, WM_COMMAND, nId, 0); }
  void Notify(int nId, UINT nCode) {
    NMHDR header = {::GetDlgItem(hDlg, nId), static_cast<UINT_PTR>(nId), nCode};
    ::SendMessageA(hDlg, WM_NOTIFY, nId, reinterpret_cast<LPARAM>(&header));
  }
  // The list selects the row and tells its parent, as a click (or nCode) on it does.
  void SelectRow(int nRow, UINT nCode = NM_CLICK) {
    list.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Notify(IDC_SERVICE_LIST, nCode);
  }
  std::vector<std::string> Texts() const { return boxes.Texts(); }

  CFakeServiceControl scm;
  CFakeMessageBox boxes;
  CTestMgrDlg dlg{scm, boxes};
  HWND hDlg = nullptr;
  CListCtrl list;
};
