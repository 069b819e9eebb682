// The main window's apply routine with its record: whatever m_nApplyMode
// asks for (the ticked rows, the selected row, a profile, a file, an undo),
// the services it is about to change are first written to the journal as
// one change set, read by a dry run of the same step; a set that cannot be
// written is told and nothing is changed. The outcomes go into the set
// after the change.
#pragma once

#include "framework/MessageBoxApi.h"
#include "journal/Undo.h"
#include "mainwindow/ServiceOperations.h"

#include <string>

struct ApplyRequest {
  int nMode = 0;            // m_nApplyMode
  int nValue = 0;           // m_nApplyValue: start type, profile or set number
  int nSelectedItem = -1;   // m_nSelectedItem
  std::string strPath;      // m_strImportPath
  std::string strSource;    // what started it, as the history shows it
};

// Modes 1 and 2 report failures through window as before, mode 3 its
// failed changes, mode 4 only a file that cannot be opened (in messages),
// mode 5 nothing (its report is the result). Every message of the record
// goes to messages. The result is the undo's, for mode 5.
UndoResult ApplyStartTypesRecorded(const ApplyRequest& request, CServiceSlot& slot, IServiceRows& rows,
                                   IServiceWindow& window, IMessageBoxApi& messages, CChangeJournal& journal);

// The sources of the window's changes.
std::string TickedRowsSource(int nStartType);    // "启动类型按钮: 自动"
std::string SelectedRowSource(int nStartType);   // "启动类型菜单: 自动"
std::string ProfileSource(int nProfile);         // "快速配置 5 发烧配置"
std::string ImportSource(const std::string& strPath);  // "导入配置 C:\a.svc"
