// Thin wrappers of the child controls: each holds its HWND and turns one
// window message into one short method. Notifications reach the wrapper
// through the window property that links the HWND to it, whatever window
// the control sits in (the form or a panel).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace forms {

// Where a control goes: left, top, width, height within its parent's client area.
struct TBounds {
  int Left, Top, Width, Height;
};

class TControl {
public:
  TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  virtual ~TControl();

  HWND Handle() const { return FHandle; }
  int Id() const { return GetDlgCtrlID(FHandle); }

  std::string Text() const;
  void SetText(const std::string& Text);
  bool Enabled() const { return IsWindowEnabled(FHandle) != FALSE; }
  void SetEnabled(bool Value) { EnableWindow(FHandle, Value ? TRUE : FALSE); }
  bool Visible() const { return IsWindowVisible(FHandle) != FALSE; }
  void SetVisible(bool Value) { ShowWindow(FHandle, Value ? SW_SHOWNA : SW_HIDE); }
  void SetFont(HFONT Font) { SendMessageA(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font), TRUE); }
  void SetFocus() { ::SetFocus(FHandle); }
  // A tooltip shown while the mouse rests on the control.
  void SetHint(const std::string& Hint);

  // The wrapper of a control window made by this layer, or nullptr.
  static TControl* FromHandle(HWND Window);
  // WM_COMMAND from the control, with its notification code.
  virtual void Notify(WORD /*Code*/) {}
  // WM_DRAWITEM for an owner-drawn control.
  virtual void DrawItem(const DRAWITEMSTRUCT& /*Item*/) {}

protected:
  void CreateHandle(HWND Parent, int Id, const char* ClassName, const std::string& Text, DWORD Style,
                    DWORD ExStyle, const TBounds& Bounds);
  HWND FHandle = nullptr;
};

// Routes the notifications a child control sends to its parent (WM_COMMAND
// with a control handle, WM_DRAWITEM) to the control's wrapper; a failure
// of the wrapper's handler goes to the application's report. True when the
// message was one of them and has been handled.
bool RouteToControl(UINT Message, WPARAM WParam, LPARAM LParam);

class TLabel : public TControl {
public:
  void Create(HWND Parent, int Id, const TBounds& Bounds, const std::string& Caption);
};

class TEdit : public TControl {
public:
  void Create(HWND Parent, int Id, const TBounds& Bounds);
  std::function<void()> OnExit;
  void Notify(WORD Code) override;
};

// Shows its text masked as dots. The control is a Unicode window so that the
// mask can be a dot outside the ANSI code page; its text is still read and
// written in the ANSI code page.
class TPasswordEdit : public TEdit {
public:
  void Create(HWND Parent, int Id, const TBounds& Bounds);
};

class TButton : public TControl {
public:
  void Create(HWND Parent, int Id, const TBounds& Bounds, const std::string& Caption);
  // What a user click does: the click handler when the button is enabled.
  void Click();
  std::function<void()> OnClick;
  void Notify(WORD Code) override;
  void DrawItem(const DRAWITEMSTRUCT& Item) override;
};

class TCheckBox : public TControl {
public:
  void Create(HWND Parent, int Id, const TBounds& Bounds, const std::string& Caption);
  bool Checked() const { return SendMessageA(FHandle, BM_GETCHECK, 0, 0) == BST_CHECKED; }
  // Changing the state from code runs the click handler, as a user click does.
  void SetChecked(bool Value);
  // Shows a state the program already holds: no click handler runs.
  void SetCheckedWithoutClick(bool Value) {
    SendMessageA(FHandle, BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  // Runs after the box has taken its new state.
  std::function<void()> OnClick;
  void Notify(WORD Code) override;
};

// A framed container; the controls created in it have it as their parent.
class TPanel : public TControl {
public:
  void Create(HWND Parent, int Id, const TBounds& Bounds, bool Framed);
};

// One framed text field of a status bar.
class TStatusPanel : public TControl {
public:
  void Create(HWND Parent, int Id, const TBounds& Bounds);
  void DrawItem(const DRAWITEMSTRUCT& Item) override;
};

// The bar at the bottom of a form; its panels are created in it.
class TStatusBar : public TControl {
public:
  void Create(HWND Parent, int Id, const TBounds& Bounds);
  // Adds Panel at the right of the panels added so far.
  void AddPanel(TStatusPanel& Panel, int Id, int Width);

private:
  int FNextLeft = 0;
};

// WM_SETFONT and WM_GETFONT for the windows of this layer's own classes,
// which DefWindowProc does not answer: the font is kept as a window
// property. True when Message was one of the two.
bool KeepFont(HWND Window, UINT Message, WPARAM WParam, LRESULT& Result);

// The window classes of this layer; called once by the application object.
void RegisterControlClasses();

}  // namespace forms
