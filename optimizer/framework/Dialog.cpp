/*
 * Runs a dialog from its template and routes its messages to virtual handlers. DialogProc stores
 * the object in the window's DWLP_USER slot at WM_INITDIALOG, finds it there for later messages
 * and hands them to Dispatch, which offers them to OnMessage first and then to the handler for
 * that message. The destructor and WM_NCDESTROY clear the slot, after which messages no longer
 * reach the object.
 */
#include "framework/Dialog.h"

#include <windowsx.h>

namespace {
bool IsCtlColorMessage(UINT uMsg) { return uMsg >= WM_CTLCOLORMSGBOX && uMsg <= WM_CTLCOLORSTATIC; }
}  // namespace

CDialog::~CDialog() {
  // Clearing the slot first keeps the messages that DestroyWindow sends away from a half-destroyed
  // object, so OnDestroy does not run on this path.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) {
    ::SetWindowLongPtrA(m_hWnd, DWLP_USER, 0);
    if (!m_bModal) ::DestroyWindow(m_hWnd);
  }
}

INT_PTR CDialog::DoModal() {
  // Set before the window exists, because OnInitDialog may already call EndDialog.
  m_bModal = true;
  INT_PTR nResult = ::DialogBoxParamA(GetResourceInstance(), MAKEINTRESOURCEA(m_nIdTemplate), m_hParent,
                                      &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
  m_hWnd = nullptr;
  return nResult;
}

bool CDialog::Create() {
  m_bModal = false;
  return ::CreateDialogParamA(GetResourceInstance(), MAKEINTRESOURCEA(m_nIdTemplate), m_hParent,
                              &CDialog::DialogProc, reinterpret_cast<LPARAM>(this)) != nullptr;
}

// A modal dialog closes only once the current message is done, while a modeless one is destroyed
// within the call and nResult is dropped.
void CDialog::EndDialog(INT_PTR nResult) {
  if (m_bModal) {
    ::EndDialog(m_hWnd, nResult);
  } else {
    ::DestroyWindow(m_hWnd);
  }
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) ::SetWindowLongPtrA(hWnd, DWLP_USER, lParam);
  auto* pDlg = reinterpret_cast<CDialog*>(::GetWindowLongPtrA(hWnd, DWLP_USER));
  // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find no object and get default
  // handling.
  if (pDlg == nullptr) return FALSE;
  try {
    if (uMsg == WM_INITDIALOG) {
      pDlg->m_hWnd = hWnd;
      return pDlg->OnInitDialog();
    }
    if (uMsg == WM_NCDESTROY) {
      ::SetWindowLongPtrA(hWnd, DWLP_USER, 0);
      pDlg->m_hWnd = nullptr;
      return FALSE;
    }
    LRESULT result = 0;
    // Handlers can cause nested messages that overwrite DWLP_MSGRESULT, so the result waits in a
    // local until Dispatch returns.
    if (!pDlg->Dispatch(uMsg, wParam, lParam, result)) return FALSE;
    // These answer through the procedure's result itself.
    if (IsCtlColorMessage(uMsg) || uMsg == WM_COMPAREITEM || uMsg == WM_VKEYTOITEM || uMsg == WM_CHARTOITEM ||
        uMsg == WM_QUERYDRAGICON) {
      return static_cast<INT_PTR>(result);
    }
    ::SetWindowLongPtrA(hWnd, DWLP_MSGRESULT, result);
    return TRUE;
  } catch (...) {
    // OnFailure runs outside the try block, so an override must not throw.
    pDlg->OnFailure();
    return TRUE;
  }
}

bool CDialog::Dispatch(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (OnMessage(uMsg, wParam, lParam, result)) return true;
  if (IsCtlColorMessage(uMsg)) {
    HBRUSH hBrush = OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), uMsg);
    result = reinterpret_cast<LRESULT>(hBrush);
    return hBrush != nullptr;
  }
  switch (uMsg) {
    case WM_COMMAND: {
      const WORD wId = LOWORD(wParam);
      const HWND hControl = reinterpret_cast<HWND>(lParam);
      // OnCommand comes first, so an override that returns true for IDOK or IDCANCEL keeps the
      // dialog open.
      if (OnCommand(wId, HIWORD(wParam), hControl)) return true;
      if (wId == IDOK) {
        OnOK();
        return true;
      }
      if (wId == IDCANCEL) {
        OnCancel();
        return true;
      }
      return false;
    }
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lParam), result);
    case WM_TIMER:
      OnTimer(wParam);
      return true;
    case WM_PAINT:
      return OnPaint();
    case WM_ERASEBKGND:
      if (!OnEraseBkgnd(reinterpret_cast<HDC>(wParam))) return false;
      result = TRUE;
      return true;
    case WM_LBUTTONDOWN:
      // Coordinates are signed: a low word of 0xFFF6 is -10, as happens while the mouse is
      // captured left of the dialog.
      return OnLButtonDown(static_cast<UINT>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_LBUTTONDBLCLK:
      return OnLButtonDblClk(static_cast<UINT>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_SYSCOMMAND:
      return OnSysCommand(static_cast<UINT>(wParam), lParam);
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      CWindow* pControl = CWindow::FromHandle(item.hwndItem);
      if (pControl == nullptr || !pControl->DrawItem(item)) return false;
      result = TRUE;
      return true;
    }
    case WM_SIZE:
      OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return false;
    case WM_DESTROY:
      OnDestroy();
      return false;
  }
  return false;
}
