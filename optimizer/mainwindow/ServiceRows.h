// The rows of the service list are the only store of the listed services.
// The list logic (fill, refresh, detail, operations) sees them through this
// seam: the list control implements it in the program, a plain vector in
// tests (mainwindow/testing/VectorServiceRows.h).
#pragma once

#include <string>

// Columns of a row, in the list's order.
enum ServiceColumn : int {
  kColDisplayName = 0,  // item text; the row's icon follows the start type
  kColServiceName = 1,  // the key for every operation
  kColState = 2,
  kColStartType = 3,
  kColGroup = 4,
  kColLogon = 5,
};
constexpr int kServiceColumnCount = 6;

class IServiceRows {
 public:
  virtual ~IServiceRows() = default;
  virtual int Count() const = 0;
  virtual std::string Text(int nRow, int nColumn) const = 0;
  virtual void SetText(int nRow, int nColumn, const std::string& strText) = 0;
  // Sets the row's image; the item text is written again with the row's own
  // display name and the item value becomes nRow.
  virtual void SetIcon(int nRow, int nIcon) = 0;
  virtual bool IsTicked(int nRow) const = 0;
  virtual void SetTicked(int nRow, bool bTicked) = 0;
  // Inserts a row at nRow with its display name, icon and item value nRow;
  // the other columns start empty.
  virtual void Insert(int nRow, const std::string& strDisplayName, int nIcon) = 0;
  virtual void Delete(int nRow) = 0;
  virtual void DeleteAll() = 0;
  // Sorts the rows by display name in ascending byte order.
  virtual void SortByDisplayName() = 0;
};

// What the list logic asks of the main window around a service call.
class IServiceWindow {
 public:
  virtual ~IServiceWindow() = default;
  // The window's single failure reporter: shows the failure table's row for
  // a nonzero code; a fatal row stops the refresh first and asks to quit.
  virtual void ReportServiceError(int nCode) = 0;
  // Enables start, pause and stop as a whole (codes 0, 1, 9, 100, 101).
  virtual void SetControlState(int nCode) = 0;
  // Timer 1, the 500 ms refresh of every row.
  virtual void StopRefresh() = 0;
  virtual void StartRefresh() = 0;
};
