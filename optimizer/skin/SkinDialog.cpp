/*
 * Gives a dialog a skinned look: a rounded window shape, a frame and body stretched from one
 * bitmap, an icon, a title and coloured static texts. OnInitDialog loads the bitmap and icon that
 * DrawSkinFrame uses at every paint, while the brush for static controls is made on first demand.
 * All three belong to the dialog and are released together in FreeSkin.
 */
#include "skin/SkinDialog.h"

#include "skin/SkinColors.h"

namespace {
// Size of the corner pieces copied from the frame bitmap.
constexpr int kCorner = 25;
// Column and row of the frame bitmap that the edges and the body are stretched from.
constexpr int kStrip = 26;
}  // namespace

CSkinDialog::~CSkinDialog() { FreeSkin(); }

// Called from both OnDestroy and the destructor; clearing the handles makes the second call
// harmless.
void CSkinDialog::FreeSkin() {
  if (m_bmpFrame) ::DeleteObject(m_bmpFrame);
  if (m_hTitleIcon) ::DestroyIcon(m_hTitleIcon);
  if (m_brStatic) ::DeleteObject(m_brStatic);
  m_bmpFrame = nullptr;
  m_hTitleIcon = nullptr;
  m_brStatic = nullptr;
}

BOOL CSkinDialog::OnInitDialog() {
  if (m_bShowIcon) {
    // Loaded without LR_SHARED, so the dialog owns this icon and has to destroy it.
    m_hTitleIcon = static_cast<HICON>(
        ::LoadImageA(GetResourceInstance(), MAKEINTRESOURCEA(kTitleIconId), IMAGE_ICON, 16, 16, 0));
  }
  m_bmpFrame = ::LoadBitmapA(GetResourceInstance(), MAKEINTRESOURCEA(kFrameBitmapId));
  RECT rc = GetClientRect();
  SetRoundRegion(rc.right, rc.bottom);
  return TRUE;
}

void CSkinDialog::OnDestroy() { FreeSkin(); }

void CSkinDialog::OnSize(UINT nType, int cx, int cy) {
  // A minimized window keeps its region, as its size then says nothing about the dialog's real
  // shape.
  if (nType != SIZE_MINIMIZED) SetRoundRegion(cx, cy);
}

// The region is set when the size changes rather than at every paint: setting
// it asks for a redraw, which at paint time would paint again without end.
void CSkinDialog::SetRoundRegion(int cx, int cy) {
  if (cx <= 0 || cy <= 0) return;
  HRGN hRegion = ::CreateRoundRectRgn(0, 0, cx, cy, 11, 11);
  // The window owns the region from here on.
  if (!::SetWindowRgn(m_hWnd, hRegion, TRUE)) ::DeleteObject(hRegion);
}

bool CSkinDialog::OnPaint() {
  PAINTSTRUCT ps;
  // BeginPaint also marks the area as painted; without it WM_PAINT would keep coming.
  HDC hDC = ::BeginPaint(m_hWnd, &ps);
  RECT rc = GetClientRect();
  DrawSkinFrame(hDC, rc);
  ::EndPaint(m_hWnd, &ps);
  return true;
}

// The corners are copied unscaled, while edges and body are stretched from strips one pixel wide
// or high, so a small bitmap fits larger windows. Without the bitmap, icon and title are still
// drawn.
void CSkinDialog::DrawSkinFrame(HDC hDC, const RECT& rcClient) {
  const int w = rcClient.right - rcClient.left;
  const int h = rcClient.bottom - rcClient.top;
  if (m_bmpFrame) {
    BITMAP bm = {};
    ::GetObjectA(m_bmpFrame, sizeof bm, &bm);
    const int bw = bm.bmWidth;
    const int bh = bm.bmHeight;
    HDC hMem = ::CreateCompatibleDC(hDC);
    HGDIOBJ hOld = ::SelectObject(hMem, m_bmpFrame);
    ::BitBlt(hDC, 0, 0, kCorner, kCorner, hMem, 0, 0, SRCCOPY);
    ::BitBlt(hDC, w - 26, 0, kCorner, kCorner, hMem, bw - kCorner, 0, SRCCOPY);
    ::BitBlt(hDC, 0, h - 26, kCorner, kCorner, hMem, 0, bh - kCorner, SRCCOPY);
    ::BitBlt(hDC, w - 26, h - 26, kCorner, kCorner, hMem, bw - kCorner, bh - kCorner, SRCCOPY);
    ::StretchBlt(hDC, kCorner, 0, w - 50, kCorner, hMem, kStrip, 0, 1, kCorner, SRCCOPY);
    ::StretchBlt(hDC, kCorner, h - 26, w - 50, kCorner, hMem, kStrip, bh - kCorner, 1, kCorner, SRCCOPY);
    ::StretchBlt(hDC, 0, kCorner, kCorner, h - 50, hMem, 0, kStrip, kCorner, 1, SRCCOPY);
    ::StretchBlt(hDC, w - 26, kCorner, kCorner, h - 50, hMem, bw - kCorner, kStrip, kCorner, 1, SRCCOPY);
    ::StretchBlt(hDC, kCorner, kCorner, w - 50, h - 50, hMem, kStrip, kStrip, 1, 1, SRCCOPY);
    ::SelectObject(hMem, hOld);
    ::DeleteDC(hMem);
  }
  if (m_bShowIcon && m_hTitleIcon) ::DrawIconEx(hDC, 6, 5, m_hTitleIcon, 16, 16, 0, nullptr, DI_NORMAL);
  if (m_bShowTitle) {
    // The negative height asks for characters of 12 units rather than a line cell of 12.
    HFONT hFont = ::CreateFontA(-12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_MODERN | DEFAULT_PITCH, "宋体_GB2312");
    HGDIOBJ hOldFont = ::SelectObject(hDC, hFont);
    ::SetBkMode(hDC, TRANSPARENT);
    ::SetTextColor(hDC, kTitleTextColor);
    // A title set on the dialog takes precedence over the window text.
    const std::string strTitle = m_strTitle.empty() ? GetWindowText() : m_strTitle;
    ::TextOutA(hDC, 25, 7, strTitle.c_str(), static_cast<int>(strTitle.size()));
    ::SelectObject(hDC, hOldFont);
    ::DeleteObject(hFont);
  }
}

HBRUSH CSkinDialog::OnCtlColor(HDC hDC, HWND /*hControl*/, UINT uMsg) {
  if (uMsg != WM_CTLCOLORSTATIC) return nullptr;
  ::SetTextColor(hDC, kPanelTextColor);
  ::SetBkColor(hDC, kPanelColor);
  // Created once and reused, since a new brush for every request would pile up GDI objects. Its
  // colour equals the text background, so no box shows around the letters.
  if (m_brStatic == nullptr) m_brStatic = ::CreateSolidBrush(kPanelColor);
  return m_brStatic;
}

bool CSkinDialog::OnLButtonDown(UINT /*nFlags*/, POINT point) {
  if (m_bDragByTitle && InTitleBand(point)) {
    // Pressing the title band is passed on as a press on a real caption, which leaves the moving
    // of the window to the system.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  }
  return false;
}
