// The startup-items dialog (dialog 177): the entries of both Run keys with
// their icons, the detail of the clicked entry, ticks by double click, and
// the delete of the ticked entries.
#pragma once

#include "framework/MessageBoxApi.h"
#include "skin/SkinButton.h"
#include "skin/SkinDialog.h"
#include "skin/SkinListCtrl.h"
#include "startup/StartupItems.h"

#include <shellapi.h>

#include <vector>

// The shell's look-up of a file's icon, the one call of the dialog that
// reaches whatever a path names.
class IFileIcons {
 public:
  virtual ~IFileIcons() = default;
  virtual DWORD_PTR SHGetFileInfoA(LPCSTR pszPath, DWORD dwFileAttributes, SHFILEINFOA* psfi,
                                   UINT cbFileInfo, UINT uFlags) = 0;
};
// shell32's.
IFileIcons& SystemFileIcons();

class CStartupDlg : public CSkinDialog {
 public:
  CStartupDlg(IRunRegistry& registry, IMessageBoxApi& messages, HWND hParent = nullptr,
              IFileIcons& icons = SystemFileIcons());

  // The list as the delete sees it.
  IStartupRows& GetRows() { return m_rows; }
  int GetImageCount() const { return m_imageList.GetImageCount(); }

 protected:
  BOOL OnInitDialog() override;
  bool OnCommand(WORD wId, WORD wCode, HWND hControl) override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;

 private:
  // Each row's item value is the index of its entry in m_entries, which
  // keeps the value's exact name: the list's text is only what is shown.
  class CListRows : public IStartupRows {
   public:
    CListRows(CListCtrl& list, const std::vector<RunEntry>& entries)
        : m_list(list), m_entries(entries) {}
    int Count() const override { return m_list.GetItemCount(); }
    const RunEntry& Entry(int nRow) const override {
      return m_entries[static_cast<size_t>(m_list.GetItemData(nRow))];
    }
    bool IsTicked(int nRow) const override { return m_list.GetCheck(nRow); }
    void Remove(int nRow) override { m_list.DeleteItem(nRow); }

   private:
    CListCtrl& m_list;
    const std::vector<RunEntry>& m_entries;
  };

  void LoadRunEntries(HKEY hRoot);
  // The icon of the file a command names, or the title icon; never runs it.
  int AddIcon(const RunEntry& entry);
  void OnClickList();
  void OnDblclkList();
  void OnDelete();

  IRunRegistry& m_registry;
  IMessageBoxApi& m_messages;
  IFileIcons& m_icons;
  CSkinListCtrl m_listRun;
  CSkinButton m_btnExit;
  CSkinButton m_btnDelete;
  CImageList m_imageList;
  std::vector<RunEntry> m_entries;
  CListRows m_rows;
  int m_nItem = 0;
  // The entry the detail text shows, or -1.
  LPARAM m_nDetailEntry = -1;
};
