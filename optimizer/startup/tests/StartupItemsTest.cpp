// The startup items over an in-memory registry: both Run keys, values that
// grow while they are read, the icon path of a command, the detail text,
// and the delete of ticked rows with the rows whose deletion failed kept.
#include "startup/StartupItems.h"

#include "framework/testing/FakeMessageBox.h"
#include "startup/testing/FakeRunRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const HKEY kUser = HKEY_CURRENT_USER;
const HKEY kMachine = HKEY_LOCAL_MACHINE;
const std::string kUserLocation = "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kMachineLocation =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// The list rows as a vector.
class VectorRows : public IStartupRows {
 public:
  struct Row {
    RunEntry entry;
    bool ticked;
  };
  explicit VectorRows(const std::vector<RunEntry>& entries) {
    for (const RunEntry& entry : entries) rows.push_back({entry, false});
  }
  int Count() const override { return static_cast<int>(rows.size()); }
  std::string Text(int nRow, int nColumn) const override {
    const RunEntry& entry = rows[nRow].entry;
    return nColumn == kRunColumnName ? entry.strName
           : nColumn == kRunColumnCommand ? entry.strCommand
                                          : entry.strLocation;
  }
  bool IsTicked(int nRow) const override { return rows[nRow].ticked; }
  void Remove(int nRow) override {
    removed.push_back(rows[nRow].entry.strName);
    rows.erase(rows.begin() + nRow);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Row& row : rows) names.push_back(row.entry.strName);
    return names;
  }
  void Tick(const std::string& name) {
    for (Row& row : rows) {
      if (row.entry.strName == name) row.ticked = true;
    }
  }

  std::vector<Row> rows;
  std::vector<std::string> removed;
};

std::vector<std::string> NamesOf(const std::vector<RunEntry>& entries) {
  std::vector<std::string> names;
  for (const RunEntry& entry : entries) names.push_back(entry.strName);
  return names;
}

TEST(RunIconPath, TakesTheProgramFileOutOfTheCommand) {
  const struct {
    const char* command;
    const char* path;
  } cases[] = {
      {"\"C:\\Program Files\\Tray\\tray.exe\" /background -q",
       "C:\\Program Files\\Tray\\tray.exe"},
      {"C:\\WINDOWS\\system32\\rundll32.exe C:\\WINDOWS\\system32\\shell.dll,Start",
       "C:\\WINDOWS\\system32\\rundll32.exe"},
      {"rundll32.exe helper.dll,Run", "rundll32.exe"},
      {"C:\\Tools\\hook.dll", "C:\\Tools\\hook.dll"},
      {"\"D:\\Apps\\widget.dll\",Entry", "D:\\Apps\\widget.dll"},
      // Capital letters are not found: the row gets the title icon.
      {"C:\\PROGRA~1\\AGENT\\AGENT.EXE /min", ""},
      {"C:\\WINDOWS\\RUNDLL32.EXE C:\\WINDOWS\\HOOK.dll,Run", "C:\\WINDOWS\\RUNDLL32.EXE C:\\WINDOWS\\HOOK.dll"},
      {"notepad readme.txt", ""},
      {"", ""},
      {":\\odd.exe", ":\\odd.exe"},
      {"\"C:\\a.exe\" D:\\b.exe", "C:\\a.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(RunIconPath(c.command), c.path) << c.command;
}

TEST(RunEntryDetail, LabelsNameCommandAndLocation) {
  EXPECT_EQ(RunEntryDetail("Tray", "tray.exe /q", kUserLocation),
            "\n项目名称：Tray\n\n执行命令：tray.exe /q\n\n注册表位置：" + kUserLocation);
  EXPECT_EQ(RunEntryDetail("", "", ""), "\n项目名称：\n\n执行命令：\n\n注册表位置：");
}

TEST(LoadRunEntries, ListsTheCurrentUserFirstWithEveryValueAsText) {
  CFakeRunRegistry registry;
  registry.SetString(kMachine, kRunKeyPath, "Antivirus", "C:\\av\\av.exe /tray");
  registry.SetString(kMachine, kRunKeyPath, "", "C:\\default.exe");
  registry.SetString(kUser, kRunKeyPath, "Chat", "\"C:\\chat\\chat.exe\" -min");
  registry.SetString(kUser, kRunKeyPath, "输入法", "C:\\ime\\ime.exe", REG_EXPAND_SZ);
  // A command with a NUL inside shows up to that byte.
  registry.AddKey(kUser, kRunKeyPath).values.push_back({"Cut", REG_SZ, std::string("a.exe\0b", 7)});

  std::vector<RunEntry> entries = LoadAllRunEntries(registry);
  ASSERT_EQ(NamesOf(entries), (std::vector<std::string>{"Chat", "输入法", "Cut", "Antivirus", ""}));
  EXPECT_EQ(entries[0].strCommand, "\"C:\\chat\\chat.exe\" -min");
  EXPECT_EQ(entries[0].strLocation, kUserLocation);
  EXPECT_EQ(entries[2].strCommand, "a.exe");
  EXPECT_EQ(entries[3].strLocation, kMachineLocation);
  EXPECT_EQ(entries[4].strCommand, "C:\\default.exe");
  EXPECT_EQ(registry.OpenHandleCount(), 0u);
}

TEST(LoadRunEntries, AKeyThatCannotBeReadGivesNoRows) {
  const struct {
    const char* what;
    bool create, readable, infoFails;
  } cases[] = {{"missing", false, true, false},
               {"not readable", true, false, false},
               {"not measurable", true, true, true}};
  for (const auto& c : cases) {
    CFakeRunRegistry registry;
    if (c.create) {
      registry.SetString(kMachine, kRunKeyPath, "Antivirus", "av.exe");
      CFakeRunRegistry::Key* key = registry.FindKey(kMachine, kRunKeyPath);
      key->readable = c.readable;
      key->infoFails = c.infoFails;
    }
    registry.SetString(kUser, kRunKeyPath, "Chat", "chat.exe");
    EXPECT_EQ(NamesOf(LoadAllRunEntries(registry)), std::vector<std::string>{"Chat"}) << c.what;
    EXPECT_EQ(registry.OpenHandleCount(), 0u) << c.what;
  }
}

TEST(LoadRunEntries, AValueThatGrewAfterTheKeyWasMeasuredIsReadWhole) {
  CFakeRunRegistry registry;
  registry.SetString(kUser, kRunKeyPath, "Short", "a.exe");
  registry.SetString(kUser, kRunKeyPath, "Grows", "b.exe");
  registry.SetString(kUser, kRunKeyPath, "After", "c.exe");
  const std::string grown = "\"C:\\Program Files\\A much longer folder\\b.exe\" /with /switches";
  registry.GrowAfterMeasure(kUser, kRunKeyPath, "Grows", grown + std::string(1, '\0'));

  std::vector<RunEntry> entries = LoadRunEntries(registry, kUser);
  ASSERT_EQ(NamesOf(entries), (std::vector<std::string>{"Short", "Grows", "After"}));
  EXPECT_EQ(entries[1].strCommand, grown);
  EXPECT_EQ(entries[2].strCommand, "c.exe");
  EXPECT_EQ(registry.OpenHandleCount(), 0u);
}

TEST(DeleteTickedRunEntries, DeletesFromTheBottomAndKeepsWhatCouldNotBeDeleted) {
  CFakeRunRegistry registry;
  for (const char* name : {"Chat", "Stubborn", "Keep", ""}) {
    registry.SetString(kUser, kRunKeyPath, name, std::string(name) + ".exe");
  }
  registry.SetString(kMachine, kRunKeyPath, "Antivirus", "av.exe");
  registry.SetString(kMachine, kRunKeyPath, "Vanished", "v.exe");
  VectorRows rows(LoadAllRunEntries(registry));
  for (const char* name : {"Chat", "Stubborn", "", "Antivirus", "Vanished"}) rows.Tick(name);
  // The machine's key is not writable for this user, one value refuses to go,
  // and another program removed one meanwhile.
  registry.FindKey(kUser, kRunKeyPath)->refusedDeletes["Stubborn"] = ERROR_CANTWRITE;
  registry.FindKey(kMachine, kRunKeyPath)->values.pop_back();
  registry.FindKey(kMachine, kRunKeyPath)->writable = false;
  CFakeMessageBox messages;

  // "Vanished" could not even be reached: the machine's key is not writable.
  EXPECT_EQ(DeleteTickedRunEntries(registry, rows, messages), 2);
  EXPECT_EQ(rows.removed, (std::vector<std::string>{"", "Chat"}));
  EXPECT_EQ(rows.Names(), (std::vector<std::string>{"Stubborn", "Keep", "Antivirus", "Vanished"}));
  EXPECT_EQ(registry.FindValue(kUser, kRunKeyPath, ""), nullptr);
  EXPECT_EQ(registry.FindValue(kUser, kRunKeyPath, "Chat"), nullptr);
  EXPECT_NE(registry.FindValue(kUser, kRunKeyPath, "Stubborn"), nullptr);
  EXPECT_NE(registry.FindValue(kMachine, kRunKeyPath, "Antivirus"), nullptr);
  EXPECT_EQ(registry.OpenHandleCount(), 0u);

  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, "提示");
  EXPECT_EQ(messages.shown[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  EXPECT_EQ(messages.shown[0].text,
            "以下启动项未能删除，仍保留在列表中：\n"
            "\nStubborn（" + kUserLocation + "）：删除被拒绝(错误代码 1013)"
            "\nAntivirus（" + kMachineLocation + "）：无法修改该注册表项，可能需要管理员权限(错误代码 5)"
            "\nVanished（" + kMachineLocation + "）：无法修改该注册表项，可能需要管理员权限(错误代码 5)");
}

TEST(DeleteTickedRunEntries, ValuesGoneMeanwhileLeaveTheListWithoutAMessage) {
  CFakeRunRegistry registry;
  registry.SetString(kUser, kRunKeyPath, "Gone", "g.exe");
  registry.SetString(kUser, kRunKeyPath, "Other", "o.exe");
  VectorRows rows(LoadAllRunEntries(registry));
  rows.Tick("Gone");
  registry.FindKey(kUser, kRunKeyPath)->values.erase(
      registry.FindKey(kUser, kRunKeyPath)->values.begin());
  CFakeMessageBox messages;
  EXPECT_EQ(DeleteTickedRunEntries(registry, rows, messages), 1);
  EXPECT_EQ(rows.Names(), std::vector<std::string>{"Other"});
  EXPECT_TRUE(messages.shown.empty());

  // Nothing ticked, or nothing listed: nothing happens.
  EXPECT_EQ(DeleteTickedRunEntries(registry, rows, messages), 0);
  VectorRows none({});
  EXPECT_EQ(DeleteTickedRunEntries(registry, none, messages), 0);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_NE(registry.FindValue(kUser, kRunKeyPath, "Other"), nullptr);
}

}  // namespace
