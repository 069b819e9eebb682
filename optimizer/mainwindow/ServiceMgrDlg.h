// The main dialog of Kelvane (dialog resource 102).
#pragma once

#include <windows.h>

class CServiceMgrDlg {
 public:
  CServiceMgrDlg();
  ~CServiceMgrDlg();
  CServiceMgrDlg(const CServiceMgrDlg&) = delete;
  CServiceMgrDlg& operator=(const CServiceMgrDlg&) = delete;

  // Runs the dialog modally; returns the code it ended with, or -1 when it
  // could not be created.
  INT_PTR DoModal(HINSTANCE hInstance);

  HWND GetSafeHwnd() const { return m_hWnd; }

 private:
  static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog();
  BOOL OnCommand(WORD wId);

  HWND m_hWnd = nullptr;
  HICON m_hIcon = nullptr;
  HICON m_hSmallIcon = nullptr;
};
