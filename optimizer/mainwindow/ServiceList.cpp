/*
 * Turns what a reader found into row changes, failure reports and control states. A fill is
 * filtered and sorted once, in the constructor of CFillWriter, and can then be written in several
 * parts; a refresh compares the rows with the news and edits them in place. Both hold the slot
 * through a CServiceSlotGuard and share its memory of reported failures, which a fill resets and a
 * refresh consults and renews. The rows themselves are the record of what is shown, so state and
 * start type are compared as texts.
 */
#include "mainwindow/ServiceList.h"

#include "mainwindow/ServiceFailurePass.h"
#include "service/ServiceTexts.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

struct CategoryRow {
  int nCategory;
  const char* pszName;
};

constexpr CategoryRow kCategoryNames[] = {
    {1000, "全部系统"},   {1001, "已启动系统"}, {1002, "已暂停系统"},   {1003, "已停止系统"},
    {1004, "自动系统"},   {1005, "手动系统"},   {1006, "已禁用系统"},   {1007, "本地系统"},
    {1008, "本地"},       {1009, "网络"},       {1010, "全部驱动"},     {1011, "已启动驱动"},
    {1012, "已暂停驱动"}, {1013, "已停止驱动"}, {1014, "自动驱动"},     {1015, "手动驱动"},
    {1016, "已禁用驱动"}, {1017, "系统加载驱动"}, {1018, "引导加载驱动"},
};

}  // namespace

// An unlisted state gives nullopt, which is not the same as kControlNone, where the three flags
// are known to be off.
std::optional<CommandEnabling> CommandsEnabledBy(int nControlState) {
  switch (nControlState) {
    case kControlNone: return CommandEnabling{false, false, false};
    case kControlStopOnly: return CommandEnabling{false, false, true};
    case kControlPauseStop: return CommandEnabling{false, true, true};
    case kControlStart: return CommandEnabling{true, false, false};
    case kControlContinueStop: return CommandEnabling{true, false, true};
    default: return std::nullopt;
  }
}

// For a running service the pause bit is tested first: accepted controls of 3 (stop and pause) or
// 2 give kControlPauseStop, 1 gives kControlStopOnly and 0 gives kControlNone. The controls play
// no part for the other states.
int ControlStateFor(const std::string& strStateText, const std::string& strStartTypeText,
                    DWORD dwControlsAccepted) {
  if (strStateText == StateName(SERVICE_RUNNING)) {
    if (dwControlsAccepted & SERVICE_ACCEPT_PAUSE_CONTINUE) return kControlPauseStop;
    if (!(dwControlsAccepted & SERVICE_ACCEPT_STOP)) return kControlNone;
    return kControlStopOnly;
  }
  if (strStateText == StateName(SERVICE_PAUSED)) return kControlContinueStop;
  // Start needs an empty state text. A text that is neither running nor paused falls through to
  // kControlNone.
  if (strStateText.empty() && strStartTypeText != StartTypeName(SERVICE_DISABLED)) {
    return kControlStart;
  }
  return kControlNone;
}

bool IsServiceCategory(int nCategory) {
  return nCategory >= kCategoryAllServices && nCategory <= kCategoryBootStartDrivers;
}

DWORD CategoryServiceType(int nCategory) {
  if (!IsServiceCategory(nCategory)) return 0;
  // Relies on the order of the numbers: services lie below kCategoryAllDrivers and drivers from it
  // on, so a new category has to be numbered on the proper side.
  return nCategory < kCategoryAllDrivers ? kListSystemServices : kListDrivers;
}

std::string CategoryName(int nCategory) {
  for (const CategoryRow& row : kCategoryNames) {
    if (row.nCategory == nCategory) return row.pszName;
  }
  return std::string();
}

// strLogonText has to be the text LogonTypeName gives, not the raw account name, because the logon
// categories compare it with that function's output. An unknown category keeps nothing.
bool CategoryKeeps(int nCategory, DWORD dwCurrentState, DWORD dwStartType,
                   const std::string& strLogonText) {
  switch (nCategory) {
    case kCategoryAllServices:
    case kCategoryAllDrivers: return true;
    case kCategoryRunningServices:
    case kCategoryRunningDrivers: return dwCurrentState == SERVICE_RUNNING;
    case kCategoryPausedServices:
    case kCategoryPausedDrivers: return dwCurrentState == SERVICE_PAUSED;
    case kCategoryStoppedServices:
    case kCategoryStoppedDrivers: return dwCurrentState == SERVICE_STOPPED;
    case kCategoryAutoServices:
    case kCategoryAutoDrivers: return dwStartType == SERVICE_AUTO_START;
    case kCategoryManualServices:
    case kCategoryManualDrivers: return dwStartType == SERVICE_DEMAND_START;
    case kCategoryDisabledServices:
    case kCategoryDisabledDrivers: return dwStartType == SERVICE_DISABLED;
    case kCategoryLocalSystem: return strLogonText == LogonTypeName("LocalSystem");
    case kCategoryLocalService: return strLogonText == LogonTypeName("LocalService");
    case kCategoryNetworkService: return strLogonText == LogonTypeName("NetworkService");
    case kCategorySystemStartDrivers: return dwStartType == SERVICE_SYSTEM_START;
    case kCategoryBootStartDrivers: return dwStartType == SERVICE_BOOT_START;
    default: return false;
  }
}

std::string CountLine(int nRows, int nCategory) {
  const std::string strName = CategoryName(nCategory);
  char szLine[128];
  // 12 rows in category 1005 give "共有12项手动系统服务". A longer line would be cut to 127 bytes and still
  // be terminated.
  std::snprintf(szLine, sizeof szLine, "共有%d项%s服务", nRows, strName.c_str());
  return szLine;
}

int CompareByDisplayName(const std::string& strLeft, const std::string& strRight) {
  const std::size_t nCommon = std::min(strLeft.size(), strRight.size());
  for (std::size_t i = 0; i < nCommon; ++i) {
    // Compared as unsigned, so a byte such as B0 sorts after "z" (7A); as a signed char it could
    // be negative and sort before.
    const auto cLeft = static_cast<unsigned char>(strLeft[i]);
    const auto cRight = static_cast<unsigned char>(strRight[i]);
    if (cLeft != cRight) return cLeft < cRight ? -1 : 1;
  }
  // One text is the beginning of the other, and the shorter goes first: "Net" before "Network".
  if (strLeft.size() == strRight.size()) return 0;
  return strLeft.size() < strRight.size() ? -1 : 1;
}

std::vector<ListedRow> ListRows(const IServiceRows& rows) {
  std::vector<ListedRow> listed(static_cast<std::size_t>(rows.Count()));
  for (int nRow = 0; nRow < rows.Count(); ++nRow) {
    listed[static_cast<std::size_t>(nRow)] = {rows.Text(nRow, kColServiceName),
                                              rows.Text(nRow, kColStartType)};
  }
  return listed;
}

ShownRow ShownRowAt(const IServiceRows& rows, int nRow) {
  return {rows.Text(nRow, kColServiceName), rows.Text(nRow, kColState),
          rows.Text(nRow, kColStartType)};
}

std::vector<ShownRow> ShownRows(const IServiceRows& rows) {
  std::vector<ShownRow> shown;
  shown.reserve(static_cast<std::size_t>(rows.Count()));
  for (int nRow = 0; nRow < rows.Count(); ++nRow) shown.push_back(ShownRowAt(rows, nRow));
  return shown;
}

// m_kept holds indexes into m_fill.services, not copies, so that vector must keep its order for as
// long as the writer lives. Services with equal display names stay in the order they were read, as
// the sort is stable.
CFillWriter::CFillWriter(ListFill fill) : m_fill(std::move(fill)) {
  for (std::size_t i = 0; i < m_fill.services.size(); ++i) {
    const FilledService& service = m_fill.services[i];
    if (CategoryKeeps(m_fill.nCategory, service.dwState, service.dwStartType, service.logonText)) {
      m_kept.push_back(i);
    }
  }
  // Inserted in byte order of display name, the rows are in their order
  // from the first part written on, and no sort moves them afterwards.
  std::stable_sort(m_kept.begin(), m_kept.end(), [this](std::size_t nLeft, std::size_t nRight) {
    return CompareByDisplayName(m_fill.services[nLeft].displayName,
                                m_fill.services[nRight].displayName) < 0;
  });
}

// Returns false when keepGoing stopped it, and is then to be called again to go on from
// m_nWritten; true means the last row is in. The count line is set on that final call alone.
bool CFillWriter::Write(CServiceSlot& slot, IServiceRows& rows, IServiceWindow& window,
                        const std::function<bool()>& keepGoing, std::string* pCountLine) {
  CServiceSlotGuard guard(slot);
  if (!m_bStarted) {
    m_bStarted = true;
    rows.DeleteAll();
    // A fill tells every failure it meets; the refresh then tells none of
    // them again while they keep repeating.
    slot.ForgetAllFailures();
    if (m_fill.nEnumerationFailure) window.ReportServiceError(m_fill.nEnumerationFailure);
    // Runs over the services that the category leaves out as well. Each gets a pass of its own, so
    // one code met by two services is reported twice.
    for (const FilledService& service : m_fill.services) {
      CServiceFailurePass failures(window);
      for (int nCode : service.failures) failures.Add(nCode);
      slot.RememberFailures(service.serviceName, failures.Seen());
    }
  }
  for (; m_nWritten < m_kept.size(); ++m_nWritten) {
    // keepGoing is not asked before the first row of a part, so each call makes progress: with 3
    // kept rows and a keepGoing that always says no, three calls write one row each and the third
    // returns true.
    if (m_nWritten > m_nPartStart && !keepGoing()) {
      m_nPartStart = m_nWritten;
      return false;
    }
    const FilledService& service = m_fill.services[m_kept[m_nWritten]];
    // The row number is the place in m_kept, which matches the end of the list as long as nothing
    // else adds or removes rows between parts.
    const int nRow = static_cast<int>(m_nWritten);
    rows.Insert(nRow, service.displayName, StartTypeIcon(service.dwStartType));
    rows.SetText(nRow, kColServiceName, service.serviceName);
    rows.SetText(nRow, kColState, StateName(service.dwState));
    rows.SetText(nRow, kColStartType, StartTypeName(service.dwStartType));
    rows.SetText(nRow, kColGroup, service.loadOrderGroup);
    rows.SetText(nRow, kColLogon, service.logonText);
  }
  if (pCountLine) *pCountLine = CountLine(rows.Count(), m_fill.nCategory);
  return true;
}

void ApplyFill(const ListFill& fill, CServiceSlot& slot, IServiceRows& rows,
               IServiceWindow& window, std::string* pCountLine) {
  // The writer works on its own copy of fill. As keepGoing always agrees, one call writes
  // everything and the result needs no look.
  CFillWriter(fill).Write(slot, rows, window, [] { return true; }, pCountLine);
}

bool ApplyRefresh(const RefreshNews& news, CServiceSlot& slot, IServiceRows& rows,
                  IServiceWindow& window, int& nSelectedItem) {
  CServiceSlotGuard guard(slot);
  // Compared before the first change, while news index and row number still agree.
  const std::vector<RowEdit> edits = CompareRefresh(ShownRows(rows), news);
  bool bAllWritten = true;
  bool bSelectedQueried = false;
  DWORD dwSelectedControls = 0;
  // Once a failure's message box has run the window's messages, the rows
  // may have changed since they were compared: the later ones are compared
  // again as they are when they are written.
  bool bBoxShown = false;
  // Falls behind i with each removal: for rows A, B, C with B gone, i = 1 deletes row 1 and leaves
  // nRow at 1, where C now stands when i = 2 comes.
  int nRow = 0;
  for (std::size_t i = 0; i < news.rows.size(); ++i) {
    const RowNews& row = news.rows[i];
    RowEdit edit = edits[i];
    if (bBoxShown) {
      const ShownRow now = nRow < rows.Count() ? ShownRowAt(rows, nRow) : ShownRow();
      edit = CompareRow(nRow < rows.Count() ? &now : nullptr, row);
    }
    if (edit.kind == RowEdit::kPassOver) {
      bAllWritten = false;
      // The row is left as it is but still counted, so the following news meets its own row.
      ++nRow;
      continue;
    }
    if (edit.kind == RowEdit::kRemove) {
      // Deleted by another program: the row goes, without a message.
      slot.RememberFailures(row.serviceName, {});
      rows.Delete(nRow);
      // The selection follows its service: with row 1 removed, a selected row 2 becomes 1, while a
      // selected row 0 stays.
      if (nSelectedItem == nRow) {
        nSelectedItem = -1;
        window.SetControlState(kControlNone);
      } else if (nSelectedItem > nRow) {
        --nSelectedItem;
      }
      continue;
    }
    // What was remembered of a service the manager was not asked about on
    // this pass stays remembered.
    if (row.bAsked) {
      CServiceFailurePass failures(window, slot.ReportedFailures(row.serviceName));
      for (int nCode : row.failures) failures.Add(nCode);
      // Replaces the old memory instead of adding to it, so a failure that stops and comes back is
      // told again: code 5 on passes 1, 2 and 4 but not on 3 is reported on 1 and 4.
      slot.RememberFailures(row.serviceName, failures.Seen());
      bBoxShown = bBoxShown || failures.Reported();
    }
    // The rows do not show the accepted controls, so those of the selected row are noted here for
    // the control state set after the loop.
    if (row.state && nRow == nSelectedItem) {
      bSelectedQueried = true;
      dwSelectedControls = row.state->controlsAccepted;
    }
    // CompareRow sets bIcon and bState only where the matching value was read, which is what
    // allows these optionals to be dereferenced.
    if (edit.bIcon) rows.SetIcon(nRow, StartTypeIcon(*row.startType));
    if (edit.bState) rows.SetText(nRow, kColState, StateName(row.state->currentState));
    if (edit.bIcon) rows.SetText(nRow, kColStartType, StartTypeName(*row.startType));
    ++nRow;
  }
  // Done after the loop so that the texts read back are the new ones. A selected row whose state
  // was not read gets kControlNone.
  if (nSelectedItem >= 0 && nSelectedItem < rows.Count()) {
    // The accepted controls of the selected row come from this same pass.
    window.SetControlState(bSelectedQueried
                               ? ControlStateFor(rows.Text(nSelectedItem, kColState),
                                                 rows.Text(nSelectedItem, kColStartType),
                                                 dwSelectedControls)
                               : kControlNone);
  }
  // False means the news did not cover the list as it stands: a row was passed over, or rows
  // remain beyond the last one handled.
  return bAllWritten && nRow == rows.Count();
}

bool servicelist::FillServiceList(int nCategory, CServiceListReader& reader, CServiceSlot& slot,
                                  IServiceRows& rows, IServiceWindow& window,
                                  std::string* pCountLine) {
  // Turned down before the slot is taken or a row touched, so the old list stays.
  if (!IsServiceCategory(nCategory)) return false;
  // Taken before the read, so the slot is held from reading through writing; the writer's own
  // guard nests inside this one.
  CServiceSlotGuard guard(slot);
  ApplyFill(reader.ReadFill(nCategory), slot, rows, window, pCountLine);
  return true;
}

bool servicelist::RefreshRows(CServiceListReader& reader, CServiceSlot& slot, IServiceRows& rows,
                              IServiceWindow& window, int& nSelectedItem) {
  if (slot.IsBusy()) return false;
  CServiceSlotGuard guard(slot);
  // The result is dropped: true from RefreshRows means that a refresh ran, not that each row was
  // written.
  ApplyRefresh(reader.ReadRefresh(ListRows(rows)), slot, rows, window, nSelectedItem);
  return true;
}
