#include "knowledge/StartTypeApply.h"

void ApplyServiceStartType(CServiceManager& manager, const std::string& serviceName,
                           DWORD startType, const StartTypeApplyOptions& options,
                           IStartTypeObserver& observer) {
  const bool readOld = options.readOldStartTypes || options.dryRun;
  DWORD access = options.dryRun ? kAccessRead : kAccessChangeStartType;
  if (readOld) access |= SERVICE_QUERY_CONFIG;
  if (int code = manager.OpenServiceByName(serviceName, access)) {
    observer.OnServiceSkipped(serviceName, code);
    return;
  }
  StartTypeResult result;
  result.serviceName = serviceName;
  result.newStartType = startType;
  if (readOld &&
      manager.QueryConfig(&result.oldStartType, nullptr, nullptr, nullptr, nullptr, nullptr) != 0) {
    result.oldStartType = kStartTypeNotRead;
  }
  if (!options.dryRun) result.code = manager.SetStartType(startType);
  manager.CloseService();
  observer.OnStartTypeSet(result);
}

void ApplyProfile(CServiceManager& manager, int nProfile, IStartTypeObserver& observer,
                  const StartTypeApplyOptions& options, const CKnowledgeSource& source) {
  for (UINT nId = IDS_FIRST_SERVICE_ADVICE; nId <= IDS_LAST_SERVICE_ADVICE; ++nId) {
    ServiceAdviceRecord record;
    if (!ServiceAdviceRecord::Load(nId, record, source)) continue;
    ApplyServiceStartType(manager, record.ServiceName(), ProfileStartType(record, nProfile),
                          options, observer);
  }
}
