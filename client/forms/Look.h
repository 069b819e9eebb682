// The client's own look: colours, fonts and the few drawing helpers that the
// controls of the forms layer share.
#pragma once

#include <windows.h>

#include <string>

namespace forms {

namespace look {
constexpr COLORREF FormColor = RGB(226, 234, 246);
constexpr COLORREF PanelColor = RGB(236, 241, 250);
constexpr COLORREF PanelTextColor = RGB(24, 46, 92);
constexpr COLORREF FrameLight = RGB(255, 255, 255);
constexpr COLORREF FrameDark = RGB(128, 152, 194);
constexpr COLORREF MenuBarTop = RGB(92, 132, 204);
constexpr COLORREF MenuBarBottom = RGB(52, 88, 164);
constexpr COLORREF MenuBarText = RGB(255, 255, 255);
constexpr COLORREF MenuBarHot = RGB(30, 60, 128);
constexpr COLORREF ButtonTop = RGB(250, 252, 255);
constexpr COLORREF ButtonBottom = RGB(196, 214, 240);
constexpr COLORREF ButtonPressedTop = RGB(176, 198, 232);
constexpr COLORREF ButtonPressedBottom = RGB(222, 232, 248);
constexpr COLORREF ButtonBorder = RGB(72, 104, 168);
constexpr COLORREF DisabledText = RGB(150, 160, 176);
constexpr COLORREF StatusColor = RGB(214, 224, 240);
}  // namespace look

// Vertical gradient from Top to Bottom, one line at a time (gdi32 only).
void FillGradient(HDC Dc, const RECT& Area, COLORREF Top, COLORREF Bottom);
// A one-pixel frame: light on the top and left, dark on the bottom and right
// (Raised), or the other way round.
void DrawBevel(HDC Dc, const RECT& Area, bool Raised);
void FillSolid(HDC Dc, const RECT& Area, COLORREF Color);

// The brush of a colour: made on first use, kept for the run and deleted
// when the program ends.
HBRUSH SolidBrush(COLORREF Color);
// The answer to WM_CTLCOLORSTATIC and WM_CTLCOLORBTN: the control's text in
// Text on Back, and the brush of Back.
LRESULT ControlColors(WPARAM Dc, COLORREF Text, COLORREF Back);

// A font by face name (code page 936 bytes) and cell height in pixels.
// The font is owned by the caller (DeleteObject).
HFONT CreateFaceFont(const std::string& Face, int Height);

}  // namespace forms
