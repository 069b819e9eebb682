/*
 * Shows a warning box with one OK button and waits for the answer. MessageDlg hands the text to
 * the presenter in CurrentPresenter, or to the screen presenter when none is set. Present measures
 * the text, builds the box and runs its own message loop, which BoxProc ends by setting Done in
 * the TBoxState it reaches through the window's user data. RegisterSkinMessageClass has to run
 * before the first box: without the class no window is created and Present returns with nothing
 * shown.
 */
#include "forms/SkinMessage.h"

#include <algorithm>

#include "forms/Controls.h"
#include "forms/Look.h"
#include "forms/WindowClass.h"

namespace forms {

namespace {

const char* const BoxClass = SkinMessageClassName;
constexpr int Margin = 14;
constexpr int IconSize = 32;
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 24;
constexpr int MaxTextWidth = 360;

// Not owned: whoever sets a presenter keeps it alive until it is replaced.
IMessagePresenter* CurrentPresenter = nullptr;

// State of one open box, kept in its window while its modal loop runs.
struct TBoxState {
  bool Done = false;
  RECT IconArea = {};
  HICON Icon = nullptr;
};

// State is still null for messages that come before WM_NCCREATE has stored it, hence the checks.
// WM_NCCREATE itself goes on to DefWindowProcA, whose answer lets the creation continue.
LRESULT CALLBACK BoxProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  auto* State = reinterpret_cast<TBoxState*>(GetWindowLongPtrA(Window, GWLP_USERDATA));
  LRESULT Result = 0;
  if (KeepFont(Window, Message, WParam, Result)) return Result;
  switch (Message) {
    case WM_NCCREATE:
      SetWindowLongPtrA(Window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(LParam)->lpCreateParams));
      break;
    case WM_COMMAND:
      // IDCANCEL has no button here; IsDialogMessageA sends it when Escape is pressed.
      if (State && (LOWORD(WParam) == IDOK || LOWORD(WParam) == IDCANCEL)) State->Done = true;
      return 0;
    case WM_CLOSE:
      // Only ends the loop. DefWindowProcA would destroy the window at once, before Present has
      // enabled the owner again.
      if (State) State->Done = true;
      return 0;
    case DM_GETDEFID:
      // IsDialogMessageA asks for this id when Enter is pressed, so Enter answers with OK.
      return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_CTLCOLORSTATIC:
      return ControlColors(WParam, look::PanelTextColor, look::PanelColor);
    case WM_ERASEBKGND: {
      RECT Client;
      GetClientRect(Window, &Client);
      HDC Dc = reinterpret_cast<HDC>(WParam);
      FillSolid(Dc, Client, look::PanelColor);
      // The band is 24 + 20 = 44 pixels high, the same strip that Present reserves for the button
      // in ClientHeight.
      RECT Band = {Client.left, Client.bottom - (ButtonHeight + 2 * 10), Client.right, Client.bottom};
      FillGradient(Dc, Band, look::FormColor, look::ButtonBottom);
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT Paint;
      HDC Dc = BeginPaint(Window, &Paint);
      if (State && State->Icon) DrawIcon(Dc, State->IconArea.left, State->IconArea.top, State->Icon);
      EndPaint(Window, &Paint);
      return 0;
    }
  }
  return DefWindowProcA(Window, Message, WParam, LParam);
}

class TScreenPresenter : public IMessagePresenter {
public:
  void Present(HWND Owner, const std::string& Text, const std::string& Caption) override;
};

void TScreenPresenter::Present(HWND Owner, const std::string& Text, const std::string& Caption) {
  HINSTANCE Instance = GetModuleHandleA(nullptr);
  HFONT Font = CreateFaceFont("宋体", 14);

  // Size the box to the text.
  HDC Dc = GetDC(nullptr);
  // Measured in the font the label gets later, so that the label wraps its lines as calculated
  // here.
  HGDIOBJ OldFont = SelectObject(Dc, Font);
  RECT TextArea = {0, 0, MaxTextWidth, 0};
  // DT_CALCRECT draws nothing: it wraps at 360 pixels, extends the bottom to fit the lines and
  // narrows the right edge for shorter text.
  DrawTextA(Dc, Text.c_str(), static_cast<int>(Text.size()), &TextArea,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(Dc, OldFont);
  ReleaseDC(nullptr, Dc);
  int TextWidth = std::max<int>(TextArea.right, 120);
  int TextHeight = std::max<int>(TextArea.bottom, IconSize);
  // A text of 200 by 14 pixels gives a width of 14 + 32 + 14 + 200 + 14 = 274 and, as the icon is
  // taller than the text, a height of 14 + 32 + 14 + 24 + 20 = 104.
  int ClientWidth = Margin + IconSize + Margin + TextWidth + Margin;
  int ClientHeight = Margin + TextHeight + Margin + ButtonHeight + 2 * 10;

  DWORD Style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  DWORD ExStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST | WS_EX_CONTROLPARENT;
  RECT Frame = {0, 0, ClientWidth, ClientHeight};
  AdjustWindowRectEx(&Frame, Style, FALSE, ExStyle);
  int Width = Frame.right - Frame.left;
  int Height = Frame.bottom - Frame.top;
  RECT Around;
  // Centres on the owner only when it is visible; otherwise the work area overwrites whatever
  // GetWindowRect stored.
  if (!Owner || !GetWindowRect(Owner, &Around) || !IsWindowVisible(Owner))
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &Around, 0);
  int Left = Around.left + ((Around.right - Around.left) - Width) / 2;
  int Top = Around.top + ((Around.bottom - Around.top) - Height) / 2;

  // The window keeps a pointer to this local, so the box must be destroyed before Present returns.
  TBoxState State;
  State.Icon = LoadIcon(nullptr, IDI_WARNING);
  State.IconArea = {Margin, Margin, Margin + IconSize, Margin + IconSize};
  HWND Box = CreateWindowExA(ExStyle, BoxClass, Caption.c_str(), Style, Left, Top, Width, Height,
                             Owner, nullptr, Instance, &State);
  // The owner has not been disabled yet, so the font is all there is to release.
  if (!Box) {
    DeleteObject(Font);
    return;
  }
  SendMessageA(Box, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
  HWND Label = CreateWindowExA(0, "STATIC", Text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                               Margin + IconSize + Margin, Margin, TextWidth, TextHeight, Box,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(SkinMessageTextId)),
                               Instance, nullptr);
  HWND Ok = CreateWindowExA(0, "BUTTON", "确定", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                            (ClientWidth - ButtonWidth) / 2, ClientHeight - ButtonHeight - 10,
                            ButtonWidth, ButtonHeight, Box,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), Instance, nullptr);
  SendMessageA(Label, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
  SendMessageA(Ok, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);

  MessageBeep(MB_ICONWARNING);
  // An owner that was already disabled, for instance by another modal box, must stay disabled
  // after this one closes.
  bool OwnerWasEnabled = Owner && IsWindowEnabled(Owner);
  if (OwnerWasEnabled) EnableWindow(Owner, FALSE);
  ShowWindow(Box, SW_SHOW);
  SetForegroundWindow(Box);
  SetFocus(Ok);

  // The box's own message loop: the rest of the program keeps running
  // (timers, repaints) while it waits for the answer.
  MSG Msg;
  bool Quit = false;
  int QuitCode = 0;
  while (!State.Done) {
    BOOL Got = GetMessageA(&Msg, nullptr, 0, 0);
    if (Got == 0) {
      Quit = true;
      QuitCode = static_cast<int>(Msg.wParam);
      break;
    }
    if (Got < 0) break;
    // Handles Tab, Enter and Escape for the box; messages of the thread's other windows are
    // dispatched below.
    if (IsDialogMessageA(Box, &Msg)) continue;
    TranslateMessage(&Msg);
    DispatchMessageA(&Msg);
  }
  // The owner is enabled before the box goes away; otherwise Windows could not activate it and
  // would bring some other window to the front.
  if (OwnerWasEnabled) EnableWindow(Owner, TRUE);
  DestroyWindow(Box);
  // WM_SETFONT does not pass on ownership, so the font is deleted here, after the controls that
  // use it.
  DeleteObject(Font);
  if (Owner && IsWindowVisible(Owner)) SetForegroundWindow(Owner);
  // A quit request that arrived while the box was open belongs to the main loop.
  if (Quit) PostQuitMessage(QuitCode);
}

}  // namespace

void RegisterSkinMessageClass() { RegisterWindowClass(BoxClass, BoxProc); }

IMessagePresenter& ScreenMessagePresenter() {
  static TScreenPresenter Presenter;
  return Presenter;
}

void TSkinMessage::SetPresenter(IMessagePresenter* Presenter) { CurrentPresenter = Presenter; }

void TSkinMessage::MessageDlg(const std::string& Text) {
  IMessagePresenter& Presenter = CurrentPresenter ? *CurrentPresenter : ScreenMessagePresenter();
  Presenter.Present(Owner, Text, Caption);
}

}  // namespace forms
