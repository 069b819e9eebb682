/*
 * Paints an owner-drawn button from state bitmaps and keeps track of whether the mouse rests on
 * it. Mouse messages reach WindowProc first, where the hover tracking updates its flags and
 * invalidates the window; the following DrawItem reads the hover flag together with the item
 * state, picks a bitmap and draws the caption over it. SetBitmaps has to be called before the
 * first drawing, because ids of 0 draw no picture.
 */
#include "skin/SkinButton.h"

#include "skin/SkinColors.h"

// Disabled wins over everything, then focus, then hover. The pressed bitmap needs focus, hover and
// ODS_SELECTED together: focused and selected without hover gives the focused one.
UINT ChooseButtonBitmap(const ButtonBitmaps& bitmaps, UINT nItemState, bool bHover, bool& bFocusedDrawn) {
  bFocusedDrawn = false;
  if (nItemState & ODS_DISABLED) return bitmaps.nDisabled;
  if (nItemState & ODS_FOCUS) {
    if (bHover) return (nItemState & ODS_SELECTED) ? bitmaps.nPressed : bitmaps.nHover;
    bFocusedDrawn = true;
    return bitmaps.nFocused;
  }
  return bHover ? bitmaps.nHover : bitmaps.nNormal;
}

void DrawStateBitmap(HDC hDC, UINT nId, const RECT& rect, COLORREF keyColor, bool bStretch) {
  if (nId == 0) return;
  HBITMAP hBitmap = ::LoadBitmapA(GetResourceInstance(), MAKEINTRESOURCEA(nId));
  if (hBitmap == nullptr) return;
  BITMAP bm = {};
  ::GetObjectA(hBitmap, sizeof bm, &bm);
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  HDC hMem = ::CreateCompatibleDC(hDC);
  HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
  // Copies one source DC into the rectangle, stretched or cut to its size.
  auto copy = [&](HDC hSource, DWORD dwRop) {
    // Unscaled copies take the smaller size each way: a 100x16 bitmap in an 80x20 rectangle fills
    // 80x16.
    if (bStretch) {
      ::StretchBlt(hDC, rect.left, rect.top, w, h, hSource, 0, 0, bm.bmWidth, bm.bmHeight, dwRop);
    } else {
      ::BitBlt(hDC, rect.left, rect.top, w < bm.bmWidth ? w : bm.bmWidth, h < bm.bmHeight ? h : bm.bmHeight,
               hSource, 0, 0, dwRop);
    }
  };
  // Since 0 means "no key", black cannot serve as the key colour.
  if (keyColor == 0) {
    copy(hMem, SRCCOPY);
  } else {
    // Key pixels become white in the mask, all others black.
    HBITMAP hMask = ::CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr);
    HDC hMaskDC = ::CreateCompatibleDC(hDC);
    HGDIOBJ hOldMask = ::SelectObject(hMaskDC, hMask);
    ::SetBkColor(hMem, keyColor);
    ::BitBlt(hMaskDC, 0, 0, bm.bmWidth, bm.bmHeight, hMem, 0, 0, SRCCOPY);
    // A 1-bit source takes the destination's text colour for 0 and its background colour for 1.
    COLORREF oldText = ::SetTextColor(hDC, RGB(0, 0, 0));
    COLORREF oldBack = ::SetBkColor(hDC, RGB(255, 255, 255));
    // Three steps leave the key pixels out. With destination 0x0F and source 0x3C the first gives
    // 0x33. Under a white mask pixel that stays, and the last step turns it back into 0x0F; under
    // a black one it becomes 0 and then 0x3C.
    copy(hMem, SRCINVERT);
    copy(hMaskDC, SRCAND);
    copy(hMem, SRCINVERT);
    ::SetTextColor(hDC, oldText);
    ::SetBkColor(hDC, oldBack);
    ::SelectObject(hMaskDC, hOldMask);
    ::DeleteDC(hMaskDC);
    ::DeleteObject(hMask);
  }
  ::SelectObject(hMem, hOld);
  ::DeleteDC(hMem);
  ::DeleteObject(hBitmap);
}

// The tracking request the system expects from a 32-bit program.
#ifndef _WIN64
static_assert(sizeof(TRACKMOUSEEVENT) == 16, "TRACKMOUSEEVENT of the 32-bit platform");
#endif

bool CHoverTracking::Handle(HWND hWnd, UINT uMsg) {
  switch (uMsg) {
    case WM_MOUSEMOVE:
      // One request is enough until the mouse leaves; if it fails, the flag stays false and the
      // next move tries again.
      if (!m_bTracking) {
        TRACKMOUSEEVENT track = {};
        track.cbSize = sizeof track;
        track.dwFlags = TME_HOVER | TME_LEAVE;
        track.hwndTrack = hWnd;
        track.dwHoverTime = 1;
        m_bTracking = _TrackMouseEvent(&track) != FALSE;
      }
      return false;
    case WM_MOUSEHOVER:
      m_bHover = true;
      ::InvalidateRect(hWnd, nullptr, TRUE);
      return true;
    case WM_MOUSELEAVE:
      m_bHover = false;
      // Leaving ends the system's tracking, so the flag must drop or a return of the mouse would
      // bring no hover.
      m_bTracking = false;
      ::InvalidateRect(hWnd, nullptr, FALSE);
      return true;
  }
  return false;
}

bool CSkinButton::SubclassDlgItem(HWND hDlg, int nId) {
  if (!SubclassWindow(::GetDlgItem(hDlg, nId))) return false;
  // BS_OWNERDRAW together with BS_ICON.
  SetStyle(GetStyle() | 0x4B);
  return true;
}

void CSkinButton::SetBitmaps(UINT nNormal, UINT nHover, UINT nPressed, UINT nFocused, UINT nDisabled,
                             bool bStretch, COLORREF keyColor, bool bCaptionShift) {
  // Filled by position, so the order must match the fields of ButtonBitmaps.
  m_bitmaps = {nNormal, nHover, nPressed, nFocused, nDisabled};
  m_bStretch = bStretch;
  m_keyColor = keyColor;
  m_bCaptionShift = bCaptionShift;
}

bool CSkinButton::DrawItem(const DRAWITEMSTRUCT& item) {
  bool bFocusedDrawn = false;
  UINT nBitmap = ChooseButtonBitmap(m_bitmaps, item.itemState, m_hover.m_bHover, bFocusedDrawn);
  // Lets the next mouse move request tracking again, so that the hover bitmap can replace the
  // focused one.
  if (bFocusedDrawn) m_hover.m_bTracking = false;
  DrawStateBitmap(item.hDC, nBitmap, item.rcItem, m_keyColor, m_bStretch);
  const std::string strCaption = GetWindowText();
  if (!strCaption.empty()) {
    RECT rc = item.rcItem;
    if (m_bCaptionShift && (item.itemState & ODS_SELECTED)) ::OffsetRect(&rc, 1, 1);
    ::SetBkMode(item.hDC, TRANSPARENT);
    ::SetTextColor(item.hDC, kPanelTextColor);
    ::DrawTextA(item.hDC, strCaption.c_str(), static_cast<int>(strCaption.size()), &rc,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  return true;
}

LRESULT CSkinButton::WindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (m_hover.Handle(m_hWnd, uMsg)) return 0;
  // Claiming the background as erased avoids flicker before DrawItem paints.
  if (uMsg == WM_ERASEBKGND) return TRUE;
  return Default(uMsg, wParam, lParam);
}
