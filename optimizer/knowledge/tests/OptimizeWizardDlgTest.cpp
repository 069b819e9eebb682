// The wizard dialog in-process, over the system's temporary folder and the
// in-memory service manager: questions and services as shown, the answers
// carried from one question to the next, Previous, the finish and Exit.
#include "knowledge/wizard/OptimizeWizardDlg.h"

#include "common/testing/DialogDriver.h"
#include "framework/testing/FakeMessageBox.h"
#include "common/testing/WindowPicture.h"
#include "knowledge/testing/FakeAnswerFileApi.h"
#include "common/testing/FakeVersionQuery.h"
#include "knowledge/testing/RecordingHost.h"
#include "OptimizeWizardDlgRes.h"
#include "service/testing/FakeServiceControl.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Looks at the real disk, since the fixture's answer file interface is the system one.
bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Combines real answer files with an in-memory service manager, message box and host, so no
// service of the machine is touched. Members are built in the order of declaration, so scm and
// messages must stay ahead of manager, which receives both.
class WizardDialogTest : public ::testing::Test {
 protected:
  WizardDialogTest() : manager(scm, messages) {
    FakeService spooler;
    spooler.name = "Spooler";
    spooler.displayName = "Print Spooler";
    scm.AddService(spooler);
    version.Info.dwMinorVersion = 0;  // "@"
  }

  CFakeServiceControl scm;
  CFakeMessageBox messages;
  CServiceManager manager;
  CSystemAnswerFileApi files;
  CFakeVersionQuery version;
  CRecordingHost host;
};

// The "@" system has ten questions: 212, 214, 216, 218, 220, 223, 224, 225, 227 and 228.
TEST_F(WizardDialogTest, WalksTheQuestionsOfItsSystemAndAppliesTheAnswersAtTheEnd) {
  COptimizeWizardDlg dlg(host, messages, manager, files, version);
  ASSERT_TRUE(dlg.Create());
  HWND hDlg = dlg.GetSafeHwnd();
  // Taken now because the path is still needed after the dialog has ended.
  const std::string path = dlg.GetWizard().AnswerPath();
  ASSERT_TRUE(FileExists(path));
  EXPECT_EQ(DlgText(hDlg, IDC_WIZARD_QUESTION), "您是否安装了打印设备？");
  EXPECT_EQ(DlgText(hDlg, IDC_WIZARD_SERVICES), "Print Spooler");
  EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_ANSWER_YES), static_cast<UINT>(BST_CHECKED));
  SaveWindowPicture(hDlg, "wizard-dialog.bmp");

  // On the first question Previous stays where it is.
  Press(hDlg, IDC_WIZARD_PREVIOUS);
  EXPECT_EQ(dlg.GetWizard().Question(), 212u);
  CheckRadioButton(hDlg, IDC_ANSWER_YES, IDC_ANSWER_LATER, IDC_ANSWER_NO);
  Press(hDlg, IDC_WIZARD_NEXT);
  EXPECT_EQ(dlg.GetWizard().Question(), 214u);
  // Only Spooler was added to the service manager, so these two appear by service name instead of
  // display name.
  EXPECT_EQ(DlgText(hDlg, IDC_WIZARD_SERVICES), "dmserver,dmadmin");
  // The answer stays as it was given to the question before.
  EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_ANSWER_NO), static_cast<UINT>(BST_CHECKED));
  Press(hDlg, IDC_WIZARD_NEXT);
  Press(hDlg, IDC_WIZARD_PREVIOUS);
  EXPECT_EQ(dlg.GetWizard().Question(), 214u);

  messages.answer = IDYES;
  // From 214 eight presses lead to 228, and the ninth finishes the wizard.
  for (int i = 0; i < 9; ++i) Press(hDlg, IDC_WIZARD_NEXT);
  // Yes accepts the backup, so the export must come before the answers are applied.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"export", "file " + path}));
  EXPECT_FALSE(IsWindow(hDlg));
  EXPECT_FALSE(FileExists(path));
}

// Each way out gets a fresh dialog and one answered question, so there is an answer that could
// wrongly be applied.
TEST_F(WizardDialogTest, ExitAndEscapeApplyNothingAndRemoveTheAnswerFile) {
  for (int nCommand : {IDC_WIZARD_EXIT, IDCANCEL}) {
    COptimizeWizardDlg dlg(host, messages, manager, files, version);
    ASSERT_TRUE(dlg.Create());
    const std::string path = dlg.GetWizard().AnswerPath();
    Press(dlg.GetSafeHwnd(), IDC_WIZARD_NEXT);
    Press(dlg.GetSafeHwnd(), nCommand);
    EXPECT_FALSE(IsWindow(dlg.GetSafeHwnd())) << nCommand;
    EXPECT_FALSE(FileExists(path)) << nCommand;
  }
  EXPECT_TRUE(host.calls.empty());
  // Leaving early must not offer the backup either.
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(WizardDialogTest, WithoutAnAnswerFileTheUserIsToldAndTheDialogEnds) {
  CFakeAnswerFileApi noFolder;
  noFolder.createError = ERROR_ACCESS_DENIED;
  COptimizeWizardDlg dlg(host, messages, manager, noFolder, version);
  // The result is not checked; what counts is that no window remains.
  dlg.Create();
  EXPECT_FALSE(IsWindow(dlg.GetSafeHwnd()));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, kAnswerFileCreateFailed);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(noFolder.files.empty());
}

}  // namespace
