/*
 * Runs the message loop and keeps what the whole program shares: the main form, the icon and the
 * last-resort report of failures. Run and ProcessMessages pass messages to HandleMessage, which
 * dispatches only what PreTranslate has not used up. Initialize registers the window classes, so
 * it must run before the first form is created.
 */
#include "forms/Application.h"

#include <commctrl.h>

#include "forms/Controls.h"
#include "forms/Form.h"
#include "forms/Menus.h"
#include "forms/SkinMessage.h"

namespace forms {

TApplication Application;

void TApplication::Initialize() {
  INITCOMMONCONTROLSEX Controls = {sizeof Controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&Controls);
  RegisterFormClass();
  RegisterControlClasses();
  TMenuBar::RegisterMenuBarClass();
  RegisterSkinMessageClass();
}

HICON TApplication::Icon() {
  if (!FIcon) FIcon = LoadIconA(GetModuleHandleA(nullptr), ApplicationIconName);
  if (!FIcon) FIcon = LoadIcon(nullptr, IDI_APPLICATION);
  return FIcon;
}

void TApplication::FormCreated(TForm& Form) {
  // Later forms change nothing while a main form exists; once it is destroyed, the next form
  // created takes its place.
  if (!FMainForm) FMainForm = &Form;
}

void TApplication::FormDestroyed(TForm& Form) {
  if (FMainForm == &Form) FMainForm = nullptr;
}

void TApplication::Terminate() {
  FTerminated = true;
  // Wakes a GetMessage that is waiting. Outside Run the flag is enough, and no stray WM_QUIT is
  // left in the queue.
  if (FRunning) PostQuitMessage(0);
}

bool TApplication::PreTranslate(MSG& Msg) {
  HWND Root = GetAncestor(Msg.hwnd, GA_ROOT);
  TForm* Form = TForm::FromHandle(Root);
  if (!Form) return false;
  if (Msg.message == WM_KEYDOWN && Msg.wParam == VK_RETURN && Form->DefaultButton()) {
    // A focused push button takes Enter itself; anywhere else Enter is the default button.
    char Name[16] = "";
    GetClassNameA(Msg.hwnd, Name, sizeof Name);
    // These low style bits mean something else in other window classes, so Kind counts only
    // together with the class name.
    LONG_PTR Kind = GetWindowLongPtrA(Msg.hwnd, GWL_STYLE) & BS_TYPEMASK;
    bool OnPushButton = lstrcmpiA(Name, "Button") == 0 &&
                        (Kind == BS_PUSHBUTTON || Kind == BS_DEFPUSHBUTTON || Kind == BS_OWNERDRAW);
    if (!OnPushButton) {
      Guard([Form] { Form->DefaultButton()->Click(); });
      return true;
    }
  }
  // IsDialogMessage dispatches what it handles, so on true the caller must not dispatch the
  // message again.
  return IsDialogMessageA(Root, &Msg) != FALSE;
}

void TApplication::HandleMessage(MSG& Msg) {
  if (PreTranslate(Msg)) return;
  TranslateMessage(&Msg);
  DispatchMessageA(&Msg);
}

void TApplication::Run() {
  FRunning = true;
  MSG Msg;
  while (!FTerminated && GetMessageA(&Msg, nullptr, 0, 0) > 0) HandleMessage(Msg);
  FRunning = false;
}

void TApplication::ProcessMessages() {
  MSG Msg;
  while (PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE)) {
    if (Msg.message == WM_QUIT) {
      FTerminated = true;
      // The loop that runs the program has to see it too.
      if (FRunning) PostQuitMessage(static_cast<int>(Msg.wParam));
      return;
    }
    HandleMessage(Msg);
  }
}

void TApplication::Minimize() {
  if (FMainForm) ShowWindow(FMainForm->Handle(), SW_MINIMIZE);
  // Raised even when there is no main form to minimise.
  if (OnMinimize) Guard(OnMinimize);
}

void TApplication::Restore() {
  // The test matters because SW_RESTORE would also shrink a maximised window.
  if (FMainForm && IsIconic(FMainForm->Handle())) ShowWindow(FMainForm->Handle(), SW_RESTORE);
}

void TApplication::BringToFront() {
  if (!FMainForm) return;
  SetForegroundWindow(FMainForm->Handle());
  BringWindowToTop(FMainForm->Handle());
}

// Called from Guard's handlers, so nothing may escape from here: an exception leaving a noexcept
// function ends the program.
void TApplication::ShowException(const std::string& Text) noexcept {
  try {
    if (FErrorMessage) {
      FErrorMessage->MessageDlg(Text);
    } else {
      HWND Owner = FMainForm ? FMainForm->Handle() : nullptr;
      TSkinMessage Box;
      Box.Owner = Owner;
      Box.Caption = FTitle;
      Box.MessageDlg(Text);
    }
  } catch (...) {
    // Nothing is left to report a failure of the report itself.
  }
}

}  // namespace forms
