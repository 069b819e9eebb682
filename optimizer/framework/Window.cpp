/*
 * Wraps an HWND for window objects: text, rectangles and style bits come from direct Win32 calls,
 * and subclassing brings a window's messages to a virtual method. SubclassWindow stores the object
 * in a window property and swaps the window procedure. SubclassProc finds the object again through
 * that property and calls WindowProc, which by default goes on through Default to the procedure
 * saved in m_pfnSuper.
 */
#include "framework/Window.h"

#include <vector>

namespace {
HINSTANCE g_hResourceInstance = nullptr;
// The window property that links a subclassed window to its object.
const char kObjectProperty[] = "KelvaneWindowObject";
}  // namespace

HINSTANCE GetResourceInstance() {
  return g_hResourceInstance ? g_hResourceInstance : ::GetModuleHandleA(nullptr);
}

void SetResourceInstance(HINSTANCE hInstance) { g_hResourceInstance = hInstance; }

CWindow::~CWindow() { UnsubclassWindow(); }

std::string CWindow::GetWindowText() const {
  int nLength = ::GetWindowTextLengthA(m_hWnd);
  if (nLength <= 0) return {};
  // The length leaves out the terminator, which GetWindowTextA also writes.
  std::vector<char> buffer(static_cast<size_t>(nLength) + 1);
  int nCopied = ::GetWindowTextA(m_hWnd, buffer.data(), nLength + 1);
  return std::string(buffer.data(), nCopied > 0 ? static_cast<size_t>(nCopied) : 0);
}

RECT CWindow::GetWindowRect() const {
  RECT rect = {};
  ::GetWindowRect(m_hWnd, &rect);
  return rect;
}

RECT CWindow::GetClientRect() const {
  RECT rect = {};
  ::GetClientRect(m_hWnd, &rect);
  return rect;
}

RECT CWindow::GetPlacement() const {
  RECT rect = GetWindowRect();
  HWND hParent = (GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : nullptr;
  // The RECT is mapped as two points: with the parent's client origin at (100, 50), {110, 70, 150,
  // 90} becomes {10, 20, 50, 40}.
  if (hParent) ::MapWindowPoints(HWND_DESKTOP, hParent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void CWindow::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  // A bit in both masks ends up set, because adding comes last.
  SetStyle((GetStyle() & ~dwRemove) | dwAdd);
  if (nFlags != 0) {
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  }
}

bool CWindow::SubclassWindow(HWND hWnd) {
  // One object per window: a second one is turned down before its m_hWnd changes.
  if (hWnd == nullptr || FromHandle(hWnd) != nullptr) return false;
  m_hWnd = hWnd;
  ::SetPropA(hWnd, kObjectProperty, this);
  m_pfnSuper = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWindow::SubclassProc)));
  return m_pfnSuper != nullptr;
}

void CWindow::UnsubclassWindow() {
  // A null m_pfnSuper means not subclassed, so the destructor does nothing after WM_NCDESTROY has
  // been handled.
  if (m_pfnSuper == nullptr) return;
  if (::IsWindow(m_hWnd)) {
    ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    ::RemovePropA(m_hWnd, kObjectProperty);
  }
  m_pfnSuper = nullptr;
}

CWindow* CWindow::FromHandle(HWND hWnd) {
  return hWnd ? static_cast<CWindow*>(::GetPropA(hWnd, kObjectProperty)) : nullptr;
}

LRESULT CWindow::WindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam) { return Default(uMsg, wParam, lParam); }

LRESULT CWindow::Default(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return m_pfnSuper ? ::CallWindowProcA(m_pfnSuper, m_hWnd, uMsg, wParam, lParam)
                    : ::DefWindowProcA(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CALLBACK CWindow::SubclassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CWindow* pWindow = FromHandle(hWnd);
  if (pWindow == nullptr) return ::DefWindowProcA(hWnd, uMsg, wParam, lParam);
  if (uMsg == WM_NCDESTROY) {
    // The window goes: give it back its own procedure before it handles its last message.
    WNDPROC pfnSuper = pWindow->m_pfnSuper;
    // This clears m_pfnSuper, hence the copy taken first.
    pWindow->UnsubclassWindow();
    LRESULT result = ::CallWindowProcA(pfnSuper, hWnd, uMsg, wParam, lParam);
    pWindow->m_hWnd = nullptr;
    return result;
  }
  try {
    return pWindow->WindowProc(uMsg, wParam, lParam);
  } catch (...) {
    // Nothing thrown gets back into the system: the window's own procedure answers.
    return pWindow->Default(uMsg, wParam, lParam);
  }
}
