// The message box of the client: modal, warning style, the text, a caption
// and one OK button, drawn in the client's own look. It is shown through a
// presenter so that tests running a window in-process can take the message
// instead of a box that would wait for a click.
#pragma once

#include <windows.h>

#include <string>

namespace forms {

class IMessagePresenter {
public:
  virtual ~IMessagePresenter() = default;
  // Shows Text under Caption, modal to Owner, and returns once it is answered.
  virtual void Present(HWND Owner, const std::string& Text, const std::string& Caption) = 0;
};

// The box on the screen.
IMessagePresenter& ScreenMessagePresenter();

class TSkinMessage {
public:
  std::string Caption;
  // Owner of the box; the box is modal to it.
  HWND Owner = nullptr;
  void MessageDlg(const std::string& Text);

  // Every TSkinMessage of the process goes through this presenter; nullptr
  // restores the screen.
  static void SetPresenter(IMessagePresenter* Presenter);
};

// The box's window class and the id of its text, for whoever needs to find them.
inline const char SkinMessageClassName[] = "TFormsSkinMessage";
enum : int { SkinMessageTextId = 100 };

void RegisterSkinMessageClass();

}  // namespace forms
