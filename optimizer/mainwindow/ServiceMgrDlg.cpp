#include "ServiceMgrDlg.h"

#include "resource.h"

CServiceMgrDlg::CServiceMgrDlg() = default;

CServiceMgrDlg::~CServiceMgrDlg() {
  // Icons loaded with LR_SHARED belong to the system; nothing to free.
}

INT_PTR CServiceMgrDlg::DoModal(HINSTANCE hInstance) {
  m_hIcon = static_cast<HICON>(LoadImageA(hInstance, MAKEINTRESOURCEA(IDR_MAINFRAME), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                                          LR_SHARED));
  m_hSmallIcon = static_cast<HICON>(LoadImageA(hInstance, MAKEINTRESOURCEA(IDR_MAINFRAME), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  return DialogBoxParamA(hInstance, MAKEINTRESOURCEA(IDD_SERVICEMGR_DIALOG), nullptr, DialogProc,
                         reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CServiceMgrDlg::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) {
    auto* pDlg = reinterpret_cast<CServiceMgrDlg*>(lParam);
    SetWindowLongPtrA(hWnd, DWLP_USER, lParam);
    pDlg->m_hWnd = hWnd;
    return pDlg->OnInitDialog();
  }
  auto* pDlg = reinterpret_cast<CServiceMgrDlg*>(GetWindowLongPtrA(hWnd, DWLP_USER));
  if (pDlg == nullptr) return FALSE;
  switch (uMsg) {
    case WM_COMMAND:
      return pDlg->OnCommand(LOWORD(wParam));
    case WM_CLOSE:
      // The close box and Alt+F4 end the dialog like Escape does.
      return pDlg->OnCommand(IDCANCEL);
    case WM_NCDESTROY:
      pDlg->m_hWnd = nullptr;
      return FALSE;
  }
  return FALSE;
}

BOOL CServiceMgrDlg::OnInitDialog() {
  SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hSmallIcon));
  return TRUE;
}

BOOL CServiceMgrDlg::OnCommand(WORD wId) {
  if (wId == IDOK || wId == IDCANCEL) {
    EndDialog(m_hWnd, wId);
    return TRUE;
  }
  return FALSE;
}
