/*
 * Fills the records that list, tree and tool-tip messages need, sends each one and turns the
 * answer into a plain value, so callers see strings, indexes and handles instead of structures.
 * Text goes out as a pointer into the caller's string and comes back through a local buffer. The
 * tool-tip, menu and image list wrappers also own their handles. The text pane converts line ends
 * both ways and measures itself to decide on its scroll bar.
 */
#include "framework/Controls.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// Longest text read back from a list or tree item.
constexpr int kItemTextLimit = 1024;
}  // namespace

int CListCtrl::InsertColumn(int nColumn, const std::string& strHeading, int nFormat, int nWidth) {
  LVCOLUMNA column = {};
  column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.fmt = nFormat;
  column.cx = nWidth;
  column.pszText = const_cast<char*>(strHeading.c_str());
  column.iSubItem = nColumn;
  return static_cast<int>(Send(LVM_INSERTCOLUMNA, nColumn, reinterpret_cast<LPARAM>(&column)));
}

namespace {
// A row's item text, image and item value in one record.
LVITEMA RowItem(int nRow, const std::string& strText, int nImage, LPARAM lParam) {
  LVITEMA item = {};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = nRow;
  // The record borrows strText's characters, so it is good only while that string lives. The cast
  // is there because the same field serves reads; setting an item does not write through it.
  item.pszText = const_cast<char*>(strText.c_str());
  item.iImage = nImage;
  item.lParam = lParam;
  return item;
}
}  // namespace

int CListCtrl::InsertItem(int nRow, const std::string& strText, int nImage, LPARAM lParam) {
  LVITEMA item = RowItem(nRow, strText, nImage, lParam);
  return static_cast<int>(Send(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

bool CListCtrl::SetItem(int nRow, const std::string& strText, int nImage, LPARAM lParam) {
  LVITEMA item = RowItem(nRow, strText, nImage, lParam);
  return Send(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)) != FALSE;
}

bool CListCtrl::SetItemText(int nRow, int nColumn, const std::string& strText) {
  LVITEMA item = {};
  item.iSubItem = nColumn;
  item.pszText = const_cast<char*>(strText.c_str());
  return Send(LVM_SETITEMTEXTA, nRow, reinterpret_cast<LPARAM>(&item)) != FALSE;
}

std::string CListCtrl::GetItemText(int nRow, int nColumn) const {
  std::vector<char> buffer(kItemTextLimit);
  LVITEMA item = {};
  item.iSubItem = nColumn;
  item.pszText = buffer.data();
  item.cchTextMax = kItemTextLimit;
  LRESULT nLength = Send(LVM_GETITEMTEXTA, nRow, reinterpret_cast<LPARAM>(&item));
  // The answer is the text's length, which a list need not keep within the
  // buffer: the text is read no further than the buffer holds, and up to
  // its NUL.
  size_t nRead = nLength > 0 ? std::min<size_t>(static_cast<size_t>(nLength), size_t{kItemTextLimit - 1}) : 0;
  // The control may point pszText at its own storage instead of filling the buffer, so the text is
  // read through the record. A length of 5000 gives nRead 1023, and strnlen stops earlier at a
  // NUL.
  if (!item.pszText) return std::string();
  return std::string(item.pszText, strnlen(item.pszText, nRead));
}

int CListCtrl::GetItemImage(int nRow) const {
  LVITEMA item = {};
  item.mask = LVIF_IMAGE;
  item.iItem = nRow;
  // -1 marks a failed query, because 0 is a valid image index.
  return Send(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) ? item.iImage : -1;
}

LPARAM CListCtrl::GetItemData(int nRow) const {
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = nRow;
  return Send(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) ? item.lParam : 0;
}

// Only the bits in nMask change, to their values in nState: a mask of LVIS_SELECTED leaves focus
// and tick box alone. A row of -1 applies the change to every row.
bool CListCtrl::SetItemState(int nRow, UINT nState, UINT nMask) {
  LVITEMA item = {};
  item.stateMask = nMask;
  item.state = nState;
  return Send(LVM_SETITEMSTATE, nRow, reinterpret_cast<LPARAM>(&item)) != FALSE;
}

bool CListCtrl::GetItemRect(int nRow, RECT& rect, int nCode) const {
  // rect is both input and output: the message reads from left which part of the row is wanted
  // (LVIR_*), then overwrites the whole rectangle.
  rect.left = nCode;
  return Send(LVM_GETITEMRECT, nRow, reinterpret_cast<LPARAM>(&rect)) != FALSE;
}

HTREEITEM CTreeCtrl::InsertItem(const std::string& strText, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hAfter, LPARAM lParam) {
  TVINSERTSTRUCTA insert = {};
  insert.hParent = hParent;
  insert.hInsertAfter = hAfter;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  insert.item.pszText = const_cast<char*>(strText.c_str());
  insert.item.iImage = nImage;
  insert.item.iSelectedImage = nSelectedImage;
  insert.item.lParam = lParam;
  return reinterpret_cast<HTREEITEM>(Send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

std::string CTreeCtrl::GetItemText(HTREEITEM hItem) const {
  std::vector<char> buffer(kItemTextLimit);
  TVITEMA item = {};
  item.mask = TVIF_TEXT;
  item.hItem = hItem;
  item.pszText = buffer.data();
  item.cchTextMax = kItemTextLimit;
  if (!Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return {};
  // The tree may likewise have replaced the pointer, so the buffer is not read directly.
  return item.pszText;
}

LPARAM CTreeCtrl::GetItemData(HTREEITEM hItem) const {
  TVITEMA item = {};
  item.mask = TVIF_PARAM;
  item.hItem = hItem;
  return Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) ? item.lParam : 0;
}

HTREEITEM CTreeCtrl::HitTest(POINT point, UINT* pFlags) const {
  TVHITTESTINFO info = {};
  info.pt = point;
  auto hItem = reinterpret_cast<HTREEITEM>(Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  if (pFlags) *pFlags = info.flags;
  return hItem;
}

// False also when the item is not visible, for instance under a collapsed parent; rect then holds
// no usable rectangle, since it started out with the handle's bytes.
bool CTreeCtrl::GetItemRect(HTREEITEM hItem, RECT& rect, bool bTextOnly) const {
  // The message takes the item in the rectangle's place.
  std::memcpy(&rect, &hItem, sizeof hItem);
  return Send(TVM_GETITEMRECT, bTextOnly ? TRUE : FALSE, reinterpret_cast<LPARAM>(&rect)) != FALSE;
}

CToolTipCtrl::~CToolTipCtrl() {
  // The tip is a pop-up owned by hOwner, and the system destroys owned windows with their owner,
  // so it may already be gone here.
  if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

bool CToolTipCtrl::Create(HWND hOwner) {
  m_hWnd = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hOwner, nullptr, GetResourceInstance(),
                             nullptr);
  return m_hWnd != nullptr;
}

namespace {
// The tool record of the oldest common controls, which every version takes.
TOOLINFOA ToolFor(HWND hControl) {
  TOOLINFOA tool = {};
  tool.cbSize = TTTOOLINFOA_V1_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = ::GetParent(hControl);
  // Parent and control handle together identify the tool, so AddTool and GetToolText must fill
  // both alike or the lookup fails. TTF_SUBCLASS makes the tip watch the control's mouse messages
  // itself.
  tool.uId = reinterpret_cast<UINT_PTR>(hControl);
  return tool;
}
}  // namespace

bool CToolTipCtrl::AddTool(HWND hControl, const std::string& strText) {
  TOOLINFOA tool = ToolFor(hControl);
  tool.lpszText = const_cast<char*>(strText.c_str());
  return Send(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool)) != FALSE;
}

std::string CToolTipCtrl::GetToolText(HWND hControl) const {
  // The buffer starts as zeros, so a control without a tool yields an empty string.
  std::vector<char> buffer(kItemTextLimit);
  TOOLINFOA tool = ToolFor(hControl);
  tool.lpszText = buffer.data();
  Send(TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
  return buffer.data();
}

CMenu::~CMenu() {
  if (m_hMenu) ::DestroyMenu(m_hMenu);
}

bool CMenu::LoadMenu(UINT nId) {
  // The old menu goes first, so a failed load leaves the object empty, and handles taken from it
  // earlier are no longer valid.
  if (m_hMenu) ::DestroyMenu(m_hMenu);
  m_hMenu = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(nId));
  return m_hMenu != nullptr;
}

bool TrackPopupMenu(HMENU hMenu, UINT nFlags, int x, int y, HWND hOwner) {
  return ::TrackPopupMenu(hMenu, nFlags, x, y, 0, hOwner, nullptr) != FALSE;
}

CImageList::~CImageList() {
  if (m_hImageList) ImageList_Destroy(m_hImageList);
}

bool CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
  if (m_hImageList) ImageList_Destroy(m_hImageList);
  m_hImageList = ImageList_Create(cx, cy, nFlags, nInitial, nGrow);
  return m_hImageList != nullptr;
}

void CTextPane::SetText(const std::string& strText) {
  // An edit breaks lines at CR LF only.
  std::string strEdit;
  strEdit.reserve(strText.size() + strText.size() / 16);
  for (std::size_t i = 0; i < strText.size(); ++i) {
    // A lone LF gets a CR in front, while an existing CR LF stays as it is: "a\nb" becomes
    // "a\r\nb", and that text would pass through unchanged.
    if (strText[i] == '\n' && (i == 0 || strText[i - 1] != '\r')) strEdit += '\r';
    strEdit += strText[i];
  }
  // Whether the bar is needed is decided at the pane's full width.
  ::ShowScrollBar(m_hWnd, SB_VERT, FALSE);
  SetWindowText(strEdit);
  // The count includes wrapped lines, so the text must already be set.
  const int nLines = static_cast<int>(Send(EM_GETLINECOUNT));
  ::ShowScrollBar(m_hWnd, SB_VERT, nLines > LinesShown() ? TRUE : FALSE);
}

int TextLineHeight(HWND hControl) {
  HDC hDC = ::GetDC(hControl);
  HGDIOBJ hFont = reinterpret_cast<HGDIOBJ>(::SendMessageA(hControl, WM_GETFONT, 0, 0));
  // No font from WM_GETFONT means the control draws with the system font, which the DC already has
  // selected.
  HGDIOBJ hOld = hFont ? ::SelectObject(hDC, hFont) : nullptr;
  TEXTMETRICA metrics = {};
  ::GetTextMetricsA(hDC, &metrics);
  if (hOld) ::SelectObject(hDC, hOld);
  ::ReleaseDC(hControl, hDC);
  return metrics.tmHeight;
}

int CTextPane::LinesShown() const {
  RECT rc = {};
  Send(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rc));
  const int nLineHeight = TextLineHeight(m_hWnd);
  // A line cut off at the bottom is not counted: a height of 100 with lines of 16 gives 6. The
  // zero case avoids a division when no metrics could be read.
  return nLineHeight > 0 ? (rc.bottom - rc.top) / nLineHeight : 0;
}

std::string CTextPane::GetText() const {
  std::string strText;
  for (char c : GetWindowText()) {
    // Drops every CR, which undoes SetText but also loses a CR that the original text had.
    if (c != '\r') strText += c;
  }
  return strText;
}
