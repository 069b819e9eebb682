// A recorded change for tests: each named service set to its start type as
// one change set, the way the program's change paths do it.
#pragma once

#include "journal/JournaledChange.h"

#include <string>
#include <utility>
#include <vector>

using StartTypeChanges = std::vector<std::pair<std::string, DWORD>>;

// The set's number; 0 when it could not be written (nothing is changed then).
inline int RecordedChange(CServiceManager& manager, CChangeJournal& journal, const std::string& source,
                          const StartTypeChanges& changes, IStartTypeObserver* observer = nullptr) {
  CChangePlan plan;
  for (const auto& [name, type] : changes) plan.Read(manager, name, type);
  IStartTypeObserver ignore;
  CJournaledChange change(journal, observer ? *observer : ignore);
  if (!change.Begin(plan, source)) return 0;
  CStartTypeApplier applier(manager, StartTypeApplyOptions());
  for (const auto& [name, type] : changes) change.OnOutcome(applier.Apply(name, type));
  change.Finish();
  return change.Set().number;
}
