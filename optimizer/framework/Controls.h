// Thin wrappers of the controls the optimizer's dialogs hold: each keeps the
// control's HWND (from CWindow) and turns one message into one short method.
#pragma once

#include "framework/Window.h"

#include <commctrl.h>

#include <string>

class CStatic : public CWindow {};

// The height of one line of the control's own font, in pixels.
int TextLineHeight(HWND hControl);

// A read-only multi-line edit (ES_MULTILINE | ES_READONLY | WS_VSCROLL)
// that shows a text of "\n"-separated lines, wrapped to its width, with its
// vertical scroll bar only while the text is longer than the pane.
class CTextPane : public CWindow {
 public:
  void SetText(const std::string& strText);
  // The text as set, with "\n" line ends.
  std::string GetText() const;
  bool HasScrollBar() const { return (GetStyle() & WS_VSCROLL) != 0; }
  // Whole lines that fit the pane's height.
  int LinesShown() const;
};

class CButton : public CWindow {
 public:
  bool GetCheck() const { return Send(BM_GETCHECK) == BST_CHECKED; }
  void SetCheck(bool bChecked) { Send(BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED); }
  UINT GetState() const { return static_cast<UINT>(Send(BM_GETSTATE)); }
  void Click() { Send(BM_CLICK); }
};

class CHeaderCtrl : public CWindow {
 public:
  int GetItemCount() const { return static_cast<int>(Send(HDM_GETITEMCOUNT)); }
  int OrderToIndex(int nOrder) const { return static_cast<int>(Send(HDM_ORDERTOINDEX, nOrder)); }
  bool GetItem(int nIndex, HDITEMA& item) const {
    return Send(HDM_GETITEMA, nIndex, reinterpret_cast<LPARAM>(&item)) != FALSE;
  }
  bool GetItemRect(int nIndex, RECT& rect) const {
    return Send(HDM_GETITEMRECT, nIndex, reinterpret_cast<LPARAM>(&rect)) != FALSE;
  }
};

class CListCtrl : public CWindow {
 public:
  int GetItemCount() const { return static_cast<int>(Send(LVM_GETITEMCOUNT)); }
  int InsertColumn(int nColumn, const std::string& strHeading, int nFormat, int nWidth);
  int GetColumnWidth(int nColumn) const { return static_cast<int>(Send(LVM_GETCOLUMNWIDTH, nColumn)); }
  bool SetColumnWidth(int nColumn, int nWidth) { return Send(LVM_SETCOLUMNWIDTH, nColumn, MAKELPARAM(nWidth, 0)) != FALSE; }
  DWORD GetExtendedStyle() const { return static_cast<DWORD>(Send(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
  void SetExtendedStyle(DWORD dwExStyle) { Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(dwExStyle)); }
  void SetImageList(HIMAGELIST hImages, int nType) { Send(LVM_SETIMAGELIST, nType, reinterpret_cast<LPARAM>(hImages)); }
  // Inserts a row with its item text, image and item value; its index, or -1.
  int InsertItem(int nRow, const std::string& strText, int nImage, LPARAM lParam);
  // Sets the item text, image and item value of a row at once.
  bool SetItem(int nRow, const std::string& strText, int nImage, LPARAM lParam);
  bool SetItemText(int nRow, int nColumn, const std::string& strText);
  std::string GetItemText(int nRow, int nColumn) const;
  int GetItemImage(int nRow) const;
  LPARAM GetItemData(int nRow) const;
  bool DeleteItem(int nRow) { return Send(LVM_DELETEITEM, nRow) != FALSE; }
  bool DeleteAllItems() { return Send(LVM_DELETEALLITEMS) != FALSE; }
  // The tick box of the row (state image 2 ticked, 1 not).
  bool GetCheck(int nRow) const {
    return ((static_cast<UINT>(Send(LVM_GETITEMSTATE, nRow, LVIS_STATEIMAGEMASK)) >> 12) - 1) == 1;
  }
  void SetCheck(int nRow, bool bTicked) { SetItemState(nRow, INDEXTOSTATEIMAGEMASK(bTicked ? 2 : 1), LVIS_STATEIMAGEMASK); }
  UINT GetItemState(int nRow, UINT nMask) const { return static_cast<UINT>(Send(LVM_GETITEMSTATE, nRow, nMask)); }
  bool SetItemState(int nRow, UINT nState, UINT nMask);
  int GetNextItem(int nStart, UINT nFlags) const { return static_cast<int>(Send(LVM_GETNEXTITEM, nStart, nFlags)); }
  int GetFirstSelected() const { return GetNextItem(-1, LVNI_SELECTED); }
  // Sorts with a comparison of item values (compare is called by the system).
  bool SortItems(PFNLVCOMPARE pfnCompare, LPARAM lParamSort) {
    return Send(LVM_SORTITEMS, lParamSort, reinterpret_cast<LPARAM>(pfnCompare)) != FALSE;
  }
  bool EnsureVisible(int nRow) { return Send(LVM_ENSUREVISIBLE, nRow, FALSE) != FALSE; }
  bool GetItemRect(int nRow, RECT& rect, int nCode) const;
  HWND GetHeaderCtrl() const { return reinterpret_cast<HWND>(Send(LVM_GETHEADER)); }
};

class CTreeCtrl : public CWindow {
 public:
  HTREEITEM InsertItem(const std::string& strText, int nImage, int nSelectedImage, HTREEITEM hParent,
                       HTREEITEM hAfter, LPARAM lParam);
  bool Expand(HTREEITEM hItem, UINT nCode = TVE_EXPAND) {
    return Send(TVM_EXPAND, nCode, reinterpret_cast<LPARAM>(hItem)) != FALSE;
  }
  bool DeleteAllItems() { return Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)) != FALSE; }
  int GetCount() const { return static_cast<int>(Send(TVM_GETCOUNT)); }
  HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const {
    return reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
  }
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }
  HTREEITEM GetPrevVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUSVISIBLE); }
  bool SelectItem(HTREEITEM hItem) {
    return Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hItem)) != FALSE;
  }
  std::string GetItemText(HTREEITEM hItem) const;
  LPARAM GetItemData(HTREEITEM hItem) const;
  UINT GetItemState(HTREEITEM hItem, UINT nMask) const {
    return static_cast<UINT>(Send(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), nMask));
  }
  // The item at a point of the tree's client area, with where on it (TVHT_*).
  HTREEITEM HitTest(POINT point, UINT* pFlags) const;
  bool GetItemRect(HTREEITEM hItem, RECT& rect, bool bTextOnly) const;
  void SetImageList(HIMAGELIST hImages, int nType) { Send(TVM_SETIMAGELIST, nType, reinterpret_cast<LPARAM>(hImages)); }
  void SetBkColor(COLORREF color) { Send(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(color)); }
  void SetTextColor(COLORREF color) { Send(TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(color)); }
};

// A tool-tip window of its own, with tips for controls of one dialog.
class CToolTipCtrl : public CWindow {
 public:
  ~CToolTipCtrl() override;
  bool Create(HWND hOwner);
  void Activate(bool bActive) { Send(TTM_ACTIVATE, bActive ? TRUE : FALSE); }
  // A tip shown while the mouse rests on hControl (a child of the owner).
  bool AddTool(HWND hControl, const std::string& strText);
  int GetToolCount() const { return static_cast<int>(Send(TTM_GETTOOLCOUNT)); }
  std::string GetToolText(HWND hControl) const;
  void RelayEvent(const MSG& msg) { Send(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg)); }
};

// A menu resource, owned: destroyed with the object unless attached to a window.
class CMenu {
 public:
  CMenu() = default;
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;
  ~CMenu();
  bool LoadMenu(UINT nId);
  HMENU GetSafeHmenu() const { return m_hMenu; }
  HMENU GetSubMenu(int nPosition) const { return ::GetSubMenu(m_hMenu, nPosition); }
  // Finds the item by its command id in every pop-up; the previous state, or -1.
  UINT EnableMenuItem(UINT nId, UINT nEnable) { return ::EnableMenuItem(m_hMenu, nId, MF_BYCOMMAND | nEnable); }
  UINT GetMenuState(UINT nId) const { return ::GetMenuState(m_hMenu, nId, MF_BYCOMMAND); }

 private:
  HMENU m_hMenu = nullptr;
};

// Shows the pop-up hMenu at a point of the screen; its commands go to hOwner.
bool TrackPopupMenu(HMENU hMenu, UINT nFlags, int x, int y, HWND hOwner);

// An image list, owned.
class CImageList {
 public:
  CImageList() = default;
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;
  ~CImageList();
  bool Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
  int Add(HICON hIcon) { return ImageList_AddIcon(m_hImageList, hIcon); }
  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }

 private:
  HIMAGELIST m_hImageList = nullptr;
};
