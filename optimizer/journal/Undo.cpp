/*
 * Works out what taking a change set back would do, and does it. PlanUndo judges the recorded
 * services against their present start types, and UndoChangeSet turns the Restore verdicts into a
 * new plan. That plan runs through CJournaledChange, so the undo gets its own record before the
 * first service is touched. The refusals come first and leave bDone false.
 */
#include "journal/Undo.h"

#include "service/ServiceTexts.h"

std::vector<UndoStep> PlanUndo(const ChangeSet& set, const CurrentStartTypeReader& current) {
  std::vector<UndoStep> steps;
  for (const ServiceChange& change : set.changes) {
    UndoStep step;
    step.serviceName = change.serviceName;
    step.setStartType = change.newStartType;
    step.restoreStartType = change.oldStartType;
    // NotRecorded means the set was written but its outcomes were not, so the change may have
    // happened. For a planned 2 to 4, a service now at 4 is restored to 2, while one still at 2
    // gets ChangedAgain and is left alone.
    const bool changed = change.outcome == ChangeOutcome::Changed ||
                         (change.outcome == ChangeOutcome::NotRecorded && change.oldStartType != change.newStartType);
    if (changed) {
      const CurrentStartType now = current(change.serviceName);
      step.code = now.code;
      step.currentStartType = now.startType;
      // Tested before the general failure, because a missing service also has a nonzero code.
      if (now.code == ERROR_SERVICE_DOES_NOT_EXIST) {
        step.verdict = UndoVerdict::Gone;
      } else if (now.code != 0) {
        step.verdict = UndoVerdict::Unreadable;
      } else if (now.startType != change.newStartType) {
        step.verdict = UndoVerdict::ChangedAgain;
      } else {
        step.verdict = UndoVerdict::Restore;
      }
    }
    // Services the set did not change are listed too, with the default verdict NotChanged.
    steps.push_back(step);
  }
  for (const DeletedService& deleted : set.deletions) {
    UndoStep step;
    step.serviceName = deleted.serviceName;
    step.restoreStartType = deleted.startType;
    step.verdict = UndoVerdict::Deleted;
    steps.push_back(step);
  }
  return steps;
}

const char* UndoVerdictText(UndoVerdict verdict) {
  switch (verdict) {
    case UndoVerdict::Restore: return "将恢复";
    case UndoVerdict::ChangedAgain: return "已被再次更改";
    case UndoVerdict::Gone: return "服务已不存在";
    case UndoVerdict::Unreadable: return "启动类型无法读取";
    case UndoVerdict::Deleted: return "已删除, 无法撤销";
    // Leaves the switch for the text at the end, which also covers values outside the enum.
    case UndoVerdict::NotChanged: break;
  }
  return "未曾更改";
}

CurrentStartType ReadCurrentStartType(CServiceManager& manager, const std::string& serviceName) {
  CurrentStartType now;
  now.code = manager.OpenServiceByName(serviceName, kAccessRead);
  // Closes what was opened even when the query fails. With a nonzero code startType stays 0, so
  // check code first.
  if (now.code == 0) {
    ServiceConfig config;
    now.code = manager.QueryConfig(&config);
    if (now.code == 0) now.startType = config.startType;
    manager.CloseService();
  }
  return now;
}

std::string UndoSourceText(const std::string& from, int number) {
  return from + " 撤销更改 " + std::to_string(number);
}

UndoResult UndoChangeSet(int number, CServiceManager& manager, CChangeJournal& journal,
                         const std::string& source, bool bDryRun, IStartTypeObserver& observer,
                         const std::string& machine) {
  UndoResult result;
  ChangeSet set;
  if (!journal.Read(number, set)) {
    result.error = journal.Error();
    return result;
  }
  if (set.machine != machine) {
    result.error = "更改记录 " + std::to_string(number) + " 是计算机 " +
                   (set.machine.empty() ? std::string("本机") : set.machine) + " 的更改, 不能在这里撤销。";
    return result;
  }
  if (set.changes.empty()) {
    result.error = "更改记录 " + std::to_string(number) + " 是删除服务的记录, 删除的服务无法通过撤销恢复。";
    return result;
  }
  result.steps = PlanUndo(set, [&manager](const std::string& serviceName) {
    return ReadCurrentStartType(manager, serviceName);
  });
  // From here bDone means the undo was planned; it is also true for a dry run and when nothing
  // needs restoring.
  result.bDone = true;
  CChangePlan plan;
  for (const UndoStep& step : result.steps) {
    // The direction is reversed: a set that went 2 to 4 is planned as 4 to 2.
    if (step.verdict == UndoVerdict::Restore) plan.Add(step.serviceName, step.setStartType, step.restoreStartType);
  }
  if (bDryRun || plan.Changes().empty()) return result;

  CJournaledChange change(journal, observer);
  if (!change.Begin(plan, source, number, machine)) {
    result.bDone = false;
    result.error = change.Error();
    return result;
  }
  StartTypeApplyOptions readOld;
  readOld.readOldStartTypes = true;
  CStartTypeApplier applier(manager, readOld);
  for (const ServiceChange& restore : plan.Changes()) {
    // Services left over after a stop are marked skipped by Finish and count as failed below.
    if (!change.KeepGoing()) break;
    change.OnOutcome(applier.Apply(restore.serviceName, restore.newStartType));
  }
  // The services are already changed by now, so a failed write is reported separately and bDone
  // stays true.
  if (!change.Finish()) result.outcomeError = change.Error();
  result.undoSet = change.Set();
  for (const ServiceChange& restore : result.undoSet.changes) {
    // Unchanged counts as restored because the applier reported the service at a known type
    // without a failure.
    if (restore.outcome == ChangeOutcome::Changed || restore.outcome == ChangeOutcome::Unchanged) ++result.restored;
    if (restore.outcome == ChangeOutcome::Failed || restore.outcome == ChangeOutcome::Skipped) ++result.failed;
  }
  return result;
}
