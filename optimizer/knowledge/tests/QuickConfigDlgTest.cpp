// The quick configuration dialog in-process: its profiles as shown, "应用"
// without and with a choice, and "取消".
#include "knowledge/quickconfig/QuickConfigDlg.h"

#include "common/testing/DialogDriver.h"
#include "framework/testing/FakeMessageBox.h"
#include "common/testing/WindowPicture.h"
#include "knowledge/StartTypeApply.h"
#include "knowledge/testing/KnownNameServices.h"
#include "knowledge/testing/RecordingHost.h"
#include "QuickConfigDlgRes.h"
#include "service/SystemServiceControl.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Runs one dialog through both outcomes of its button: first without a choice, where it must stay
// open, then with the fifth profile.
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
    // No profile is preselected, so the first press below really runs the case without a choice.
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

  // The range spans all five radio buttons, so the others are cleared and only the last is
  // checked.
  CheckRadioButton(hDlg, IDC_PROFILE_FIRST, IDC_PROFILE_FIRST + 4, IDC_PROFILE_FIRST + 4);
  SaveWindowPicture(hDlg, "quickconfig-dialog.bmp");
  messages.answer = IDYES;
  Press(hDlg, IDOK);
  // Yes to the backup puts the export before the profile.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"export", "profile 5"}));
  EXPECT_FALSE(IsWindow(hDlg));
}

TEST(QuickConfigDialog, CancelChangesNothing) {
  CRecordingHost host;
  CFakeMessageBox messages;
  CQuickConfigDlg dlg(host, messages);
  ASSERT_TRUE(dlg.Create());
  HWND hDlg = dlg.GetSafeHwnd();
  // A profile is checked first, so that Cancel has something to discard.
  CheckRadioButton(hDlg, IDC_PROFILE_FIRST, IDC_PROFILE_FIRST + 4, IDC_PROFILE_FIRST + 1);
  Press(hDlg, IDC_QUICKCONFIG_CANCEL);
  EXPECT_FALSE(IsWindow(hDlg));
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(messages.shown.empty());
}

// The main window's apply of a profile (mode 3) over the system's service
// control manager.
class ProfileApplyingHost : public CRecordingHost {
 public:
  // Records the call through the base class before applying it, so the test can check both the
  // request and its effect. The message box here is separate from the dialog's.
  void ApplyProfile(int nProfile) override {
    CRecordingHost::ApplyProfile(nProfile);
    CSystemServiceControl system;
    CFakeMessageBox messages;
    CServiceManager manager(system, messages);
    IStartTypeObserver observer;
    apply::ApplyProfile(manager, nProfile, observer);
  }
};

// Creates real services under known names and runs the dialog once for each profile. The services
// are not reset in between, so each profile starts from the types the last one left. Alerter, with
// the tail "@2#3$3%3^3", is manual under profile 1 and disabled from profile 2 on.
TEST(QuickConfigDialog, EachProfileLeavesTheKnownServicesAtItsCodes) {
  const std::vector<std::string> names = {"Alerter", "ALG", "Messenger", "AppMgmt", "UPS", "Fax"};
  KnownNameServices services;
  // A name that already exists ends the test here; the destructor then deletes only the services
  // created so far.
  for (const std::string& name : names) ASSERT_TRUE(services.Create(name)) << name << " exists";
  for (int nProfile = 1; nProfile <= kQuickProfileCount; ++nProfile) {
    ProfileApplyingHost host;
    CFakeMessageBox messages;
    // No declines the backup but not the profile, so the profile is the only call recorded.
    messages.answer = IDNO;
    CQuickConfigDlg dlg(host, messages);
    ASSERT_TRUE(dlg.Create());
    // Profiles count from 1 and the choice ids from IDC_PROFILE_FIRST, hence the minus 1.
    const int nChoice = IDC_PROFILE_FIRST + nProfile - 1;
    CheckRadioButton(dlg.GetSafeHwnd(), IDC_PROFILE_FIRST, IDC_PROFILE_FIRST + 4, nChoice);
    Press(dlg.GetSafeHwnd(), IDOK);
    EXPECT_EQ(host.calls, std::vector<std::string>{"profile " + std::to_string(nProfile)});
    for (const std::string& name : names) {
      auto record = FindServiceAdvice(name);
      ASSERT_TRUE(record.has_value()) << name;
      // Both sides use the same numbers for the start types, and a service that cannot be read
      // gives a value that matches none of them.
      EXPECT_EQ(services.StartType(name), ProfileStartType(*record, nProfile))
          << name << " under profile " << nProfile;
    }
  }
}

}  // namespace
