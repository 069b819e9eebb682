// The quick configuration dialog (dialog 162): five profiles with their
// explanations; "应用" offers the backup and has the main window apply the
// chosen profile, "取消" changes nothing.
#pragma once

#include "framework/MessageBoxApi.h"
#include "knowledge/quickconfig/QuickConfig.h"
#include "skin/SkinButton.h"
#include "skin/SkinDialog.h"

class CQuickConfigDlg : public CSkinDialog {
 public:
  CQuickConfigDlg(IConfigurationHost& host, IMessageBoxApi& messages, HWND hParent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  bool OnCommand(WORD wId, WORD wCode, HWND hControl) override;
  void OnOK() override;

 private:
  // The first checked choice of 1028-1032, or 0.
  UINT CheckedChoice() const;

  IConfigurationHost& m_host;
  IMessageBoxApi& m_messages;
  CSkinButton m_btnOK;
  CSkinButton m_btnCancel;
};
