// The main dialog, CServiceMgrDlg: its template, controls, pop-up menu and
// the commands of that menu. Control ids name controls of this template
// only; the tools' dialogs number theirs on their own.
#pragma once

#define IDD_SERVICEMGR_DIALOG 102

// Controls
#define IDC_CLOSE 1000
#define IDC_ABOUT 1001
#define IDC_MINIMIZE 1002
#define IDC_START 1005
#define IDC_PAUSE 1006
#define IDC_SYSTEM_TOOLS 1007
#define IDC_STOP 1008
#define IDC_CONFIGURE 1009
#define IDC_WIZARD 1010
#define IDC_HELP_MENU 1011  // "帮助"
#define IDC_PANEL_TEXT 1013
#define IDC_CATEGORY_TREE 1016
#define IDC_DETAIL_TEXT 1017
#define IDC_DETAIL_PICTURE 1018
#define IDC_DEPENDENCY_TREE 1019
#define IDC_TYPE_AUTO 1020
#define IDC_TYPE_MANUAL 1021
#define IDC_TYPE_DISABLED 1022
#define IDC_TYPE_STRIP 1023
#define IDC_LIST_FRAME 1024
#define IDC_DETAIL_FRAME 1025
#define IDC_DETAIL_TEXT_FRAME 1026
#define IDC_SERVICE_LIST 1039
#define IDC_IMPORT 1042
#define IDC_EXPORT 1043
#define IDC_MENU_STRIP 1044
#define IDC_DEPENDENCY_PICTURE 1048
#define IDC_PANEL_PICTURE 1049

// The pop-up menus shown by buttons and a right click (four of them), and
// their commands.
#define IDR_SERVICE_MENU 149
#define ID_QUICK_CONFIG 32771
#define ID_IMPORT_CONFIG 32773
#define ID_PAUSE_SERVICE 32774
#define ID_STOP_SERVICE 32775
#define ID_START_SERVICE 32778
#define ID_TYPE_AUTO 32779
#define ID_TYPE_MANUAL 32780
#define ID_TYPE_DISABLED 32781
#define ID_EXPORT_CONFIG 32782
#define ID_STARTUP_ITEMS 32783
#define ID_APP_ABOUT 32787
#define ID_DELETE_SERVICE 32789
#define ID_CHANGE_HISTORY 32790

// The system menu's command that opens the About dialog.
#define IDM_ABOUTBOX 0x0010
