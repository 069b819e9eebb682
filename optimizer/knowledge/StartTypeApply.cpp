/*
 * Sets start types one service at a time and hands what became of each to an observer. The profile
 * walk loads records in id order, derives name and start type from each, and passes both to a
 * single applier that opens, optionally queries, changes and closes the service. That applier must
 * live for the whole run, because a dry run keeps its planned start types in it.
 */
#include "knowledge/StartTypeApply.h"

#include "service/ServiceTexts.h"

void StartTypeTally::Add(const StartTypeOutcome& outcome) {
  switch (outcome.kind) {
    case StartTypeOutcomeKind::kApplied: ++applied; break;
    case StartTypeOutcomeKind::kUnchanged: ++unchanged; break;
    case StartTypeOutcomeKind::kNotInstalled: ++notInstalled; break;
    case StartTypeOutcomeKind::kUnknownWord: ++unknownWord; break;
    case StartTypeOutcomeKind::kUnreadableLine: ++unreadableLine; break;
    case StartTypeOutcomeKind::kFailed: ++failed; break;
  }
}

StartTypeOutcome CStartTypeApplier::Apply(const std::string& serviceName, DWORD startType) {
  StartTypeOutcome outcome;
  outcome.serviceName = serviceName;
  outcome.newStartType = startType;
  // A dry run reads the old type even when readOldStartTypes is off, having nothing else to
  // compare with. When neither asks for it, oldStartType stays kStartTypeNotRead, which equals
  // none of the real start types, so skipUnchanged skips nothing.
  const bool readOld = m_options.readOldStartTypes || m_options.dryRun;
  DWORD access = m_options.dryRun ? kAccessRead : kAccessChangeStartType;
  if (readOld) access |= SERVICE_QUERY_CONFIG;
  if (int code = m_manager.OpenServiceByName(serviceName, access)) {
    outcome.kind = code == ERROR_SERVICE_DOES_NOT_EXIST ? StartTypeOutcomeKind::kNotInstalled
                                                        : StartTypeOutcomeKind::kFailed;
    outcome.code = code;
    return outcome;
  }
  if (readOld) {
    ServiceConfig config;
    // A failed query is no failure of the outcome: the old type counts as not read and the change
    // is still tried.
    outcome.oldStartType =
        m_manager.QueryConfig(&config) == 0 ? config.startType : kStartTypeNotRead;
  }
  if (m_options.dryRun) {
    // For a service at 3 named twice with 2, the first pass reports 3 to 2 as applied, the second
    // finds the planned 2 and reports unchanged.
    auto planned = m_dryRunTypes.find(LoweredName(serviceName));
    if (planned != m_dryRunTypes.end()) outcome.oldStartType = planned->second;
    if (outcome.oldStartType == startType) outcome.kind = StartTypeOutcomeKind::kUnchanged;
    m_dryRunTypes[LoweredName(serviceName)] = startType;
  } else if (m_options.skipUnchanged && outcome.oldStartType == startType) {
    outcome.kind = StartTypeOutcomeKind::kUnchanged;
  } else if (int code = m_manager.SetStartType(startType)) {
    outcome.kind = StartTypeOutcomeKind::kFailed;
    outcome.failedStep = StartTypeStep::kChange;
    outcome.code = code;
  }
  m_manager.CloseService();
  return outcome;
}

void apply::ApplyProfile(CServiceManager& manager, int nProfile, IStartTypeObserver& observer,
                         const StartTypeApplyOptions& options, const CKnowledgeSource& source) {
  CStartTypeApplier applier(manager, options);
  for (UINT nId = IDS_FIRST_SERVICE_ADVICE; nId <= IDS_LAST_SERVICE_ADVICE; ++nId) {
    if (!observer.KeepGoing()) return;
    ServiceAdviceRecord record;
    if (!ServiceAdviceRecord::Load(nId, record, source)) continue;
    observer.OnOutcome(applier.Apply(record.ServiceName(), ProfileStartType(record, nProfile)));
  }
}
