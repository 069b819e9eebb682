// An owner-drawn push button drawn from five state bitmaps, with hover
// tracking: the hover bitmap shows while the mouse rests on it.
#pragma once

#include "framework/Controls.h"

// Hover tracking of the skinned button and header: the system is asked for
// hover and leave messages once the mouse moves over the control.
struct CHoverTracking {
  bool m_bHover = false;
  bool m_bTracking = false;
  // Handles WM_MOUSEHOVER and WM_MOUSELEAVE (true, answer 0) and starts
  // tracking on WM_MOUSEMOVE (false: the control goes on with it).
  bool Handle(HWND hWnd, UINT uMsg);
};

// The five bitmaps of a button (resource ids, 0 for none).
struct ButtonBitmaps {
  UINT nNormal = 0;
  UINT nHover = 0;
  UINT nPressed = 0;
  UINT nFocused = 0;
  UINT nDisabled = 0;
};

// Which bitmap a button shows for its item state (ODS_*) and hover flag;
// bFocusedDrawn tells that the focused bitmap was chosen.
UINT ChooseButtonBitmap(const ButtonBitmaps& bitmaps, UINT nItemState, bool bHover, bool& bFocusedDrawn);

// Draws bitmap nId into rect: stretched or unscaled from its top-left
// corner, and with the pixels of the key colour left out unless the key is 0.
// A bitmap that cannot be loaded draws nothing.
void DrawStateBitmap(HDC hDC, UINT nId, const RECT& rect, COLORREF keyColor, bool bStretch);

class CSkinButton : public CButton {
 public:
  // Subclasses the dialog's control nId and makes it owner-drawn.
  bool SubclassDlgItem(HWND hDlg, int nId);
  void SetBitmaps(UINT nNormal, UINT nHover, UINT nPressed, UINT nFocused, UINT nDisabled, bool bStretch,
                  COLORREF keyColor, bool bCaptionShift);
  bool DrawItem(const DRAWITEMSTRUCT& item) override;

  bool IsHover() const { return m_hover.m_bHover; }
  bool IsTracking() const { return m_hover.m_bTracking; }
  const ButtonBitmaps& GetBitmaps() const { return m_bitmaps; }

 protected:
  LRESULT WindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

 private:
  CHoverTracking m_hover;
  ButtonBitmaps m_bitmaps;
  bool m_bStretch = false;
  COLORREF m_keyColor = 0;
  bool m_bCaptionShift = false;
};

