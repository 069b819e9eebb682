// The startup-items dialog (dialog 177): the entries of both Run keys with
// their icons, the detail of the clicked entry, ticks by double click, and
// the delete of the ticked entries.
#pragma once

#include "framework/MessageBoxApi.h"
#include "skin/SkinButton.h"
#include "skin/SkinDialog.h"
#include "skin/SkinListCtrl.h"
#include "startup/StartupItems.h"

class CStartupDlg : public CSkinDialog {
 public:
  CStartupDlg(IRunRegistry& registry, IMessageBoxApi& messages, HWND hParent = nullptr);

  // The list as the delete sees it.
  IStartupRows& GetRows() { return m_rows; }
  int GetImageCount() const { return m_imageList.GetImageCount(); }

 protected:
  BOOL OnInitDialog() override;
  bool OnCommand(WORD wId, WORD wCode, HWND hControl) override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;

 private:
  class CListRows : public IStartupRows {
   public:
    explicit CListRows(CListCtrl& list) : m_list(list) {}
    int Count() const override { return m_list.GetItemCount(); }
    std::string Text(int nRow, int nColumn) const override { return m_list.GetItemText(nRow, nColumn); }
    bool IsTicked(int nRow) const override { return m_list.GetCheck(nRow); }
    void Remove(int nRow) override { m_list.DeleteItem(nRow); }

   private:
    CListCtrl& m_list;
  };

  void LoadRunEntries(HKEY hRoot);
  // The icon of the file a command names, or the title icon; never runs it.
  int AddIcon(const std::string& strCommand);
  void OnClickList();
  void OnDblclkList();
  void OnDelete();

  IRunRegistry& m_registry;
  IMessageBoxApi& m_messages;
  CSkinListCtrl m_listRun;
  CSkinButton m_btnExit;
  CSkinButton m_btnDelete;
  CImageList m_imageList;
  CListRows m_rows;
  int m_nItem = 0;
};
