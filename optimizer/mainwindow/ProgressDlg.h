// The progress dialog (dialog 175): shown while start types are set in
// bulk. 200 ms after it opens it calls ApplyStartTypes of the main dialog
// once, on the window's thread, and closes.
#pragma once

#include "skin/SkinDialog.h"

class CServiceMgrDlg;

class CProgressDlg : public CSkinDialog {
 public:
  explicit CProgressDlg(CServiceMgrDlg& mainDlg);

 protected:
  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR nId) override;

 private:
  CServiceMgrDlg& m_mainDlg;
};
