// The About dialog (dialog 100): icon, product name and platform line.
#pragma once

#include "skin/SkinButton.h"
#include "skin/SkinDialog.h"

class CAboutDlg : public CSkinDialog {
 public:
  explicit CAboutDlg(HWND hParent = nullptr);

 protected:
  BOOL OnInitDialog() override;

 private:
  CSkinButton m_btnOK;
};
