#include "mainwindow/ProgressDlg.h"

#include "mainwindow/ServiceMgrDlg.h"
#include "resource.h"

namespace {
constexpr UINT_PTR kApplyTimer = 1;
// Time for the dialog to show and paint before the work blocks the thread.
constexpr UINT kApplyDelay = 200;
}  // namespace

CProgressDlg::CProgressDlg(CServiceMgrDlg& mainDlg) : CSkinDialog(IDD_PROGRESS), m_mainDlg(mainDlg) {
  m_bShowIcon = false;
  m_bShowTitle = false;
  m_bDragByTitle = false;
}

BOOL CProgressDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  SetTimer(kApplyTimer, kApplyDelay);
  return TRUE;
}

void CProgressDlg::OnTimer(UINT_PTR /*nId*/) {
  KillTimer(kApplyTimer);
  m_mainDlg.ApplyStartTypes();
  EndDialog(IDOK);
}
