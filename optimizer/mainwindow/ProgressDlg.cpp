#include "mainwindow/ProgressDlg.h"

#include "resource.h"

#include <utility>

namespace {
constexpr UINT_PTR kApplyTimer = 1;
// Time for the dialog to show and paint before the work blocks the thread.
constexpr UINT kApplyDelay = 200;
}  // namespace

CProgressDlg::CProgressDlg(std::function<void()> work) : CSkinDialog(IDD_PROGRESS), m_work(std::move(work)) {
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
  m_work();
  EndDialog(IDOK);
}
