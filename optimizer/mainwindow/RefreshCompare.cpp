#include "mainwindow/RefreshCompare.h"

#include "service/ServiceTexts.h"

std::vector<RowEdit> CompareRefresh(const std::vector<ShownRow>& shown, const RefreshNews& news) {
  std::vector<RowEdit> edits;
  edits.reserve(news.rows.size());
  for (std::size_t i = 0; i < news.rows.size(); ++i) {
    const RowNews& row = news.rows[i];
    RowEdit edit;
    if (i >= shown.size() || shown[i].serviceName != row.serviceName) {
      edits.push_back(edit);
      continue;
    }
    if (row.bVanished) {
      edit.kind = RowEdit::kRemove;
      edits.push_back(edit);
      continue;
    }
    const ShownRow& now = shown[i];
    const bool bStateChanged = row.state && now.stateText != StateName(row.state->currentState);
    const bool bTypeChanged = row.startType && now.startTypeText != StartTypeName(*row.startType);
    const bool bRewrite = bStateChanged || bTypeChanged;
    edit.kind = RowEdit::kKeep;
    edit.bIcon = bRewrite && row.startType.has_value();
    edit.bState = bRewrite && row.state.has_value();
    edits.push_back(edit);
  }
  return edits;
}
