// Driving a window in-process as a user would, for the window tests of both
// programs: reading a control's text and pressing a button.
#pragma once

#include <windows.h>

#include <string>

// A window's own text (a caption, a field, a status panel).
inline std::string TextOf(HWND hWnd) {
  char text[4096] = {};
  ::GetWindowTextA(hWnd, text, sizeof text);
  return text;
}

inline std::string DlgText(HWND hDlg, int nId) {
  char text[4096] = {};
  ::GetDlgItemTextA(hDlg, nId, text, sizeof text);
  return text;
}

// A control's text with its CR LF line ends read as "\n".
inline std::string DlgLines(HWND hDlg, int nId) {
  std::string text;
  for (char c : DlgText(hDlg, nId)) {
    if (c != '\r') text += c;
  }
  return text;
}

// What a click on button nId tells its dialog.
inline void Press(HWND hDlg, int nId) {
  ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), 0);
}

// The same click posted, as from the button itself, for a dialog that is
// about to run a modal loop of its own.
inline void PostPress(HWND hDlg, int nId) {
  ::PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, nId)));
}
