// The notification-icon record of the main window. The 32-bit program passes
// the first, 88-byte form of the record (every shell since Windows 95 takes
// it); the platform headers carry later, larger forms, so the record is
// defined here. A 64-bit build passes the platform record with the size of
// the same first version.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstddef>
#include <string>

#ifndef _WIN64
struct TTrayIconData {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  CHAR szTip[64];
};
static_assert(sizeof(TTrayIconData) == 88, "the first form of the notification-icon record");
static_assert(offsetof(TTrayIconData, hWnd) == 4, "hWnd");
static_assert(offsetof(TTrayIconData, uID) == 8, "uID");
static_assert(offsetof(TTrayIconData, uFlags) == 12, "uFlags");
static_assert(offsetof(TTrayIconData, uCallbackMessage) == 16, "uCallbackMessage");
static_assert(offsetof(TTrayIconData, hIcon) == 20, "hIcon");
static_assert(offsetof(TTrayIconData, szTip) == 24, "szTip");
constexpr DWORD TrayIconDataSize = 88;
#else
typedef NOTIFYICONDATAA TTrayIconData;
constexpr DWORD TrayIconDataSize = NOTIFYICONDATAA_V1_SIZE;
#endif

// Fills the record for the main window's icon: id 128, message, icon and tip
// (the title, cut to 63 bytes).
void FillTrayIconData(TTrayIconData& Data, HWND Window, HICON Icon, const std::string& Tip);

inline PNOTIFYICONDATAA AsNotifyIconData(TTrayIconData& Data) {
  return reinterpret_cast<PNOTIFYICONDATAA>(&Data);
}
