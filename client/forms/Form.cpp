/*
 * Runs a top-level window: creates it, ties it to its TForm and sorts its messages. CreateWnd
 * passes the object through CreateWindowExA, WindowProc stores it in the window's user data at
 * WM_NCCREATE, and later messages go to Receive. Receive tries the font, the child controls, the
 * form's own cases, the derived class's Dispatch and last DefWindowProcA. RegisterFormClass has to
 * run before the first CreateWnd.
 */
#include "forms/Form.h"

#include "forms/Application.h"
#include "forms/Look.h"
#include "forms/Menus.h"
#include "forms/WindowClass.h"

namespace forms {

namespace {
const char* const FormClass = FormClassName;
}  // namespace

void RegisterFormClass() { RegisterWindowClass(FormClass, TForm::WindowProc, CS_DBLCLKS, 0, Application.Icon()); }

// The application is told while the handle is still valid. Control members of a derived class are
// already destroyed here and have unlinked themselves.
TForm::~TForm() {
  Application.FormDestroyed(*this);
  DestroyHandle();
}

void TForm::DestroyHandle() {
  if (!FHandle) return;
  // Cleared first so that the messages DestroyWindow sends go to DefWindowProcA and not into a
  // form that may be half destroyed.
  SetWindowLongPtrA(FHandle, GWLP_USERDATA, 0);
  DestroyWindow(FHandle);
  FHandle = nullptr;
}

TForm* TForm::FromHandle(HWND Window) {
  if (!Window) return nullptr;
  char Name[32] = "";
  GetClassNameA(Window, Name, sizeof Name);
  // User data of a foreign window could hold anything, so the class name is checked before the
  // value is taken as a TForm.
  if (lstrcmpA(Name, FormClass) != 0) return nullptr;
  return reinterpret_cast<TForm*>(GetWindowLongPtrA(Window, GWLP_USERDATA));
}

void TForm::CreateWnd(const TFormStyle& Style) {
  DWORD WindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  if (Style.MinimizeBox) WindowStyle |= WS_MINIMIZEBOX;
  DWORD ExStyle = WS_EX_CONTROLPARENT;
  if (Style.StayOnTop) ExStyle |= WS_EX_TOPMOST;
  // Style gives the client size. If a 400 by 300 client grows to {-8, -31, 408, 308}, the window
  // is made 416 by 339.
  RECT Frame = {0, 0, Style.ClientWidth, Style.ClientHeight};
  AdjustWindowRectEx(&Frame, WindowStyle, FALSE, ExStyle);
  // Without WS_VISIBLE the window stays hidden until Show, which leaves time to create its
  // controls.
  FHandle = CreateWindowExA(ExStyle, FormClass, Style.Caption.c_str(), WindowStyle, Style.Left,
                            Style.Top, Frame.right - Frame.left, Frame.bottom - Frame.top, nullptr,
                            nullptr, GetModuleHandleA(nullptr), this);
  if (!FHandle) return;
  SendMessageA(FHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Application.Icon()));
  SendMessageA(FHandle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(Application.Icon()));
  Application.FormCreated(*this);
}

void TForm::Show() {
  ShowWindow(FHandle, SW_SHOW);
  UpdateWindow(FHandle);
}

void TForm::Close() {
  // A query that fails keeps the form open; its failure has been reported.
  bool CanClose = false;
  Application.Guard([&] { CanClose = FormCloseQuery(); });
  if (!CanClose) return;
  // A failure in FormClose does not stop the closing. The form is only hidden, so its window and
  // controls live on and Show can bring it back.
  Application.Guard([&] { FormClose(); });
  Hide();
  if (Application.MainForm() == this) Application.Terminate();
}

LRESULT CALLBACK TForm::WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_NCCREATE) {
    auto* Form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTA*>(LParam)->lpCreateParams);
    // Set here because messages reach Receive before CreateWindowExA has returned the handle. The
    // few that come before WM_NCCREATE find no form and get the default handling.
    Form->FHandle = Window;
    SetWindowLongPtrA(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Form));
  }
  auto* Form = reinterpret_cast<TForm*>(GetWindowLongPtrA(Window, GWLP_USERDATA));
  if (!Form) return DefWindowProcA(Window, Message, WParam, LParam);
  return Form->Receive(Message, WParam, LParam);
}

LRESULT TForm::Receive(UINT Message, WPARAM WParam, LPARAM LParam) {
  LRESULT Result = 0;
  if (KeepFont(FHandle, Message, WParam, Result)) return Result;
  if (RouteToControl(Message, WParam, LParam)) return Message == WM_DRAWITEM ? TRUE : 0;

  switch (Message) {
    case WM_COMMAND:
      if (LParam == 0 && HIWORD(WParam) == 0) {
        // An id with no handler is swallowed too, so a menu command never reaches Dispatch.
        auto Found = FCommands.find(LOWORD(WParam));
        if (Found != FCommands.end() && Found->second) Application.Guard(Found->second);
        return 0;
      }
      break;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits itself: 0xF063 masked is 0xF060, SC_CLOSE.
      switch (WParam & 0xFFF0) {
        case SC_MINIMIZE:
          if (Application.MainForm() == this) {
            Application.Minimize();
            return 0;
          }
          break;
        case SC_CLOSE:
          // A greyed close command also keeps Alt+F4 from closing the form.
          if (GetMenuState(GetSystemMenu(FHandle, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) return 0;
          break;
        case SC_KEYMENU:
          // LParam is the character pressed with Alt, and 0 when Alt was pressed alone.
          if (FMenuBar && LParam && FMenuBar->OpenByMnemonic(static_cast<char>(LParam))) return 0;
          break;
      }
      break;
    case WM_CLOSE:
      Close();
      return 0;
    case DM_GETDEFID:
      // The dialog keyboard handling asks this to learn which button Enter runs.
      if (FDefaultButton) return MAKELRESULT(FDefaultButton->Id(), DC_HASDEFID);
      return 0;
    case WM_ERASEBKGND: {
      RECT Client;
      GetClientRect(FHandle, &Client);
      FillSolid(reinterpret_cast<HDC>(WParam), Client, look::FormColor);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return ControlColors(WParam, look::PanelTextColor, look::FormColor);
  }

  bool Handled = false;
  // If Dispatch throws, Handled stays false and the message gets its default handling.
  Application.Guard([&] { Handled = Dispatch(Message, WParam, LParam, Result); });
  if (Handled) return Result;
  return DefWindowProcA(FHandle, Message, WParam, LParam);
}

}  // namespace forms
