// The change history (dialog 190, "更改记录"): the sets of the journal
// newest first, the services of the selected one with their start types
// before and after and the outcome, and "撤销此次更改", which asks first and
// reads the journal again afterwards.
#pragma once

#include "framework/MessageBoxApi.h"
#include "journal/HistoryView.h"
#include "skin/SkinButton.h"
#include "skin/SkinDialog.h"
#include "skin/SkinListCtrl.h"

#include <vector>

class CChangeHistoryDlg : public CSkinDialog {
 public:
  CChangeHistoryDlg(CChangeJournal& journal, IChangeHistoryHost& host, IMessageBoxApi& messages,
                    HWND hParent = nullptr);

  CListCtrl& GetSetList() { return m_listSets; }
  CListCtrl& GetServiceList() { return m_listServices; }

 protected:
  BOOL OnInitDialog() override;
  bool OnCommand(WORD wId, WORD wCode, HWND hControl) override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;

 private:
  // Reads the journal and lists its sets; selects set nNumber, or the
  // newest when it is not there.
  void Fill(int nNumber);
  void ShowSelected();
  void OnUndo();

  CChangeJournal& m_journal;
  IChangeHistoryHost& m_host;
  IMessageBoxApi& m_messages;
  CSkinListCtrl m_listSets;
  CSkinListCtrl m_listServices;
  CSkinButton m_btnUndo;
  CSkinButton m_btnClose;
  std::vector<JournalEntry> m_entries;
  int m_nSelected = -1;
};
