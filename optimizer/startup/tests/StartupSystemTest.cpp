// The startup items against the registry of the system: entries of both
// Run keys, the ticked ones deleted by their exact names (a NUL inside, or
// characters code page 936 lacks, beside a twin that shows alike), entries
// kept with their message when the machine's key is not writable or a
// deletion is refused, and the real dialog with its icon look-ups watched.
#include "startup/StartupItems.h"

#include "common/testing/DialogDriver.h"
#include "framework/testing/FakeMessageBox.h"
#include "common/testing/WindowPicture.h"
#include "StartupDlgRes.h"
#include "startup/StartupDlg.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <sddl.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// The system's registry, but the delete refuses one value name.
class RefusingRegistry : public IRunRegistry {
 public:
  // Widens byte by byte, so the refused name has to be plain ASCII, as the names built from Tag()
  // are.
  explicit RefusingRegistry(const std::string& refused) : m_refused(refused.begin(), refused.end()) {}
  LONG RegOpenKeyExA(HKEY key, LPCSTR sub, DWORD options, REGSAM sam, PHKEY result) override {
    return m_system.RegOpenKeyExA(key, sub, options, sam, result);
  }
  LONG RegQueryInfoKeyW(HKEY key, LPWSTR cls, LPDWORD ccls, LPDWORD reserved, LPDWORD subkeys,
                        LPDWORD maxsub, LPDWORD maxcls, LPDWORD values, LPDWORD maxname,
                        LPDWORD maxdata, LPDWORD security, PFILETIME written) override {
    return m_system.RegQueryInfoKeyW(key, cls, ccls, reserved, subkeys, maxsub, maxcls, values,
                                     maxname, maxdata, security, written);
  }
  LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD cname, LPDWORD reserved,
                     LPDWORD type, LPBYTE data, LPDWORD cdata) override {
    return m_system.RegEnumValueW(key, index, name, cname, reserved, type, data, cdata);
  }
  LONG RegDeleteValueW(HKEY key, LPCWSTR name) override {
    // The whole name must match, with regard to case. ERROR_ACCESS_DENIED is code 5, the number
    // the test looks for in the message. NtDeleteValueKey below passes every name on, so a
    // deletion by that call is not refused.
    if (m_refused == name) return ERROR_ACCESS_DENIED;
    return m_system.RegDeleteValueW(key, name);
  }
  NTSTATUS NtDeleteValueKey(HANDLE key, UNICODE_STRING* name) override {
    return m_system.NtDeleteValueKey(key, name);
  }
  LONG RegCloseKey(HKEY key) override { return m_system.RegCloseKey(key); }
  int WideCharToMultiByte(UINT page, DWORD flags, LPCWSTR wide, int cwide, LPSTR text, int ctext,
                          LPCSTR fallback, LPBOOL used) override {
    return m_system.WideCharToMultiByte(page, flags, wide, cwide, text, ctext, fallback, used);
  }
  LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                        LPDWORD cdata) override {
    return m_system.RegQueryValueExA(key, name, reserved, type, data, cdata);
  }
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
  std::wstring m_refused;
};

// Rows held in two parallel vectors in place of the dialog's list: entries[i] and ticked[i] belong
// to the same row, so whatever adds or removes a row must change both. Both are public so that the
// tests can tick and inspect rows directly.
class VectorRows : public IStartupRows {
 public:
  explicit VectorRows(std::vector<RunEntry> entries) : entries(std::move(entries)) {
    // The parameter hides the member of the same name and was emptied by the move, so the size has
    // to be taken through this->.
    ticked.assign(this->entries.size(), false);
  }
  int Count() const override { return static_cast<int>(entries.size()); }
  const RunEntry& Entry(int nRow) const override { return entries[nRow]; }
  bool IsTicked(int nRow) const override { return ticked[nRow]; }
  // Later rows move down by one, so row numbers taken before a removal no longer fit. With ticks
  // {true, false, true}, removing row 0 leaves {false, true}, and the old row 2 is now row 1.
  void Remove(int nRow) override {
    entries.erase(entries.begin() + nRow);
    ticked.erase(ticked.begin() + nRow);
  }
  // Gives the first row with that name, or -1. Since the current user's entries are listed first,
  // a name found in both keys gives the user's row.
  int Find(const std::string& name) const {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].strName == name) return static_cast<int>(i);
    }
    return -1;
  }
  std::vector<RunEntry> entries;
  std::vector<bool> ticked;
};

// Writes a REG_SZ value through the ANSI calls, creating the Run key if it is absent. An empty
// name sets the key's default value. For HKEY_LOCAL_MACHINE the process needs the right to write
// there, otherwise the result is false.
bool SetRunValue(HKEY root, const std::string& name, const std::string& command) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, kRunKeyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)) {
    return false;
  }
  // The size counts the closing NUL, which a REG_SZ value is expected to store: a command of 10
  // characters is written as 11 bytes.
  LONG result = RegSetValueExA(key, name.c_str(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(command.c_str()),
                               static_cast<DWORD>(command.size() + 1));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

// Asks for neither type nor data, so success means just that the value exists. A key that cannot
// be opened also gives false. The name ends at its first NUL; use HasUserRunValue for names that
// contain one.
bool HasRunValue(HKEY root, const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, kRunKeyPath, 0, KEY_QUERY_VALUE, &key)) return false;
  bool found = RegQueryValueExA(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == 0;
  RegCloseKey(key);
  return found;
}

// Errors are ignored, so it can clean up a value that is already gone. A test that depends on the
// removal checks it with HasRunValue.
void DeleteRunValue(HKEY root, const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, kRunKeyPath, 0, KEY_SET_VALUE, &key)) return;
  RegDeleteValueA(key, name.c_str());
  RegCloseKey(key);
}

// The current user's Run key opened with access, or null.
HKEY OpenUserRunKey(REGSAM access) {
  HKEY key = nullptr;
  return RegOpenKeyExA(HKEY_CURRENT_USER, kRunKeyPath, 0, access, &key) ? nullptr : key;
}

// ntdll's calls with counted names, which are the only way to make or
// remove a value whose name holds a NUL.
typedef NTSTATUS(WINAPI* SetValueKey)(HANDLE, UNICODE_STRING*, ULONG, ULONG, PVOID, ULONG);
typedef NTSTATUS(WINAPI* DeleteValueKey)(HANDLE, UNICODE_STRING*);
// Looks the function up at run time in ntdll, which is loaded in every Windows process. The result
// is null when the name is not exported, and the callers test for that before they call.
FARPROC Ntdll(const char* name) { return GetProcAddress(GetModuleHandleA("ntdll.dll"), name); }

// Describes name without copying it: Buffer points into the string, so the string must outlive the
// result and keep its size. That is why the callers take their name by value and pass that copy.
// Length is in bytes and leaves out the closing NUL: the 7 characters of L"\0hidden" add 14 bytes.
UNICODE_STRING Counted(RunValueName& name) {
  UNICODE_STRING counted;
  counted.Length = counted.MaximumLength = static_cast<USHORT>(name.size() * sizeof(WCHAR));
  counted.Buffer = &name[0];
  return counted;
}

// A value of the current user's Run key named exactly name.
bool SetUserRunValue(RunValueName name, DWORD type, const std::string& data) {
  auto pSet = reinterpret_cast<SetValueKey>(reinterpret_cast<void*>(Ntdll("NtSetValueKey")));
  HKEY key = OpenUserRunKey(KEY_SET_VALUE);
  if (!pSet || !key) return false;
  UNICODE_STRING counted = Counted(name);
  // The data goes in as raw bytes with exactly the size given and no NUL added, so the same
  // function serves REG_BINARY and, with a terminated buffer, REG_SZ. Status 0 is STATUS_SUCCESS.
  NTSTATUS status = pSet(key, &counted, 0, type, const_cast<char*>(data.data()),
                         static_cast<ULONG>(data.size()));
  RegCloseKey(key);
  return status == 0;
}

// The native call stores strings as UTF-16, so the command is terminated first and its bytes are
// then carried in a std::string: L"ab" becomes 3 characters, 6 bytes. The std::string is a byte
// container here, not text.
bool SetUserRunString(const RunValueName& name, const std::wstring& command) {
  const std::wstring ended = command + L'\0';
  return SetUserRunValue(name, REG_SZ,
                         std::string(reinterpret_cast<const char*>(ended.data()), ended.size() * sizeof(WCHAR)));
}

// True when the current user's Run key has a value of exactly that name.
bool HasUserRunValue(const RunValueName& name) {
  HKEY key = OpenUserRunKey(KEY_QUERY_VALUE);
  if (!key) return false;
  bool found = false;
  // A registry value name has at most 16383 characters, so with the closing NUL each name fits. A
  // smaller buffer could make the enumeration fail on a long name and end the search early.
  std::vector<WCHAR> buffer(16384);
  for (DWORD index = 0; !found; ++index) {
    // Must be set anew on each turn: the call takes the buffer's capacity in count and overwrites
    // it with the length of the name it found.
    DWORD count = static_cast<DWORD>(buffer.size());
    // Any error ends the search, normally ERROR_NO_MORE_ITEMS after the last value.
    if (RegEnumValueW(key, index, buffer.data(), &count, nullptr, nullptr, nullptr, nullptr)) break;
    // Built from the returned length, so a NUL inside the name is kept. Read as a plain C string,
    // a name with a hidden tail would look the same as its twin.
    found = RunValueName(buffer.data(), count) == name;
  }
  RegCloseKey(key);
  return found;
}

// Deletes by the counted name, so a NUL inside does not cut it short. The status is ignored: in
// the clean-up after a test some of the values are already gone.
void DeleteUserRunValue(RunValueName name) {
  auto pDelete = reinterpret_cast<DeleteValueKey>(reinterpret_cast<void*>(Ntdll("NtDeleteValueKey")));
  HKEY key = OpenUserRunKey(KEY_SET_VALUE);
  if (!pDelete || !key) return;
  UNICODE_STRING counted = Counted(name);
  pDelete(key, &counted);
  RegCloseKey(key);
}

// Widens each char on its own, which is right for ASCII alone; other characters have to be written
// as wide literals.
RunValueName Wide(const std::string& ascii) { return RunValueName(ascii.begin(), ascii.end()); }

// While it lives, the machine's Run key refuses to be opened for setting
// values, as it does for a user without administrator rights; its old
// security is put back afterwards.
class LockedMachineRunKey {
 public:
  // If any step fails, m_locked stays false and the key keeps its old security, so a test has to
  // assert Locked() before it relies on the refusal. The lock holds for the whole machine and not
  // just this process, hence the small blocks around the deletions.
  LockedMachineRunKey() {
    HKEY key = nullptr;
    // READ_CONTROL is needed to save the old access list, WRITE_DAC to replace it.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKeyPath, 0, READ_CONTROL | WRITE_DAC, &key)) return;
    DWORD size = 0;
    // This first call, with size 0, serves to learn how many bytes the descriptor needs; the
    // second call fills the buffer.
    RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    m_old.resize(size);
    if (RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, m_old.data(), &size) == 0) {
      PSECURITY_DESCRIPTOR locked = nullptr;
      // Everyone: setting values denied, everything else allowed.
      if (ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(D;;0x2;;;WD)(A;;KA;;;WD)",
                                                               SDDL_REVISION_1, &locked,
                                                               nullptr)) {
        // The deny entry stands before the allow entry, because the access check goes through them
        // in order. Everyone still gets WRITE_DAC from the second entry, which lets the destructor
        // open the key again. Rights are checked when a key is opened, so a handle opened earlier
        // would not be affected.
        m_locked = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, locked) == 0;
        // The conversion allocates the descriptor, and the caller has to free it with LocalFree.
        LocalFree(locked);
      }
    }
    RegCloseKey(key);
  }
  ~LockedMachineRunKey() {
    HKEY key = nullptr;
    // Without a successful lock there is nothing to put back, and m_old may be empty.
    if (!m_locked || RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKeyPath, 0, WRITE_DAC, &key)) return;
    RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, m_old.data());
    RegCloseKey(key);
  }
  bool Locked() const { return m_locked; }

 private:
  std::vector<BYTE> m_old;
  bool m_locked = false;
};

// The process id keeps the value names of test runs going on at the same time apart, and apart
// from the machine's own entries, for example KvTest1234User.
std::string Tag() { return "KvTest" + std::to_string(GetCurrentProcessId()); }

TEST(StartupSystem, ListsBothRunKeysCurrentUserFirstAndDeletesTheTickedEntries) {
  const std::string user = Tag() + "User", machine = Tag() + "Machine";
  // A long command: the buffers are sized from the key itself.
  const std::string longCommand = "\"C:\\Program Files\\" + std::string(600, 'x') + "\\a.exe\" /q";
  // The command is 628 characters long, well above MAX_PATH (260), so a fixed path buffer on the
  // way would make the comparison of strCommand below fail.
  ASSERT_TRUE(SetRunValue(HKEY_CURRENT_USER, user, longCommand));
  // The empty name is the key's default value, which has to be listed and deleted like any named
  // one.
  ASSERT_TRUE(SetRunValue(HKEY_CURRENT_USER, "", "C:\\default\\d.exe"));
  ASSERT_TRUE(SetRunValue(HKEY_LOCAL_MACHINE, machine, "rundll32.exe C:\\m\\m.dll,Run"));

  CSystemRunRegistry registry;
  VectorRows rows(LoadAllRunEntries(registry));
  // The row numbers are taken once and hold until the deletion, which removes rows.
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
  // The icon path is the program without its arguments: "rundll32.exe C:\m\m.dll,Run" gives
  // "rundll32.exe".
  EXPECT_EQ(RunIconPath(rows.entries[nMachine].strCommand), "rundll32.exe");

  // Three rows ticked at once also test that the deletion copes with rows moving while it removes
  // them.
  for (int nRow : {nUser, nDefault, nMachine}) rows.ticked[nRow] = true;
  CFakeMessageBox messages;
  EXPECT_EQ(DeleteTickedRunEntries(registry, rows, messages).nDeleted, 3);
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
  // The entries are loaded through the same wrapper, which passes everything on except the one
  // deletion.
  RefusingRegistry registry(refused);
  VectorRows rows(LoadAllRunEntries(registry));
  for (const std::string& name : {gone, refused, locked}) {
    ASSERT_GE(rows.Find(name), 0) << name;
    rows.ticked[rows.Find(name)] = true;
  }
  CFakeMessageBox messages;
  {
    // Taken after the entries were loaded and released before the checks, so the lock affects the
    // deletion alone. Of the three ticked entries one goes, one is refused by the wrapper and one
    // fails because its key cannot be opened for writing.
    LockedMachineRunKey lock;
    ASSERT_TRUE(lock.Locked());
    EXPECT_EQ(DeleteTickedRunEntries(registry, rows, messages).nDeleted, 1);
  }
  EXPECT_FALSE(HasRunValue(HKEY_CURRENT_USER, gone));
  EXPECT_TRUE(HasRunValue(HKEY_CURRENT_USER, refused));
  EXPECT_TRUE(HasRunValue(HKEY_LOCAL_MACHINE, locked));
  EXPECT_EQ(rows.Find(gone), -1);
  EXPECT_GE(rows.Find(refused), 0);
  EXPECT_GE(rows.Find(locked), 0);
  // Both failures share one message box. Each is named with its key, and the reasons differ
  // although the code is 5 both times: a refused deletion for one, a key that cannot be changed
  // for the other.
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
  // Index -1 addresses every row; with state still 0 under this mask, it clears selection and
  // focus throughout the list.
  SendMessageA(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  if (nRow >= 0) SendMessageA(hList, LVM_SETITEMSTATE, nRow, reinterpret_cast<LPARAM>(&item));
  // Setting the state by message produces no click notification, so one is sent by hand. It is a
  // bare NMHDR without the row fields a list view adds, so the dialog has to take the row from the
  // selection.
  NMHDR header = {hList, IDC_RUN_LIST, nCode};
  SendMessageA(hDlg, WM_NOTIFY, IDC_RUN_LIST, reinterpret_cast<LPARAM>(&header));
}

// Runs during static initialisation, before any test: a dialog with a list view cannot be created
// until that control's window class is registered.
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
  // WS_CAPTION is two bits, and the masked comparison requires both to be clear while the minimize
  // box is set: a window without a title bar that can still be minimized.
  EXPECT_EQ(GetWindowLongA(hDlg, GWL_STYLE) & (WS_CAPTION | WS_MINIMIZEBOX), WS_MINIMIZEBOX);

  IStartupRows& rows = dlg.GetRows();
  int nUser = -1, nMachine = -1;
  for (int i = 0; i < rows.Count(); ++i) {
    if (rows.Entry(i).strName == user) nUser = i;
    if (rows.Entry(i).strName == machine) nMachine = i;
  }
  ASSERT_GE(nUser, 0);
  ASSERT_GT(nMachine, nUser);
  // One image for each row, even for the machine's entry, whose program path is made up.
  EXPECT_EQ(dlg.GetImageCount(), rows.Count());
  EXPECT_EQ(rows.Entry(nUser).strCommand, "\"C:\\windows\\notepad.exe\" /tray");
  EXPECT_EQ(rows.Entry(nMachine).strLocation,
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");

  ClickRow(hDlg, nUser, NM_CLICK);
  EXPECT_EQ(DlgText(hDlg, IDC_RUN_DETAIL),
            RunEntryDetail(user, rows.Entry(nUser).strCommand, rows.Entry(nUser).strLocation));
  ClickRow(hDlg, nUser, NM_DBLCLK);
  EXPECT_TRUE(rows.IsTicked(nUser));
  ClickRow(hDlg, nUser, NM_DBLCLK);
  EXPECT_FALSE(rows.IsTicked(nUser));
  // A click beside the rows shows the detail built from three empty strings. That is a separate
  // case from deleting the shown row, after which the text itself is expected to be empty.
  ClickRow(hDlg, -1, NM_CLICK);
  EXPECT_EQ(DlgText(hDlg, IDC_RUN_DETAIL), RunEntryDetail("", "", ""));

  // The two double clicks above cancelled each other out, so this third one leaves the user's row
  // ticked.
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
  // The rows are searched again by name, because nUser and nMachine no longer hold once a row was
  // removed.
  bool bMachineListed = false, bUserListed = false;
  for (int i = 0; i < rows.Count(); ++i) {
    bMachineListed = bMachineListed || rows.Entry(i).strName == machine;
    bUserListed = bUserListed || rows.Entry(i).strName == user;
  }
  EXPECT_TRUE(bMachineListed);
  EXPECT_FALSE(bUserListed);

  Press(hDlg, IDC_STARTUP_EXIT);
  EXPECT_FALSE(IsWindow(hDlg));
  // Works because the lock ended with its block; the user's value was already deleted through the
  // dialog.
  DeleteRunValue(HKEY_LOCAL_MACHINE, machine);
}

// Rows of the list whose shown name starts with prefix, in list order.
std::vector<int> RowsStartingWith(HWND hDlg, const std::string& prefix) {
  // Reads the text the list shows in its first column and not the entries' names, so two values
  // that look alike both match. Text beyond the buffer is cut off, which does not matter for a
  // short prefix.
  HWND hList = GetDlgItem(hDlg, IDC_RUN_LIST);
  std::vector<int> rows;
  const int count = static_cast<int>(SendMessageA(hList, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[2048] = {};
    LVITEMA item = {};
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(hList, LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
    if (std::string(text).compare(0, prefix.size(), prefix) == 0) rows.push_back(i);
  }
  return rows;
}

// State image 2 is the ticked box of a list view with check boxes, 1 the empty one. Unlike a
// double click, this sets the tick whatever it was before.
void Tick(HWND hDlg, int nRow) {
  LVITEMA item = {};
  item.stateMask = LVIS_STATEIMAGEMASK;
  item.state = INDEXTOSTATEIMAGEMASK(2);
  SendMessageA(GetDlgItem(hDlg, IDC_RUN_LIST), LVM_SETITEMSTATE, nRow, reinterpret_cast<LPARAM>(&item));
}

// Two values that show alike in the list, each beside its twin: a name with
// a NUL inside (the ANSI calls end it there) and a Korean name (code page
// 936 shows it "??"). Ticking the odd one in the real dialog deletes that
// value and leaves its twin; the twins were made first, so the odd one is
// the later row of its pair.
TEST(StartupDialog, ATickedValueIsDeletedByItsExactNameBesideItsTwin) {
  const std::string tag = Tag();
  // The length 7 is needed: without it the literal would end at its leading NUL, and nulName would
  // equal nulTwin.
  const RunValueName nulTwin = Wide("KvNul" + tag), nulName = nulTwin + RunValueName(L"\0hidden", 7);
  const RunValueName hangulTwin = Wide("??" + tag), hangulName = L"\xD55C\xAE00" + Wide(tag);
  for (const RunValueName* name : {&nulTwin, &nulName, &hangulTwin, &hangulName}) {
    ASSERT_TRUE(SetUserRunString(*name, L"C:\\windows\\notepad.exe"));
  }
  // Shows that the setup made two separate values and did not write the same one twice.
  ASSERT_TRUE(HasUserRunValue(nulName));
  ASSERT_TRUE(HasUserRunValue(nulTwin));
  CSystemRunRegistry registry;
  CFakeMessageBox messages;
  CStartupDlg dlg(registry, messages);
  ASSERT_TRUE(dlg.Create());
  HWND hDlg = dlg.GetSafeHwnd();

  for (const auto& pair : {std::make_pair("KvNul" + tag, nulName), std::make_pair("??" + tag, hangulName)}) {
    SCOPED_TRACE(pair.first);
    // Read anew for each pair, since the deletion for the previous pair may have moved the rows.
    const std::vector<int> rows = RowsStartingWith(hDlg, pair.first);
    ASSERT_EQ(rows.size(), 2u);
    Tick(hDlg, rows[1]);
    Press(hDlg, IDC_STARTUP_DELETE);
    EXPECT_EQ(RowsStartingWith(hDlg, pair.first).size(), 1u);
  }
  // The list cannot tell which of the two went, as both show the same text; only the exact names
  // in the registry can.
  EXPECT_FALSE(HasUserRunValue(nulName));
  EXPECT_TRUE(HasUserRunValue(nulTwin));
  EXPECT_FALSE(HasUserRunValue(hangulName));
  EXPECT_TRUE(HasUserRunValue(hangulTwin));
  EXPECT_TRUE(messages.shown.empty());

  Press(hDlg, IDC_STARTUP_EXIT);
  for (const RunValueName* name : {&nulTwin, &nulName, &hangulTwin, &hangulName}) {
    DeleteUserRunValue(*name);
  }
}

// The shell's icon look-ups, passed on and recorded.
class RecordingIcons : public IFileIcons {
 public:
  DWORD_PTR SHGetFileInfoA(LPCSTR pszPath, DWORD dwAttributes, SHFILEINFOA* psfi, UINT cbInfo,
                           UINT uFlags) override {
    // Recorded before the call is passed on, so a look-up that fails is counted too.
    paths.push_back(pszPath);
    return SystemFileIcons().SHGetFileInfoA(pszPath, dwAttributes, psfi, cbInfo, uFlags);
  }
  std::vector<std::string> paths;
};

// A command on another machine lists with the title icon and no look-up
// (the shell would ask that machine); a value that holds no text shows its
// type and is not looked up either; the detail of a deleted row goes with
// it.
TEST(StartupDialog, ListsWithoutReachingOtherMachinesAndClearsTheDetailOfADeletedRow) {
  const std::string tag = Tag();
  const std::string unc = "KvUnc" + tag, local = "KvLocal" + tag, binary = "KvBinary" + tag;
  const std::string uncCommand = "\\\\kv-no-such-host\\share\\agent" + tag + ".exe /q";
  const std::string binaryPath = "C:\\windows\\kv" + tag + ".exe";
  ASSERT_TRUE(SetRunValue(HKEY_CURRENT_USER, unc, uncCommand));
  ASSERT_TRUE(SetRunValue(HKEY_CURRENT_USER, local, "\"C:\\windows\\notepad.exe\" /tray"));
  // The bytes spell a path, yet the type is REG_BINARY, so they must not be treated as a command.
  ASSERT_TRUE(SetUserRunValue(Wide(binary), REG_BINARY, binaryPath));
  CSystemRunRegistry registry;
  CFakeMessageBox messages;
  RecordingIcons icons;
  CStartupDlg dlg(registry, messages, nullptr, icons);
  ASSERT_TRUE(dlg.Create());
  HWND hDlg = dlg.GetSafeHwnd();
  IStartupRows& rows = dlg.GetRows();

  // Rows without a look-up still get an image, so the count matches the rows.
  EXPECT_EQ(dlg.GetImageCount(), rows.Count());
  EXPECT_NE(std::find(icons.paths.begin(), icons.paths.end(), "C:\\windows\\notepad.exe"), icons.paths.end());
  for (const std::string& path : icons.paths) {
    EXPECT_NE(path.compare(0, 2, "\\\\"), 0) << path;
    // The tag is part of the network command and of the binary data but not of the notepad
    // command, so a recorded path that contains it would mean one of those two was looked up.
    EXPECT_EQ(path.find(tag), std::string::npos) << path;
  }
  const std::vector<int> uncRows = RowsStartingWith(hDlg, unc);
  const std::vector<int> binaryRows = RowsStartingWith(hDlg, binary);
  ASSERT_EQ(uncRows.size(), 1u);
  ASSERT_EQ(binaryRows.size(), 1u);
  EXPECT_EQ(rows.Entry(uncRows[0]).strCommand, uncCommand);
  EXPECT_EQ(rows.Entry(binaryRows[0]).strCommand, "(非字符串值: REG_BINARY)");

  ClickRow(hDlg, uncRows[0], NM_CLICK);
  EXPECT_EQ(DlgText(hDlg, IDC_RUN_DETAIL),
            RunEntryDetail(unc, uncCommand, rows.Entry(uncRows[0]).strLocation));
  // The row about to be deleted is the one whose detail is on show.
  Tick(hDlg, uncRows[0]);
  Press(hDlg, IDC_STARTUP_DELETE);
  EXPECT_FALSE(HasRunValue(HKEY_CURRENT_USER, unc));
  EXPECT_TRUE(RowsStartingWith(hDlg, unc).empty());
  EXPECT_EQ(DlgText(hDlg, IDC_RUN_DETAIL), "");

  // The detail of a row that stays is kept.
  ClickRow(hDlg, RowsStartingWith(hDlg, local).at(0), NM_CLICK);
  const std::string detail = DlgText(hDlg, IDC_RUN_DETAIL);
  // A different row is deleted this time. Its number is looked up at this point because the
  // earlier deletion moved the rows, and at(0) throws, failing the test, if the row is missing.
  Tick(hDlg, RowsStartingWith(hDlg, binary).at(0));
  Press(hDlg, IDC_STARTUP_DELETE);
  EXPECT_FALSE(HasUserRunValue(Wide(binary)));
  EXPECT_EQ(DlgText(hDlg, IDC_RUN_DETAIL), detail);
  EXPECT_TRUE(messages.shown.empty());

  Press(hDlg, IDC_STARTUP_EXIT);
  // The other two values were deleted through the dialog, so just this one is left to clean up.
  DeleteRunValue(HKEY_CURRENT_USER, local);
}

}  // namespace
