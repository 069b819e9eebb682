// The application object of Kelvane: it runs the main dialog modally and the
// program ends when the dialog closes.
#pragma once

#include <windows.h>

class CServiceMgrDlg;

class CServiceMgrApp {
 public:
  explicit CServiceMgrApp(HINSTANCE hInstance);

  // Runs the main dialog; the result is the program's exit code.
  int Run();

  HINSTANCE GetInstance() const { return m_hInstance; }
  // The main dialog while it runs, for the other dialogs that reach it.
  CServiceMgrDlg* GetMainWnd() const { return m_pMainWnd; }

 private:
  HINSTANCE m_hInstance;
  CServiceMgrDlg* m_pMainWnd = nullptr;
};

// The one application object, valid for the whole run.
CServiceMgrApp* GetServiceMgrApp();
