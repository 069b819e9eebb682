#include "mainwindow/ServiceList.h"

#include "mainwindow/ServiceFailurePass.h"
#include "service/ServiceTexts.h"

#include <cstdio>
#include <vector>

namespace {

// The start type of a service whose configuration could not be read: no
// category keeps it, and it shows as "未知".
constexpr DWORD kUnknownStartType = 0xFFFFFFFFu;

struct CategoryRow {
  int nCategory;
  const char* pszName;
};

constexpr CategoryRow kCategoryNames[] = {
    {1000, "全部系统"},   {1001, "已启动系统"}, {1002, "已暂停系统"},   {1003, "已停止系统"},
    {1004, "自动系统"},   {1005, "手动系统"},   {1006, "已禁用系统"},   {1007, "本地系统"},
    {1008, "本地"},       {1009, "网络"},       {1010, "全部驱动"},     {1011, "已启动驱动"},
    {1012, "已暂停驱动"}, {1013, "已停止驱动"}, {1014, "自动驱动"},     {1015, "手动驱动"},
    {1016, "已禁用驱动"}, {1017, "系统加载驱动"}, {1018, "引导加载驱动"},
};

// Writes a refreshed row. Only what was read is compared; the icon follows
// the start type, and a row that changed gets its icon and both texts again.
void RewriteIfChanged(IServiceRows& rows, int nRow, const char* pszState, bool bStartTypeRead,
                      DWORD dwStartType) {
  const std::string strType = bStartTypeRead ? StartTypeName(dwStartType) : "";
  const bool bStateChanged = pszState && rows.Text(nRow, kColState) != pszState;
  const bool bTypeChanged = bStartTypeRead && rows.Text(nRow, kColStartType) != strType;
  if (!bStateChanged && !bTypeChanged) return;
  if (bStartTypeRead) rows.SetIcon(nRow, StartTypeIcon(dwStartType));
  if (pszState) rows.SetText(nRow, kColState, pszState);
  if (bStartTypeRead) rows.SetText(nRow, kColStartType, strType);
}

}  // namespace

std::optional<CommandEnabling> CommandsEnabledBy(int nControlState) {
  switch (nControlState) {
    case kControlNone: return CommandEnabling{false, false, false};
    case kControlStopOnly: return CommandEnabling{false, false, true};
    case kControlPauseStop: return CommandEnabling{false, true, true};
    case kControlStart: return CommandEnabling{true, false, false};
    case kControlContinueStop: return CommandEnabling{true, false, true};
    default: return std::nullopt;
  }
}

int ControlStateFor(const std::string& strStateText, const std::string& strStartTypeText,
                    DWORD dwControlsAccepted) {
  if (strStateText == StateName(SERVICE_RUNNING)) {
    if (dwControlsAccepted & SERVICE_ACCEPT_PAUSE_CONTINUE) return kControlPauseStop;
    if (!(dwControlsAccepted & SERVICE_ACCEPT_STOP)) return kControlNone;
    return kControlStopOnly;
  }
  if (strStateText == StateName(SERVICE_PAUSED)) return kControlContinueStop;
  if (strStateText.empty() && strStartTypeText != StartTypeName(SERVICE_DISABLED)) {
    return kControlStart;
  }
  return kControlNone;
}

bool IsServiceCategory(int nCategory) {
  return nCategory >= kCategoryAllServices && nCategory <= kCategoryBootStartDrivers;
}

DWORD CategoryServiceType(int nCategory) {
  if (!IsServiceCategory(nCategory)) return 0;
  return nCategory < kCategoryAllDrivers ? kListSystemServices : kListDrivers;
}

std::string CategoryName(int nCategory) {
  for (const CategoryRow& row : kCategoryNames) {
    if (row.nCategory == nCategory) return row.pszName;
  }
  return std::string();
}

bool CategoryKeeps(int nCategory, DWORD dwCurrentState, DWORD dwStartType,
                   const std::string& strLogonText) {
  switch (nCategory) {
    case kCategoryAllServices:
    case kCategoryAllDrivers: return true;
    case kCategoryRunningServices:
    case kCategoryRunningDrivers: return dwCurrentState == SERVICE_RUNNING;
    case kCategoryPausedServices:
    case kCategoryPausedDrivers: return dwCurrentState == SERVICE_PAUSED;
    case kCategoryStoppedServices:
    case kCategoryStoppedDrivers: return dwCurrentState == SERVICE_STOPPED;
    case kCategoryAutoServices:
    case kCategoryAutoDrivers: return dwStartType == SERVICE_AUTO_START;
    case kCategoryManualServices:
    case kCategoryManualDrivers: return dwStartType == SERVICE_DEMAND_START;
    case kCategoryDisabledServices:
    case kCategoryDisabledDrivers: return dwStartType == SERVICE_DISABLED;
    case kCategoryLocalSystem: return strLogonText == LogonTypeName("LocalSystem");
    case kCategoryLocalService: return strLogonText == LogonTypeName("LocalService");
    case kCategoryNetworkService: return strLogonText == LogonTypeName("NetworkService");
    case kCategorySystemStartDrivers: return dwStartType == SERVICE_SYSTEM_START;
    case kCategoryBootStartDrivers: return dwStartType == SERVICE_BOOT_START;
    default: return false;
  }
}

std::string CountLine(int nRows, int nCategory) {
  const std::string strName = CategoryName(nCategory);
  char szLine[128];
  std::snprintf(szLine, sizeof szLine, "共有%d项%s服务", nRows, strName.c_str());
  return szLine;
}

int CompareByDisplayName(const std::string& strLeft, const std::string& strRight) {
  const std::size_t nCommon = std::min(strLeft.size(), strRight.size());
  for (std::size_t i = 0; i < nCommon; ++i) {
    const auto cLeft = static_cast<unsigned char>(strLeft[i]);
    const auto cRight = static_cast<unsigned char>(strRight[i]);
    if (cLeft != cRight) return cLeft < cRight ? -1 : 1;
  }
  if (strLeft.size() == strRight.size()) return 0;
  return strLeft.size() < strRight.size() ? -1 : 1;
}

bool FillServiceList(int nCategory, CServiceSlot& slot, IServiceRows& rows,
                     IServiceWindow& window, std::string* pCountLine) {
  const DWORD dwType = CategoryServiceType(nCategory);
  if (dwType == 0) return false;
  CServiceSlotGuard guard(slot);
  CServiceManager& manager = guard.Manager();
  rows.DeleteAll();
  // A fill tells every failure it meets; the refresh then tells none of
  // them again while they keep repeating.
  slot.ForgetAllFailures();

  std::vector<ServiceEntry> entries;
  if (const int nCode = manager.EnumerateServices(dwType, &entries)) {
    window.ReportServiceError(nCode);
  }
  int nInserted = 0;
  for (const ServiceEntry& entry : entries) {
    const int nOpen = manager.OpenServiceByName(entry.serviceName, kAccessRead);
    // Deleted since the enumeration by another program: not listed.
    if (nOpen == ERROR_SERVICE_DOES_NOT_EXIST) continue;
    CServiceFailurePass failures(window);
    DWORD dwState = entry.status.dwCurrentState;
    DWORD dwStartType = kUnknownStartType;
    std::string strGroup, strAccount;
    if (failures.Add(nOpen)) {
      failures.Add(manager.QueryStatus(&dwState, nullptr));
      failures.Add(
          manager.QueryConfig(&dwStartType, nullptr, nullptr, nullptr, &strGroup, &strAccount));
    }
    manager.CloseService();
    slot.RememberFailures(entry.serviceName, failures.Seen());

    const std::string strLogon = LogonTypeName(strAccount);
    if (!CategoryKeeps(nCategory, dwState, dwStartType, strLogon)) continue;
    rows.Insert(nInserted, entry.displayName, StartTypeIcon(dwStartType));
    rows.SetText(nInserted, kColServiceName, entry.serviceName);
    rows.SetText(nInserted, kColState, StateName(dwState));
    rows.SetText(nInserted, kColStartType, StartTypeName(dwStartType));
    rows.SetText(nInserted, kColGroup, strGroup);
    rows.SetText(nInserted, kColLogon, strLogon);
    ++nInserted;
  }
  rows.SortByDisplayName();
  if (pCountLine) *pCountLine = CountLine(rows.Count(), nCategory);
  return true;
}

bool RefreshRows(CServiceSlot& slot, IServiceRows& rows, IServiceWindow& window,
                 int& nSelectedItem) {
  if (slot.IsBusy()) return false;
  CServiceSlotGuard guard(slot);
  CServiceManager& manager = guard.Manager();
  bool bSelectedQueried = false;
  DWORD dwSelectedControls = 0;
  for (int nRow = 0; nRow < rows.Count();) {
    const std::string strName = rows.Text(nRow, kColServiceName);
    const int nOpen = manager.OpenServiceByName(strName, kAccessRead);
    if (nOpen == ERROR_SERVICE_DOES_NOT_EXIST) {
      // Deleted by another program: the row goes, without a message.
      slot.RememberFailures(strName, {});
      rows.Delete(nRow);
      if (nSelectedItem == nRow) {
        nSelectedItem = -1;
        window.SetControlState(kControlNone);
      } else if (nSelectedItem > nRow) {
        --nSelectedItem;
      }
      continue;
    }
    CServiceFailurePass failures(window, slot.ReportedFailures(strName));
    if (failures.Add(nOpen)) {
      DWORD dwState = 0, dwControls = 0, dwStartType = 0;
      const bool bStatus = failures.Add(manager.QueryStatus(&dwState, &dwControls));
      const bool bConfig = failures.Add(
          manager.QueryConfig(&dwStartType, nullptr, nullptr, nullptr, nullptr, nullptr));
      if (bStatus && nRow == nSelectedItem) {
        bSelectedQueried = true;
        dwSelectedControls = dwControls;
      }
      RewriteIfChanged(rows, nRow, bStatus ? StateName(dwState) : nullptr, bConfig,
                       dwStartType);
    }
    manager.CloseService();
    slot.RememberFailures(strName, failures.Seen());
    ++nRow;
  }
  if (nSelectedItem >= 0 && nSelectedItem < rows.Count()) {
    // The accepted controls of the selected row come from its status query
    // of this same tick.
    window.SetControlState(bSelectedQueried
                               ? ControlStateFor(rows.Text(nSelectedItem, kColState),
                                                 rows.Text(nSelectedItem, kColStartType),
                                                 dwSelectedControls)
                               : kControlNone);
  }
  return true;
}
