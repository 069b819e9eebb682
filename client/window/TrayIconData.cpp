/*
 * Builds the icon record from zeroed memory.
 */
#include "window/TrayIconData.h"

#include <cstring>

#include "window/WindowIds.h"

void FillTrayIconData(TTrayIconData& Data, HWND Window, HICON Icon, const std::string& Tip) {
  std::memset(&Data, 0, sizeof Data);
  Data.cbSize = TrayIconDataSize;
  Data.hWnd = Window;
  Data.uID = TrayIconId;
  Data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  Data.uCallbackMessage = WM_TRAYNOTIFY;
  Data.hIcon = Icon;
  // The first-version size covers 64 tip bytes, even where the platform's szTip is longer: 63 and
  // the terminator.
  std::strncpy(Data.szTip, Tip.c_str(), 63);
  Data.szTip[63] = '\0';
}
