// The main dialog in its window tests: the common controls it creates, a
// layered-window call that leaves the fades out, and the dialog on a screen
// of a width the test sets (1024 pixels unless a test asks for the compact
// layout).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "mainwindow/ServiceMgrDlg.h"

inline const bool g_bMainDlgControls = [] {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
  return ::InitCommonControlsEx(&controls) != FALSE;
}();

inline BOOL WINAPI IgnoreAlpha(HWND, COLORREF, BYTE, DWORD) { return TRUE; }

class CTestMgrDlg : public CServiceMgrDlg {
 public:
  using CServiceMgrDlg::CServiceMgrDlg;
  int m_nScreenWidth = 1024;

 protected:
  int GetHorizontalResolution() override { return m_nScreenWidth; }
};
