// A captionless dialog that draws its own frame from bitmap 129: rounded
// outline, title band with icon and title, and a body of the panel colour
// on which static texts lie in the panel text colour. A click in the title
// band moves the window when the dialog allows it.
#pragma once

#include "framework/Dialog.h"

#include <string>

// Bitmap and icon every skinned dialog draws its frame with.
constexpr UINT kFrameBitmapId = 129;
constexpr UINT kTitleIconId = 128;
// Height of the title band that moves the window.
constexpr int kTitleBandHeight = 25;

class CSkinDialog : public CDialog {
 public:
  CSkinDialog(UINT nIdTemplate, HWND hParent = nullptr) : CDialog(nIdTemplate, hParent) {}
  ~CSkinDialog() override;

  // Whether a click at a point of the client area lies in the title band.
  static bool InTitleBand(POINT point) { return point.x > 0 && point.y <= kTitleBandHeight; }

 protected:
  // Derived classes call this first, then set up their buttons.
  BOOL OnInitDialog() override;
  bool OnPaint() override;
  bool OnEraseBkgnd(HDC) override { return true; }
  HBRUSH OnCtlColor(HDC hDC, HWND hControl, UINT uMsg) override;
  bool OnLButtonDown(UINT nFlags, POINT point) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnDestroy() override;

  // Draws the frame, icon and title over the whole client rectangle.
  void DrawSkinFrame(HDC hDC, const RECT& rcClient);

  std::string m_strTitle;  // empty: the window text is the title
  bool m_bDragByTitle = true;
  bool m_bShowIcon = true;
  bool m_bShowTitle = true;
  HBITMAP m_bmpFrame = nullptr;
  HICON m_hTitleIcon = nullptr;
  HBRUSH m_brStatic = nullptr;

 private:
  void SetRoundRegion(int cx, int cy);
  void FreeSkin();
};
