/*
 * Carries out the window's service commands on rows of the list: control, start type change and
 * deletion. An accepted command takes the slot guard, opens the service named in its row, makes
 * the call and closes it again. After success the row shows its new text at once or is deleted.
 * After a failure the code is reported and FollowFailure reads the service again to correct or
 * delete the row, so a row index may be stale afterwards.
 */
#include "mainwindow/ServiceOperations.h"

#include "mainwindow/ServiceList.h"
#include "service/ServiceFailures.h"
#include "service/ServiceTexts.h"

namespace {

struct OperationRow {
  DWORD dwAccess;
  DWORD dwControl;  // 0: the start call
  const char* pszPendingText;
  int nControlState;
};

// Indexed by operation number - 1.
const OperationRow kOperations[] = {
    {kAccessStart, 0, StateName(SERVICE_START_PENDING), kControlStopOnly},
    {kAccessStop, SERVICE_CONTROL_STOP, StateName(SERVICE_STOP_PENDING), kControlStart},
    {kAccessPauseContinue, SERVICE_CONTROL_PAUSE, "正在暂停", kControlContinueStop},
    {kAccessPauseContinue, SERVICE_CONTROL_CONTINUE, "正在继续", kControlPauseStop},
};

bool IsSettableStartType(DWORD nStartType) {
  return nStartType == SERVICE_AUTO_START || nStartType == SERVICE_DEMAND_START ||
         nStartType == SERVICE_DISABLED;
}

// What became of a row after a failure: still listed, or removed because
// its service no longer exists.
enum class RowAfterFailure { kKept, kRemoved };

// The row of a service whose call failed with nCode (already reported):
// read again and rewritten where it differs, or removed when the service
// no longer exists. The control state follows for the selected row.
RowAfterFailure FollowFailure(int nCode, int nRow, bool bSelected, CServiceManager& manager,
                              IServiceRows& rows, IServiceWindow& window) {
  // The failed call may have left the service open with other access rights, so it is closed
  // before being reopened for reading.
  manager.CloseService();
  const int nOpen = nCode == ERROR_SERVICE_DOES_NOT_EXIST
                        ? nCode
                        : manager.OpenServiceByName(rows.Text(nRow, kColServiceName), kAccessRead);
  if (nOpen == ERROR_SERVICE_DOES_NOT_EXIST) {
    rows.Delete(nRow);
    if (bSelected) window.SetControlState(kControlNone);
    return RowAfterFailure::kRemoved;
  }
  if (nOpen != 0) return RowAfterFailure::kKept;
  ServiceState state;
  ServiceConfig config;
  const bool bStatus = manager.QueryStatus(&state) == 0;
  const bool bConfig = manager.QueryConfig(&config) == 0;
  manager.CloseService();
  // Text and icon change together, and the text alone decides. Example: a manual service (3) was
  // to be disabled (4); the row already shows disabled, the change failed and the manager still
  // reports 3, so both go back to manual.
  if (bConfig && rows.Text(nRow, kColStartType) != StartTypeName(config.startType)) {
    rows.SetIcon(nRow, StartTypeIcon(config.startType));
    rows.SetText(nRow, kColStartType, StartTypeName(config.startType));
  }
  if (bStatus && rows.Text(nRow, kColState) != StateName(state.currentState)) {
    rows.SetText(nRow, kColState, StateName(state.currentState));
  }
  // Must follow the rewriting above, because the control state is worked out from the row's texts.
  if (bSelected) {
    window.SetControlState(bStatus ? ControlStateFor(rows.Text(nRow, kColState),
                                                     rows.Text(nRow, kColStartType),
                                                     state.controlsAccepted)
                                   : kControlNone);
  }
  return RowAfterFailure::kKept;
}

// Steps of both modes for one row: open, the new type shown before the
// change is made, the change, the icon. False when the service could not
// be opened or the change failed; the row then shows what the manager
// reports, or is gone. The outcome goes to observer, when there is one,
// before the row is read again.
bool ApplyStartTypeToRow(DWORD nStartType, int nRow, bool bSelected, CServiceManager& manager,
                         IServiceRows& rows, IServiceWindow& window, IStartTypeObserver* observer,
                         RowAfterFailure* pAfter) {
  *pAfter = RowAfterFailure::kKept;
  StartTypeOutcome outcome;
  outcome.serviceName = rows.Text(nRow, kColServiceName);
  if (const int nOpen = manager.OpenServiceByName(outcome.serviceName, kAccessChangeStartType)) {
    outcome.kind = nOpen == ERROR_SERVICE_DOES_NOT_EXIST ? StartTypeOutcomeKind::kNotInstalled
                                                         : StartTypeOutcomeKind::kFailed;
    outcome.code = nOpen;
    if (observer) observer->OnOutcome(outcome);
    window.ReportServiceError(nOpen);
    *pAfter = FollowFailure(nOpen, nRow, bSelected, manager, rows, window);
    return false;
  }
  const std::string strType = StartTypeName(nStartType);
  rows.SetText(nRow, kColStartType, strType);
  // The type sent is taken back from the text just shown, so that row and request agree.
  outcome.newStartType = StartTypeFromName(strType);
  const int nCode = manager.SetStartType(outcome.newStartType);
  if (nCode) {
    outcome.kind = StartTypeOutcomeKind::kFailed;
    outcome.failedStep = StartTypeStep::kChange;
    outcome.code = nCode;
  }
  // On success no kind, step or code was assigned, so the defaults of StartTypeOutcome stand for
  // it.
  if (observer) observer->OnOutcome(outcome);
  // The icon is set even when the change failed: FollowFailure compares only the text and then
  // rewrites both.
  rows.SetIcon(nRow, StartTypeIcon(nStartType));
  if (nCode) {
    window.ReportServiceError(nCode);
    *pAfter = FollowFailure(nCode, nRow, bSelected, manager, rows, window);
    return false;
  }
  return true;
}

}  // namespace

void ShowPrompt(IMessageBoxApi& messages, const char* pszText) {
  messages.MessageBoxA(nullptr, pszText, kServiceFailureCaption, kServiceFailureStyle);
}

bool RequireSelectedRow(int nSelectedItem, const IServiceRows& rows, IMessageBoxApi& messages,
                        const char* pszText) {
  if (nSelectedItem >= 0 && nSelectedItem < rows.Count()) return true;
  ShowPrompt(messages, pszText);
  return false;
}

// A paused service still counts as running, so a start call would fail with
// ERROR_SERVICE_ALREADY_RUNNING; it needs the continue control. Any other text, even an empty one,
// gives start.
int StartOperationFor(const std::string& strStateText) {
  return strStateText == StateName(SERVICE_PAUSED) ? kOperationContinue : kOperationStart;
}

void ControlSelectedService(int nOperation, int nSelectedItem, CServiceSlot& slot,
                            IServiceRows& rows, IServiceWindow& window,
                            IMessageBoxApi& messages) {
  if (!RequireSelectedRow(nSelectedItem, rows, messages)) return;
  const std::string strName = rows.Text(nSelectedItem, kColServiceName);
  // Must come before the table lookup: 1 to 4 become indexes 0 to 3, while 0 or 5 would read
  // outside the table.
  if (nOperation < kOperationStart || nOperation > kOperationContinue) {
    ShowPrompt(messages, kTextUnknownError);
    return;
  }
  const OperationRow& operation = kOperations[nOperation - 1];
  CServiceSlotGuard guard(slot);
  CServiceManager& manager = guard.Manager();
  int nCode = manager.OpenServiceByName(strName, operation.dwAccess);
  if (nCode == 0) {
    ServiceStatusRecord status{};
    nCode = operation.dwControl == 0 ? manager.Start()
                                     : manager.Control(operation.dwControl, &status);
  }
  if (nCode) {
    window.ReportServiceError(nCode);
    FollowFailure(nCode, nSelectedItem, true, manager, rows, window);
  } else {
    rows.SetText(nSelectedItem, kColState, operation.pszPendingText);
    window.SetControlState(operation.nControlState);
  }
  // After a failure FollowFailure has already closed the service, so CloseService must accept a
  // call with nothing open.
  manager.CloseService();
}

bool ApplyStartTypeToTickedRows(DWORD nStartType, CServiceSlot& slot, IServiceRows& rows,
                                IServiceWindow& window, IStartTypeObserver* observer) {
  if (!IsSettableStartType(nStartType)) return false;
  CServiceSlotGuard guard(slot);
  CServiceManager& manager = guard.Manager();
  // The loop header has no increment, because after a deletion the next row moves to the same
  // index. With three ticked rows, if row 1 vanishes, the old row 2 becomes row 1 and is handled
  // next, while Count() drops to 2.
  for (int nRow = 0; nRow < rows.Count();) {
    if (!rows.IsTicked(nRow)) {
      ++nRow;
      continue;
    }
    RowAfterFailure after;
    // The result is ignored because a failed row is finished too: if still listed it loses its
    // tick, and the loop goes on.
    ApplyStartTypeToRow(nStartType, nRow, false, manager, rows, window, observer, &after);
    manager.CloseService();
    if (after == RowAfterFailure::kRemoved) continue;
    rows.SetTicked(nRow, false);
    ++nRow;
  }
  return true;
}

bool ApplyStartTypeToSelectedRow(DWORD nStartType, int nSelectedItem, CServiceSlot& slot,
                                 IServiceRows& rows, IServiceWindow& window,
                                 IStartTypeObserver* observer) {
  if (!IsSettableStartType(nStartType) || nSelectedItem < 0 || nSelectedItem >= rows.Count()) {
    return false;
  }
  CServiceSlotGuard guard(slot);
  CServiceManager& manager = guard.Manager();
  RowAfterFailure after;
  // Only for success: after a failure FollowFailure has already dealt with the control state, and
  // the index may belong to another row or none.
  if (ApplyStartTypeToRow(nStartType, nSelectedItem, true, manager, rows, window, observer, &after)) {
    // The rule without accepted controls, which matter to running services
    // only, and those keep their control state.
    const std::string strState = rows.Text(nSelectedItem, kColState);
    if (strState != StateName(SERVICE_RUNNING)) {
      window.SetControlState(
          ControlStateFor(strState, rows.Text(nSelectedItem, kColStartType), 0));
    }
  }
  manager.CloseService();
  // True even when the change failed: the result tells only that the start type and the row were
  // acceptable.
  return true;
}

bool servicelist::ApplyStartTypes(int nApplyMode, int nApplyValue, int nSelectedItem,
                                  CServiceSlot& slot, IServiceRows& rows, IServiceWindow& window,
                                  IStartTypeObserver* observer) {
  // A negative value becomes a large DWORD (-1 gives 4294967295), which IsSettableStartType
  // refuses.
  const auto nStartType = static_cast<DWORD>(nApplyValue);
  switch (nApplyMode) {
    case kApplyTickedRows:
      return ApplyStartTypeToTickedRows(nStartType, slot, rows, window, observer);
    case kApplySelectedRow:
      return ApplyStartTypeToSelectedRow(nStartType, nSelectedItem, slot, rows, window, observer);
    default: return false;
  }
}

bool DeleteSelectedService(int& nSelectedItem, CServiceSlot& slot, IServiceRows& rows,
                           IServiceWindow& window, IMessageBoxApi& messages, CChangeJournal* journal) {
  if (!RequireSelectedRow(nSelectedItem, rows, messages)) return false;
  if (messages.MessageBoxA(nullptr, kTextDeleteQuestion, kServiceFailureCaption,
                           MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
    return false;
  }
  // No return may be added between here and StartRefresh at the end, or the list would no longer
  // be refreshed.
  window.StopRefresh();
  bool bDeleted = false;
  // Declared outside the block because its error text is read after the slot is released.
  CJournaledDeletion record(journal);
  // Starts true so that a failed open, which never reaches Begin, is not shown as a journal
  // failure.
  bool bRecorded = true;
  {
    CServiceSlotGuard guard(slot);
    CServiceManager& manager = guard.Manager();
    const std::string strName = rows.Text(nSelectedItem, kColServiceName);
    int nCode = manager.OpenServiceByName(strName, kAccessDelete);
    // Nothing is deleted without its record; that is told below, once the
    // service is closed.
    if (nCode == 0) bRecorded = record.Begin(manager, strName, kDeleteSource);
    if (nCode == 0 && bRecorded) {
      nCode = manager.StopAndDelete();
      record.Finish(nCode);
    }
    if (nCode) {
      window.ReportServiceError(nCode);
      if (FollowFailure(nCode, nSelectedItem, true, manager, rows, window) ==
          RowAfterFailure::kRemoved) {
        // FollowFailure has removed the row; bDeleted stays false, so no second row is deleted
        // below.
        nSelectedItem = -1;
      }
    } else if (bRecorded) {
      bDeleted = true;
    }
    manager.CloseService();
  }
  if (!bRecorded) {
    // The temporary string lives until the whole call has ended, so the pointer stays valid while
    // the box is shown.
    ShowPrompt(messages, (std::string(kJournalStoppedText) + "\n" + record.Error()).c_str());
  }
  if (bDeleted) {
    ShowPrompt(messages, kTextDeleted);
    rows.Delete(nSelectedItem);
    nSelectedItem = -1;
  }
  window.StartRefresh();
  return bDeleted;
}
