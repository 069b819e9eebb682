// Driving a dialog in-process as a user would: reading a control's text and
// pressing a button.
#pragma once

#include <windows.h>

#include <string>

inline std::string DlgText(HWND hDlg, int nId) {
  char text[4096] = {};
  ::GetDlgItemTextA(hDlg, nId, text, sizeof text);
  return text;
}

// What a click on button nId tells its dialog.
inline void Press(HWND hDlg, int nId) {
  ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), 0);
}
