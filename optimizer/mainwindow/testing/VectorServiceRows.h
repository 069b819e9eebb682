// The list rows as a plain vector, for tests and benchmarks. Every write
// through the seam is counted, and the rows it touched are remembered, so
// that a test can see exactly which rows a refresh rewrote.
#pragma once

#include "mainwindow/ServiceRows.h"

#include <array>
#include <set>
#include <string>
#include <vector>

struct VectorServiceRow {
  std::array<std::string, kServiceColumnCount> texts;
  int icon = 0;
  int itemValue = 0;
  bool ticked = false;
};

class CVectorServiceRows : public IServiceRows {
 public:
  // Appends a row without counting it as a write (fixtures).
  void Add(const std::string& strDisplayName, const std::string& strServiceName,
           const std::string& strState = "", const std::string& strStartType = "手动",
           int nIcon = 1);

  int Count() const override { return static_cast<int>(rows.size()); }
  std::string Text(int nRow, int nColumn) const override;
  void SetText(int nRow, int nColumn, const std::string& strText) override;
  void SetIcon(int nRow, int nIcon) override;
  bool IsTicked(int nRow) const override;
  void SetTicked(int nRow, bool bTicked) override;
  void Insert(int nRow, const std::string& strDisplayName, int nIcon) override;
  void Delete(int nRow) override;
  void DeleteAll() override;
  void SortByDisplayName() override;

  // Writes through the seam since the last ResetWrites, of every kind.
  int Writes() const;
  // Rows written by SetText, SetIcon or SetTicked since the last ResetWrites.
  const std::set<int>& RowsWritten() const { return rowsWritten; }
  void ResetWrites();
  // Column nColumn of every row, top to bottom.
  std::vector<std::string> Column(int nColumn) const;

  std::vector<VectorServiceRow> rows;
  int setTexts = 0, setIcons = 0, setTicks = 0, inserts = 0, deletes = 0, deleteAlls = 0,
      sorts = 0;
  std::set<int> rowsWritten;

 private:
  VectorServiceRow& At(int nRow);
  const VectorServiceRow& At(int nRow) const;
};
