#include "startup/StartupDlg.h"

#include "resource.h"
#include "skin/SkinColors.h"

#include <shellapi.h>

CStartupDlg::CStartupDlg(IRunRegistry& registry, IMessageBoxApi& messages, HWND hParent)
    : CSkinDialog(IDD_STARTUP, hParent), m_registry(registry), m_messages(messages), m_rows(m_listRun) {
  m_strTitle = kStartupTitle;
}

BOOL CStartupDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  ModifyStyle(WS_CAPTION, WS_MINIMIZEBOX, SWP_FRAMECHANGED);
  m_btnExit.SubclassDlgItem(m_hWnd, IDC_STARTUP_EXIT);
  m_btnDelete.SubclassDlgItem(m_hWnd, IDC_STARTUP_DELETE);
  for (CSkinButton* pButton : {&m_btnExit, &m_btnDelete}) {
    pButton->SetBitmaps(IDB_PUSH_NORMAL, IDB_PUSH_HOVER, IDB_PUSH_PRESSED, IDB_PUSH_FOCUSED, 0, true,
                        kTransparentKey, true);
  }
  m_listRun.AttachDlgList(m_hWnd, IDC_RUN_LIST);
  m_imageList.Create(16, 16, ILC_COLOR16 | ILC_MASK, 2, 2);
  m_listRun.SetImageList(m_imageList.GetSafeHandle(), LVSIL_SMALL);
  m_listRun.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  m_listRun.InsertColumn(kRunColumnName, "启动项目", LVCFMT_LEFT, 120);
  m_listRun.InsertColumn(kRunColumnCommand, "命令", LVCFMT_LEFT, 230);
  m_listRun.InsertColumn(kRunColumnLocation, "位置", LVCFMT_LEFT, 200);
  m_nItem = 0;
  LoadRunEntries(HKEY_CURRENT_USER);
  LoadRunEntries(HKEY_LOCAL_MACHINE);
  return TRUE;
}

void CStartupDlg::LoadRunEntries(HKEY hRoot) {
  for (const RunEntry& entry : ::LoadRunEntries(m_registry, hRoot)) {
    int nImage = AddIcon(entry.strCommand);
    int nRow = m_listRun.InsertItem(m_nItem, entry.strName, nImage, 0);
    m_listRun.SetItemText(nRow, kRunColumnCommand, entry.strCommand);
    m_listRun.SetItemText(nRow, kRunColumnLocation, entry.strLocation);
    ++m_nItem;
  }
}

int CStartupDlg::AddIcon(const std::string& strCommand) {
  const std::string strPath = RunIconPath(strCommand);
  SHFILEINFOA info = {};
  // Only the icon is read out of the file.
  if (!strPath.empty() &&
      ::SHGetFileInfoA(strPath.c_str(), 0, &info, sizeof info, SHGFI_ICON) && info.hIcon) {
    int nImage = m_imageList.Add(info.hIcon);
    ::DestroyIcon(info.hIcon);
    return nImage;
  }
  return m_imageList.Add(m_hTitleIcon);
}

bool CStartupDlg::OnCommand(WORD wId, WORD, HWND) {
  switch (wId) {
    case IDC_STARTUP_EXIT:
      OnOK();
      return true;
    case IDC_STARTUP_DELETE:
      OnDelete();
      return true;
  }
  return false;
}

bool CStartupDlg::OnNotify(const NMHDR& header, LRESULT& result) {
  if (header.idFrom != IDC_RUN_LIST) return false;
  if (header.code == NM_CLICK) {
    OnClickList();
  } else if (header.code == NM_DBLCLK) {
    OnDblclkList();
  } else {
    return false;
  }
  result = 0;
  return true;
}

void CStartupDlg::OnClickList() {
  m_nItem = m_listRun.GetFirstSelected();
  std::string strText;
  if (m_nItem >= 0) {
    strText = RunEntryDetail(m_listRun.GetItemText(m_nItem, kRunColumnName),
                             m_listRun.GetItemText(m_nItem, kRunColumnCommand),
                             m_listRun.GetItemText(m_nItem, kRunColumnLocation));
  } else {
    strText = RunEntryDetail("", "", "");
  }
  ::SetDlgItemTextA(m_hWnd, IDC_RUN_DETAIL, strText.c_str());
}

void CStartupDlg::OnDblclkList() {
  m_nItem = m_listRun.GetFirstSelected();
  if (m_nItem >= 0) m_listRun.SetCheck(m_nItem, !m_listRun.GetCheck(m_nItem));
}

void CStartupDlg::OnDelete() { DeleteTickedRunEntries(m_registry, m_rows, m_messages); }
