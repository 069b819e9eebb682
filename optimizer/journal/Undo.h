// Taking a change set back: each service it changed gets its start type of
// before again, but only where it still has the type the set gave it; a
// service changed again since is left alone and named. The undo is itself
// a change set, so it can be taken back too. Deletions cannot be undone.
#pragma once

#include "journal/JournaledChange.h"

#include <functional>
#include <string>
#include <vector>

enum class UndoVerdict {
  Restore,       // still at the set's type: gets its type of before back
  ChangedAgain,  // "已被再次更改": left alone
  Gone,          // no longer installed
  Unreadable,    // its start type cannot be read now: left alone
  NotChanged,    // the set did not change it (same type, failed, skipped)
  Deleted,       // deleted by the set: cannot be undone
};

struct UndoStep {
  std::string serviceName;
  DWORD setStartType = 0;      // what the set gave it
  DWORD restoreStartType = 0;  // what it had before the set
  DWORD currentStartType = 0;  // what it has now (when read)
  int code = 0;                // why it could not be read
  UndoVerdict verdict = UndoVerdict::NotChanged;
};

// A service's start type now: code 0 and the type, or the failure's code
// (ERROR_SERVICE_DOES_NOT_EXIST when it is gone).
struct CurrentStartType {
  int code = 0;
  DWORD startType = 0;
};
using CurrentStartTypeReader = std::function<CurrentStartType(const std::string& serviceName)>;

// What an undo of set does, service by service in the set's order; current
// is asked only for services the set changed.
std::vector<UndoStep> PlanUndo(const ChangeSet& set, const CurrentStartTypeReader& current);

// How the history names a verdict ("将恢复", "已被再次更改", ...).
const char* UndoVerdictText(UndoVerdict verdict);

// The start type of a service now, read through manager.
CurrentStartType ReadCurrentStartType(CServiceManager& manager, const std::string& serviceName);

struct UndoResult {
  bool bDone = false;   // false: nothing was changed; error says why
  std::string error;
  std::vector<UndoStep> steps;
  ChangeSet undoSet;    // the set written for the undo; number 0 when none was
  std::string outcomeError;  // the outcomes could not be written into it
  int restored = 0;     // services given back their type
  int failed = 0;       // services whose change failed
};

// Takes set number back on machine (empty: this computer). The restoring
// changes go to observer as well. A dry run reads and plans and changes
// nothing. Refused: a set that is missing or not ours, a set of another
// machine, a set of deletions only.
UndoResult UndoChangeSet(int number, CServiceManager& manager, CChangeJournal& journal,
                         const std::string& source, bool bDryRun, IStartTypeObserver& observer,
                         const std::string& machine = std::string());

// The source text of an undo of set number, given the text of what asked
// for it ("命令行", "更改记录").
std::string UndoSourceText(const std::string& from, int number);
