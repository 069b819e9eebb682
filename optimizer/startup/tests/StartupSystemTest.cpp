// The startup items against the registry of the system: entries of both
// Run keys, the ticked ones deleted, and entries kept with their message
// when the machine's key is not writable or a deletion is refused.
#include "startup/StartupItems.h"

#include "framework/testing/DialogDriver.h"
#include "framework/testing/FakeMessageBox.h"
#include "framework/testing/WindowPicture.h"
#include "resource.h"
#include "startup/StartupDlg.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <sddl.h>

#include <string>
#include <vector>

namespace {

// The system's registry, but RegDeleteValueA refuses one value name.
class RefusingRegistry : public IRunRegistry {
 public:
  explicit RefusingRegistry(std::string refused) : m_refused(std::move(refused)) {}
  LONG RegOpenKeyExA(HKEY key, LPCSTR sub, DWORD options, REGSAM sam, PHKEY result) override {
    return m_system.RegOpenKeyExA(key, sub, options, sam, result);
  }
  LONG RegQueryInfoKeyA(HKEY key, LPSTR cls, LPDWORD ccls, LPDWORD reserved, LPDWORD subkeys,
                        LPDWORD maxsub, LPDWORD maxcls, LPDWORD values, LPDWORD maxname,
                        LPDWORD maxdata, LPDWORD security, PFILETIME written) override {
    return m_system.RegQueryInfoKeyA(key, cls, ccls, reserved, subkeys, maxsub, maxcls, values,
                                     maxname, maxdata, security, written);
  }
  LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD cname, LPDWORD reserved,
                     LPDWORD type, LPBYTE data, LPDWORD cdata) override {
    return m_system.RegEnumValueA(key, index, name, cname, reserved, type, data, cdata);
  }
  LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                        LPDWORD cdata) override {
    return m_system.RegQueryValueExA(key, name, reserved, type, data, cdata);
  }
  LONG RegDeleteValueA(HKEY key, LPCSTR name) override {
    if (m_refused == name) return ERROR_ACCESS_DENIED;
    return m_system.RegDeleteValueA(key, name);
  }
  LONG RegCloseKey(HKEY key) override { return m_system.RegCloseKey(key); }
  LONG RegNotifyChangeKeyValue(HKEY key, BOOL subtree, DWORD filter, HANDLE event,
                               BOOL async) override {
    return m_system.RegNotifyChangeKeyValue(key, subtree, filter, event, async);
  }
  HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manual, BOOL initial,
                      LPCSTR name) override {
    return m_system.CreateEventA(attributes, manual, initial, name);
  }
  DWORD WaitForSingleObject(HANDLE handle, DWORD ms) override {
    return m_system.WaitForSingleObject(handle, ms);
  }
  BOOL CloseHandle(HANDLE handle) override { return m_system.CloseHandle(handle); }

 private:
  CSystemRunRegistry m_system;
  std::string m_refused;
};

class VectorRows : public IStartupRows {
 public:
  explicit VectorRows(std::vector<RunEntry> entries) : entries(std::move(entries)) {
    ticked.assign(this->entries.size(), false);
  }
  int Count() const override { return static_cast<int>(entries.size()); }
  std::string Text(int nRow, int nColumn) const override {
    const RunEntry& entry = entries[nRow];
    return nColumn == kRunColumnName ? entry.strName
           : nColumn == kRunColumnCommand ? entry.strCommand
                                          : entry.strLocation;
  }
  bool IsTicked(int nRow) const override { return ticked[nRow]; }
  void Remove(int nRow) override {
    entries.erase(entries.begin() + nRow);
    ticked.erase(ticked.begin() + nRow);
  }
  int Find(const std::string& name) const {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].strName == name) return static_cast<int>(i);
    }
    return -1;
  }
  std::vector<RunEntry> entries;
  std::vector<bool> ticked;
};

bool SetRunValue(HKEY root, const std::string& name, const std::string& command) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, kRunKeyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)) {
    return false;
  }
  LONG result = RegSetValueExA(key, name.c_str(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(command.c_str()),
                               static_cast<DWORD>(command.size() + 1));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

bool HasRunValue(HKEY root, const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, kRunKeyPath, 0, KEY_QUERY_VALUE, &key)) return false;
  bool found = RegQueryValueExA(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == 0;
  RegCloseKey(key);
  return found;
}

void DeleteRunValue(HKEY root, const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, kRunKeyPath, 0, KEY_SET_VALUE, &key)) return;
  RegDeleteValueA(key, name.c_str());
  RegCloseKey(key);
}

// While it lives, the machine's Run key refuses to be opened for setting
// values, as it does for a user without administrator rights; its old
// security is put back afterwards.
class LockedMachineRunKey {
 public:
  LockedMachineRunKey() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKeyPath, 0, READ_CONTROL | WRITE_DAC, &key)) return;
    DWORD size = 0;
    RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    m_old.resize(size);
    if (RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, m_old.data(), &size) == 0) {
      PSECURITY_DESCRIPTOR locked = nullptr;
      // Everyone: setting values denied, everything else allowed.
      if (ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(D;;0x2;;;WD)(A;;KA;;;WD)",
                                                               SDDL_REVISION_1, &locked,
                                                               nullptr)) {
        m_locked = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, locked) == 0;
        LocalFree(locked);
      }
    }
    RegCloseKey(key);
  }
  ~LockedMachineRunKey() {
    HKEY key = nullptr;
    if (!m_locked || RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKeyPath, 0, WRITE_DAC, &key)) return;
    RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, m_old.data());
    RegCloseKey(key);
  }
  bool Locked() const { return m_locked; }

 private:
  std::vector<BYTE> m_old;
  bool m_locked = false;
};

std::string Tag() { return "KvTest" + std::to_string(GetCurrentProcessId()); }

TEST(StartupSystem, ListsBothRunKeysCurrentUserFirstAndDeletesTheTickedEntries) {
  const std::string user = Tag() + "User", machine = Tag() + "Machine";
  // A long command: the buffers are sized from the key itself.
  const std::string longCommand = "\"C:\\Program Files\\" + std::string(600, 'x') + "\\a.exe\" /q";
  ASSERT_TRUE(SetRunValue(HKEY_CURRENT_USER, user, longCommand));
  ASSERT_TRUE(SetRunValue(HKEY_CURRENT_USER, "", "C:\\default\\d.exe"));
  ASSERT_TRUE(SetRunValue(HKEY_LOCAL_MACHINE, machine, "rundll32.exe C:\\m\\m.dll,Run"));

  CSystemRunRegistry registry;
  VectorRows rows(LoadAllRunEntries(registry));
  const int nUser = rows.Find(user), nDefault = rows.Find(""), nMachine = rows.Find(machine);
  ASSERT_GE(nUser, 0);
  ASSERT_GE(nDefault, 0);
  ASSERT_GE(nMachine, 0);
  EXPECT_LT(nUser, nMachine);
  EXPECT_LT(nDefault, nMachine);
  EXPECT_EQ(rows.entries[nUser].strCommand, longCommand);
  EXPECT_EQ(rows.entries[nUser].strLocation,
            "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
  EXPECT_EQ(rows.entries[nMachine].strLocation,
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
  EXPECT_EQ(RunIconPath(rows.entries[nMachine].strCommand), "rundll32.exe");

  for (int nRow : {nUser, nDefault, nMachine}) rows.ticked[nRow] = true;
  CFakeMessageBox messages;
  EXPECT_EQ(DeleteTickedRunEntries(registry, rows, messages), 3);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_FALSE(HasRunValue(HKEY_CURRENT_USER, user));
  EXPECT_FALSE(HasRunValue(HKEY_CURRENT_USER, ""));
  EXPECT_FALSE(HasRunValue(HKEY_LOCAL_MACHINE, machine));
  EXPECT_EQ(rows.Find(user), -1);
  EXPECT_EQ(rows.Find(""), -1);
  EXPECT_EQ(rows.Find(machine), -1);
}

TEST(StartupSystem, EntriesThatCouldNotBeDeletedStayWithOneMessage) {
  const std::string gone = Tag() + "Gone", refused = Tag() + "Refused",
                    locked = Tag() + "Locked";
  ASSERT_TRUE(SetRunValue(HKEY_CURRENT_USER, gone, "C:\\g\\g.exe"));
  ASSERT_TRUE(SetRunValue(HKEY_CURRENT_USER, refused, "C:\\r\\r.exe"));
  ASSERT_TRUE(SetRunValue(HKEY_LOCAL_MACHINE, locked, "C:\\l\\l.exe"));
  RefusingRegistry registry(refused);
  VectorRows rows(LoadAllRunEntries(registry));
  for (const std::string& name : {gone, refused, locked}) {
    ASSERT_GE(rows.Find(name), 0) << name;
    rows.ticked[rows.Find(name)] = true;
  }
  CFakeMessageBox messages;
  {
    LockedMachineRunKey lock;
    ASSERT_TRUE(lock.Locked());
    EXPECT_EQ(DeleteTickedRunEntries(registry, rows, messages), 1);
  }
  EXPECT_FALSE(HasRunValue(HKEY_CURRENT_USER, gone));
  EXPECT_TRUE(HasRunValue(HKEY_CURRENT_USER, refused));
  EXPECT_TRUE(HasRunValue(HKEY_LOCAL_MACHINE, locked));
  EXPECT_EQ(rows.Find(gone), -1);
  EXPECT_GE(rows.Find(refused), 0);
  EXPECT_GE(rows.Find(locked), 0);
  ASSERT_EQ(messages.shown.size(), 1u);
  const std::string& text = messages.shown[0].text;
  EXPECT_NE(text.find(refused + "（HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run）：删除被拒绝(错误代码 5)"),
            std::string::npos) << text;
  EXPECT_NE(text.find(locked + "（HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run）：无法修改该注册表项，可能需要管理员权限(错误代码 5)"),
            std::string::npos) << text;

  // With its old security back, the machine's key lets the entry go.
  DeleteRunValue(HKEY_CURRENT_USER, refused);
  DeleteRunValue(HKEY_LOCAL_MACHINE, locked);
  EXPECT_FALSE(HasRunValue(HKEY_LOCAL_MACHINE, locked));
}

// The list tells its parent about a click or double click after it
// selected the row alone (-1: a click beside every row).
void ClickRow(HWND hDlg, int nRow, UINT nCode) {
  HWND hList = GetDlgItem(hDlg, IDC_RUN_LIST);
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  if (nRow >= 0) SendMessageA(hList, LVM_SETITEMSTATE, nRow, reinterpret_cast<LPARAM>(&item));
  NMHDR header = {hList, IDC_RUN_LIST, nCode};
  SendMessageA(hDlg, WM_NOTIFY, IDC_RUN_LIST, reinterpret_cast<LPARAM>(&header));
}

const bool g_bControls = [] {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
  return InitCommonControlsEx(&controls) != FALSE;
}();

TEST(StartupDialog, ShowsBothKeysTicksByDoubleClickAndKeepsWhatCouldNotBeDeleted) {
  const std::string user = Tag() + "DlgUser", machine = Tag() + "DlgMachine";
  ASSERT_TRUE(SetRunValue(HKEY_CURRENT_USER, user, "\"C:\\windows\\notepad.exe\" /tray"));
  ASSERT_TRUE(SetRunValue(HKEY_LOCAL_MACHINE, machine, "C:\\NOWHERE\\AGENT.EXE"));
  CSystemRunRegistry registry;
  CFakeMessageBox messages;
  CStartupDlg dlg(registry, messages);
  ASSERT_TRUE(dlg.Create());
  HWND hDlg = dlg.GetSafeHwnd();
  EXPECT_EQ(GetWindowLongA(hDlg, GWL_STYLE) & (WS_CAPTION | WS_MINIMIZEBOX), WS_MINIMIZEBOX);

  IStartupRows& rows = dlg.GetRows();
  int nUser = -1, nMachine = -1;
  for (int i = 0; i < rows.Count(); ++i) {
    if (rows.Text(i, kRunColumnName) == user) nUser = i;
    if (rows.Text(i, kRunColumnName) == machine) nMachine = i;
  }
  ASSERT_GE(nUser, 0);
  ASSERT_GT(nMachine, nUser);
  EXPECT_EQ(dlg.GetImageCount(), rows.Count());
  EXPECT_EQ(rows.Text(nUser, kRunColumnCommand), "\"C:\\windows\\notepad.exe\" /tray");
  EXPECT_EQ(rows.Text(nMachine, kRunColumnLocation),
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");

  ClickRow(hDlg, nUser, NM_CLICK);
  EXPECT_EQ(DlgText(hDlg, IDC_RUN_DETAIL),
            RunEntryDetail(user, rows.Text(nUser, kRunColumnCommand), rows.Text(nUser, kRunColumnLocation)));
  ClickRow(hDlg, nUser, NM_DBLCLK);
  EXPECT_TRUE(rows.IsTicked(nUser));
  ClickRow(hDlg, nUser, NM_DBLCLK);
  EXPECT_FALSE(rows.IsTicked(nUser));
  ClickRow(hDlg, -1, NM_CLICK);
  EXPECT_EQ(DlgText(hDlg, IDC_RUN_DETAIL), RunEntryDetail("", "", ""));

  ClickRow(hDlg, nUser, NM_DBLCLK);
  ClickRow(hDlg, nMachine, NM_DBLCLK);
  EXPECT_TRUE(rows.IsTicked(nUser));
  EXPECT_TRUE(rows.IsTicked(nMachine));
  SaveWindowPicture(hDlg, "startup-dialog.bmp");
  {
    LockedMachineRunKey lock;
    ASSERT_TRUE(lock.Locked());
    Press(hDlg, IDC_STARTUP_DELETE);
  }
  EXPECT_FALSE(HasRunValue(HKEY_CURRENT_USER, user));
  EXPECT_TRUE(HasRunValue(HKEY_LOCAL_MACHINE, machine));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].text.find(machine), std::string::npos);
  bool bMachineListed = false, bUserListed = false;
  for (int i = 0; i < rows.Count(); ++i) {
    bMachineListed = bMachineListed || rows.Text(i, kRunColumnName) == machine;
    bUserListed = bUserListed || rows.Text(i, kRunColumnName) == user;
  }
  EXPECT_TRUE(bMachineListed);
  EXPECT_FALSE(bUserListed);

  Press(hDlg, IDC_STARTUP_EXIT);
  EXPECT_FALSE(IsWindow(hDlg));
  DeleteRunValue(HKEY_LOCAL_MACHINE, machine);
}

}  // namespace
