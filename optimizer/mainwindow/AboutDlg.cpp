/*
 * Sets up the About dialog: its title, no dragging by the title, and a skinned OK button attached
 * once the base class has initialised.
 */
#include "mainwindow/AboutDlg.h"

#include "mainwindow/MainWindowTexts.h"
#include "resource.h"
#include "skin/SkinColors.h"

CAboutDlg::CAboutDlg(HWND hParent) : CSkinDialog(IDD_ABOUTBOX, hParent) {
  m_strTitle = kAboutTitle;
  m_bDragByTitle = false;
}

BOOL CAboutDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  m_btnOK.SubclassDlgItem(m_hWnd, IDOK);
  m_btnOK.SetBitmaps(IDB_PUSH_NORMAL, IDB_PUSH_HOVER, IDB_PUSH_PRESSED, IDB_PUSH_FOCUSED, 0, true, kTransparentKey,
                     true);
  return TRUE;
}
