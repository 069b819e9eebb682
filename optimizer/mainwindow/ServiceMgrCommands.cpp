// The main dialog's commands: the table that routes the buttons and menu
// items, the apply modes, the tools and the pop-ups.
#include "mainwindow/ServiceMgrDlg.h"
#include "mainwindow/ServiceMgrLayout.h"

#include "journal/HistoryDlg.h"
#include "knowledge/configfile/ConfigFileDialogs.h"
#include "knowledge/configfile/ConfigurationFile.h"
#include "knowledge/quickconfig/QuickConfigDlg.h"
#include "knowledge/wizard/OptimizeWizardDlg.h"
#include "mainwindow/AboutDlg.h"
#include "mainwindow/MainWindowTexts.h"
#include "mainwindow/ProgressDlg.h"
#include "mainwindow/RecordedApply.h"
#include "mainwindow/ServiceOperations.h"
#include "resource.h"
#include "startup/RunRegistry.h"
#include "startup/StartupDlg.h"

// One row a command: a new command is a row here. The button and the menu
// item that give it (0 where only one of them does), and what it does.
struct CServiceMgrDlg::CommandRoute {
  WORD wButton;
  WORD wMenuItem;
  // The lambdas in the table capture nothing, which lets them convert to this plain pointer; the
  // dialog comes in as the argument.
  void (*pfnRun)(CServiceMgrDlg& dlg);
};

// OnCommand stops at the first row that has the id in either column, so an id given in two rows
// would run only the earlier one.
const CServiceMgrDlg::CommandRoute CServiceMgrDlg::s_commands[] = {
    {IDC_CONFIGURE, 0, [](CServiceMgrDlg& dlg) { dlg.PopupUnderButton(kConfigurePopup, IDC_CONFIGURE); }},
    {IDC_SYSTEM_TOOLS, 0, [](CServiceMgrDlg& dlg) { dlg.PopupUnderButton(kToolsPopup, IDC_SYSTEM_TOOLS); }},
    {IDC_HELP_MENU, 0, [](CServiceMgrDlg& dlg) { dlg.PopupUnderButton(kHelpPopup, IDC_HELP_MENU); }},
    {IDC_WIZARD, 0, [](CServiceMgrDlg& dlg) { dlg.RunOptimizeWizard(); }},
    {0, ID_QUICK_CONFIG, [](CServiceMgrDlg& dlg) { dlg.RunQuickConfiguration(); }},
    {IDC_IMPORT, ID_IMPORT_CONFIG, [](CServiceMgrDlg& dlg) { dlg.ImportConfiguration(); }},
    {IDC_EXPORT, ID_EXPORT_CONFIG, [](CServiceMgrDlg& dlg) { dlg.ExportConfiguration(); }},
    {0, ID_STARTUP_ITEMS, [](CServiceMgrDlg& dlg) { dlg.RunStartupItems(); }},
    {0, ID_CHANGE_HISTORY, [](CServiceMgrDlg& dlg) { dlg.RunChangeHistory(); }},
    {IDC_ABOUT, ID_APP_ABOUT, [](CServiceMgrDlg& dlg) { dlg.ShowAboutBox(); }},
    // Start continues a paused service.
    {IDC_START, ID_START_SERVICE, [](CServiceMgrDlg& dlg) { dlg.ControlSelectedRow(kOperationStart); }},
    {IDC_PAUSE, ID_PAUSE_SERVICE, [](CServiceMgrDlg& dlg) { dlg.ControlSelectedRow(kOperationPause); }},
    {IDC_STOP, ID_STOP_SERVICE, [](CServiceMgrDlg& dlg) { dlg.ControlSelectedRow(kOperationStop); }},
    // The type buttons set the ticked rows, the menu's items the selected row.
    {IDC_TYPE_AUTO, 0,
     [](CServiceMgrDlg& dlg) { dlg.ApplyToTickedRows(SERVICE_AUTO_START, kTextSelectMatchingService); }},
    {IDC_TYPE_MANUAL, 0, [](CServiceMgrDlg& dlg) { dlg.ApplyToTickedRows(SERVICE_DEMAND_START, kTextSelectService); }},
    {IDC_TYPE_DISABLED, 0, [](CServiceMgrDlg& dlg) { dlg.ApplyToTickedRows(SERVICE_DISABLED, kTextSelectService); }},
    {0, ID_TYPE_AUTO, [](CServiceMgrDlg& dlg) { dlg.ApplyToSelectedRow(SERVICE_AUTO_START); }},
    {0, ID_TYPE_MANUAL, [](CServiceMgrDlg& dlg) { dlg.ApplyToSelectedRow(SERVICE_DEMAND_START); }},
    {0, ID_TYPE_DISABLED, [](CServiceMgrDlg& dlg) { dlg.ApplyToSelectedRow(SERVICE_DISABLED); }},
    {0, ID_DELETE_SERVICE, [](CServiceMgrDlg& dlg) { dlg.DeleteSelectedRow(); }},
    {IDC_MINIMIZE, 0, [](CServiceMgrDlg& dlg) { dlg.Send(WM_SYSCOMMAND, SC_MINIMIZE); }},
    {IDC_CLOSE, 0, [](CServiceMgrDlg& dlg) { dlg.FadeOutAndClose(); }},
};

bool CServiceMgrDlg::OnCommand(WORD wId, WORD /*wCode*/, HWND /*hControl*/) {
  // 0 marks an empty column, so without this check an id of 0 would match the first row,
  // {IDC_CONFIGURE, 0}, and open its pop-up.
  if (wId == 0) return false;
  for (const CommandRoute& route : s_commands) {
    if (route.wButton != wId && route.wMenuItem != wId) continue;
    route.pfnRun(*this);
    return true;
  }
  return false;
}

// Returns at once; OnTimer does the closing. Its ticks see 250, 200, 150, 100, 50 and 0, and the
// one below 10 stops the timer and sends WM_CLOSE. The test there is unsigned, so a start value
// must step down to 0..9: 230 would go from 30 to -20 and miss it.
void CServiceMgrDlg::FadeOutAndClose() {
  KillTimer(kRefreshTimer);
  m_nAlpha = 250;
  SetTimer(kFadeOutTimer, kFadeOutInterval);
}

void CServiceMgrDlg::ControlSelectedRow(int nOperation) {
  // Brings m_nSelectedItem in line with the list's own highlight before it is used. While the slot
  // is busy this only posts a message, and the old index stays.
  FollowListSelection();
  if (nOperation == kOperationStart) {
    // No text is read for an index outside the list, such as -1; the state is then an empty
    // string.
    const bool bRow = m_nSelectedItem >= 0 && m_nSelectedItem < m_list.Count();
    nOperation = StartOperationFor(bRow ? m_list.Text(m_nSelectedItem, kColState) : std::string());
  }
  ControlSelectedService(nOperation, m_nSelectedItem, m_slot, m_list, *this, m_messages);
  // A failure may have removed the row of a service that no longer exists.
  FollowListSelection();
}

void CServiceMgrDlg::DeleteSelectedRow() {
  FollowListSelection();
  const int nRows = m_list.Count();
  DeleteSelectedService(m_nSelectedItem, m_slot, m_list, *this, m_messages, &m_journal);
  // A smaller count is the sign that the row was removed. The old index would now name the row
  // that moved up: with row 4 gone, the former row 5 has index 4.
  if (m_list.Count() < nRows) {
    // The service is gone, and with it the row the pane described.
    m_nSelectedItem = -1;
    ClearServiceDetail();
  }
}

// The request is left in members because the progress dialog's callback takes no arguments; they
// must all be set before RunProgressDialog.
void CServiceMgrDlg::ApplyToTickedRows(int nStartType, const char* pszNoRowText) {
  FollowListSelection();
  if (!RequireSelectedRow(m_nSelectedItem, m_list, m_messages, pszNoRowText)) return;
  m_nApplyValue = nStartType;
  m_nApplyMode = kApplyTickedRows;
  m_strApplySource = TickedRowsSource(nStartType);
  RunProgressDialog();
  // Selection changes that came while the slot was busy were put off, so the pane catches up here.
  FollowListSelection();
}

// Calls ApplyStartTypes directly, without the progress dialog that the ticked rows get.
void CServiceMgrDlg::ApplyToSelectedRow(int nStartType) {
  FollowListSelection();
  if (!RequireSelectedRow(m_nSelectedItem, m_list, m_messages)) return;
  m_nApplyValue = nStartType;
  m_nApplyMode = kApplySelectedRow;
  m_strApplySource = SelectedRowSource(nStartType);
  ApplyStartTypes();
  FollowListSelection();
}

// The common end of the apply modes. What nValue means depends on the mode: a start type for rows,
// a profile number, 0 for a file, or the number of a change set for an undo. strPath still holds
// the last applied file in the other modes.
void CServiceMgrDlg::ApplyStartTypes() {
  ApplyRequest request;
  request.nMode = m_nApplyMode;
  request.nValue = m_nApplyValue;
  request.nSelectedItem = m_nSelectedItem;
  request.strPath = m_strImportPath;
  request.strSource = m_strApplySource;
  m_undoResult = ApplyStartTypesRecorded(request, m_slot, m_list, *this, m_toolMessages, m_journal);
}

void CServiceMgrDlg::ApplyProfile(int nProfile) {
  m_nApplyMode = kApplyProfile;
  m_nApplyValue = nProfile;
  m_strApplySource = ProfileSource(nProfile);
  RunProgressDialog();
}

void CServiceMgrDlg::ApplyConfigurationFile(const std::string& strPath) {
  m_strImportPath = strPath;
  // Clears the value an earlier command left, such as a profile number, which would otherwise go
  // into the request.
  m_nApplyValue = 0;
  m_nApplyMode = kApplyFile;
  // The wizard applies its answers as a file.
  m_strApplySource = m_bWizardOpen ? std::string(kWizardSource) : ImportSource(strPath);
  RunProgressDialog();
}

UndoResult CServiceMgrDlg::UndoChangeSet(int number) {
  m_nApplyMode = kApplyUndo;
  m_nApplyValue = number;
  // Drops the result of an earlier apply. The error set next is what the caller gets if the
  // progress dialog ends without running ApplyStartTypes, which otherwise overwrites the whole
  // result.
  m_undoResult = UndoResult();
  m_undoResult.error = kTextUndoNotRun;
  RunProgressDialog();
  return m_undoResult;
}

// Another dialog of this thread may be open over the main one; the file dialog then belongs to
// that active window. GetActiveWindow gives null when none of the thread's windows is active.
HWND CServiceMgrDlg::FileDialogOwner() const {
  HWND hActive = ::GetActiveWindow();
  return hActive ? hActive : m_hWnd;
}

void CServiceMgrDlg::ExportConfiguration() {
  CSystemFileDialogs dialogs(FileDialogOwner());
  std::string strPath;
  // The slot is taken only after a file is chosen, so the refresh goes on while the file dialog is
  // open.
  if (!dialogs.Choose(ExportDialogRequest(), strPath)) return;
  // The refresh waits while services are opened, and while a failure of
  // one of them is on screen.
  CServiceSlotGuard guard(m_slot);
  ExportConfigurationFile(
      guard.Manager(), strPath, [this](int nCode) { ReportServiceError(nCode); }, m_toolMessages);
}

void CServiceMgrDlg::ImportConfiguration() {
  CSystemFileDialogs dialogs(FileDialogOwner());
  // The qualifier is needed: the bare name would find this method, which takes no arguments.
  configfile::ImportConfiguration(dialogs, *this);
}

void CServiceMgrDlg::RunQuickConfiguration() {
  CQuickConfigDlg dlg(*this, m_toolMessages, m_hWnd);
  dlg.DoModal();
}

void CServiceMgrDlg::RunOptimizeWizard() {
  // The wizard reads the display names of its questions' services through
  // the slot while it is open, so the refresh waits until it is closed.
  CServiceSlotGuard guard(m_slot);
  COptimizeWizardDlg dlg(*this, m_toolMessages, guard.Manager(), m_answerFiles, VersionQuery(), m_hWnd);
  // While this is set, ApplyConfigurationFile records the wizard as the source instead of the
  // file's path.
  m_bWizardOpen = true;
  dlg.DoModal();
  m_bWizardOpen = false;
}

void CServiceMgrDlg::RunStartupItems() {
  CSystemRunRegistry registry;
  CStartupDlg dlg(registry, m_toolMessages, m_hWnd);
  dlg.DoModal();
}

void CServiceMgrDlg::RunChangeHistory() {
  CChangeHistoryDlg dlg(m_journal, *this, m_toolMessages, m_hWnd);
  dlg.DoModal();
}

// Returns only when the modal dialog has closed, so callers can read m_undoResult or follow the
// selection right after it.
void CServiceMgrDlg::RunProgressDialog() {
  CProgressDlg progress([this] { ApplyStartTypes(); });
  progress.DoModal();
}

void CServiceMgrDlg::PopupUnderButton(int nPopup, int nButton) {
  // GetWindowRect gives screen coordinates, as TrackPopupMenu expects. A button with left 114 and
  // bottom 148 on the screen opens its menu at (114, 148), just below it.
  RECT rc = {};
  ::GetWindowRect(GetDlgItem(nButton), &rc);
  TrackPopup(nPopup, rc.left, rc.bottom);
}

// The chosen item is not returned but sent to m_hWnd as WM_COMMAND, so it reaches the command
// table just as a button does.
void CServiceMgrDlg::TrackPopup(int nPopup, int x, int y) {
  ::TrackPopupMenu(m_menu.GetSubMenu(nPopup), TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, m_hWnd);
}

void CServiceMgrDlg::ShowAboutBox() {
  CAboutDlg dlg(m_hWnd);
  dlg.DoModal();
}


void CServiceMgrDlg::OnListRightClick() {
  // Done before the menu opens, so that its enabled items fit the row under the highlight.
  FollowListSelection();
  POINT point = {};
  ::GetCursorPos(&point);
  TrackPopup(kServicePopup, point.x, point.y);
}


bool CServiceMgrDlg::OnSysCommand(UINT nId, LPARAM /*lParam*/) {
  // Windows uses the low four bits of a system command itself, so they are masked off: 0xF023
  // compares as 0xF020. False leaves other commands, such as the SC_MINIMIZE sent by the minimize
  // button, to the caller.
  if ((nId & 0xFFF0) != IDM_ABOUTBOX) return false;
  ShowAboutBox();
  return true;
}

