// The optimization wizard dialog (dialog 173): one question at a time with
// its services, the three answers, and Next, Previous and Exit over the
// window-independent COptimizeWizard.
#pragma once

#include "framework/MessageBoxApi.h"
#include "knowledge/wizard/OptimizeWizard.h"
#include "knowledge/wizard/SystemVersion.h"
#include "skin/SkinButton.h"
#include "skin/SkinDialog.h"

class COptimizeWizardDlg : public CSkinDialog {
 public:
  COptimizeWizardDlg(IConfigurationHost& host, IMessageBoxApi& messages, CServiceManager& manager,
                     IAnswerFileApi& files, IVersionQuery& version, HWND hParent = nullptr);

  const COptimizeWizard& GetWizard() const { return m_wizard; }

 protected:
  // Without an answer file the user is told and the dialog ends at once.
  BOOL OnInitDialog() override;
  bool OnCommand(WORD wId, WORD wCode, HWND hControl) override;
  // Escape: like Exit, the answer file goes and nothing is applied.
  void OnCancel() override;

 private:
  // The choice checked, tested in the order 1028, 1030, 1029.
  WizardChoice SelectedChoice() const;
  void ShowQuestion();
  void OnNext();

  IConfigurationHost& m_host;
  IMessageBoxApi& m_messages;
  CServiceManager& m_manager;
  COptimizeWizard m_wizard;
  CSkinButton m_btnExit;
  CSkinButton m_btnNext;
  CSkinButton m_btnPrevious;
};
