// A top-level window holding controls. A form class derives from TForm,
// creates its window and controls, and overrides the handlers it needs;
// messages of its own (hot keys, notification-icon callbacks) reach Dispatch.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "forms/Controls.h"

namespace forms {

class TButton;
class TMenuBar;

// Window class of every form.
inline const char FormClassName[] = "TFormsForm";

struct TFormStyle {
  std::string Caption;
  int Left = CW_USEDEFAULT;
  int Top = CW_USEDEFAULT;
  int ClientWidth = 0;
  int ClientHeight = 0;
  bool MinimizeBox = true;
  bool StayOnTop = false;
};

class TForm {
public:
  TForm() = default;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;
  virtual ~TForm();

  HWND Handle() const { return FHandle; }
  static TForm* FromHandle(HWND Window);

  void Show();
  void Hide() { ShowWindow(FHandle, SW_HIDE); }
  bool Visible() const { return IsWindowVisible(FHandle) != FALSE; }
  // Asks FormCloseQuery, then runs FormClose and hides the form; closing the
  // main form ends the application's message loop.
  void Close();

  // Font of the form; controls created afterwards take it.
  void SetFont(HFONT Font) { SendMessageA(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE); }
  // The button that Enter runs.
  void SetDefaultButton(TButton* Button) { FDefaultButton = Button; }
  TButton* DefaultButton() const { return FDefaultButton; }
  // The menu bar whose menus Alt and a caption's mnemonic open.
  void SetMenuBar(TMenuBar* Bar) { FMenuBar = Bar; }
  // Handler of a menu command id.
  void BindCommand(UINT Id, std::function<void()> Handler) { FCommands[Id] = std::move(Handler); }

protected:
  void CreateWnd(const TFormStyle& Style);
  // Destroys the window and with it every control in it.
  void DestroyHandle();

  virtual bool FormCloseQuery() { return true; }
  virtual void FormClose() {}
  // A message the form handles itself; true when handled, with its result.
  virtual bool Dispatch(UINT /*Message*/, WPARAM /*WParam*/, LPARAM /*LParam*/, LRESULT& /*Result*/) {
    return false;
  }

private:
  friend void RegisterFormClass();
  static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
  LRESULT Receive(UINT Message, WPARAM WParam, LPARAM LParam);

  HWND FHandle = nullptr;
  TButton* FDefaultButton = nullptr;
  TMenuBar* FMenuBar = nullptr;
  std::map<UINT, std::function<void()>> FCommands;
};

void RegisterFormClass();

}  // namespace forms
