/*
 * Creates child windows, links each HWND to its C++ object through a window property, and sends
 * notifications back along that link. A Create method makes the window and stores the link; later
 * WM_COMMAND or WM_DRAWITEM arrives at the parent, RouteToControl looks up the sender's wrapper,
 * and its Notify or DrawItem runs under Application.Guard. Panels and status bars are containers
 * whose window procedures do the same routing for their own children. RegisterControlClasses has
 * to run before the first container is made, and a parent needs its font before its children,
 * because they ask for it at creation.
 */
#include "forms/Controls.h"

#include <commctrl.h>

#include <vector>

#include "forms/Application.h"
#include "forms/Look.h"
#include "forms/WindowClass.h"

namespace forms {

namespace {

const char ControlProperty[] = "forms.TControl";
// The property holds the font handle as given. Nothing here deletes it, so the font's owner must
// keep it alive while windows still use it.
const char FontProperty[] = "forms.Font";
const char PanelClass[] = "TFormsPanel";
const char StatusBarClass[] = "TFormsStatusBar";
// Extra window bytes of a panel: whether it draws its frame.
constexpr int PanelFramedIndex = 0;

// Containers answer for the controls inside them: notifications go to the
// controls' wrappers, and the static texts and check boxes are drawn on the
// panel colour.
LRESULT CALLBACK ContainerProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  LRESULT Result = 0;
  if (KeepFont(Window, Message, WParam, Result)) return Result;
  // WM_DRAWITEM is answered with TRUE once processed, WM_COMMAND with 0.
  if (RouteToControl(Message, WParam, LParam)) return Message == WM_DRAWITEM ? TRUE : 0;
  switch (Message) {
    // Check boxes ask for their colours with WM_CTLCOLORSTATIC, as static texts do.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return ControlColors(WParam, look::PanelTextColor, look::PanelColor);
    case WM_ERASEBKGND: {
      RECT Client;
      GetClientRect(Window, &Client);
      FillSolid(reinterpret_cast<HDC>(WParam), Client, look::PanelColor);
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT Paint;
      HDC Dc = BeginPaint(Window, &Paint);
      RECT Client;
      GetClientRect(Window, &Client);
      // The background was already filled by WM_ERASEBKGND, which BeginPaint sends when an erase
      // is due, so only the frame is left to draw.
      if (GetWindowLongPtrA(Window, PanelFramedIndex)) DrawBevel(Dc, Client, false);
      EndPaint(Window, &Paint);
      return 0;
    }
    case WM_NOTIFY:
      // Tooltips and other common-control notices belong to the form.
      return SendMessageA(GetParent(Window), Message, WParam, LParam);
  }
  return DefWindowProcA(Window, Message, WParam, LParam);
}

// Differs from ContainerProc in its colour and in having no frame; fonts, routing and the rest
// fall through to it.
LRESULT CALLBACK StatusBarProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_ERASEBKGND) {
    RECT Client;
    GetClientRect(Window, &Client);
    FillSolid(reinterpret_cast<HDC>(WParam), Client, look::StatusColor);
    return TRUE;
  }
  if (Message == WM_PAINT) {
    PAINTSTRUCT Paint;
    // Nothing is drawn, yet the BeginPaint and EndPaint pair must stay: it validates the update
    // region, and without it Windows would send WM_PAINT again and again.
    BeginPaint(Window, &Paint);
    EndPaint(Window, &Paint);
    return 0;
  }
  return ContainerProc(Window, Message, WParam, LParam);
}

}  // namespace

bool KeepFont(HWND Window, UINT Message, WPARAM WParam, LRESULT& Result) {
  if (Message == WM_SETFONT) {
    SetPropA(Window, FontProperty, reinterpret_cast<HANDLE>(WParam));
    Result = 0;
    return true;
  }
  if (Message == WM_GETFONT) {
    Result = reinterpret_cast<LRESULT>(GetPropA(Window, FontProperty));
    return true;
  }
  // The property has to go before the window does. The result is still false, so the caller passes
  // WM_NCDESTROY on to its default handling.
  if (Message == WM_NCDESTROY) RemovePropA(Window, FontProperty);
  return false;
}

void RegisterControlClasses() {
  // The extra bytes hold the frame flag that TPanel::Create writes and ContainerProc reads at
  // PanelFramedIndex.
  RegisterWindowClass(PanelClass, ContainerProc, 0, sizeof(LONG_PTR));
  RegisterWindowClass(StatusBarClass, StatusBarProc, 0, sizeof(LONG_PTR));
}

// Only the link is removed; the window itself is left to its parent. After this FromHandle gives
// nullptr, so a late notification cannot reach the dead wrapper. IsWindow covers the case where
// the parent took the window down first.
TControl::~TControl() {
  if (FHandle && IsWindow(FHandle)) RemovePropA(FHandle, ControlProperty);
}

TControl* TControl::FromHandle(HWND Window) {
  return Window ? static_cast<TControl*>(GetPropA(Window, ControlProperty)) : nullptr;
}

// Messages sent while CreateWindowExA runs arrive before the link exists, so FromHandle finds no
// wrapper for them. On failure FHandle stays null and nothing is linked.
void TControl::CreateHandle(HWND Parent, int Id, const char* ClassName, const std::string& Text,
                            DWORD Style, DWORD ExStyle, const TBounds& Bounds) {
  FHandle = CreateWindowExA(ExStyle, ClassName, Text.c_str(), WS_CHILD | WS_VISIBLE | Style,
                            Bounds.Left, Bounds.Top, Bounds.Width, Bounds.Height, Parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)),
                            GetModuleHandleA(nullptr), nullptr);
  if (FHandle) {
    SetPropA(FHandle, ControlProperty, this);
    // A form or panel answers WM_GETFONT through KeepFont, so the font passes from form to panel
    // to control. A parent without a font answers 0 and the control keeps its default.
    if (HFONT Font = reinterpret_cast<HFONT>(SendMessageA(Parent, WM_GETFONT, 0, 0))) SetFont(Font);
  }
}

std::string TControl::Text() const {
  int Length = GetWindowTextLengthA(FHandle);
  // One byte is for the terminator, and the buffer is never empty. For a four-character text
  // Length is 4, the buffer 6, and Got is 4 because the terminator is not counted.
  std::vector<char> Buffer(static_cast<size_t>(Length) + 2);
  int Got = GetWindowTextA(FHandle, Buffer.data(), static_cast<int>(Buffer.size()));
  return std::string(Buffer.data(), Got > 0 ? static_cast<size_t>(Got) : 0);
}

void TControl::SetText(const std::string& Text) {
  SetWindowTextA(FHandle, Text.c_str());
  // Owner-drawn controls show a new text only when drawn again.
  InvalidateRect(FHandle, nullptr, TRUE);
}

void TControl::SetHint(const std::string& Hint) {
  // The tooltip is owned by the top-level window, so it is destroyed along with the form.
  HWND Root = GetAncestor(FHandle, GA_ROOT);
  HWND Tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Root,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!Tip) return;
  // The version 1 record: every comctl32 takes it.
  TOOLINFOA Tool = {};
  Tool.cbSize = TTTOOLINFOA_V1_SIZE;
  // TTF_IDISHWND says that uId is a window handle, and TTF_SUBCLASS lets the tooltip watch that
  // window's mouse messages itself, so no message loop has to relay them.
  Tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  Tool.hwnd = Root;
  Tool.uId = reinterpret_cast<UINT_PTR>(FHandle);
  Tool.lpszText = const_cast<LPSTR>(Hint.c_str());
  SendMessageA(Tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&Tool));
}

// A menu command has LParam 0 and gives false, which leaves it to the form. A control without a
// wrapper also gives false. When a wrapper is found the result is true even if its handler failed,
// since Guard has dealt with the failure.
bool RouteToControl(UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_COMMAND && LParam) {
    if (TControl* Control = TControl::FromHandle(reinterpret_cast<HWND>(LParam))) {
      Application.Guard([&] { Control->Notify(HIWORD(WParam)); });
      return true;
    }
  } else if (Message == WM_DRAWITEM) {
    const auto* Item = reinterpret_cast<const DRAWITEMSTRUCT*>(LParam);
    if (TControl* Control = TControl::FromHandle(Item->hwndItem)) {
      Application.Guard([&] { Control->DrawItem(*Item); });
      return true;
    }
  }
  return false;
}

void TLabel::Create(HWND Parent, int Id, const TBounds& Bounds, const std::string& Caption) {
  CreateHandle(Parent, Id, "STATIC", Caption, SS_LEFT, 0, Bounds);
}

void TEdit::Create(HWND Parent, int Id, const TBounds& Bounds) {
  CreateHandle(Parent, Id, "EDIT", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, Bounds);
}

void TEdit::Notify(WORD Code) {
  // Runs whenever the focus leaves the field; the other edit codes, such as those for changed
  // text, are ignored.
  if (Code == EN_KILLFOCUS && OnExit) OnExit();
}

void TPasswordEdit::Create(HWND Parent, int Id, const TBounds& Bounds) {
  // CreateHandle makes ANSI windows, so its steps are repeated here with the wide call. Keep the
  // two in step when either changes.
  FHandle = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD,
                            Bounds.Left, Bounds.Top, Bounds.Width, Bounds.Height, Parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)),
                            GetModuleHandleA(nullptr), nullptr);
  if (!FHandle) return;
  // The cast matters because FromHandle turns the stored void pointer straight back into a
  // TControl pointer.
  SetPropA(FHandle, ControlProperty, static_cast<TControl*>(this));
  if (HFONT Font = reinterpret_cast<HFONT>(SendMessageA(Parent, WM_GETFONT, 0, 0))) SetFont(Font);
  // The code needs more than one byte, so both the window and the message have to be the wide
  // kind.
  SendMessageW(FHandle, EM_SETPASSWORDCHAR, 0x25CF, 0);  // BLACK CIRCLE
}

void TButton::Create(HWND Parent, int Id, const TBounds& Bounds, const std::string& Caption) {
  CreateHandle(Parent, Id, "BUTTON", Caption, WS_TABSTOP | BS_OWNERDRAW, 0, Bounds);
}

// The enabled test is needed only here: a disabled button window sends no BN_CLICKED, so Notify
// can do without it.
void TButton::Click() {
  if (Enabled() && OnClick) OnClick();
}

void TButton::Notify(WORD Code) {
  if (Code == BN_CLICKED && OnClick) OnClick();
}

void TButton::DrawItem(const DRAWITEMSTRUCT& Item) {
  HDC Dc = Item.hDC;
  RECT Area = Item.rcItem;
  bool Pressed = (Item.itemState & ODS_SELECTED) != 0;
  bool Disabled = (Item.itemState & ODS_DISABLED) != 0;
  // The whole area is filled first so that the pixels outside the cut corners show the panel
  // colour.
  FillSolid(Dc, Area, look::PanelColor);
  RECT Face = {Area.left + 1, Area.top + 1, Area.right - 1, Area.bottom - 1};
  FillGradient(Dc, Face, Pressed ? look::ButtonPressedTop : look::ButtonTop,
               Pressed ? look::ButtonPressedBottom : look::ButtonBottom);
  // A border with cut corners.
  HPEN Pen = CreatePen(PS_SOLID, 1, Disabled ? look::DisabledText : look::ButtonBorder);
  HGDIOBJ OldPen = SelectObject(Dc, Pen);
  // Right and bottom lie one past the last pixel. For a 40 by 20 button at 0,0 the line runs
  // (2,0), (37,0), (39,2), (39,17), (37,19), (2,19), (0,17), (0,2) and back to (2,0). Polyline
  // leaves out the final point, which the first one has already drawn.
  POINT Outline[] = {{Area.left + 2, Area.top},         {Area.right - 3, Area.top},
                     {Area.right - 1, Area.top + 2},    {Area.right - 1, Area.bottom - 3},
                     {Area.right - 3, Area.bottom - 1}, {Area.left + 2, Area.bottom - 1},
                     {Area.left, Area.bottom - 3},      {Area.left, Area.top + 2},
                     {Area.left + 2, Area.top}};
  Polyline(Dc, Outline, sizeof(Outline) / sizeof(Outline[0]));
  // The pen must be out of the device context before it is deleted.
  SelectObject(Dc, OldPen);
  DeleteObject(Pen);

  std::string Caption = Text();
  SetBkMode(Dc, TRANSPARENT);
  SetTextColor(Dc, Disabled ? look::DisabledText : look::PanelTextColor);
  RECT TextArea = Area;
  if (Pressed) OffsetRect(&TextArea, 1, 1);
  DrawTextA(Dc, Caption.c_str(), static_cast<int>(Caption.size()), &TextArea,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (Item.itemState & ODS_FOCUS) {
    RECT Focus = {Area.left + 3, Area.top + 3, Area.right - 3, Area.bottom - 3};
    // DrawFocusRect inverts pixels, so drawing it twice would erase it; the fresh fill above gives
    // it a clean ground each time.
    DrawFocusRect(Dc, &Focus);
  }
}

void TCheckBox::Create(HWND Parent, int Id, const TBounds& Bounds, const std::string& Caption) {
  // BS_AUTOCHECKBOX makes the box flip its own state before it sends BN_CLICKED, so Notify has
  // only the handler to run.
  CreateHandle(Parent, Id, "BUTTON", Caption, WS_TABSTOP | BS_AUTOCHECKBOX, 0, Bounds);
}

void TCheckBox::SetChecked(bool Value) {
  // An unchanged state runs no handler, which also stops a handler that sets the same value again
  // from looping.
  if (Checked() == Value) return;
  SendMessageA(FHandle, BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0);
  // BM_SETCHECK sends no BN_CLICKED, so the handler has to be called here.
  if (OnClick) OnClick();
}

void TCheckBox::Notify(WORD Code) {
  if (Code == BN_CLICKED && OnClick) OnClick();
}

void TPanel::Create(HWND Parent, int Id, const TBounds& Bounds, bool Framed) {
  // WS_EX_CONTROLPARENT lets Tab move into the panel's controls, and WS_CLIPCHILDREN keeps the
  // background fill off them.
  CreateHandle(Parent, Id, PanelClass, "", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, Bounds);
  // WM_PAINT waits for the message loop, so the flag is in place before the first frame is drawn.
  if (FHandle) SetWindowLongPtrA(FHandle, PanelFramedIndex, Framed ? 1 : 0);
}

void TStatusPanel::Create(HWND Parent, int Id, const TBounds& Bounds) {
  CreateHandle(Parent, Id, "STATIC", "", SS_OWNERDRAW, 0, Bounds);
}

void TStatusPanel::DrawItem(const DRAWITEMSTRUCT& Item) {
  HDC Dc = Item.hDC;
  RECT Area = Item.rcItem;
  FillSolid(Dc, Area, look::StatusColor);
  RECT Frame = {Area.left + 1, Area.top + 1, Area.right - 1, Area.bottom - 1};
  DrawBevel(Dc, Frame, false);
  std::string Caption = Text();
  SetBkMode(Dc, TRANSPARENT);
  SetTextColor(Dc, look::PanelTextColor);
  // For a panel 100 pixels wide at 0, Frame spans 1 to 99 and the text 5 to 97, clear of the
  // bevel. A longer text ends in an ellipsis, and an ampersand is shown as it is.
  RECT TextArea = {Frame.left + 4, Frame.top, Frame.right - 2, Frame.bottom};
  DrawTextA(Dc, Caption.c_str(), static_cast<int>(Caption.size()), &TextArea,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void TStatusBar::Create(HWND Parent, int Id, const TBounds& Bounds) {
  CreateHandle(Parent, Id, StatusBarClass, "", WS_CLIPCHILDREN, 0, Bounds);
}

// The bar must have been created first, since its client height becomes the panel's height. With
// widths 120 and 80 the panels start at 0 and 120, and the next would start at 200. The bar keeps
// no reference to Panel.
void TStatusBar::AddPanel(TStatusPanel& Panel, int Id, int Width) {
  RECT Client;
  GetClientRect(FHandle, &Client);
  Panel.Create(FHandle, Id, {FNextLeft, 0, Width, Client.bottom});
  FNextLeft += Width;
}

}  // namespace forms
