/*
 * Runs one requested change of start types under the service slot guard and records it in the
 * journal. For rows, profiles and files, Plan first collects the services in a dry run,
 * CJournaledChange writes that plan down, and only then does the real step run with the change as
 * its observer. Finish completes the record. An undo takes its own path through UndoChangeSet and
 * is the one mode that returns a filled result.
 */
#include "mainwindow/RecordedApply.h"

#include "knowledge/configfile/ConfigurationFile.h"
#include "knowledge/quickconfig/QuickConfig.h"
#include "service/ServiceTexts.h"

const char kWizardSource[] = "优化向导";
const char kHistorySource[] = "更改记录";

namespace {

// Other start types, such as boot and system start, are refused for the row modes.
bool IsSettableStartType(int nStartType) {
  return nStartType == SERVICE_AUTO_START || nStartType == SERVICE_DEMAND_START || nStartType == SERVICE_DISABLED;
}

constexpr char kFileErrorText[] = "文件错误！请选择正确的配置文件！";

void Tell(IMessageBoxApi& messages, const std::string& strText) {
  messages.MessageBoxA(nullptr, strText.c_str(), "提示", MB_OK | MB_ICONEXCLAMATION);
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
        // Ticked mode can choose many rows, selected mode at most one: with nSelectedItem at its
        // default of -1 no row matches and the plan stays empty.
        const bool bChosen = request.nMode == kApplyTickedRows ? rows.IsTicked(nRow) : nRow == request.nSelectedItem;
        if (bChosen) plan.Read(manager, rows.Text(nRow, kColServiceName), static_cast<DWORD>(request.nValue));
      }
      return true;
    case kApplyProfile:
      apply::ApplyProfile(manager, request.nValue, plan, dryRun);
      return true;
    case kApplyFile:
      if (configfile::ApplyConfigurationFile(manager, request.strPath, plan, dryRun) == 0)
        return true;
      Tell(messages, kFileErrorText);
      return false;
  }
  return false;
}

}  // namespace

std::string TickedRowsSource(int nStartType) {
  return std::string("启动类型按钮: ") + StartTypeName(static_cast<DWORD>(nStartType));
}

std::string SelectedRowSource(int nStartType) {
  return std::string("启动类型菜单: ") + StartTypeName(static_cast<DWORD>(nStartType));
}

std::string ProfileSource(int nProfile) {
  for (const QuickProfile& profile : kQuickProfiles) {
    if (profile.nProfile == nProfile) return "快速配置 " + std::to_string(nProfile) + " " + profile.pszName;
  }
  // A number missing from the table still gets a source text, only without a name.
  return "快速配置 " + std::to_string(nProfile);
}

std::string ImportSource(const std::string& strPath) { return "导入配置 " + strPath; }

UndoResult ApplyStartTypesRecorded(const ApplyRequest& request, CServiceSlot& slot, IServiceRows& rows,
                                   IServiceWindow& window, IMessageBoxApi& messages, CChangeJournal& journal) {
  // The refresh waits while services are read, written down and changed.
  CServiceSlotGuard guard(slot);
  CServiceManager& manager = guard.Manager();
  IStartTypeObserver silent;
  // Undo returns before any plan is made, since its services come from the recorded set and not
  // from the request.
  if (request.nMode == kApplyUndo) {
    return UndoChangeSet(request.nValue, manager, journal, UndoSourceText(kHistorySource, request.nValue), false,
                         silent);
  }
  CChangePlan plan;
  if (!Plan(request, manager, rows, messages, plan)) return UndoResult();
  CReportFailedChanges reportFailed([&window](int nCode) { window.ReportServiceError(nCode); });
  // The cast gives both branches the same type, so the conditional yields a reference to one of
  // the two observers. Both are declared before the change and so outlive it.
  CJournaledChange change(journal, request.nMode == kApplyProfile ? static_cast<IStartTypeObserver&>(reportFailed)
                                                                   : silent);
  // Nothing has been changed yet at this point, so returning here leaves the services as they
  // were.
  if (!change.Begin(plan, request.strSource)) {
    Tell(messages, std::string(kJournalStoppedText) + "\n" + change.Error());
    return UndoResult();
  }
  switch (request.nMode) {
    case kApplyProfile:
      apply::ApplyProfile(manager, request.nValue, change);
      break;
    case kApplyFile:
      // The dry run opened this file too, but it can have gone since, so the result is tested
      // again.
      if (configfile::ApplyConfigurationFile(manager, request.strPath, change) != 0)
        Tell(messages, kFileErrorText);
      break;
    default:
      servicelist::ApplyStartTypes(request.nMode, request.nValue, request.nSelectedItem, slot, rows,
                                   window, &change);
      break;
  }
  // The services are already changed by now, so a failure here concerns only the record and undoes
  // nothing.
  if (!change.Finish()) Tell(messages, "更改已经完成, 但结果未能写入更改记录。\n" + change.Error());
  return UndoResult();
}
