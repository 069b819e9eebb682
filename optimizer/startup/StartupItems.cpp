#include "startup/StartupItems.h"

#include <algorithm>

const char kRunKeyPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kStartupTitle[] = "系统启动项优化";
const char kStartupCaption[] = "提示";

namespace {

const char kCurrentUser[] = "HKEY_CURRENT_USER";
const char kLocalMachine[] = "HKEY_LOCAL_MACHINE";
// Registry value names are at most 16383 characters.
const DWORD kLongestValueName = 16384;
// Rounds of growing a buffer for a value that keeps growing.
const int kReadRounds = 8;

// The data of a value as text: up to its first NUL byte.
std::string DataText(const std::vector<BYTE>& data, DWORD cbData) {
  const char* pText = reinterpret_cast<const char*>(data.data());
  size_t nSize = std::min<size_t>(cbData, data.size());
  return std::string(pText, std::find(pText, pText + nSize, '\0'));
}

// Reads value dwIndex again after it outgrew the buffers: its name first,
// then its data by name, each buffer grown until the answer fits.
LONG ReadGrownValue(IRunRegistry& registry, HKEY hKey, DWORD dwIndex, std::vector<char>& name,
                    std::vector<BYTE>& data, RunEntry& entry) {
  LONG lResult = ERROR_MORE_DATA;
  DWORD cchName = 0;
  for (int nRound = 0; nRound < kReadRounds && lResult == ERROR_MORE_DATA; ++nRound) {
    cchName = static_cast<DWORD>(name.size());
    lResult = registry.RegEnumValueA(hKey, dwIndex, name.data(), &cchName, nullptr, nullptr,
                                     nullptr, nullptr);
    if (lResult == ERROR_MORE_DATA) name.resize(std::max<size_t>(name.size() * 2, kLongestValueName));
  }
  if (lResult != ERROR_SUCCESS) return lResult;
  entry.strName.assign(name.data(), cchName);

  lResult = ERROR_MORE_DATA;
  for (int nRound = 0; nRound < kReadRounds && lResult == ERROR_MORE_DATA; ++nRound) {
    std::fill(data.begin(), data.end(), 0);
    DWORD cbData = static_cast<DWORD>(data.size() - 1);
    lResult = registry.RegQueryValueExA(hKey, entry.strName.c_str(), nullptr, nullptr,
                                        data.data(), &cbData);
    if (lResult == ERROR_SUCCESS) entry.strCommand = DataText(data, cbData);
    if (lResult == ERROR_MORE_DATA) data.resize(std::max<size_t>(cbData, data.size()) * 2);
  }
  return lResult;
}

HKEY RootOfLocation(const std::string& strLocation, std::string& strKeyPath) {
  size_t nSlash = strLocation.find('\\');
  if (nSlash == std::string::npos) return nullptr;
  strKeyPath = strLocation.substr(nSlash + 1);
  std::string strRoot = strLocation.substr(0, nSlash);
  if (strRoot == kCurrentUser) return HKEY_CURRENT_USER;
  if (strRoot == kLocalMachine) return HKEY_LOCAL_MACHINE;
  return nullptr;
}

std::string CodeText(LONG lCode) { return "(错误代码 " + std::to_string(lCode) + ")"; }

}  // namespace

std::string RunKeyLocation(HKEY hRoot) {
  if (hRoot == HKEY_CURRENT_USER) return std::string(kCurrentUser) + "\\" + kRunKeyPath;
  if (hRoot == HKEY_LOCAL_MACHINE) return std::string(kLocalMachine) + "\\" + kRunKeyPath;
  return std::string();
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
  if (registry.RegQueryInfoKeyA(hKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, &cchLongestName, &cbLongestData, nullptr,
                                nullptr) != ERROR_SUCCESS) {
    registry.RegCloseKey(hKey);
    return entries;
  }
  std::vector<char> name(static_cast<size_t>(cchLongestName) + 1);
  // One byte more than any value holds, so that the text always ends.
  std::vector<BYTE> data(static_cast<size_t>(cbLongestData) + 1);
  for (DWORD dwIndex = 0;; ++dwIndex) {
    std::fill(data.begin(), data.end(), 0);
    DWORD cchName = static_cast<DWORD>(name.size());
    DWORD cbData = static_cast<DWORD>(data.size() - 1);
    LONG lResult = registry.RegEnumValueA(hKey, dwIndex, name.data(), &cchName, nullptr, nullptr,
                                          data.data(), &cbData);
    if (lResult == ERROR_NO_MORE_ITEMS) break;
    RunEntry entry;
    if (lResult == ERROR_SUCCESS) {
      entry.strName.assign(name.data(), cchName);
      entry.strCommand = DataText(data, cbData);
    } else if (lResult == ERROR_MORE_DATA) {
      lResult = ReadGrownValue(registry, hKey, dwIndex, name, data, entry);
      // Gone or still growing after every round: the value is left out.
      if (lResult != ERROR_SUCCESS) continue;
    } else {
      break;
    }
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
  size_t nEnd = strCommand.find(".exe");
  if (nEnd == std::string::npos) nEnd = strCommand.find(".dll");
  if (nEnd == std::string::npos) return std::string();
  std::string strPath = strCommand.substr(0, nEnd + 4);
  size_t nDrive = strPath.find(":\\");
  if (nDrive != std::string::npos && nDrive > 0) strPath.erase(0, nDrive - 1);
  return strPath;
}

std::string RunEntryDetail(const std::string& strName, const std::string& strCommand,
                           const std::string& strLocation) {
  return "\n项目名称：" + strName + "\n\n执行命令：" + strCommand + "\n\n注册表位置：" +
         strLocation;
}

RunDeleteOutcome DeleteRunEntry(IRunRegistry& registry, const std::string& strLocation,
                                const std::string& strName) {
  std::string strKeyPath;
  HKEY hRoot = RootOfLocation(strLocation, strKeyPath);
  if (!hRoot) return {RunDeleteResult::kUnknownRoot, 0};
  HKEY hKey = nullptr;
  LONG lResult = registry.RegOpenKeyExA(hRoot, strKeyPath.c_str(), 0, KEY_SET_VALUE, &hKey);
  if (lResult != ERROR_SUCCESS) return {RunDeleteResult::kKeyNotWritable, lResult};
  lResult = registry.RegDeleteValueA(hKey, strName.c_str());
  registry.RegCloseKey(hKey);
  if (lResult == ERROR_SUCCESS) return {RunDeleteResult::kDeleted, 0};
  if (lResult == ERROR_FILE_NOT_FOUND) return {RunDeleteResult::kAlreadyGone, 0};
  return {RunDeleteResult::kDeleteRefused, lResult};
}

int DeleteTickedRunEntries(IRunRegistry& registry, IStartupRows& rows, IMessageBoxApi& messages) {
  int nRemoved = 0;
  std::vector<std::string> kept;  // bottom-up
  for (int nRow = rows.Count() - 1; nRow >= 0; --nRow) {
    if (!rows.IsTicked(nRow)) continue;
    const std::string strName = rows.Text(nRow, kRunColumnName);
    const std::string strLocation = rows.Text(nRow, kRunColumnLocation);
    RunDeleteOutcome outcome = DeleteRunEntry(registry, strLocation, strName);
    std::string strWhy;
    switch (outcome.result) {
      case RunDeleteResult::kDeleted:
      case RunDeleteResult::kAlreadyGone:
        rows.Remove(nRow);
        ++nRemoved;
        continue;
      case RunDeleteResult::kUnknownRoot:
        strWhy = "注册表位置无法识别";
        break;
      case RunDeleteResult::kKeyNotWritable:
        strWhy = "无法修改该注册表项，可能需要管理员权限" + CodeText(outcome.lCode);
        break;
      case RunDeleteResult::kDeleteRefused:
        strWhy = "删除被拒绝" + CodeText(outcome.lCode);
        break;
    }
    kept.push_back((strName.empty() ? std::string("(默认)") : strName) + "（" + strLocation +
                   "）：" + strWhy);
  }
  if (!kept.empty()) {
    std::string strText = "以下启动项未能删除，仍保留在列表中：\n";
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) strText += "\n" + *it;
    messages.MessageBoxA(nullptr, strText.c_str(), kStartupCaption, MB_OK | MB_ICONEXCLAMATION);
  }
  return nRemoved;
}
