// Ids of the main window's controls and menu commands, its private
// message, and its caption: shared by the window and the programs
// that drive it in tests.
#pragma once

enum TMainControlId : int {
  IdMenuBar = 1001,
  IdPanel,
  IdPanelUser,
  IdLabel1,
  IdLabel2,
  IdLabel3,
  IdEditIP,
  IdEditUserName,
  IdEditPassword,
  IdButtonConn,
  IdButtonDisConn,
  IdCheckPassword,
  IdCheckUserRouteTable,
  IdStatusBar,
  IdStatusStatr,
  IdStatusIn,
  IdStatusOut,
};

enum TMainCommandId : unsigned {
  CmdFileConn = 201,
  CmdFileDisconn,
  CmdFileExit,
  CmdEditSetInfo,
  CmdHelpBug,
  CmdHelpAbout,
};

// The notification icon's callback message and the icon's id.
constexpr unsigned WM_TRAYNOTIFY = 0x04C8;
constexpr unsigned TrayIconId = 128;
// The answer of a name lookup (wParam: its number), posted by the lookup's
// thread (WM_APP + 0x20).
constexpr unsigned WM_HOSTLOOKUP = 0x8020;

inline const char MainWindowCaption[] = "    Dialnest(单用户测试版)    ";
