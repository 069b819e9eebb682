// Menus: a drop-down menu with its items, and the menu bar, a child control
// at the top of a form's client area that opens the drop-down menus. The
// commands of the items arrive at the form as WM_COMMAND with the item's id.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "forms/Controls.h"

namespace forms {

class TMenu {
public:
  TMenu() = default;
  TMenu(const TMenu&) = delete;
  TMenu& operator=(const TMenu&) = delete;
  ~TMenu();

  void Create(const std::string& Caption);
  HMENU Handle() const { return FHandle; }
  const std::string& Caption() const { return FCaption; }
  // A hidden menu keeps its items but has no place on the menu bar.
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }

private:
  HMENU FHandle = nullptr;
  std::string FCaption;
  bool FVisible = true;
};

class TMenuItem {
public:
  // A command item; the form receives Id when it is chosen.
  void Create(TMenu& Menu, UINT Id, const std::string& Caption);
  void CreateSeparator(TMenu& Menu);
  UINT Id() const { return FId; }
  bool Enabled() const;
  void SetEnabled(bool Value);

private:
  HMENU FMenu = nullptr;
  UINT FId = 0;
};

class TMenuBar : public TControl {
public:
  void Create(HWND Parent, int Id, const TBounds& Bounds);
  void AddMenu(TMenu& Menu);
  // Opens the visible menu whose caption has Key as its "&" mnemonic; false
  // when there is none.
  bool OpenByMnemonic(char Key);
  // Opens the visible menu at Index among the visible ones.
  void Open(size_t Index);

  static void RegisterMenuBarClass();

private:
  static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
  std::vector<TMenu*> VisibleMenus() const;
  // Left and right edge of each visible menu's caption.
  std::vector<std::pair<int, int>> Layout() const;
  void Paint(HDC Dc);

  std::vector<TMenu*> FMenus;
  int FHot = -1;
};

}  // namespace forms
