/*
 * Matches each piece of news with the row at the same index, by service name first and by
 * displayed text after, and hands back edits without applying them.
 */
#include "mainwindow/RefreshCompare.h"

#include "service/ServiceTexts.h"

RowEdit CompareRow(const ShownRow* pShown, const RowNews& news) {
  RowEdit edit;
  // Tested before bVanished, so news of a vanished service cannot remove a different row that has
  // moved into its place.
  if (!pShown || pShown->serviceName != news.serviceName) return edit;
  if (news.bVanished) {
    edit.kind = RowEdit::kRemove;
    return edit;
  }
  const bool bStateChanged =
      news.state && pShown->stateText != StateName(news.state->currentState);
  const bool bTypeChanged =
      news.startType && pShown->startTypeText != StartTypeName(*news.startType);
  const bool bRewrite = bStateChanged || bTypeChanged;
  edit.kind = RowEdit::kKeep;
  edit.bIcon = bRewrite && news.startType.has_value();
  edit.bState = bRewrite && news.state.has_value();
  return edit;
}

std::vector<RowEdit> CompareRefresh(const std::vector<ShownRow>& shown, const RefreshNews& news) {
  std::vector<RowEdit> edits;
  edits.reserve(news.rows.size());
  for (std::size_t i = 0; i < news.rows.size(); ++i) {
    // With 3 shown rows and 4 news rows, the last news row gets null and is passed over.
    edits.push_back(CompareRow(i < shown.size() ? &shown[i] : nullptr, news.rows[i]));
  }
  return edits;
}
