// The base of every window object of the optimizer: it holds the HWND and
// turns the common window messages into short methods. A window can also be
// subclassed, so that its messages reach WindowProc of the object first.
#pragma once

#include <windows.h>

#include <string>

// The module that dialog templates, bitmaps, icons and menus are loaded from:
// the program itself unless set otherwise.
HINSTANCE GetResourceInstance();
void SetResourceInstance(HINSTANCE hInstance);

class CWindow {
 public:
  CWindow() = default;
  CWindow(const CWindow&) = delete;
  CWindow& operator=(const CWindow&) = delete;
  virtual ~CWindow();

  HWND GetSafeHwnd() const { return m_hWnd; }
  // Takes the control nId of the dialog hDlg (not subclassed).
  void Attach(HWND hWnd) { m_hWnd = hWnd; }
  void AttachDlgItem(HWND hDlg, int nId) { m_hWnd = ::GetDlgItem(hDlg, nId); }

  LRESULT Send(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageA(m_hWnd, uMsg, wParam, lParam);
  }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  HWND GetDlgItem(int nId) const { return ::GetDlgItem(m_hWnd, nId); }
  std::string GetWindowText() const;
  void SetWindowText(const std::string& strText) { ::SetWindowTextA(m_hWnd, strText.c_str()); }
  bool IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd) != FALSE; }
  void EnableWindow(bool bEnable) { ::EnableWindow(m_hWnd, bEnable ? TRUE : FALSE); }
  bool IsWindowVisible() const { return ::IsWindowVisible(m_hWnd) != FALSE; }
  bool IsIconic() const { return ::IsIconic(m_hWnd) != FALSE; }
  void MoveWindow(int x, int y, int nWidth, int nHeight, bool bRepaint = true) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint ? TRUE : FALSE);
  }
  // The window's rectangle in its parent's client coordinates (the screen
  // for a top-level window).
  RECT GetPlacement() const;
  RECT GetWindowRect() const;
  RECT GetClientRect() const;
  void Invalidate(bool bErase = true) { ::InvalidateRect(m_hWnd, nullptr, bErase ? TRUE : FALSE); }
  void SetRedraw(bool bRedraw) { Send(WM_SETREDRAW, bRedraw ? TRUE : FALSE); }
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }
  void SetStyle(DWORD dwStyle) { ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(dwStyle)); }
  void SetExStyle(DWORD dwExStyle) { ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(dwExStyle)); }
  // Changes the style bits and, with nFlags, tells the window (SetWindowPos
  // with SWP_FRAMECHANGED and the like).
  void ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  bool SetTimer(UINT_PTR nId, UINT nElapse) { return ::SetTimer(m_hWnd, nId, nElapse, nullptr) != 0; }
  bool KillTimer(UINT_PTR nId) { return ::KillTimer(m_hWnd, nId) != FALSE; }
  void PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0) const {
    ::PostMessageA(m_hWnd, uMsg, wParam, lParam);
  }

  // Routes the window's messages to WindowProc; the window's own procedure
  // is what Default calls. Undone when the object is destroyed or the window
  // goes.
  bool SubclassWindow(HWND hWnd);
  void UnsubclassWindow();
  // The object that subclassed hWnd, or nullptr.
  static CWindow* FromHandle(HWND hWnd);

  // WM_DRAWITEM for this control, passed on by the dialog it sits in.
  virtual bool DrawItem(const DRAWITEMSTRUCT& /*item*/) { return false; }

 protected:
  // Messages of a subclassed window; the default is the window's own procedure.
  virtual LRESULT WindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam);
  LRESULT Default(UINT uMsg, WPARAM wParam, LPARAM lParam);

  HWND m_hWnd = nullptr;

 private:
  static LRESULT CALLBACK SubclassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  WNDPROC m_pfnSuper = nullptr;
};
