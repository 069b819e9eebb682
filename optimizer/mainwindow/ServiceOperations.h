// What the main window does to services on the user's command: start,
// stop, pause and continue the selected service, change start types of the
// ticked rows or of the selected row, and delete the selected service. Each
// writes its provisional texts into the rows at once and leaves the final
// state to the refresh; nothing here waits for a service. Failures go to
// window.ReportServiceError; after a failed open no call is made on the
// service. Every operation holds the service slot while it uses it.
#pragma once

#include "common/WinTypes.h"
#include "journal/JournaledChange.h"
#include "knowledge/StartTypeApply.h"
#include "mainwindow/ServiceRows.h"
#include "mainwindow/ServiceSlot.h"
#include "framework/MessageBoxApi.h"

#include <string>

// Operation numbers of ControlSelectedService.
enum ServiceOperation : int {
  kOperationStart = 1,
  kOperationStop = 2,
  kOperationPause = 3,
  kOperationContinue = 4,
};

// Modes of ApplyStartTypes. Modes 1 and 2 are handled here; profiles (3) and
// files (4) are applied by the knowledge layer.
enum ApplyMode : int {
  kApplyTickedRows = 1,
  kApplySelectedRow = 2,
  kApplyProfile = 3,
  kApplyFile = 4,
  kApplyUndo = 5,  // taking back the change set m_nApplyValue
};

// Messages of the operations (caption "提示", exclamation icon).
constexpr char kTextSelectService[] = "请选择服务!";
constexpr char kTextSelectMatchingService[] = "请选择相应的服务!";  // button 1020
constexpr char kTextUnknownError[] = "未知错误!";
constexpr char kTextDeleteQuestion[] =
    "警告:删除此服务将会造成此服务不可恢复,并有可能造成系统故障,您是否有200%的把握?";
constexpr char kTextDeleted[] = "删除成功!";
// The source of a deletion's change set.
constexpr char kDeleteSource[] = "删除服务";

// Shows a message with the operations' caption and icon.
void ShowPrompt(IMessageBoxApi& messages, const char* pszText);

// True when nSelectedItem is one of the rows; otherwise shows pszText and
// gives false, so that nothing acts on the empty name of a row that is not there.
bool RequireSelectedRow(int nSelectedItem, const IServiceRows& rows, IMessageBoxApi& messages,
                        const char* pszText = kTextSelectService);

// The operation of the start button (1005, 32778) for a row's status text:
// continue for "已暂停", start otherwise.
int StartOperationFor(const std::string& strStateText);

// A failed operation never ends the program: its failure is reported once
// (window.ReportServiceError), then the row is read again and shows what the
// manager reports, with the control state following it for the selected
// row; a service that no longer exists (1060) loses its row, and the control
// state becomes 0 when it was the selected one. Failures of that reading are
// not reported again.

// Starts, stops, pauses or continues the service of row nSelectedItem. On
// success column 2 gets the pending text ("正在启动", "正在停止",
// "正在暂停", "正在继续") and the control state becomes 1, 100, 101 or 9.
// No row: "请选择服务!"; an operation outside 1-4: "未知错误!", nothing
// opened. After a failed open no call is made on the service.
void ControlSelectedService(int nOperation, int nSelectedItem, CServiceSlot& slot,
                            IServiceRows& rows, IServiceWindow& window,
                            IMessageBoxApi& messages);

// Start type nStartType (2 automatic, 3 manual, 4 disabled) for every ticked
// row, in row order: column 3 and the icon show the new type, then the
// change is made, and the tick is removed. A row whose change failed shows
// the type the manager reports; one whose service cannot be opened keeps its
// texts and loses its tick. False, with nothing done, for any other start
// type. Each service's outcome also goes to observer, when there is one.
bool ApplyStartTypeToTickedRows(DWORD nStartType, CServiceSlot& slot, IServiceRows& rows,
                                IServiceWindow& window, IStartTypeObserver* observer = nullptr);

// The same for row nSelectedItem, whose tick is left alone; then the
// control state from the row's texts: "已启动" keeps it, stopped gives 100
// (0 when the new type is disabled), "已暂停" 101, anything else 0. When
// the service cannot be opened, the row and the control state stay as they
// were. False, with nothing done, for another start type or no row.
bool ApplyStartTypeToSelectedRow(DWORD nStartType, int nSelectedItem, CServiceSlot& slot,
                                 IServiceRows& rows, IServiceWindow& window,
                                 IStartTypeObserver* observer = nullptr);

// m_nApplyMode 1 or 2 with operand m_nApplyValue; false for other modes.
namespace servicelist {
bool ApplyStartTypes(int nApplyMode, int nApplyValue, int nSelectedItem, CServiceSlot& slot,
                     IServiceRows& rows, IServiceWindow& window,
                     IStartTypeObserver* observer = nullptr);
}  // namespace servicelist

// Deletes the service of row nSelectedItem after the Yes/No question. The
// refresh is stopped after a Yes and started again at the end in every
// case. Only when both the open and the deletion succeeded: "删除成功!",
// the row is removed and nSelectedItem becomes -1; true then. A service
// deleted by another program meanwhile loses its row too (nSelectedItem
// -1). No row: "请选择服务!". Any answer but Yes: no service call, refresh
// untouched. With a journal, the service's configuration is written to it
// before the deletion, and the outcome after; when it cannot be, the
// service is not deleted and the message says why.
bool DeleteSelectedService(int& nSelectedItem, CServiceSlot& slot, IServiceRows& rows,
                           IServiceWindow& window, IMessageBoxApi& messages,
                           CChangeJournal* journal = nullptr);
