/*
 * WinMain either hands arguments to the command line and returns its code, or publishes the
 * application object for GetServiceMgrApp and blocks in Run until the modal main dialog closes.
 */
#include "ServiceMgrApp.h"

#include "ServiceMgrDlg.h"
#include "cli/CommandLineMain.h"
#include "framework/SystemMessageBox.h"
#include "service/SystemServiceControl.h"
#include "startup/RunRegistry.h"

#include <commctrl.h>

namespace {
CServiceMgrApp* g_pApp = nullptr;
}

CServiceMgrApp* GetServiceMgrApp() { return g_pApp; }

CServiceMgrApp::CServiceMgrApp(HINSTANCE hInstance) : m_hInstance(hInstance) {}

int CServiceMgrApp::Run() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&controls);
  SetResourceInstance(m_hInstance);
  // The dialog keeps pointers to system and registry, and its list thread reads through them, so
  // they are declared before it and destroyed after it.
  CSystemServiceControl system;
  CSystemMessageBox messages;
  CSystemRunRegistry registry;
  CServiceMgrDlg dlg(system, messages);
  dlg.ReadListOnOwnThread(system, registry);
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = nullptr;
  return 0;
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int) {
  // With arguments the program runs without a window and ends with a code.
  if (HasCommandLineArguments(lpCmdLine)) return RunKelvaneCommandLine(lpCmdLine);
  CServiceMgrApp app(hInstance);
  g_pApp = &app;
  int nResult = app.Run();
  g_pApp = nullptr;
  return nResult;
}
