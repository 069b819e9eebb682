/*
 * Draws a menu bar as a child control and opens popup menus from it by mouse or by mnemonic.
 * VisibleMenus picks the menus to show, Layout gives each its horizontal span, and Paint, Open and
 * the mouse handling work from those two lists. A chosen command goes to the top-level window as
 * WM_COMMAND, not back to the bar. RegisterMenuBarClass has to run before the first bar is
 * created.
 */
#include "forms/Menus.h"

#include <cctype>

#include "forms/Look.h"
#include "forms/WindowClass.h"

namespace forms {

namespace {
const char MenuBarClass[] = "TFormsMenuBar";
constexpr int ItemPadding = 8;
constexpr int FirstItemLeft = 4;

// The caption as the user sees it: "&&" is one "&", a single "&" marks the mnemonic.
std::string VisibleText(const std::string& Caption) {
  std::string Text;
  for (size_t I = 0; I < Caption.size(); ++I) {
    // Skips the marker and copies what follows: "&File" gives "File" and "A&&B" gives "A&B". An
    // ampersand at the very end has nothing to mark and is kept.
    if (Caption[I] == '&' && I + 1 < Caption.size()) ++I;
    Text += Caption[I];
  }
  return Text;
}

// Gives the upper-case letter after the first single ampersand, or 0 when there is none. In "A &&
// &B" the pair is stepped over as a whole and the result is B.
char Mnemonic(const std::string& Caption) {
  for (size_t I = 0; I + 1 < Caption.size(); ++I) {
    if (Caption[I] != '&') continue;
    if (Caption[I + 1] != '&') return static_cast<char>(std::toupper(static_cast<unsigned char>(Caption[I + 1])));
    ++I;
  }
  return 0;
}
}  // namespace

// A popup that is not attached to a window's menu is not freed by Windows, so it is destroyed
// here. The items only copy the handle and do not own it.
TMenu::~TMenu() {
  if (FHandle) DestroyMenu(FHandle);
}

void TMenu::Create(const std::string& Caption) {
  FHandle = CreatePopupMenu();
  FCaption = Caption;
}

// The id is how Enabled and SetEnabled find the item again, so it must be unique within the menu.
// The form looks commands up by the low 16 bits, so it must also fit in those.
void TMenuItem::Create(TMenu& Menu, UINT Id, const std::string& Caption) {
  FMenu = Menu.Handle();
  FId = Id;
  AppendMenuA(FMenu, MF_STRING, Id, Caption.c_str());
}

void TMenuItem::CreateSeparator(TMenu& Menu) {
  FMenu = Menu.Handle();
  AppendMenuA(FMenu, MF_SEPARATOR, 0, nullptr);
}

bool TMenuItem::Enabled() const {
  // For an id that is not in the menu GetMenuState returns -1, which has all bits set, so the item
  // counts as disabled.
  return (GetMenuState(FMenu, FId, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
}

void TMenuItem::SetEnabled(bool Value) {
  EnableMenuItem(FMenu, FId, MF_BYCOMMAND | (Value ? MF_ENABLED : MF_GRAYED));
}

void TMenuBar::RegisterMenuBarClass() { RegisterWindowClass(MenuBarClass, WindowProc); }

void TMenuBar::Create(HWND Parent, int Id, const TBounds& Bounds) {
  CreateHandle(Parent, Id, MenuBarClass, "", 0, 0, Bounds);
}

void TMenuBar::AddMenu(TMenu& Menu) {
  // Only the pointer is kept, so the menu must outlive its use by the bar.
  FMenus.push_back(&Menu);
  InvalidateRect(FHandle, nullptr, TRUE);
}

// Indexes in Layout, Paint, Open and FHot count in this filtered list, not in FMenus. With the
// second of three menus hidden, index 1 is the third.
std::vector<TMenu*> TMenuBar::VisibleMenus() const {
  std::vector<TMenu*> Result;
  for (TMenu* Menu : FMenus)
    if (Menu->Visible()) Result.push_back(Menu);
  return Result;
}

std::vector<std::pair<int, int>> TMenuBar::Layout() const {
  std::vector<std::pair<int, int>> Result;
  HDC Dc = GetDC(FHandle);
  HGDIOBJ OldFont = SelectObject(Dc, reinterpret_cast<HGDIOBJ>(SendMessageA(FHandle, WM_GETFONT, 0, 0)));
  int Left = FirstItemLeft;
  for (TMenu* Menu : VisibleMenus()) {
    std::string Text = VisibleText(Menu->Caption());
    SIZE Extent = {};
    GetTextExtentPoint32A(Dc, Text.c_str(), static_cast<int>(Text.size()), &Extent);
    // Items touch without a gap. Texts 30 and 40 pixels wide give the spans 4 to 50 and 50 to 106.
    int Right = Left + Extent.cx + 2 * ItemPadding;
    Result.emplace_back(Left, Right);
    Left = Right;
  }
  SelectObject(Dc, OldFont);
  ReleaseDC(FHandle, Dc);
  return Result;
}

void TMenuBar::Paint(HDC Dc) {
  RECT Client;
  GetClientRect(FHandle, &Client);
  FillGradient(Dc, Client, look::MenuBarTop, look::MenuBarBottom);
  HGDIOBJ OldFont = SelectObject(Dc, reinterpret_cast<HGDIOBJ>(SendMessageA(FHandle, WM_GETFONT, 0, 0)));
  SetBkMode(Dc, TRANSPARENT);
  SetTextColor(Dc, look::MenuBarText);
  std::vector<TMenu*> Menus = VisibleMenus();
  std::vector<std::pair<int, int>> Edges = Layout();
  for (size_t I = 0; I < Menus.size(); ++I) {
    RECT Item = {Edges[I].first, Client.top + 2, Edges[I].second, Client.bottom - 2};
    // FHot is -1 while no menu is open, which matches no item.
    if (static_cast<int>(I) == FHot) FillSolid(Dc, Item, look::MenuBarHot);
    const std::string& Caption = Menus[I]->Caption();
    DrawTextA(Dc, Caption.c_str(), static_cast<int>(Caption.size()), &Item,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  SelectObject(Dc, OldFont);
}

void TMenuBar::Open(size_t Index) {
  std::vector<TMenu*> Menus = VisibleMenus();
  if (Index >= Menus.size()) return;
  std::vector<std::pair<int, int>> Edges = Layout();
  RECT Client;
  GetClientRect(FHandle, &Client);
  POINT At = {Edges[Index].first, Client.bottom};
  ClientToScreen(FHandle, &At);
  FHot = static_cast<int>(Index);
  InvalidateRect(FHandle, nullptr, FALSE);
  // Paints the highlight now, because TrackPopupMenuEx returns only after the menu has closed.
  UpdateWindow(FHandle);
  // The form owns the drop-down, so the chosen command reaches it.
  TrackPopupMenuEx(Menus[Index]->Handle(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, At.x, At.y,
                   GetAncestor(FHandle, GA_ROOT), nullptr);
  FHot = -1;
  InvalidateRect(FHandle, nullptr, FALSE);
}

// Key must not be 0, because Mnemonic gives 0 for a caption without a mark and the two would
// match. If menus share a letter, the leftmost opens.
bool TMenuBar::OpenByMnemonic(char Key) {
  char Wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(Key)));
  std::vector<TMenu*> Menus = VisibleMenus();
  for (size_t I = 0; I < Menus.size(); ++I) {
    if (Mnemonic(Menus[I]->Caption()) == Wanted) {
      Open(I);
      return true;
    }
  }
  return false;
}

LRESULT CALLBACK TMenuBar::WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  LRESULT Result = 0;
  if (KeepFont(Window, Message, WParam, Result)) return Result;
  // Null while the window is being created, since the link is stored afterwards; such messages get
  // the default handling.
  auto* Bar = static_cast<TMenuBar*>(TControl::FromHandle(Window));
  if (Bar) {
    switch (Message) {
      case WM_ERASEBKGND:
        // Paint covers the whole client area with the gradient, so erasing first would only add
        // flicker.
        return TRUE;
      case WM_PAINT: {
        PAINTSTRUCT PaintInfo;
        HDC Dc = BeginPaint(Window, &PaintInfo);
        Bar->Paint(Dc);
        EndPaint(Window, &PaintInfo);
        return 0;
      }
      case WM_LBUTTONDOWN: {
        int X = static_cast<short>(LOWORD(LParam));
        // A shared edge belongs to the item on its right: with spans 4 to 50 and 50 to 106, X = 50
        // opens the second. The spans do not overlap, so one click opens at most one menu.
        std::vector<std::pair<int, int>> Edges = Bar->Layout();
        for (size_t I = 0; I < Edges.size(); ++I)
          if (X >= Edges[I].first && X < Edges[I].second) Bar->Open(I);
        return 0;
      }
    }
  }
  return DefWindowProcA(Window, Message, WParam, LParam);
}

}  // namespace forms
