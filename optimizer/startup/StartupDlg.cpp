/*
 * Fills a list with the Run values of the current user and then the machine, and handles clicks,
 * double clicks and the delete on it. Each row carries as item data the index of its entry in
 * m_entries. Entries are appended while loading and are not erased when rows go, so that index
 * stays good while row numbers shift. m_nItem counts the inserted rows during loading and
 * afterwards holds the selected row that the click handlers found.
 */
#include "startup/StartupDlg.h"

#include "common/LateBound.h"
#include "ArtRes.h"
#include "StartupDlgRes.h"
#include "skin/SkinColors.h"

namespace {

class CSystemFileIcons : public IFileIcons {
 public:
  DWORD_PTR SHGetFileInfoA(LPCSTR pszPath, DWORD dwFileAttributes, SHFILEINFOA* psfi,
                           UINT cbFileInfo, UINT uFlags) override {
    using GetFileInfoFunction = DWORD_PTR(WINAPI*)(LPCSTR, DWORD, SHFILEINFOA*, UINT, UINT);
    const GetFileInfoFunction pfnGetFileInfo =
        LateBound<GetFileInfoFunction>(m_hShell32, "shell32.dll", "SHGetFileInfoA");
    // A result of 0 reads as "no icon", so AddIcon falls back to the title icon when the function
    // cannot be found.
    return pfnGetFileInfo ? pfnGetFileInfo(pszPath, dwFileAttributes, psfi, cbFileInfo, uFlags)
                          : 0;
  }

 private:
  HMODULE m_hShell32 = nullptr;
};

}  // namespace

IFileIcons& SystemFileIcons() {
  // Built on the first call and kept until the program ends, so a dialog can hold the reference.
  static CSystemFileIcons icons;
  return icons;
}

CStartupDlg::CStartupDlg(IRunRegistry& registry, IMessageBoxApi& messages, HWND hParent,
                         IFileIcons& icons)
    : CSkinDialog(IDD_STARTUP, hParent),
      m_registry(registry),
      m_messages(messages),
      m_icons(icons),
      m_rows(m_listRun, m_entries) {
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
  // The image list, styles and columns need the attached list, and the columns must exist before
  // loading fills their texts.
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
  for (RunEntry& entry : ::LoadRunEntries(m_registry, hRoot)) {
    // The size before the push is the new entry's index. The reference taken below lasts only
    // until the next push_back, which may move the entries; the index is not affected by that.
    const LPARAM nEntry = static_cast<LPARAM>(m_entries.size());
    m_entries.push_back(std::move(entry));
    const RunEntry& added = m_entries.back();
    int nImage = AddIcon(added);
    int nRow = m_listRun.InsertItem(m_nItem, added.strName, nImage, nEntry);
    m_listRun.SetItemText(nRow, kRunColumnCommand, added.strCommand);
    m_listRun.SetItemText(nRow, kRunColumnLocation, added.strLocation);
    ++m_nItem;
  }
}

int CStartupDlg::AddIcon(const RunEntry& entry) {
  const std::string strPath = entry.IsCommand() ? RunIconPath(entry.strCommand) : std::string();
  SHFILEINFOA info = {};
  // Only the icon is read out of the file.
  if (!strPath.empty() &&
      m_icons.SHGetFileInfoA(strPath.c_str(), 0, &info, sizeof info, SHGFI_ICON) && info.hIcon) {
    // The image list makes its own copy, so the handle that SHGFI_ICON gave to the caller is
    // destroyed right after.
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
    const RunEntry& entry = m_rows.Entry(m_nItem);
    m_nDetailEntry = m_listRun.GetItemData(m_nItem);
    strText = RunEntryDetail(entry.strName, entry.strCommand, entry.strLocation);
  } else {
    m_nDetailEntry = -1;
    strText = RunEntryDetail("", "", "");
  }
  ::SetDlgItemTextA(m_hWnd, IDC_RUN_DETAIL, strText.c_str());
}

void CStartupDlg::OnDblclkList() {
  m_nItem = m_listRun.GetFirstSelected();
  if (m_nItem >= 0) m_listRun.SetCheck(m_nItem, !m_listRun.GetCheck(m_nItem));
}

void CStartupDlg::OnDelete() {
  DeleteTickedRunEntries(m_registry, m_rows, m_messages);
  if (m_nDetailEntry < 0) return;
  // Rows move up when others are deleted, so the search goes by item data. With entry 2 shown and
  // row 0 deleted, entry 2 is found in row 1 and its detail stays.
  for (int nRow = 0; nRow < m_listRun.GetItemCount(); ++nRow) {
    if (m_listRun.GetItemData(nRow) == m_nDetailEntry) return;
  }
  // The entry the detail showed has left the list.
  m_nDetailEntry = -1;
  m_nItem = -1;
  ::SetDlgItemTextA(m_hWnd, IDC_RUN_DETAIL, "");
}
