// The shell services of the main window, in their Win32 shape: opening a web
// page and the notification icon. Tests bind a fake so that nothing opens a
// page for real and the icon record can be looked at.
#pragma once

#include <windows.h>
#include <shellapi.h>

class IShellApi {
public:
  virtual ~IShellApi() = default;
  virtual HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                                  LPCSTR lpDirectory, INT nShowCmd) = 0;
  virtual BOOL Shell_NotifyIconA(DWORD dwMessage, PNOTIFYICONDATAA lpData) = 0;
};

// The process-wide binding to shell32.
IShellApi& SystemShell();
