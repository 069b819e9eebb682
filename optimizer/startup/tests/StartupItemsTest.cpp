// The startup items over an in-memory registry: both Run keys, values that
// grow while they are read, names that the ANSI calls would turn into other
// names, the icon path of a command, the detail text, and the delete of
// ticked rows by each value's exact name.
#include "startup/StartupItems.h"

#include "framework/testing/FakeMessageBox.h"
#include "startup/testing/FakeRunRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const HKEY kUser = HKEY_CURRENT_USER;
const HKEY kMachine = HKEY_LOCAL_MACHINE;
const std::string kUserLocation = "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kMachineLocation =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// A name with a NUL inside, which the ANSI calls shorten to its twin "Tray".
const RunValueName kHiddenName(L"Tray\0hidden", 11);
// Korean "Hangul", which code page 936 lacks: shown "??", as a real value
// named "??" is.
const RunValueName kHangulName = L"\xD55C\xAE00";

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
  const RunEntry& Entry(int nRow) const override { return rows[nRow].entry; }
  bool IsTicked(int nRow) const override { return rows[nRow].ticked; }
  void Remove(int nRow) override {
    removed.push_back(rows[nRow].entry.valueName);
    rows.erase(rows.begin() + nRow);
  }
  std::vector<RunValueName> Names() const {
    std::vector<RunValueName> names;
    for (const Row& row : rows) names.push_back(row.entry.valueName);
    return names;
  }
  void Tick(const RunValueName& name) {
    for (Row& row : rows) {
      if (row.entry.valueName == name) row.ticked = true;
    }
  }

  std::vector<Row> rows;
  std::vector<RunValueName> removed;
};

std::vector<std::string> ShownNames(const std::vector<RunEntry>& entries) {
  std::vector<std::string> names;
  for (const RunEntry& entry : entries) names.push_back(entry.strName);
  return names;
}

using Names = std::vector<RunValueName>;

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
      // A file on another machine is not looked up: that would reach it.
      {"\\\\host\\share\\agent.exe /q", ""},
      {"\"\\\\host\\share\\agent.exe\" /q", ""},
      {" //host/share/agent.exe", ""},
      {"\\/host\\share\\agent.exe", ""},
      {"\\\\?\\UNC\\host\\share\\agent.exe", ""},
      {"file://host/share/agent.exe", ""},
      // A local path in the long form, and a local loader of a remote file.
      {"\\\\?\\C:\\Tools\\agent.exe", "C:\\Tools\\agent.exe"},
      {"rundll32.exe \\\\host\\share\\hook.dll,Run", "rundll32.exe"},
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
  registry.SetString(kMachine, kRunKeyPath, L"Antivirus", L"C:\\av\\av.exe /tray");
  registry.SetString(kMachine, kRunKeyPath, L"", L"C:\\default.exe");
  registry.SetString(kUser, kRunKeyPath, L"Chat", L"\"C:\\chat\\chat.exe\" -min");
  registry.SetString(kUser, kRunKeyPath, L"\x8F93\x5165\x6CD5", L"C:\\ime\\ime.exe", REG_EXPAND_SZ);
  // A command with a NUL inside shows up to that character.
  registry.SetString(kUser, kRunKeyPath, L"Cut", RunValueName(L"a.exe\0b", 7));

  std::vector<RunEntry> entries = LoadAllRunEntries(registry);
  ASSERT_EQ(ShownNames(entries), (std::vector<std::string>{"Chat", "输入法", "Cut", "Antivirus", ""}));
  EXPECT_EQ(entries[0].strCommand, "\"C:\\chat\\chat.exe\" -min");
  EXPECT_EQ(entries[0].strLocation, kUserLocation);
  EXPECT_EQ(entries[0].hRoot, kUser);
  EXPECT_EQ(entries[1].strCommand, "C:\\ime\\ime.exe");
  EXPECT_EQ(entries[2].strCommand, "a.exe");
  EXPECT_EQ(entries[3].strLocation, kMachineLocation);
  EXPECT_EQ(entries[3].hRoot, kMachine);
  EXPECT_EQ(entries[4].strCommand, "C:\\default.exe");
  EXPECT_EQ(entries[4].valueName, RunValueName());
  EXPECT_EQ(registry.OpenHandleCount(), 0u);
}

// Each row keeps the value's exact name; what is shown marks a NUL and
// cannot show what code page 936 lacks. A value that holds no text shows
// its type, not its bytes.
TEST(LoadRunEntries, KeepsExactNamesAndShowsWhatIsNoText) {
  CFakeRunRegistry registry;
  const std::string commandBytes("C\0:\0\\\0x\0.\0e\0x\0e\0\0\0", 18);
  const struct {
    RunValueName name;
    DWORD type;
    std::string data;
    std::string shownName;
    std::string shownCommand;
  } cases[] = {
      {L"Tray", REG_SZ, "", "Tray", "tray.exe"},
      {kHiddenName, REG_SZ, "", "Tray\\0hidden", "hidden.exe"},
      {L"??", REG_SZ, "", "??", "twin.exe"},
      {kHangulName, REG_SZ, "", "??", "hangul.exe"},
      {L"Long" + RunValueName(1100, L'x'), REG_SZ, "", "Long" + std::string(1100, 'x'), "long.exe"},
      {L"Binary", REG_BINARY, commandBytes, "Binary", "(非字符串值: REG_BINARY)"},
      {L"Number", REG_DWORD, std::string("\x01\0\0\0", 4), "Number", "(非字符串值: REG_DWORD)"},
      {L"List", REG_MULTI_SZ, commandBytes + std::string(2, '\0'), "List", "(非字符串值: REG_MULTI_SZ)"},
      {L"Odd", 0x20, "", "Odd", "(非字符串值: 类型 32)"},
  };
  for (const auto& c : cases) {
    if (c.type == REG_SZ) {
      const std::string& shown = c.shownCommand;
      registry.SetString(kUser, kRunKeyPath, c.name, RunValueName(shown.begin(), shown.end()));
    } else {
      registry.SetValue(kUser, kRunKeyPath, c.name, c.type, c.data);
    }
  }
  const std::vector<RunEntry> entries = LoadRunEntries(registry, kUser);
  ASSERT_EQ(entries.size(), sizeof cases / sizeof cases[0]);
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(cases[i].shownName.substr(0, 16));
    EXPECT_EQ(entries[i].valueName, cases[i].name);
    EXPECT_EQ(entries[i].dwType, cases[i].type);
    EXPECT_EQ(entries[i].strName, cases[i].shownName);
    EXPECT_EQ(entries[i].strCommand, cases[i].shownCommand);
    EXPECT_EQ(entries[i].IsCommand(), cases[i].type == REG_SZ);
  }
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
      registry.SetString(kMachine, kRunKeyPath, L"Antivirus", L"av.exe");
      CFakeRunRegistry::Key* key = registry.FindKey(kMachine, kRunKeyPath);
      key->readable = c.readable;
      key->infoFails = c.infoFails;
    }
    registry.SetString(kUser, kRunKeyPath, L"Chat", L"chat.exe");
    EXPECT_EQ(ShownNames(LoadAllRunEntries(registry)), std::vector<std::string>{"Chat"}) << c.what;
    EXPECT_EQ(registry.OpenHandleCount(), 0u) << c.what;
  }
}

TEST(LoadRunEntries, AValueThatGrewAfterTheKeyWasMeasuredIsReadWhole) {
  CFakeRunRegistry registry;
  registry.SetString(kUser, kRunKeyPath, L"Short", L"a.exe");
  registry.SetString(kUser, kRunKeyPath, L"Grows", L"b.exe");
  registry.SetString(kUser, kRunKeyPath, L"After", L"c.exe");
  const std::string grown = "\"C:\\Program Files\\A much longer folder\\b.exe\" /with /switches";
  registry.GrowAfterMeasure(kUser, kRunKeyPath, L"Grows", RunValueName(grown.begin(), grown.end()));

  std::vector<RunEntry> entries = LoadRunEntries(registry, kUser);
  ASSERT_EQ(ShownNames(entries), (std::vector<std::string>{"Short", "Grows", "After"}));
  EXPECT_EQ(entries[1].strCommand, grown);
  EXPECT_EQ(entries[2].strCommand, "c.exe");
  EXPECT_EQ(registry.OpenHandleCount(), 0u);
}

// Ticking one of two values that show alike deletes exactly that one: a
// name with a NUL inside goes by its counted name, a name code page 936
// lacks by its own characters.
TEST(DeleteTickedRunEntries, DeletesExactlyTheTickedValueBesideItsTwin) {
  const struct {
    const char* what;
    RunValueName ticked;
    RunValueName twin;
    const char* call;
  } cases[] = {
      {"NUL inside", kHiddenName, L"Tray", "NtDeleteValueKey"},
      {"its twin", L"Tray", kHiddenName, "RegDeleteValueW"},
      {"outside code page 936", kHangulName, L"??", "RegDeleteValueW"},
      {"the twin of that", L"??", kHangulName, "RegDeleteValueW"},
      {"longer than a list's text", L"Long" + RunValueName(1100, L'x'), L"Long" + RunValueName(1019, L'x'),
       "RegDeleteValueW"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CFakeRunRegistry registry;
    registry.SetString(kUser, kRunKeyPath, c.twin, L"twin.exe");
    registry.SetString(kUser, kRunKeyPath, c.ticked, L"ticked.exe");
    VectorRows rows(LoadAllRunEntries(registry));
    rows.Tick(c.ticked);
    CFakeMessageBox messages;

    const RunDeleteCounts counts = DeleteTickedRunEntries(registry, rows, messages);

    EXPECT_EQ(counts.nDeleted, 1);
    EXPECT_EQ(rows.removed, Names{c.ticked});
    EXPECT_EQ(rows.Names(), Names{c.twin});
    EXPECT_EQ(registry.FindValue(kUser, kRunKeyPath, c.ticked), nullptr);
    EXPECT_NE(registry.FindValue(kUser, kRunKeyPath, c.twin), nullptr);
    EXPECT_EQ(std::count(registry.Calls().begin(), registry.Calls().end(), c.call), 1);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(registry.OpenHandleCount(), 0u);
  }
}

TEST(DeleteTickedRunEntries, DeletesFromTheBottomAndKeepsWhatCouldNotBeDeleted) {
  CFakeRunRegistry registry;
  for (const wchar_t* name : {L"Chat", L"Stubborn", L"Keep", L""}) {
    registry.SetString(kUser, kRunKeyPath, name, RunValueName(name) + L".exe");
  }
  registry.SetString(kMachine, kRunKeyPath, L"Antivirus", L"av.exe");
  registry.SetString(kMachine, kRunKeyPath, L"Vanished", L"v.exe");
  VectorRows rows(LoadAllRunEntries(registry));
  for (const wchar_t* name : {L"Chat", L"Stubborn", L"", L"Antivirus", L"Vanished"}) rows.Tick(name);
  // The machine's key is not writable for this user, one value refuses to go,
  // and another program removed one meanwhile.
  registry.FindKey(kUser, kRunKeyPath)->refusedDeletes[L"Stubborn"] = ERROR_CANTWRITE;
  registry.FindKey(kMachine, kRunKeyPath)->values.pop_back();
  registry.FindKey(kMachine, kRunKeyPath)->writable = false;
  CFakeMessageBox messages;

  // "Vanished" could not even be reached: the machine's key is not writable.
  const RunDeleteCounts counts = DeleteTickedRunEntries(registry, rows, messages);
  EXPECT_EQ(counts.nDeleted, 2);
  EXPECT_EQ(counts.nKept, 3);
  EXPECT_EQ(rows.removed, (Names{L"", L"Chat"}));
  EXPECT_EQ(rows.Names(), (Names{L"Stubborn", L"Keep", L"Antivirus", L"Vanished"}));
  EXPECT_EQ(registry.FindValue(kUser, kRunKeyPath, L""), nullptr);
  EXPECT_EQ(registry.FindValue(kUser, kRunKeyPath, L"Chat"), nullptr);
  EXPECT_NE(registry.FindValue(kUser, kRunKeyPath, L"Stubborn"), nullptr);
  EXPECT_NE(registry.FindValue(kMachine, kRunKeyPath, L"Antivirus"), nullptr);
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

// A value another program removed meanwhile leaves the list, and the
// message says so: nothing is counted as deleted that was not.
TEST(DeleteTickedRunEntries, ValuesGoneMeanwhileAreReportedAsGone) {
  CFakeRunRegistry registry;
  registry.SetString(kUser, kRunKeyPath, L"Gone", L"g.exe");
  registry.SetString(kUser, kRunKeyPath, kHiddenName, L"h.exe");
  registry.SetString(kUser, kRunKeyPath, L"Other", L"o.exe");
  registry.SetString(kUser, kRunKeyPath, L"Refused", L"r.exe");
  VectorRows rows(LoadAllRunEntries(registry));
  for (const RunValueName& name : {RunValueName(L"Gone"), kHiddenName, RunValueName(L"Refused")}) {
    rows.Tick(name);
  }
  auto& values = registry.FindKey(kUser, kRunKeyPath)->values;
  values.erase(values.begin(), values.begin() + 2);
  registry.FindKey(kUser, kRunKeyPath)->refusedDeletes[L"Refused"] = ERROR_ACCESS_DENIED;
  CFakeMessageBox messages;

  const RunDeleteCounts counts = DeleteTickedRunEntries(registry, rows, messages);

  EXPECT_EQ(counts.nDeleted, 0);
  EXPECT_EQ(counts.nGone, 2);
  EXPECT_EQ(counts.nKept, 1);
  EXPECT_EQ(rows.Names(), (Names{L"Other", L"Refused"}));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text,
            "以下启动项未能删除，仍保留在列表中：\n"
            "\nRefused（" + kUserLocation + "）：删除被拒绝(错误代码 5)"
            "\n\n以下启动项已不存在（可能已被其他程序删除），已从列表中移除：\n"
            "\nGone（" + kUserLocation + "）"
            "\nTray\\0hidden（" + kUserLocation + "）");

  // Nothing ticked, or nothing listed: nothing happens.
  messages.shown.clear();
  rows.rows[1].ticked = false;
  EXPECT_EQ(DeleteTickedRunEntries(registry, rows, messages).nDeleted, 0);
  VectorRows none({});
  EXPECT_EQ(DeleteTickedRunEntries(registry, none, messages).nDeleted, 0);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_NE(registry.FindValue(kUser, kRunKeyPath, L"Other"), nullptr);
}

}  // namespace
