/*
 * Shows the journal in two lists and runs the undo of the selected set. Fill reads the journal
 * into m_entries and adds one row per entry in the same order, so a row number of the upper list
 * is also an index into m_entries. Selecting a row, by the user or by Fill, comes back through
 * OnNotify to ShowSelected, which fills the lower list and the note. OnUndo works on m_nSelected,
 * asks, lets the host do the undo, and ends in Fill because the journal may have changed.
 */
#include "journal/HistoryDlg.h"

#include "ArtRes.h"
#include "HistoryDlgRes.h"
#include "skin/SkinColors.h"

namespace {

struct Column {
  const char* pszHeading;
  int nWidth;
};
// The columns are in the order of the texts from HistorySetTexts, and those below in the order of
// HistoryServiceTexts; a column added here needs its text there.
constexpr Column kSetColumns[] = {{"编号", 48}, {"时间", 132}, {"来源", 300}, {"服务数", 60}};
constexpr Column kServiceColumns[] = {{"服务名", 170}, {"启动类型", 170}, {"结果", 200}};

template <std::size_t N>
void AddColumns(CListCtrl& list, const Column (&columns)[N]) {
  list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  for (std::size_t i = 0; i < N; ++i) {
    list.InsertColumn(static_cast<int>(i), columns[i].pszHeading, LVCFMT_LEFT, columns[i].nWidth);
  }
}

// Appends a row and needs at least one text, as the first becomes the item itself and the others
// its subitems.
void AddRow(CListCtrl& list, const std::vector<std::string>& texts) {
  const int nRow = list.InsertItem(list.GetItemCount(), texts.front(), 0, 0);
  for (std::size_t i = 1; i < texts.size(); ++i) list.SetItemText(nRow, static_cast<int>(i), texts[i]);
}

}  // namespace

CChangeHistoryDlg::CChangeHistoryDlg(CChangeJournal& journal, IChangeHistoryHost& host, IMessageBoxApi& messages,
                                     HWND hParent)
    : CSkinDialog(IDD_CHANGE_HISTORY, hParent), m_journal(journal), m_host(host), m_messages(messages) {
  m_strTitle = kHistoryTitle;
}

BOOL CChangeHistoryDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  m_btnUndo.SubclassDlgItem(m_hWnd, IDC_HISTORY_UNDO);
  m_btnClose.SubclassDlgItem(m_hWnd, IDC_HISTORY_CLOSE);
  for (CSkinButton* pButton : {&m_btnUndo, &m_btnClose}) {
    pButton->SetBitmaps(IDB_PUSH_NORMAL, IDB_PUSH_HOVER, IDB_PUSH_PRESSED, IDB_PUSH_FOCUSED, 0, true, kTransparentKey,
                        true);
  }
  m_listSets.AttachDlgList(m_hWnd, IDC_HISTORY_SETS);
  m_listServices.AttachDlgList(m_hWnd, IDC_HISTORY_SERVICES);
  AddColumns(m_listSets, kSetColumns);
  AddColumns(m_listServices, kServiceColumns);
  Fill(0);
  return TRUE;
}

void CChangeHistoryDlg::Fill(int nNumber) {
  m_listSets.DeleteAllItems();
  m_listServices.DeleteAllItems();
  // Without this reset, selecting the same row number again after a refill would make ShowSelected
  // return early and leave the lower list empty.
  m_nSelected = -1;
  if (!m_journal.List(m_entries)) {
    m_entries.clear();
    ::SetDlgItemTextA(m_hWnd, IDC_HISTORY_NOTE, m_journal.Error().c_str());
    return;
  }
  ::SetDlgItemTextA(m_hWnd, IDC_HISTORY_NOTE, m_entries.empty() ? "还没有更改记录。" : "");
  // Row 0, the newest set, stays chosen when nNumber is not found, as with the 0 passed at the
  // start.
  int nRow = 0;
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    AddRow(m_listSets, HistorySetTexts(m_entries[i]));
    if (m_entries[i].number == nNumber) nRow = static_cast<int>(i);
  }
  if (m_entries.empty()) return;
  // The selection's change notification shows the set's services.
  m_listSets.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_listSets.EnsureVisible(nRow);
}

void CChangeHistoryDlg::ShowSelected() {
  const int nRow = m_listSets.GetFirstSelected();
  // One click can bring several state changes, for the row losing the selection, the one gaining
  // it and the focus; only a real change of row refills the list.
  if (nRow == m_nSelected) return;
  m_nSelected = nRow;
  m_listServices.DeleteAllItems();
  if (nRow < 0 || nRow >= static_cast<int>(m_entries.size())) {
    ::SetDlgItemTextA(m_hWnd, IDC_HISTORY_NOTE, "");
    return;
  }
  const JournalEntry& entry = m_entries[nRow];
  for (const std::vector<std::string>& texts : HistoryServiceTexts(entry)) AddRow(m_listServices, texts);
  ::SetDlgItemTextA(m_hWnd, IDC_HISTORY_NOTE, HistoryNote(entry).c_str());
}

bool CChangeHistoryDlg::OnCommand(WORD wId, WORD, HWND) {
  switch (wId) {
    case IDC_HISTORY_UNDO:
      OnUndo();
      return true;
    case IDC_HISTORY_CLOSE:
      OnOK();
      return true;
  }
  return false;
}

bool CChangeHistoryDlg::OnNotify(const NMHDR& header, LRESULT& result) {
  if (header.idFrom != IDC_HISTORY_SETS || header.code != LVN_ITEMCHANGED) return false;
  const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
  // Changes of text or image arrive with the same code and are passed over.
  if (change.uChanged & LVIF_STATE) ShowSelected();
  result = 0;
  return true;
}

void CChangeHistoryDlg::OnUndo() {
  if (m_nSelected < 0 || m_nSelected >= static_cast<int>(m_entries.size())) {
    ShowNotice(m_messages, "请选择一次更改!", m_hWnd);
    return;
  }
  // A copy, so that the question, the undo and the report speak of the same set whatever becomes
  // of m_entries, which Fill replaces.
  const JournalEntry entry = m_entries[m_nSelected];
  if (!HistoryCanUndo(entry)) {
    // A trusted set that cannot be undone has no changes, and ParseChangeSet accepts such a set
    // only with deletions, so this reason fits.
    const std::string why = entry.trusted ? "删除的服务无法撤销。" : entry.refusal;
    ShowNotice(m_messages, why, m_hWnd);
    return;
  }
  if (!AskNotice(m_messages, UndoQuestion(entry), m_hWnd)) return;
  const UndoResult result = m_host.UndoChangeSet(entry.number);
  ShowNotice(m_messages, UndoReport(entry.number, result), m_hWnd);
  // Selects the set the undo wrote; when none was written its number is 0 and the set just looked
  // at is selected again.
  Fill(result.undoSet.number ? result.undoSet.number : entry.number);
}
