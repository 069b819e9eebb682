#include "mainwindow/ServiceListCtrl.h"

#include "mainwindow/ServiceList.h"

#include <vector>

namespace {
// The list sorts by item values: each row's value is made its index first,
// so that the comparison finds the row's display name by it.
int CALLBACK CompareRowsByDisplayName(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
  const auto& names = *reinterpret_cast<const std::vector<std::string>*>(lParamSort);
  return CompareByDisplayName(names[static_cast<size_t>(lParam1)], names[static_cast<size_t>(lParam2)]);
}
}  // namespace

void CServiceListCtrl::SortByDisplayName() {
  const int nCount = GetItemCount();
  std::vector<std::string> names(static_cast<size_t>(nCount));
  for (int nRow = 0; nRow < nCount; ++nRow) {
    names[static_cast<size_t>(nRow)] = GetItemText(nRow, kColDisplayName);
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = nRow;
    item.lParam = nRow;
    Send(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  SortItems(&CompareRowsByDisplayName, reinterpret_cast<LPARAM>(&names));
}
