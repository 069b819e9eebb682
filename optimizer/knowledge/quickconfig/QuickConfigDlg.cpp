/*
 * Fills the dialog's controls from the profile table and turns the checked radio button into a
 * choice id. ApplyQuickConfiguration then decides whether the dialog may close.
 */
#include "knowledge/quickconfig/QuickConfigDlg.h"

#include "ArtRes.h"
#include "QuickConfigDlgRes.h"
#include "skin/SkinColors.h"

CQuickConfigDlg::CQuickConfigDlg(IConfigurationHost& host, IMessageBoxApi& messages, HWND hParent)
    : CSkinDialog(IDD_QUICKCONFIG, hParent), m_host(host), m_messages(messages) {
  m_strTitle = kQuickConfigTitle;
}

BOOL CQuickConfigDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  // The explanation controls have consecutive ids, so index i pairs each one with its table entry;
  // a reordered table needs no change here.
  for (int i = 0; i < kQuickProfileCount; ++i) {
    ::SetDlgItemTextA(m_hWnd, static_cast<int>(kQuickProfiles[i].nChoiceId), kQuickProfiles[i].pszName);
    ::SetDlgItemTextA(m_hWnd, IDC_PROFILE_TEXT_FIRST + i, kQuickProfiles[i].pszExplanation);
  }
  ::SetDlgItemTextA(m_hWnd, IDC_QUICKCONFIG_NOTE, kQuickConfigNote);
  m_btnOK.SubclassDlgItem(m_hWnd, IDOK);
  m_btnCancel.SubclassDlgItem(m_hWnd, IDC_QUICKCONFIG_CANCEL);
  for (CSkinButton* pButton : {&m_btnOK, &m_btnCancel}) {
    pButton->SetBitmaps(IDB_PUSH_NORMAL, IDB_PUSH_HOVER, IDB_PUSH_PRESSED, IDB_PUSH_FOCUSED, 0, true,
                        kTransparentKey, true);
  }
  return TRUE;
}

bool CQuickConfigDlg::OnCommand(WORD wId, WORD, HWND) {
  // Cancel has its own control id here, so it must be led to OnCancel by hand; other commands
  // return false as not handled.
  if (wId != IDC_QUICKCONFIG_CANCEL) return false;
  OnCancel();
  return true;
}

UINT CQuickConfigDlg::CheckedChoice() const {
  for (const QuickProfile& profile : kQuickProfiles) {
    if (::IsDlgButtonChecked(m_hWnd, static_cast<int>(profile.nChoiceId)) == BST_CHECKED) {
      return profile.nChoiceId;
    }
  }
  return 0;
}

void CQuickConfigDlg::OnOK() {
  // On false the dialog stays open and the user can still choose.
  if (ApplyQuickConfiguration(CheckedChoice(), m_host, m_messages)) EndDialog(IDOK);
}
