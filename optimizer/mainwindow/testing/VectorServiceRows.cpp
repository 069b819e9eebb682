/*
 * Keeps the list rows in a std::vector and counts the changes made through the interface. Reads
 * and writes of a single row go through At, which throws std::out_of_range for a bad index, and a
 * writer counts only after its change has succeeded, so a rejected call leaves the counters alone.
 * The indexes in rowsWritten are those at the time of the write: inserting, deleting or sorting
 * does not adjust them.
 */
#include "mainwindow/testing/VectorServiceRows.h"

#include "mainwindow/ServiceList.h"

#include <algorithm>
#include <stdexcept>

void CVectorServiceRows::Add(const std::string& strDisplayName, const std::string& strServiceName,
                             const std::string& strState, const std::string& strStartType,
                             int nIcon) {
  VectorServiceRow row;
  row.texts[kColDisplayName] = strDisplayName;
  row.texts[kColServiceName] = strServiceName;
  row.texts[kColState] = strState;
  row.texts[kColStartType] = strStartType;
  row.icon = nIcon;
  // Count() is still the size before push_back, so the row gets its own index: the third row gets
  // 2.
  row.itemValue = Count();
  rows.push_back(row);
}

VectorServiceRow& CVectorServiceRows::At(int nRow) {
  if (nRow < 0 || nRow >= Count()) throw std::out_of_range("no such row");
  return rows[static_cast<std::size_t>(nRow)];
}

const VectorServiceRow& CVectorServiceRows::At(int nRow) const {
  if (nRow < 0 || nRow >= Count()) throw std::out_of_range("no such row");
  return rows[static_cast<std::size_t>(nRow)];
}

std::string CVectorServiceRows::Text(int nRow, int nColumn) const {
  return At(nRow).texts.at(static_cast<std::size_t>(nColumn));
}

void CVectorServiceRows::SetText(int nRow, int nColumn, const std::string& strText) {
  At(nRow).texts.at(static_cast<std::size_t>(nColumn)) = strText;
  ++setTexts;
  rowsWritten.insert(nRow);
}

void CVectorServiceRows::SetIcon(int nRow, int nIcon) {
  At(nRow).icon = nIcon;
  // Insert, Delete and sorting do not renumber the other rows; here a row's value is set to its
  // current position again.
  At(nRow).itemValue = nRow;
  ++setIcons;
  rowsWritten.insert(nRow);
}

bool CVectorServiceRows::IsTicked(int nRow) const { return At(nRow).ticked; }

void CVectorServiceRows::SetTicked(int nRow, bool bTicked) {
  At(nRow).ticked = bTicked;
  ++setTicks;
  rowsWritten.insert(nRow);
}

void CVectorServiceRows::Insert(int nRow, const std::string& strDisplayName, int nIcon) {
  // nRow == Count() is allowed and appends: with 3 rows, 3 is accepted and 4 throws.
  if (nRow < 0 || nRow > Count()) throw std::out_of_range("insert outside the rows");
  VectorServiceRow row;
  row.texts[kColDisplayName] = strDisplayName;
  row.icon = nIcon;
  row.itemValue = nRow;
  rows.insert(rows.begin() + nRow, row);
  ++inserts;
}

void CVectorServiceRows::Delete(int nRow) {
  // Called only for its range check, so that erase is not given an iterator outside the rows.
  At(nRow);
  rows.erase(rows.begin() + nRow);
  ++deletes;
}

void CVectorServiceRows::DeleteAll() {
  rows.clear();
  ++deleteAlls;
}

void CVectorServiceRows::SortByDisplayName() {
  // Stable, so rows whose names compare equal keep their order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const VectorServiceRow& a, const VectorServiceRow& b) {
                     return CompareByDisplayName(a.texts[kColDisplayName],
                                                 b.texts[kColDisplayName]) < 0;
                   });
  ++sorts;
}

int CVectorServiceRows::Writes() const {
  return setTexts + setIcons + setTicks + inserts + deletes + deleteAlls + sorts;
}

void CVectorServiceRows::ResetWrites() {
  setTexts = setIcons = setTicks = inserts = deletes = deleteAlls = sorts = 0;
  rowsWritten.clear();
}

std::vector<std::string> CVectorServiceRows::Column(int nColumn) const {
  std::vector<std::string> column;
  for (const auto& row : rows) column.push_back(row.texts.at(static_cast<std::size_t>(nColumn)));
  return column;
}
