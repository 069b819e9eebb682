/*
 * Connects the dialog's controls to COptimizeWizard, which keeps the current question and the
 * answer file. OnInitDialog starts the wizard and shows the first question; after that OnCommand
 * turns button clicks into Next, Previous or Exit, and ShowQuestion refreshes the texts after each
 * move. The services' display names are read through m_manager each time a question is shown.
 */
#include "knowledge/wizard/OptimizeWizardDlg.h"

#include "ArtRes.h"
#include "OptimizeWizardDlgRes.h"
#include "skin/SkinColors.h"

COptimizeWizardDlg::COptimizeWizardDlg(IConfigurationHost& host, IMessageBoxApi& messages,
                                       CServiceManager& manager, IAnswerFileApi& files,
                                       IVersionQuery& version, HWND hParent)
    : CSkinDialog(IDD_OPTIMIZE_WIZARD, hParent),
      m_host(host),
      m_messages(messages),
      m_manager(manager),
      m_wizard(files, QuerySystemMarker(version)) {
  m_strTitle = "优化向导";
}

BOOL COptimizeWizardDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  m_btnExit.SubclassDlgItem(m_hWnd, IDC_WIZARD_EXIT);
  m_btnNext.SubclassDlgItem(m_hWnd, IDC_WIZARD_NEXT);
  m_btnPrevious.SubclassDlgItem(m_hWnd, IDC_WIZARD_PREVIOUS);
  for (CSkinButton* pButton : {&m_btnExit, &m_btnNext, &m_btnPrevious}) {
    pButton->SetBitmaps(IDB_PUSH_NORMAL, IDB_PUSH_HOVER, IDB_PUSH_PRESSED, IDB_PUSH_FOCUSED, 0, true,
                        kTransparentKey, true);
  }
  // Begin has already shown the message, so the dialog only has to close, without showing a
  // question.
  if (!m_wizard.Begin(m_messages)) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  ::CheckRadioButton(m_hWnd, IDC_ANSWER_YES, IDC_ANSWER_LATER, IDC_ANSWER_YES);
  ShowQuestion();
  return TRUE;
}

WizardChoice COptimizeWizardDlg::SelectedChoice() const {
  for (WizardChoice choice : {kWizardChoiceYes, kWizardChoiceLater, kWizardChoiceNo}) {
    // The enumerators are the control ids of the radio buttons, so a choice can be passed directly
    // as the control to test.
    if (::IsDlgButtonChecked(m_hWnd, static_cast<int>(choice)) == BST_CHECKED) return choice;
  }
  return kWizardChoiceYes;
}

void COptimizeWizardDlg::ShowQuestion() {
  WizardQuestionTexts texts = DescribeWizardQuestion(m_wizard.QuestionRecord(), m_manager);
  ::SetDlgItemTextA(m_hWnd, IDC_WIZARD_QUESTION, texts.question.c_str());
  ::SetDlgItemTextA(m_hWnd, IDC_WIZARD_SERVICES, texts.services.c_str());
}

void COptimizeWizardDlg::OnNext() {
  if (m_wizard.Next(SelectedChoice())) {
    ShowQuestion();
    return;
  }
  // No question is left, so the same click that recorded the last answer also finishes the wizard.
  m_wizard.Finish(m_host, m_messages);
  EndDialog(IDCANCEL);
}

bool COptimizeWizardDlg::OnCommand(WORD wId, WORD, HWND) {
  switch (wId) {
    case IDC_WIZARD_NEXT:
      OnNext();
      return true;
    case IDC_WIZARD_PREVIOUS:
      if (m_wizard.Previous()) ShowQuestion();
      return true;
    case IDC_WIZARD_EXIT:
      OnCancel();
      return true;
  }
  return false;
}

void COptimizeWizardDlg::OnCancel() {
  m_wizard.Exit();
  EndDialog(IDCANCEL);
}
