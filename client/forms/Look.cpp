/*
 * Supplies the shared GDI drawing: cached brushes, fills, gradients, bevels and fonts. FillSolid
 * is the base that the gradient and the bevel are built from, while ControlColors takes its brush
 * from the cache behind SolidBrush.
 */
#include "forms/Look.h"

#include <map>

namespace forms {

namespace {

class TBrushCache {
public:
  TBrushCache() = default;
  TBrushCache(const TBrushCache&) = delete;
  TBrushCache& operator=(const TBrushCache&) = delete;
  ~TBrushCache() {
    for (auto& Entry : FBrushes) DeleteObject(Entry.second);
  }
  HBRUSH Get(COLORREF Color) {
    // A new colour enters the map as null and gets its brush below. If creation fails the entry
    // stays null, and the next call tries again.
    HBRUSH& Brush = FBrushes[Color];
    if (!Brush) Brush = CreateSolidBrush(Color);
    return Brush;
  }

private:
  std::map<COLORREF, HBRUSH> FBrushes;
};

}  // namespace

HBRUSH SolidBrush(COLORREF Color) {
  // One cache serves all callers and drops nothing before the program ends, so a returned brush
  // stays valid. Callers must not delete it.
  static TBrushCache Brushes;
  return Brushes.Get(Color);
}

LRESULT ControlColors(WPARAM Dc, COLORREF Text, COLORREF Back) {
  SetTextColor(reinterpret_cast<HDC>(Dc), Text);
  // The letters' background must match the brush, or each text would sit on a patch of another
  // colour.
  SetBkColor(reinterpret_cast<HDC>(Dc), Back);
  return reinterpret_cast<LRESULT>(SolidBrush(Back));
}

void FillSolid(HDC Dc, const RECT& Area, COLORREF Color) {
  COLORREF Old = SetBkColor(Dc, Color);
  // With no text and ETO_OPAQUE this only paints the rectangle in the background colour, so no
  // brush is needed.
  ExtTextOutA(Dc, 0, 0, ETO_OPAQUE, &Area, nullptr, 0, nullptr);
  SetBkColor(Dc, Old);
}

void FillGradient(HDC Dc, const RECT& Area, COLORREF Top, COLORREF Bottom) {
  int Height = Area.bottom - Area.top;
  if (Height <= 0) return;
  for (int Y = 0; Y < Height; ++Y) {
    // Dividing by Height - 1 makes the last line exactly Bottom. Red from 250 to 196 over 28 lines
    // changes by -54 * Y / 27, so 250, 248 and so on down to 196. A single line divides by 1 and
    // shows Top.
    int Den = Height > 1 ? Height - 1 : 1;
    BYTE R = BYTE(GetRValue(Top) + (GetRValue(Bottom) - GetRValue(Top)) * Y / Den);
    BYTE G = BYTE(GetGValue(Top) + (GetGValue(Bottom) - GetGValue(Top)) * Y / Den);
    BYTE B = BYTE(GetBValue(Top) + (GetBValue(Bottom) - GetBValue(Top)) * Y / Den);
    RECT Line = {Area.left, Area.top + Y, Area.right, Area.top + Y + 1};
    FillSolid(Dc, Line, RGB(R, G, B));
  }
}

void DrawBevel(HDC Dc, const RECT& Area, bool Raised) {
  COLORREF TopLeft = Raised ? look::FrameLight : look::FrameDark;
  COLORREF BottomRight = Raised ? look::FrameDark : look::FrameLight;
  RECT Top = {Area.left, Area.top, Area.right, Area.top + 1};
  RECT Left = {Area.left, Area.top, Area.left + 1, Area.bottom};
  RECT Bottom = {Area.left, Area.bottom - 1, Area.right, Area.bottom};
  RECT Right = {Area.right - 1, Area.top, Area.right, Area.bottom};
  FillSolid(Dc, Top, TopLeft);
  FillSolid(Dc, Left, TopLeft);
  // Drawn after the top and left strips, so the top-right and bottom-left corner pixels take the
  // BottomRight colour.
  FillSolid(Dc, Bottom, BottomRight);
  FillSolid(Dc, Right, BottomRight);
}

HFONT CreateFaceFont(const std::string& Face, int Height) {
  LOGFONTA Font = {};
  Font.lfHeight = Height;
  Font.lfWeight = FW_NORMAL;
  // The character set of the system's code page: on a Chinese system the
  // mapper then finds the glyphs of the texts even for a face without them.
  Font.lfCharSet = DEFAULT_CHARSET;
  Font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  Font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  Font.lfQuality = DEFAULT_QUALITY;
  Font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  // Cuts a long name to 31 bytes plus the terminator, the most the field can hold.
  lstrcpynA(Font.lfFaceName, Face.c_str(), LF_FACESIZE);
  return CreateFontIndirectA(&Font);
}

}  // namespace forms
