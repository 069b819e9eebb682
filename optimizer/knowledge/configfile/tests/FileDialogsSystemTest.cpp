// The save and open dialogs of the system, driven from a timer of the test's
// thread that runs inside their modal loop: it reads what the dialog shows,
// types a name into the file-name field and presses the dialog's OK button.
#include "knowledge/configfile/ConfigFileDialogs.h"

#include "common/testing/DialogDriver.h"
#include "common/testing/WindowPicture.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <dlgs.h>

#include <string>

namespace {

// What the timer found and what it types.
struct DialogScript {
  std::string typed;
  std::string title;
  std::string initialName;
  std::string picture;  // file name of the dialog's picture
  bool done = false;
};
DialogScript g_script;

BOOL CALLBACK FindFileDialog(HWND hWnd, LPARAM lParam) {
  char className[32] = {};
  GetClassNameA(hWnd, className, sizeof className);
  if (std::string(className) != "#32770" || !IsWindowVisible(hWnd)) return TRUE;
  *reinterpret_cast<HWND*>(lParam) = hWnd;
  return FALSE;
}

// The file-name field: an edit of id cmb13, inside a combo box of that id.
VOID CALLBACK TypeIntoDialog(HWND, UINT, UINT_PTR nTimer, DWORD) {
  HWND hDialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindFileDialog, reinterpret_cast<LPARAM>(&hDialog));
  if (!hDialog || g_script.done) return;
  g_script.done = true;
  KillTimer(nullptr, nTimer);
  g_script.title = TextOf(hDialog);
  g_script.initialName = DlgText(hDialog, cmb13);
  SaveWindowPicture(hDialog, g_script.picture);
  SetDlgItemTextA(hDialog, cmb13, g_script.typed.c_str());
  PostPress(hDialog, IDOK);
}

std::string TempFolder() {
  char folder[MAX_PATH + 1];
  DWORD length = GetTempPathA(sizeof folder, folder);
  return std::string(folder, length);
}

bool Choose(const FileDialogRequest& request, const std::string& typed, std::string& chosen) {
  g_script = DialogScript();
  g_script.typed = typed;
  g_script.picture = request.bSave ? "save-dialog.bmp" : "open-dialog.bmp";
  SetTimer(nullptr, 0, 50, TypeIntoDialog);
  CSystemFileDialogs dialogs;
  return dialogs.Choose(request, chosen);
}

TEST(FileDialogsSystem, SaveDialogOffersConfigSvcAndAddsTheExtension) {
  const std::string base = TempFolder() + "kv-export-" + std::to_string(GetCurrentProcessId());
  std::string chosen;
  ASSERT_TRUE(Choose(ExportDialogRequest(), base, chosen));
  EXPECT_EQ(g_script.title, "保存当前服务配置到文件");
  EXPECT_EQ(g_script.initialName, "config.svc");
  EXPECT_EQ(chosen, base + ".svc");
}

TEST(FileDialogsSystem, OpenDialogReturnsTheChosenFile) {
  const std::string path =
      TempFolder() + "kv-import-" + std::to_string(GetCurrentProcessId()) + ".svc";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  std::string chosen;
  EXPECT_TRUE(Choose(ImportDialogRequest(), path, chosen));
  EXPECT_EQ(g_script.title, "请选择正确的服务配置文件");
  EXPECT_EQ(chosen, path);
  DeleteFileA(path.c_str());
}

}  // namespace
