/*
 * Reads the values of the Run keys into entries and deletes the ticked ones through the registry
 * interface. Loading opens a key, measures it, enumerates it and converts each name and its data
 * to display text; the exact UTF-16 name is kept beside that text because the delete goes by it.
 * DeleteTickedRunEntries walks the rows, has DeleteRunEntry open the key and delete one value at a
 * time, and gathers what went wrong into one message. Once a key is open, loading and deleting
 * close it on every return path.
 */
#include "startup/StartupItems.h"

#include <algorithm>

const char kRunKeyPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kStartupTitle[] = "系统启动项优化";

namespace {

const char kCurrentUser[] = "HKEY_CURRENT_USER";
const char kLocalMachine[] = "HKEY_LOCAL_MACHINE";
// Registry value names are at most 16383 characters.
const DWORD kLongestValueName = 16384;
// Rounds of growing the buffers for a value that keeps growing.
const int kReadRounds = 8;

// Code page 936 text of UTF-16 text, characters it lacks as "?".
std::string AnsiText(IRunRegistry& registry, const WCHAR* pText, size_t nCount) {
  // WideCharToMultiByte fails on a length of 0, so empty text ends here. The first call below only
  // measures and the second converts; with an explicit length, NUL characters are converted like
  // others and no terminator is added.
  if (nCount == 0) return std::string();
  const int nWide = static_cast<int>(nCount);
  int nBytes = registry.WideCharToMultiByte(CP_ACP, 0, pText, nWide, nullptr, 0, nullptr, nullptr);
  if (nBytes <= 0) return std::string();
  std::string strText(static_cast<size_t>(nBytes), '\0');
  nBytes = registry.WideCharToMultiByte(CP_ACP, 0, pText, nWide, &strText[0], nBytes, nullptr, nullptr);
  strText.resize(nBytes > 0 ? static_cast<size_t>(nBytes) : 0);
  return strText;
}

// The name as the list shows it: a NUL character, which would end the
// list's text there, written as "\0".
std::string ShownName(IRunRegistry& registry, const RunValueName& name) {
  const std::string strText = AnsiText(registry, name.data(), name.size());
  std::string strShown;
  // Going byte by byte works because no trail byte of a double-byte character is 0. The three
  // characters a, NUL, b come out as the four characters "a\0b".
  for (char c : strText) {
    if (c == '\0') {
      strShown += "\\0";
    } else {
      strShown += c;
    }
  }
  return strShown;
}

// A string value's data up to its first NUL; another type's name.
std::string ShownData(IRunRegistry& registry, DWORD dwType, const std::vector<BYTE>& data,
                      DWORD cbData) {
  if (dwType != REG_SZ && dwType != REG_EXPAND_SZ) return RunValueTypeText(dwType);
  // Registry data need not have an even length or a terminating NUL. Seven bytes give three
  // characters, the odd byte being dropped, and when no NUL is found the text runs to the end.
  std::vector<WCHAR> text(std::min<size_t>(cbData, data.size()) / sizeof(WCHAR));
  std::copy_n(data.data(), text.size() * sizeof(WCHAR), reinterpret_cast<BYTE*>(text.data()));
  const auto end = std::find(text.begin(), text.end(), WCHAR(0));
  return AnsiText(registry, text.data(), static_cast<size_t>(end - text.begin()));
}

bool HasNul(const RunValueName& name) { return name.find(WCHAR(0)) != RunValueName::npos; }

}  // namespace

std::string RunKeyLocation(HKEY hRoot) {
  if (hRoot == HKEY_CURRENT_USER) return std::string(kCurrentUser) + "\\" + kRunKeyPath;
  if (hRoot == HKEY_LOCAL_MACHINE) return std::string(kLocalMachine) + "\\" + kRunKeyPath;
  return std::string();
}

std::string RunValueTypeText(DWORD dwType) {
  // The index is the registry's type number, from REG_NONE at 0 to REG_QWORD at 11, so the order
  // must stay. Type 12 lies past the table and shows as "类型 12".
  static const char* const kTypeNames[] = {
      "REG_NONE",      "REG_SZ",   "REG_EXPAND_SZ",     "REG_BINARY",
      "REG_DWORD",     "REG_DWORD_BIG_ENDIAN",          "REG_LINK",
      "REG_MULTI_SZ",  "REG_RESOURCE_LIST",             "REG_FULL_RESOURCE_DESCRIPTOR",
      "REG_RESOURCE_REQUIREMENTS_LIST",                 "REG_QWORD"};
  const std::string strType = dwType < sizeof kTypeNames / sizeof kTypeNames[0]
                                  ? kTypeNames[dwType]
                                  : "类型 " + std::to_string(dwType);
  return "(非字符串值: " + strType + ")";
}

std::vector<RunEntry> LoadRunEntries(IRunRegistry& registry, HKEY hRoot) {
  std::vector<RunEntry> entries;
  const std::string strLocation = RunKeyLocation(hRoot);
  HKEY hKey = nullptr;
  if (registry.RegOpenKeyExA(hRoot, kRunKeyPath, 0, KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS) {
    return entries;
  }
  DWORD cchLongestName = 0;
  DWORD cbLongestData = 0;
  if (registry.RegQueryInfoKeyW(hKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, &cchLongestName, &cbLongestData, nullptr,
                                nullptr) != ERROR_SUCCESS) {
    registry.RegCloseKey(hKey);
    return entries;
  }
  // The measured name length leaves out the terminating NUL, hence one more character. The extra
  // bytes keep the data buffer from being empty when the key has no data.
  std::vector<WCHAR> name(static_cast<size_t>(cchLongestName) + 1);
  std::vector<BYTE> data(static_cast<size_t>(cbLongestData) + sizeof(WCHAR));
  for (DWORD dwIndex = 0;; ++dwIndex) {
    LONG lResult = ERROR_MORE_DATA;
    DWORD cchName = 0, cbData = 0, dwType = REG_NONE;
    // A value that outgrew the buffers since the key was measured is read
    // again with buffers of the size it asks for.
    for (int nRound = 0; nRound < kReadRounds && lResult == ERROR_MORE_DATA; ++nRound) {
      // Each call overwrites both sizes with what it found, so they are set anew every round.
      cchName = static_cast<DWORD>(name.size());
      cbData = static_cast<DWORD>(data.size());
      lResult = registry.RegEnumValueW(hKey, dwIndex, name.data(), &cchName, nullptr, &dwType,
                                       data.data(), &cbData);
      if (lResult == ERROR_MORE_DATA) {
        // The error does not tell which buffer was too small, so both are dealt with. The name
        // buffer goes straight to the longest size; 100 data bytes with 150 asked for become
        // max(200, 152) = 200.
        name.resize(std::max<size_t>(name.size(), kLongestValueName));
        data.resize(std::max<size_t>(data.size() * 2, static_cast<size_t>(cbData) + sizeof(WCHAR)));
      }
    }
    if (lResult == ERROR_NO_MORE_ITEMS) break;
    // Still growing after every round: the value is left out.
    if (lResult == ERROR_MORE_DATA) continue;
    // Any other error ends the listing, and the entries read so far are still returned.
    if (lResult != ERROR_SUCCESS) break;
    RunEntry entry;
    entry.hRoot = hRoot;
    entry.valueName.assign(name.data(), std::min<size_t>(cchName, name.size()));
    entry.dwType = dwType;
    entry.strName = ShownName(registry, entry.valueName);
    entry.strCommand = ShownData(registry, dwType, data, cbData);
    entry.strLocation = strLocation;
    entries.push_back(std::move(entry));
  }
  registry.RegCloseKey(hKey);
  return entries;
}

std::vector<RunEntry> LoadAllRunEntries(IRunRegistry& registry) {
  std::vector<RunEntry> entries = LoadRunEntries(registry, HKEY_CURRENT_USER);
  std::vector<RunEntry> machine = LoadRunEntries(registry, HKEY_LOCAL_MACHINE);
  entries.insert(entries.end(), machine.begin(), machine.end());
  return entries;
}

std::string RunIconPath(const std::string& strCommand) {
  // ".exe" wins even when a ".dll" follows: "rundll32.exe x.dll" gives "rundll32.exe".
  size_t nEnd = strCommand.find(".exe");
  if (nEnd == std::string::npos) nEnd = strCommand.find(".dll");
  if (nEnd == std::string::npos) return std::string();
  std::string strPath = strCommand.substr(0, nEnd + 4);
  size_t nDrive = strPath.find(":\\");
  // The cut keeps the drive letter, one character before the colon, and the test for nDrive > 0
  // keeps nDrive - 1 from wrapping. An opening quote before C:\a.exe puts the colon at 2, so one
  // character is erased. This runs before the UNC test, so \\?\C:\a.exe becomes C:\a.exe and is
  // kept.
  if (nDrive != std::string::npos && nDrive > 0) strPath.erase(0, nDrive - 1);
  // The shell would ask the machine a UNC path or a URL names for the file
  // (on Windows with the user's credentials, and waiting long for one that
  // does not answer).
  const size_t nStart = strPath.find_first_not_of("\" \t");
  const auto IsSlash = [&strPath](size_t n) {
    return n < strPath.size() && (strPath[n] == '\\' || strPath[n] == '/');
  };
  if (nStart != std::string::npos && IsSlash(nStart) && IsSlash(nStart + 1)) return std::string();
  if (strPath.find("://") != std::string::npos) return std::string();
  return strPath;
}

std::string RunEntryDetail(const std::string& strName, const std::string& strCommand,
                           const std::string& strLocation) {
  return "\n项目名称：" + strName + "\n\n执行命令：" + strCommand + "\n\n注册表位置：" +
         strLocation;
}

RunDeleteOutcome DeleteRunEntry(IRunRegistry& registry, const RunEntry& entry) {
  HKEY hKey = nullptr;
  LONG lResult = registry.RegOpenKeyExA(entry.hRoot, kRunKeyPath, 0, KEY_SET_VALUE, &hKey);
  if (lResult != ERROR_SUCCESS) return {RunDeleteResult::kKeyNotWritable, lResult};
  if (HasNul(entry.valueName)) {
    RunValueName name = entry.valueName;
    UNICODE_STRING counted;
    // Length counts bytes. The longest name, 16383 characters, makes 32766 bytes, which fits a
    // USHORT.
    counted.Length = static_cast<USHORT>(name.size() * sizeof(WCHAR));
    counted.MaximumLength = counted.Length;
    counted.Buffer = &name[0];
    const NTSTATUS status = registry.NtDeleteValueKey(hKey, &counted);
    registry.RegCloseKey(hKey);
    if (status == 0) return {RunDeleteResult::kDeleted, 0};
    if (status == kStatusObjectNameNotFound) return {RunDeleteResult::kAlreadyGone, 0};
    return {RunDeleteResult::kDeleteRefused, status};
  }
  lResult = registry.RegDeleteValueW(hKey, entry.valueName.c_str());
  registry.RegCloseKey(hKey);
  if (lResult == ERROR_SUCCESS) return {RunDeleteResult::kDeleted, 0};
  if (lResult == ERROR_FILE_NOT_FOUND) return {RunDeleteResult::kAlreadyGone, 0};
  return {RunDeleteResult::kDeleteRefused, lResult};
}

namespace {

std::string CodeText(LONG lCode) {
  // ntdll's status codes read best in hexadecimal.
  if (lCode < 0) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string strHex;
    // Eight digits, highest first: kStatusProcedureNotFound comes out as 0xC000007A, while a
    // positive code such as 5 stays decimal below.
    for (int nShift = 28; nShift >= 0; nShift -= 4) {
      strHex += kDigits[(static_cast<DWORD>(lCode) >> nShift) & 0xF];
    }
    return "(错误代码 0x" + strHex + ")";
  }
  return "(错误代码 " + std::to_string(lCode) + ")";
}

std::string EntryText(const RunEntry& entry) {
  // The test is on the exact name, since the shown one is also empty when its conversion fails.
  return (entry.valueName.empty() ? std::string("(默认)") : entry.strName) + "（" +
         entry.strLocation + "）";
}

}  // namespace

RunDeleteCounts DeleteTickedRunEntries(IRunRegistry& registry, IStartupRows& rows,
                                       IMessageBoxApi& messages) {
  RunDeleteCounts counts;
  std::vector<std::string> kept, gone;  // bottom-up
  // From last to first, removing a row shifts only rows already handled: with rows 1 and 3 ticked,
  // removing 3 leaves row 1 where it was.
  for (int nRow = rows.Count() - 1; nRow >= 0; --nRow) {
    if (!rows.IsTicked(nRow)) continue;
    const RunEntry entry = rows.Entry(nRow);
    const RunDeleteOutcome outcome = DeleteRunEntry(registry, entry);
    switch (outcome.result) {
      case RunDeleteResult::kDeleted:
        ++counts.nDeleted;
        rows.Remove(nRow);
        break;
      case RunDeleteResult::kAlreadyGone:
        ++counts.nGone;
        gone.push_back(EntryText(entry));
        rows.Remove(nRow);
        break;
      case RunDeleteResult::kKeyNotWritable:
        ++counts.nKept;
        kept.push_back(EntryText(entry) + "：无法修改该注册表项，可能需要管理员权限" +
                       CodeText(outcome.lCode));
        break;
      case RunDeleteResult::kDeleteRefused:
        ++counts.nKept;
        kept.push_back(EntryText(entry) + "：删除被拒绝" + CodeText(outcome.lCode));
        break;
    }
  }
  std::string strText;
  if (!kept.empty()) {
    strText = "以下启动项未能删除，仍保留在列表中：\n";
    // The texts were collected bottom-up, so reading them in reverse gives the order of the list.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) strText += "\n" + *it;
  }
  if (!gone.empty()) {
    if (!strText.empty()) strText += "\n\n";
    strText += "以下启动项已不存在（可能已被其他程序删除），已从列表中移除：\n";
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) strText += "\n" + *it;
  }
  // When every ticked row was deleted, or none was ticked, no message appears.
  if (!strText.empty()) {
    ShowNotice(messages, strText);
  }
  return counts;
}
