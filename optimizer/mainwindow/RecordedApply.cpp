#include "mainwindow/RecordedApply.h"

#include "knowledge/configfile/ConfigurationFile.h"
#include "knowledge/quickconfig/QuickConfig.h"
#include "service/ServiceTexts.h"

namespace {

bool IsSettableStartType(int nStartType) {
  return nStartType == SERVICE_AUTO_START || nStartType == SERVICE_DEMAND_START || nStartType == SERVICE_DISABLED;
}

// A dry run of the mode's step into plan; false when there is nothing to
// do (the step would change nothing, or its file cannot be opened, which
// has been told).
bool Plan(const ApplyRequest& request, CServiceManager& manager, IServiceRows& rows, IMessageBoxApi& messages,
          CChangePlan& plan) {
  StartTypeApplyOptions dryRun;
  dryRun.dryRun = true;
  switch (request.nMode) {
    case kApplyTickedRows:
    case kApplySelectedRow:
      if (!IsSettableStartType(request.nValue)) return false;
      for (int nRow = 0; nRow < rows.Count(); ++nRow) {
        const bool bChosen = request.nMode == kApplyTickedRows ? rows.IsTicked(nRow) : nRow == request.nSelectedItem;
        if (bChosen) plan.Read(manager, rows.Text(nRow, kColServiceName), static_cast<DWORD>(request.nValue));
      }
      return true;
    case kApplyProfile:
      apply::ApplyProfile(manager, request.nValue, plan, dryRun);
      return true;
    case kApplyFile:
      if (configfile::ApplyConfigurationFile(manager, request.strPath, plan, dryRun) == 0) return true;
      ShowNotice(messages, kConfigFileErrorText);
      return false;
  }
  return false;
}

}  // namespace

std::string TickedRowsSource(int nStartType) {
  return std::string(kTickedRowsSource) + StartTypeName(static_cast<DWORD>(nStartType));
}

std::string SelectedRowSource(int nStartType) {
  return std::string(kSelectedRowSource) + StartTypeName(static_cast<DWORD>(nStartType));
}

std::string ProfileSource(int nProfile) {
  for (const QuickProfile& profile : kQuickProfiles) {
    if (profile.nProfile == nProfile) return kProfileSource + std::to_string(nProfile) + " " + profile.pszName;
  }
  return kProfileSource + std::to_string(nProfile);
}

std::string ImportSource(const std::string& strPath) { return kImportSource + strPath; }

UndoResult ApplyStartTypesRecorded(const ApplyRequest& request, CServiceSlot& slot, IServiceRows& rows,
                                   IServiceWindow& window, IMessageBoxApi& messages, CChangeJournal& journal) {
  // The refresh waits while services are read, written down and changed.
  CServiceSlotGuard guard(slot);
  CServiceManager& manager = guard.Manager();
  IStartTypeObserver silent;
  if (request.nMode == kApplyUndo) {
    return UndoChangeSet(request.nValue, manager, journal, UndoSourceText(kHistorySource, request.nValue), false,
                         silent);
  }
  CChangePlan plan;
  if (!Plan(request, manager, rows, messages, plan)) return UndoResult();
  CReportFailedChanges reportFailed([&window](int nCode) { window.ReportServiceError(nCode); });
  CJournaledChange change(journal, request.nMode == kApplyProfile ? static_cast<IStartTypeObserver&>(reportFailed)
                                                                   : silent);
  if (!change.Begin(plan, request.strSource)) {
    ShowNotice(messages, std::string(kJournalStoppedText) + "\n" + change.Error());
    return UndoResult();
  }
  switch (request.nMode) {
    case kApplyProfile:
      apply::ApplyProfile(manager, request.nValue, change);
      break;
    case kApplyFile:
      if (configfile::ApplyConfigurationFile(manager, request.strPath, change) != 0) {
        ShowNotice(messages, kConfigFileErrorText);
      }
      break;
    default:
      servicelist::ApplyStartTypes(request.nMode, request.nValue, request.nSelectedItem, slot, rows,
                                   window, &change);
      break;
  }
  if (!change.Finish()) ShowNotice(messages, std::string(kTextJournalNotFinished) + "\n" + change.Error());
  return UndoResult();
}
