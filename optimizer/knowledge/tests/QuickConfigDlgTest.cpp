// The quick configuration dialog in-process: its profiles as shown, "应用"
// without and with a choice, and "取消".
#include "knowledge/quickconfig/QuickConfigDlg.h"

#include "framework/testing/DialogDriver.h"
#include "framework/testing/FakeMessageBox.h"
#include "framework/testing/WindowPicture.h"
#include "knowledge/testing/RecordingHost.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

TEST(QuickConfigDialog, ShowsTheProfilesWithNoneChosenAndAsksForAChoice) {
  CRecordingHost host;
  CFakeMessageBox messages;
  CQuickConfigDlg dlg(host, messages);
  ASSERT_TRUE(dlg.Create());
  HWND hDlg = dlg.GetSafeHwnd();
  for (int i = 0; i < kQuickProfileCount; ++i) {
    const int nChoice = IDC_PROFILE_FIRST + i;
    EXPECT_EQ(DlgText(hDlg, nChoice), kQuickProfiles[i].pszName);
    EXPECT_EQ(DlgText(hDlg, IDC_PROFILE_TEXT_FIRST + i), kQuickProfiles[i].pszExplanation);
    EXPECT_EQ(IsDlgButtonChecked(hDlg, nChoice), static_cast<UINT>(BST_UNCHECKED));
  }
  EXPECT_EQ(DlgText(hDlg, IDC_QUICKCONFIG_NOTE), kQuickConfigNote);
  EXPECT_EQ(DlgText(hDlg, IDOK), "应用");
  EXPECT_EQ(DlgText(hDlg, IDC_QUICKCONFIG_CANCEL), "取消");

  Press(hDlg, IDOK);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "请选择配置!");
  EXPECT_TRUE(IsWindow(hDlg));
  EXPECT_TRUE(host.calls.empty());

  CheckRadioButton(hDlg, IDC_PROFILE_FIRST, IDC_PROFILE_FIRST + 4, IDC_PROFILE_FIRST + 4);
  SaveWindowPicture(hDlg, "quickconfig-dialog.bmp");
  messages.answer = IDYES;
  Press(hDlg, IDOK);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"export", "profile 5"}));
  EXPECT_FALSE(IsWindow(hDlg));
}

TEST(QuickConfigDialog, CancelChangesNothing) {
  CRecordingHost host;
  CFakeMessageBox messages;
  CQuickConfigDlg dlg(host, messages);
  ASSERT_TRUE(dlg.Create());
  HWND hDlg = dlg.GetSafeHwnd();
  CheckRadioButton(hDlg, IDC_PROFILE_FIRST, IDC_PROFILE_FIRST + 4, IDC_PROFILE_FIRST + 1);
  Press(hDlg, IDC_QUICKCONFIG_CANCEL);
  EXPECT_FALSE(IsWindow(hDlg));
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
