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

// Steps of both modes for one row: open, the new type shown before the
// change is made, the change, the icon. False when the service could not
// be opened; the row is then left as it was.
bool ApplyStartTypeToRow(DWORD nStartType, int nRow, CServiceManager& manager,
                         IServiceRows& rows, IServiceWindow& window,
                         IStartTypeObserver* observer) {
  StartTypeOutcome outcome;
  outcome.serviceName = rows.Text(nRow, kColServiceName);
  if (const int nOpen = manager.OpenServiceByName(outcome.serviceName, kAccessChangeStartType)) {
    outcome.kind = nOpen == ERROR_SERVICE_DOES_NOT_EXIST ? StartTypeOutcomeKind::kNotInstalled
                                                         : StartTypeOutcomeKind::kFailed;
    outcome.code = nOpen;
    if (observer) observer->OnOutcome(outcome);
    window.ReportServiceError(nOpen);
    return false;
  }
  const std::string strType = StartTypeName(nStartType);
  rows.SetText(nRow, kColStartType, strType);
  outcome.newStartType = StartTypeFromName(strType);
  if ((outcome.code = manager.SetStartType(outcome.newStartType)) != 0) {
    outcome.kind = StartTypeOutcomeKind::kFailed;
    outcome.failedStep = StartTypeStep::kChange;
  }
  if (observer) observer->OnOutcome(outcome);
  if (outcome.code) window.ReportServiceError(outcome.code);
  rows.SetIcon(nRow, StartTypeIcon(nStartType));
  return true;
}

}  // namespace

void ShowPrompt(IMessageBoxApi& messages, const char* pszText) {
  messages.MessageBoxA(nullptr, pszText, kServiceFailureCaption, kServiceFailureStyle);
}

bool RequireSelectedRow(int nSelectedItem, IMessageBoxApi& messages, const char* pszText) {
  if (nSelectedItem != -1) return true;
  ShowPrompt(messages, pszText);
  return false;
}

int StartOperationFor(const std::string& strStateText) {
  return strStateText == StateName(SERVICE_PAUSED) ? kOperationContinue : kOperationStart;
}

void ControlSelectedService(int nOperation, int nSelectedItem, CServiceSlot& slot,
                            IServiceRows& rows, IServiceWindow& window,
                            IMessageBoxApi& messages) {
  if (!RequireSelectedRow(nSelectedItem, messages)) return;
  const std::string strName = rows.Text(nSelectedItem, kColServiceName);
  if (nOperation < kOperationStart || nOperation > kOperationContinue) {
    ShowPrompt(messages, kTextUnknownError);
    return;
  }
  const OperationRow& operation = kOperations[nOperation - 1];
  CServiceSlotGuard guard(slot);
  CServiceManager& manager = guard.Manager();
  if (const int nOpen = manager.OpenServiceByName(strName, operation.dwAccess)) {
    window.ReportServiceError(nOpen);
    manager.CloseService();
    return;
  }
  ServiceStatusRecord status{};
  const int nCode = operation.dwControl == 0 ? manager.Start()
                                             : manager.Control(operation.dwControl, &status);
  if (nCode) {
    window.ReportServiceError(nCode);
  } else {
    rows.SetText(nSelectedItem, kColState, operation.pszPendingText);
    window.SetControlState(operation.nControlState);
  }
  manager.CloseService();
}

bool ApplyStartTypeToTickedRows(DWORD nStartType, CServiceSlot& slot, IServiceRows& rows,
                                IServiceWindow& window, IStartTypeObserver* observer) {
  if (!IsSettableStartType(nStartType)) return false;
  CServiceSlotGuard guard(slot);
  CServiceManager& manager = guard.Manager();
  for (int nRow = 0; nRow < rows.Count(); ++nRow) {
    if (!rows.IsTicked(nRow)) continue;
    ApplyStartTypeToRow(nStartType, nRow, manager, rows, window, observer);
    manager.CloseService();
    rows.SetTicked(nRow, false);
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
  if (ApplyStartTypeToRow(nStartType, nSelectedItem, manager, rows, window, observer)) {
    // The rule without accepted controls, which matter to running services
    // only, and those keep their control state.
    const std::string strState = rows.Text(nSelectedItem, kColState);
    if (strState != StateName(SERVICE_RUNNING)) {
      window.SetControlState(
          ControlStateFor(strState, rows.Text(nSelectedItem, kColStartType), 0));
    }
  }
  manager.CloseService();
  return true;
}

bool ApplyStartTypes(int nApplyMode, int nApplyValue, int nSelectedItem, CServiceSlot& slot,
                     IServiceRows& rows, IServiceWindow& window, IStartTypeObserver* observer) {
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
  if (!RequireSelectedRow(nSelectedItem, messages)) return false;
  if (messages.MessageBoxA(nullptr, kTextDeleteQuestion, kServiceFailureCaption,
                           MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
    return false;
  }
  window.StopRefresh();
  bool bDeleted = false;
  CJournaledDeletion record(journal);
  bool bRecorded = true;
  {
    CServiceSlotGuard guard(slot);
    CServiceManager& manager = guard.Manager();
    const std::string strName = rows.Text(nSelectedItem, kColServiceName);
    if (const int nOpen = manager.OpenServiceByName(strName, kAccessDelete)) {
      window.ReportServiceError(nOpen);
    } else if (!(bRecorded = record.Begin(manager, strName, kDeleteSource))) {
      // Not deleted: told below, once the service is closed.
    } else if (const int nCode = manager.StopAndDelete()) {
      record.Finish(nCode);
      window.ReportServiceError(nCode);
    } else {
      record.Finish(0);
      bDeleted = true;
    }
    manager.CloseService();
  }
  if (!bRecorded) {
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
