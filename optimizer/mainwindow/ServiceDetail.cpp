/*
 * Builds the detail pane of one row from three sources: the row's own columns, the service manager
 * and the knowledge base. ShowServiceDetail opens the service, queries it in steps that each
 * report their own failure and carry on, closes it, and then opens the dependency through the same
 * manager to learn its display name. The path verdict is a plain search for names in the lowered
 * path and asks the manager nothing.
 */
#include "mainwindow/ServiceDetail.h"

#include "mainwindow/ServiceList.h"
#include "service/ServiceTexts.h"

#include <optional>

namespace {

// Tested in this order; the first hit decides.
const char* const kSafeNames[] = {
    "svchost",  "adobe",   "apache",  "alg",     "dllhost",  "clipsrv",  "dxdebug", "dfssvc",
    "msdtc",    "services", "ntfrs",  "lsass",   "imapi",    "cisvc",    "ismserv", "llssrv",
    "dmadmin",  "mdm",     "mysql",   "mnmsrvc", "netdde",   "ose",      "smlogsvc", "spoolsv",
    "sessmgr",  "locator", "rsopprov", "scard",  "tlntsvr",  "tssdis",   "ups",     "vmware",
    "vmnet",    "vmnat",   "vds",     "varpc",   "vssvc",    "wmiapsrv", "msiexec", "wdfmgr",
};
// Adding or dropping a name means changing this count as well.
static_assert(sizeof kSafeNames / sizeof kSafeNames[0] == 40, "forty safe names");
// Names in both tables have to be in lower case, as they are looked for in a lowered path.
const char* const kSuspiciousNames[] = {"irjit", "rundll32"};

constexpr char kVerdictSafe[] = "安全";
constexpr char kVerdictSuspicious[] = "严重警告 (此服务为非正常服务,有可能是木马或病毒!)";
constexpr char kVerdictUnknown[] = "未知";
constexpr char kTreeItemMark[] = "◇ ";

// Lowers the ASCII letters of a code page 936 text, leaving the second
// byte of every double-byte character alone (it may lie in the ASCII
// letter range).
std::string LoweredPath(const std::string& strPath) {
  std::string strLowered = strPath;
  for (std::size_t i = 0; i < strLowered.size(); ++i) {
    const auto c = static_cast<unsigned char>(strLowered[i]);
    // A lead byte takes the next byte with it: B0 41 42 becomes B0 41 62, because 41 is the second
    // half of a character while 42 is a plain B. A lead byte at the very end just ends the loop.
    if (c >= 0x81 && c <= 0xFE) {
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      strLowered[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return strLowered;
}

bool ContainsAny(const std::string& strText, const char* const* ppNames, std::size_t nNames) {
  for (std::size_t i = 0; i < nNames; ++i) {
    if (strText.find(ppNames[i]) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

const char* SecurityVerdict(const std::string& strExecutablePath) {
  const std::string strLowered = LoweredPath(strExecutablePath);
  if (ContainsAny(strLowered, kSafeNames, std::size(kSafeNames))) return kVerdictSafe;
  if (ContainsAny(strLowered, kSuspiciousNames, std::size(kSuspiciousNames))) {
    return kVerdictSuspicious;
  }
  return kVerdictUnknown;
}

std::string DetailPanelText(const std::string& strDescription, const std::string& strGroup,
                            const std::string& strAccount, const std::string& strAdvice) {
  return "★服务描述:\n\n  " + strDescription + "\n\n★启动组:" +
         (strGroup.empty() ? std::string("无") : strGroup) + "\n\n★登录类型:" +
         LogonTypeName(strAccount) + "\n\n\n★补充:\n\n  " + strAdvice;
}

std::string DetailPathText(const std::string& strExecutablePath) {
  return "★文件路径:\n\n  " + strExecutablePath + "\n\n★安全等级:" +
         SecurityVerdict(strExecutablePath) + "\n  ";
}

ServiceDetail servicelist::ShowServiceDetail(int nSelectedItem, CServiceSlot& slot,
                                             const IServiceRows& rows, IServiceWindow& window,
                                             const CKnowledgeSource& knowledge) {
  CServiceSlotGuard guard(slot);
  CServiceManager& manager = guard.Manager();
  // The texts are copied before the first call that may report a failure, since a message box runs
  // the window's messages and the rows may change under it.
  const std::string strName = rows.Text(nSelectedItem, kColServiceName);
  const std::string strStateText = rows.Text(nSelectedItem, kColState);
  const std::string strTypeText = rows.Text(nSelectedItem, kColStartType);

  ServiceDetail detail;
  const int nOpen = manager.OpenServiceByName(strName, kAccessDetail);
  const bool bOpened = nOpen == 0;
  // A service deleted by another program is dropped by the next refresh;
  // telling the user its name no longer exists would end the program.
  if (!bOpened && nOpen != ERROR_SERVICE_DOES_NOT_EXIST) window.ReportServiceError(nOpen);

  // Turns a code into a yes or no, reporting it on the way, so that a query can stand directly in
  // a condition.
  auto report = [&window](int nCode) {
    if (nCode) window.ReportServiceError(nCode);
    return nCode == 0;
  };
  ServiceState state;
  // Without an open service the query is skipped, and state is read further down only when bStatus
  // is true.
  const bool bStatus = bOpened && report(manager.QueryStatus(&state));
  window.SetControlState(bStatus
                             ? ControlStateFor(strStateText, strTypeText, state.controlsAccepted)
                             : kControlNone);

  std::string strDescription;
  ServiceConfig config;
  std::vector<ServiceEntry> dependents;
  if (bOpened) {
    report(manager.QueryDescription(&strDescription));
    report(manager.QueryConfig(&config));
  }
  // Stays empty when the configuration was not read, and then no dependency is shown.
  std::string strDependency = config.dependency;

  std::string strAdvice;
  // Looked up by name alone, so the advice and the deletion mark do not depend on the open.
  // Without a record deleteAllowed keeps its default of true.
  if (const std::optional<ServiceAdviceRecord> record = FindServiceAdvice(strName, knowledge)) {
    strAdvice = record->AdviceText();
    detail.deleteAllowed = !record->IsProtected();
  }
  detail.panelText =
      DetailPanelText(strDescription, config.loadOrderGroup, config.accountName, strAdvice);
  detail.detailText = DetailPathText(config.binaryPath);

  // Has to come before CloseService, as the dependents are asked of the service that is open now.
  if (bOpened) {
    report(manager.EnumerateDependents(&dependents));
    for (const ServiceEntry& dependent : dependents) {
      detail.dependents.push_back(kTreeItemMark + dependent.displayName);
    }
  }
  // Called whether or not the open succeeded; the manager is then used again for the dependency.
  manager.CloseService();

  // A one-character dependency is not shown. A dependency that cannot be
  // opened (a load-order group, "+name") keeps its raw name, unreported.
  if (strDependency.size() > 1) {
    // For a dependency on "RpcSs" whose display name is "Remote Procedure Call (RPC)", the tree
    // shows the longer name. If the configuration query fails, that is reported and "RpcSs" stays.
    if (manager.OpenServiceByName(strDependency, kAccessRead) == 0) {
      ServiceConfig dependency;
      // A service without a display name keeps its service name.
      if (report(manager.QueryConfig(&dependency)) && !dependency.displayName.empty()) {
        strDependency = dependency.displayName;
      }
    }
    manager.CloseService();
    detail.dependsOn.push_back(kTreeItemMark + strDependency);
  }
  return detail;
}
