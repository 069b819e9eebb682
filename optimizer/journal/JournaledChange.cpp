/*
 * Keeps a journal record in step with start-type changes and service deletions. A dry run fills a
 * CChangePlan, CJournaledChange::Begin writes that plan as one set, OnOutcome notes what really
 * happened and passes it on, and Finish writes the set a second time with the outcomes. Begin has
 * to succeed before any service is touched, and Finish belongs after the last outcome. The set
 * held in memory links these calls: its number stays 0 while nothing is written, which turns
 * recording and Finish into no-ops. CJournaledDeletion follows the same write, act, rewrite order
 * for one service.
 */
#include "journal/JournaledChange.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// DWORD is unsigned, so the upper bound alone is enough; a value above it counts as a start type
// that could not be read.
bool Known(DWORD startType) { return startType <= kLargestStartType; }

}  // namespace

// Compares byte by byte and folds A to Z only, so "Spooler" equals "SPOOLER" while bytes of
// non-ASCII letters must match exactly.
bool SameServiceName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

void CChangePlan::OnOutcome(const StartTypeOutcome& outcome) {
  switch (outcome.kind) {
    case StartTypeOutcomeKind::kApplied:
      if (!Known(outcome.oldStartType)) {
        // The first unreadable service is kept for the message; one is enough for Begin to refuse
        // the whole plan.
        if (m_strUnreadable.empty()) m_strUnreadable = outcome.serviceName;
        return;
      }
      Add(outcome.serviceName, outcome.oldStartType, outcome.newStartType);
      return;
    // If a service planned as 3 to 4 is then reported unchanged at 3, its entry becomes 3 to 3
    // instead of keeping the outdated 4. A service without an entry is not added.
    case StartTypeOutcomeKind::kUnchanged:
      // Back at its type by a later line of the same run: still planned.
      for (ServiceChange& change : m_changes) {
        if (SameServiceName(change.serviceName, outcome.serviceName)) change.newStartType = outcome.newStartType;
      }
      return;
    default:
      return;
  }
}

void CChangePlan::Read(CServiceManager& manager, const std::string& serviceName, DWORD newStartType) {
  StartTypeApplyOptions dryRun;
  dryRun.dryRun = true;
  // The result takes the same path as a reported outcome, so the checks for unreadable types apply
  // here too.
  OnOutcome(CStartTypeApplier(manager, dryRun).Apply(serviceName, newStartType));
}

void CChangePlan::Add(const std::string& serviceName, DWORD oldStartType, DWORD newStartType) {
  // Applied in order, the last start type named for a service is the one it keeps.
  for (ServiceChange& change : m_changes) {
    // The old type of the first entry stays: 2 to 3 followed by 2 to 4 for the same name leaves
    // one entry, 2 to 4. An undo needs that first value.
    if (SameServiceName(change.serviceName, serviceName)) {
      change.newStartType = newStartType;
      return;
    }
  }
  ServiceChange change;
  change.serviceName = serviceName;
  change.oldStartType = oldStartType;
  change.newStartType = newStartType;
  m_changes.push_back(change);
}

std::string UnreadablePlanText(const CChangePlan& plan) {
  return "服务 " + plan.Unreadable() + " 的启动类型无法读取, 更改后将无法恢复。";
}

CJournaledChange::CJournaledChange(CChangeJournal& journal, IStartTypeObserver& next)
    : m_journal(journal), m_next(next) {}

bool CJournaledChange::Begin(const CChangePlan& plan, const std::string& source, int undoes,
                             const std::string& machine) {
  // Clearing the set first makes Written() speak for this call, even when the object was used
  // before.
  m_set = ChangeSet();
  m_strError.clear();
  if (!plan.Unreadable().empty()) {
    m_strError = UnreadablePlanText(plan);
    return false;
  }
  if (plan.Changes().empty()) return true;
  m_set.source = source;
  m_set.undoes = undoes;
  m_set.machine = machine;
  m_set.changes = plan.Changes();
  if (m_journal.Write(m_set)) return true;
  m_strError = m_journal.Error();
  // Drops the plan again so that Written() is false, and later outcomes are forwarded without
  // being recorded.
  m_set = ChangeSet();
  return false;
}

// The pointer leads into m_set.changes, so adding to that vector can invalidate it.
ServiceChange* CJournaledChange::Find(const std::string& serviceName) {
  for (ServiceChange& change : m_set.changes) {
    if (SameServiceName(change.serviceName, serviceName)) return &change;
  }
  return nullptr;
}

void CJournaledChange::OnOutcome(const StartTypeOutcome& outcome) {
  ServiceChange* change = Written() ? Find(outcome.serviceName) : nullptr;
  // A service the dry run did not see (installed since, or a file that
  // changed under it) is kept when its start type before is known.
  if (Written() && !change && outcome.kind == StartTypeOutcomeKind::kApplied && Known(outcome.oldStartType)) {
    // The new type is left out here because the kApplied case below fills it in.
    ServiceChange added;
    added.serviceName = outcome.serviceName;
    added.oldStartType = outcome.oldStartType;
    m_set.changes.push_back(added);
    change = &m_set.changes.back();
  }
  if (change) {
    change->code = outcome.code;
    switch (outcome.kind) {
      case StartTypeOutcomeKind::kApplied:
      case StartTypeOutcomeKind::kUnchanged:
        change->newStartType = outcome.newStartType;
        // Compared with the type the set started from, not with the outcome's own old type. A
        // service that goes 2 to 4 and back to 2 therefore ends as Unchanged.
        change->outcome = change->oldStartType == outcome.newStartType ? ChangeOutcome::Unchanged
                                                                        : ChangeOutcome::Changed;
        break;
      case StartTypeOutcomeKind::kFailed:
        change->outcome = ChangeOutcome::Failed;
        break;
      default:
        change->outcome = ChangeOutcome::Skipped;
        break;
    }
  }
  // Forwarded whether or not it was recorded, so next sees the full run even without a written
  // set.
  m_next.OnOutcome(outcome);
}

bool CJournaledChange::Finish() {
  if (!Written()) return true;
  for (ServiceChange& change : m_set.changes) {
    // PlanUndo treats NotRecorded as a change that may have been made, so services that were never
    // reached must not keep that mark.
    if (change.outcome == ChangeOutcome::NotRecorded) change.outcome = ChangeOutcome::Skipped;
  }
  if (m_journal.Rewrite(m_set)) return true;
  m_strError = m_journal.Error();
  return false;
}

// The service must already be open in manager; nothing is opened or closed here.
bool CJournaledDeletion::Begin(CServiceManager& manager, const std::string& serviceName, const std::string& source) {
  if (!m_journal) return true;
  DeletedService deleted;
  deleted.serviceName = serviceName;
  ServiceConfig config;
  if (const int code = manager.QueryConfig(&config)) {
    // The cast prints a negative code as its unsigned value, for example -1 as 4294967295.
    m_strError = "服务 " + serviceName + " 的配置无法读取(错误 " + std::to_string(static_cast<DWORD>(code)) +
                 "), 无法记录。";
    return false;
  }
  deleted.startType = config.startType;
  deleted.binaryPath = config.binaryPath;
  deleted.dependency = config.dependency;
  deleted.displayName = config.displayName;
  deleted.loadOrderGroup = config.loadOrderGroup;
  deleted.accountName = config.accountName;
  // Unlike a plan, a deletion is not stopped by a type out of range; the largest known one is
  // recorded instead.
  if (!Known(deleted.startType)) deleted.startType = kLargestStartType;
  m_set = ChangeSet();
  m_set.source = source;
  // Exactly one entry, which Finish relies on when it uses index 0.
  m_set.deletions = {deleted};
  if (m_journal->Write(m_set)) return true;
  m_strError = m_journal->Error();
  m_set = ChangeSet();
  return false;
}

bool CJournaledDeletion::Finish(int code) {
  // Without a written set the deletions list may be empty, so this test also guards the index
  // below.
  if (!m_journal || m_set.number == 0) return true;
  m_set.deletions[0].outcome = code ? ChangeOutcome::Failed : ChangeOutcome::Deleted;
  m_set.deletions[0].code = code;
  if (m_journal->Rewrite(m_set)) return true;
  m_strError = m_journal->Error();
  return false;
}
