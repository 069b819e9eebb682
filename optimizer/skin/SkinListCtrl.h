// A list control whose header is drawn from bitmaps 184 (normal) and 186
// (while the left button is down on it).
#pragma once

#include "framework/Controls.h"
#include "skin/SkinButton.h"

constexpr UINT kHeaderBitmapId = 184;
constexpr UINT kHeaderPressedBitmapId = 186;

class CSkinHeaderCtrl : public CHeaderCtrl {
 public:
  bool IsPressed() const { return m_bPressed; }

 protected:
  LRESULT WindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint();
  CHoverTracking m_hover;
  bool m_bPressed = false;
};

class CSkinListCtrl : public CListCtrl {
 public:
  // Takes the dialog's list nId and subclasses its header.
  bool AttachDlgList(HWND hDlg, int nId);
  CSkinHeaderCtrl& GetSkinHeader() { return m_header; }

 private:
  CSkinHeaderCtrl m_header;
};
