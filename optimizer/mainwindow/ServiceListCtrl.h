// The service list of the main window (control 1039): a skinned list whose
// rows are the seam the list logic works on.
#pragma once

#include "mainwindow/ServiceRows.h"
#include "skin/SkinListCtrl.h"

class CServiceListCtrl : public CSkinListCtrl, public IServiceRows {
 public:
  int Count() const override { return GetItemCount(); }
  std::string Text(int nRow, int nColumn) const override { return GetItemText(nRow, nColumn); }
  void SetText(int nRow, int nColumn, const std::string& strText) override { SetItemText(nRow, nColumn, strText); }
  void SetIcon(int nRow, int nIcon) override { SetItem(nRow, GetItemText(nRow, kColDisplayName), nIcon, nRow); }
  bool IsTicked(int nRow) const override { return GetCheck(nRow); }
  void SetTicked(int nRow, bool bTicked) override { SetCheck(nRow, bTicked); }
  void Insert(int nRow, const std::string& strDisplayName, int nIcon) override {
    InsertItem(nRow, strDisplayName, nIcon, nRow);
  }
  void Delete(int nRow) override { DeleteItem(nRow); }
  void DeleteAll() override { DeleteAllItems(); }
  void SortByDisplayName() override;
};
