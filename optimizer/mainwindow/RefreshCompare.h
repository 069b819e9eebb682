// The middle step of the 500 ms refresh: what the rows show against what
// the reader found (ServiceListReader.h), as edits for the write
// (ApplyRefresh in ServiceList.h). Pure: it neither reads the manager nor
// touches a row, so every decision of the refresh is one table of cases.
#pragma once

#include "mainwindow/ServiceListReader.h"

#include <string>
#include <vector>

// What a listed row shows, as the compare sees it.
struct ShownRow {
  std::string serviceName;    // column 1
  std::string stateText;      // column 2
  std::string startTypeText;  // column 3
};

// What the write does with one row of news.
struct RowEdit {
  enum Kind {
    kPassOver,  // the row at its place no longer holds the service it was read for
    kRemove,    // the manager no longer has the service: the row goes
    kKeep,      // the row stays, rewritten where bIcon or bState says so
  };
  Kind kind = kPassOver;
  // Either read differs from what the row shows: the row is written again
  // with what was read. bIcon: the icon and column 3 follow the start type;
  // bState: column 2 follows the state. What was not read is left alone.
  bool bIcon = false;
  bool bState = false;
};

// The edit for one row of news against the row at its place; null when
// there is no row there.
RowEdit CompareRow(const ShownRow* pShown, const RowNews& news);

// One edit per news row, in the news' order; news row i was read for shown
// row i (ListRows).
std::vector<RowEdit> CompareRefresh(const std::vector<ShownRow>& shown, const RefreshNews& news);
