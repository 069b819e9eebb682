// The main dialog's tools in-process over the system's service control
// manager: each command opens its dialog, owned by the main window, and the
// export, import and quick configuration reach the services of the system.
// The tool dialogs and the file dialogs are answered from a timer of the
// test's thread, which runs inside their modal loops.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>

#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/testing/DialogDriver.h"
#include "framework/testing/FakeMessageBox.h"
#include "knowledge/KnowledgeBase.h"
#include "knowledge/testing/KnownNameServices.h"
#include "mainwindow/ServiceMgrDlg.h"
#include "mainwindow/testing/MainDlgTesting.h"
#include "resource.h"
#include "service/SystemServiceControl.h"

namespace {

// The file-name field of the system's file dialogs.
constexpr int kFileNameField = cmb13;

// One answer to a dialog: the dialog is recognised by a control it has;
// act gets it and must post, not send, what it presses.
struct DialogStep {
  int nControl;
  std::function<void(HWND)> act;
};

struct DialogScript {
  HWND hMain = nullptr;
  std::deque<DialogStep> steps;
  std::vector<HWND> owners;  // the owner of each dialog answered
};
DialogScript g_script;

struct FindRequest {
  int nControl;
  HWND hFound;
};

BOOL CALLBACK FindDialogWithControl(HWND hWnd, LPARAM lParam) {
  auto* pRequest = reinterpret_cast<FindRequest*>(lParam);
  char className[32] = {};
  ::GetClassNameA(hWnd, className, sizeof className);
  if (hWnd == g_script.hMain || std::string(className) != "#32770" || !::IsWindowVisible(hWnd) ||
      !::GetDlgItem(hWnd, pRequest->nControl)) {
    return TRUE;
  }
  pRequest->hFound = hWnd;
  return FALSE;
}

VOID CALLBACK AnswerDialogs(HWND, UINT, UINT_PTR nTimer, DWORD) {
  if (g_script.steps.empty()) {
    ::KillTimer(nullptr, nTimer);
    return;
  }
  FindRequest request = {g_script.steps.front().nControl, nullptr};
  ::EnumThreadWindows(::GetCurrentThreadId(), FindDialogWithControl, reinterpret_cast<LPARAM>(&request));
  if (!request.hFound) return;
  DialogStep step = g_script.steps.front();
  g_script.steps.pop_front();
  g_script.owners.push_back(::GetWindow(request.hFound, GW_OWNER));
  step.act(request.hFound);
}

// A file dialog: the path typed into its name field, then its OK button.
DialogStep TypeFileName(const std::string& strPath) {
  return {kFileNameField, [strPath](HWND hDlg) {
            ::SetDlgItemTextA(hDlg, kFileNameField, strPath.c_str());
            PostPress(hDlg, IDOK);
          }};
}

std::string TempPath(const char* pszName) {
  char folder[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathA(sizeof folder, folder);
  return std::string(folder, length) + pszName;
}

std::string FileText(const std::string& strPath) {
  std::ifstream file(strPath, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class MainWindowTools : public ::testing::Test {
 protected:
  void SetUp() override {
    dlg.SetLayeredWindowFunction(IgnoreAlpha);
    ASSERT_TRUE(dlg.Create());
    hDlg = dlg.GetSafeHwnd();
    g_script = {};
    g_script.hMain = hDlg;
  }
  void TearDown() override {
    if (::IsWindow(hDlg)) ::DestroyWindow(hDlg);
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  // Sends the command with the steps answering what it opens; every step
  // must have been taken when the command returns.
  void CommandAnswered(int nId, std::vector<DialogStep> steps) {
    g_script.steps.assign(steps.begin(), steps.end());
    g_script.owners.clear();
    const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 20, AnswerDialogs);
    ::SendMessageA(hDlg, WM_COMMAND, nId, 0);
    ::KillTimer(nullptr, nTimer);
    EXPECT_TRUE(g_script.steps.empty()) << "command " << nId << " left a dialog unanswered";
  }
  std::vector<std::string> Texts() const { return boxes.Texts(); }

  CSystemServiceControl system;
  CFakeMessageBox boxes;
  CServiceMgrDlg dlg{system, boxes};
  HWND hDlg = nullptr;
};

TEST_F(MainWindowTools, EachToolCommandOpensItsDialogOverTheWindow) {
  struct Case {
    int nCommand;
    int nDialogControl;  // a control only that dialog has
    int nCloseButton;
  } cases[] = {
      {ID_QUICK_CONFIG, IDC_QUICKCONFIG_CANCEL, IDC_QUICKCONFIG_CANCEL},
      {IDC_WIZARD, IDC_WIZARD_EXIT, IDC_WIZARD_EXIT},
      {ID_STARTUP_ITEMS, IDC_STARTUP_EXIT, IDC_STARTUP_EXIT},
  };
  for (const Case& c : cases) {
    CommandAnswered(c.nCommand, {{c.nDialogControl, [&c](HWND hTool) { PostPress(hTool, c.nCloseButton); }}});
    ASSERT_EQ(g_script.owners.size(), 1u) << c.nCommand;
    EXPECT_EQ(g_script.owners[0], hDlg) << c.nCommand << ": modal to the main window";
    EXPECT_TRUE(::IsWindowEnabled(hDlg)) << c.nCommand;
  }
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(dlg.m_nApplyMode, 0) << "closing a tool applies nothing";
}

TEST_F(MainWindowTools, TheWizardShowsItsFirstQuestionWithTheSystemsServices) {
  std::string strQuestion;
  CommandAnswered(IDC_WIZARD, {{IDC_WIZARD_EXIT, [&strQuestion](HWND hTool) {
                                  strQuestion = DlgText(hTool, IDC_WIZARD_QUESTION);
                                  PostPress(hTool, IDC_WIZARD_EXIT);
                                }}});
  WizardQuestionRecord first;
  ASSERT_TRUE(WizardQuestionRecord::Load(IDS_FIRST_WIZARD_QUESTION, first));
  EXPECT_EQ(strQuestion, first.QuestionText());
}

TEST_F(MainWindowTools, ExportThenImportRestoresTheStartTypes) {
  const std::vector<std::string> names = {"KvToolsSvcA", "KvToolsSvcB", "KvToolsSvcC"};
  const DWORD saved[] = {SERVICE_AUTO_START, SERVICE_DEMAND_START, SERVICE_DISABLED};
  KnownNameServices services;
  for (size_t i = 0; i < names.size(); ++i) {
    ASSERT_TRUE(services.Create(names[i])) << names[i];
    ASSERT_TRUE(services.SetStartType(names[i], saved[i]));
  }
  const std::string strPath = TempPath("kv-tools-export.svc");
  ::DeleteFileA(strPath.c_str());

  CommandAnswered(IDC_EXPORT, {TypeFileName(strPath)});
  EXPECT_EQ(Texts(), std::vector<std::string>{"服务配置文件保存成功!"});
  const std::string strFile = FileText(strPath);
  EXPECT_NE(strFile.find("KvToolsSvcA&自动\r\n"), std::string::npos);
  EXPECT_NE(strFile.find("KvToolsSvcB&手动\r\n"), std::string::npos);
  EXPECT_NE(strFile.find("KvToolsSvcC&已禁用\r\n"), std::string::npos);

  for (size_t i = 0; i < names.size(); ++i) {
    ASSERT_TRUE(services.SetStartType(names[i], saved[(i + 1) % names.size()]));
  }
  boxes.shown.clear();
  // The open dialog, then the progress dialog that applies the file.
  CommandAnswered(ID_IMPORT_CONFIG, {TypeFileName(strPath)});
  EXPECT_EQ(dlg.m_nApplyMode, 4);
  EXPECT_EQ(dlg.m_nApplyValue, 0);
  EXPECT_EQ(dlg.GetImportPath(), strPath);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(services.StartType(names[i]), saved[i]) << names[i];
  EXPECT_TRUE(boxes.shown.empty()) << "an import says nothing";

  // A name that is no file: the apply says so and changes nothing.
  ASSERT_TRUE(services.SetStartType(names[0], SERVICE_DISABLED));
  CommandAnswered(IDC_IMPORT, {TypeFileName(TempPath("kv-tools-none.svc"))});
  EXPECT_EQ(Texts(), std::vector<std::string>{"文件错误！请选择正确的配置文件！"});
  EXPECT_EQ(services.StartType(names[0]), DWORD(SERVICE_DISABLED));
  ::DeleteFileA(strPath.c_str());
}

TEST_F(MainWindowTools, QuickConfigurationAppliesTheChosenProfileWithItsBackup) {
  const std::vector<std::string> names = {"ClipSrv", "NetDDE", "RSVP", "TlntSvr"};
  KnownNameServices services;
  for (const std::string& name : names) ASSERT_TRUE(services.Create(name)) << name << " exists";
  const std::string strBackup = TempPath("kv-tools-backup.svc");
  ::DeleteFileA(strBackup.c_str());
  constexpr int kProfile = 4;
  boxes.answer = IDYES;  // the backup question: yes
  CommandAnswered(ID_QUICK_CONFIG, {{IDC_QUICKCONFIG_CANCEL,
                                     [](HWND hTool) {
                                       ::CheckRadioButton(hTool, IDC_PROFILE_FIRST, IDC_PROFILE_FIRST + 4,
                                                          IDC_PROFILE_FIRST + kProfile - 1);
                                       PostPress(hTool, IDOK);
                                     }},
                                    TypeFileName(strBackup)});
  EXPECT_EQ(dlg.m_nApplyMode, 3);
  EXPECT_EQ(dlg.m_nApplyValue, kProfile);
  EXPECT_NE(FileText(strBackup).find("ClipSrv&手动\r\n"), std::string::npos) << "backed up before the change";
  for (const std::string& name : names) {
    auto record = FindServiceAdvice(name);
    ASSERT_TRUE(record.has_value()) << name;
    EXPECT_EQ(services.StartType(name), ProfileStartType(*record, kProfile)) << name;
  }
  ::DeleteFileA(strBackup.c_str());
}

}  // namespace
