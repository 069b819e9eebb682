// The startup items against the registry of the system: entries of both
// Run keys, the ticked ones deleted, and a refused deletion kept with its
// message.
#include "startup/StartupItems.h"

#include "service/testing/FakeMessageBox.h"

#include <gtest/gtest.h>

#include <windows.h>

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

TEST(StartupSystem, ListsBothRunKeysAndDeletesTickedEntriesKeepingARefusedOne) {
  const std::string tag = "KvTest" + std::to_string(GetCurrentProcessId());
  const std::string user = tag + "User", machine = tag + "Machine", refused = tag + "Refused";
  // A long command: the buffers are sized from the key itself.
  const std::string longCommand = "\"C:\\Program Files\\" + std::string(600, 'x') + "\\a.exe\" /q";
  ASSERT_TRUE(SetRunValue(HKEY_CURRENT_USER, user, longCommand));
  ASSERT_TRUE(SetRunValue(HKEY_CURRENT_USER, "", "C:\\default\\d.exe"));
  ASSERT_TRUE(SetRunValue(HKEY_LOCAL_MACHINE, machine, "rundll32.exe C:\\m\\m.dll,Run"));
  ASSERT_TRUE(SetRunValue(HKEY_LOCAL_MACHINE, refused, "C:\\r\\r.exe"));

  RefusingRegistry registry(refused);
  VectorRows rows(LoadAllRunEntries(registry));
  const int nUser = rows.Find(user), nDefault = rows.Find(""), nMachine = rows.Find(machine),
            nRefused = rows.Find(refused);
  ASSERT_GE(nUser, 0);
  ASSERT_GE(nDefault, 0);
  ASSERT_GE(nMachine, 0);
  ASSERT_GE(nRefused, 0);
  EXPECT_LT(nUser, nMachine);
  EXPECT_LT(nDefault, nMachine);
  EXPECT_EQ(rows.entries[nUser].strCommand, longCommand);
  EXPECT_EQ(rows.entries[nUser].strLocation,
            "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
  EXPECT_EQ(rows.entries[nMachine].strLocation,
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
  EXPECT_EQ(RunIconPath(rows.entries[nMachine].strCommand), "rundll32.exe");

  for (int nRow : {nUser, nDefault, nMachine, nRefused}) rows.ticked[nRow] = true;
  CFakeMessageBox messages;
  EXPECT_EQ(DeleteTickedRunEntries(registry, rows, messages), 3);

  EXPECT_FALSE(HasRunValue(HKEY_CURRENT_USER, user));
  EXPECT_FALSE(HasRunValue(HKEY_CURRENT_USER, ""));
  EXPECT_FALSE(HasRunValue(HKEY_LOCAL_MACHINE, machine));
  EXPECT_TRUE(HasRunValue(HKEY_LOCAL_MACHINE, refused));
  EXPECT_EQ(rows.Find(user), -1);
  EXPECT_EQ(rows.Find(machine), -1);
  EXPECT_GE(rows.Find(refused), 0);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].text.find(refused + "（HKEY_LOCAL_MACHINE\\"), std::string::npos)
      << messages.shown[0].text;
  EXPECT_NE(messages.shown[0].text.find("删除被拒绝(错误代码 5)"), std::string::npos);
  DeleteRunValue(HKEY_LOCAL_MACHINE, refused);
}

}  // namespace
