/*
 * Passes the window's shell calls unchanged to shell32 through one shared object that holds no
 * state.
 */
#include "window/ShellApi.h"

namespace {
class TSystemShell : public IShellApi {
public:
  HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                          LPCSTR lpDirectory, INT nShowCmd) override {
    return ::ShellExecuteA(hwnd, lpOperation, lpFile, lpParameters, lpDirectory, nShowCmd);
  }
  BOOL Shell_NotifyIconA(DWORD dwMessage, PNOTIFYICONDATAA lpData) override {
    return ::Shell_NotifyIconA(dwMessage, lpData);
  }
};
}  // namespace

// Built on the first call and kept until the program exits.
IShellApi& SystemShell() {
  static TSystemShell Shell;
  return Shell;
}
