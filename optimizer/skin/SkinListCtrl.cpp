/*
 * Puts a skinned header on a dialog's list control. Attaching the list also subclasses its header,
 * so the header's messages reach a window procedure that notes the state of the left button and
 * paints the whole header itself. The flag kept there picks the bitmap at the next paint. Messages
 * other than paint go on to the default handling unless the hover tracking takes them.
 */
#include "skin/SkinListCtrl.h"

#include "skin/SkinColors.h"

namespace {
// Longest header item text read for painting.
constexpr int kHeaderTextLimit = 80;
// Left margin of an item's text.
constexpr int kHeaderTextIndent = 6;

// Stretches the bitmap's first column over rect less its last pixel column,
// and copies its last column into that one.
void PaintHeaderPiece(HDC hDC, HDC hMem, const BITMAP& bm, const RECT& rect) {
  // For a piece from 10 to 110, the first column fills pixels 10 to 108 and the last column, the
  // divider, lands on 109.
  const int h = rect.bottom - rect.top;
  ::StretchBlt(hDC, rect.left, rect.top, rect.right - rect.left - 1, h, hMem, 0, 0, 1, bm.bmHeight, SRCCOPY);
  ::StretchBlt(hDC, rect.right - 1, rect.top, 1, h, hMem, bm.bmWidth - 1, 0, 1, bm.bmHeight, SRCCOPY);
}
}  // namespace

bool CSkinListCtrl::AttachDlgList(HWND hDlg, int nId) {
  AttachDlgItem(hDlg, nId);
  // The header can be fetched only once the list has its window, so a failed attach returns false
  // before that.
  return m_hWnd != nullptr && m_header.SubclassWindow(GetHeaderCtrl());
}

LRESULT CSkinHeaderCtrl::WindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (m_hover.Handle(m_hWnd, uMsg)) return 0;
  switch (uMsg) {
    case WM_LBUTTONDOWN:
      m_bPressed = true;
      break;
    case WM_LBUTTONUP:
      m_bPressed = false;
      break;
    case WM_PAINT:
      Paint();
      return 0;
  }
  return Default(uMsg, wParam, lParam);
}

void CSkinHeaderCtrl::Paint() {
  PAINTSTRUCT ps;
  HDC hDC = ::BeginPaint(m_hWnd, &ps);
  HGDIOBJ hOldFont = ::SelectObject(hDC, reinterpret_cast<HFONT>(Send(WM_GETFONT)));
  ::SetBkMode(hDC, TRANSPARENT);
  ::SetTextColor(hDC, kHeaderTextColor);
  HBITMAP hBitmap = ::LoadBitmapA(GetResourceInstance(),
                                  MAKEINTRESOURCEA(m_bPressed ? kHeaderPressedBitmapId : kHeaderBitmapId));
  BITMAP bm = {};
  HDC hMem = ::CreateCompatibleDC(hDC);
  HGDIOBJ hOldBitmap = nullptr;
  if (hBitmap) {
    ::GetObjectA(hBitmap, sizeof bm, &bm);
    hOldBitmap = ::SelectObject(hMem, hBitmap);
  }
  ::SelectObject(hDC, ::GetStockObject(DEFAULT_GUI_FONT));
  int nRight = 0;
  const int nCount = GetItemCount();
  for (int nOrder = 0; nOrder < nCount; ++nOrder) {
    // Pieces are drawn in display order, which differs from the item index once columns have been
    // rearranged.
    const int nIndex = OrderToIndex(nOrder);
    char szText[kHeaderTextLimit + 1] = {};
    HDITEMA item = {};
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_WIDTH;
    item.pszText = szText;
    item.cchTextMax = kHeaderTextLimit;
    RECT rect = {};
    if (!GetItem(nIndex, item) || !GetItemRect(nIndex, rect)) continue;
    if (hBitmap) PaintHeaderPiece(hDC, hMem, bm, rect);
    if (rect.right > nRight) nRight = rect.right;
    RECT rcText = rect;
    rcText.left += kHeaderTextIndent;
    ::DrawTextA(hDC, szText, -1, &rcText, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  }
  // The header beyond its last item gets the same background, without a divider.
  RECT rcClient = GetClientRect();
  if (hBitmap && nRight < rcClient.right) {
    ::StretchBlt(hDC, nRight, 0, rcClient.right - nRight, rcClient.bottom, hMem, 0, 0, 1, bm.bmHeight, SRCCOPY);
  }
  // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back first.
  if (hOldBitmap) ::SelectObject(hMem, hOldBitmap);
  ::DeleteDC(hMem);
  if (hBitmap) ::DeleteObject(hBitmap);
  ::SelectObject(hDC, hOldFont);
  ::EndPaint(m_hWnd, &ps);
}
