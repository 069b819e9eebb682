// Resource ids of Kelvane, with the numbers its windows and code refer to.
#pragma once

// Dialogs
#define IDD_ABOUTBOX 100           // CAboutDlg
#define IDD_SERVICEMGR_DIALOG 102  // the main dialog, CServiceMgrDlg
#define IDD_PROGRESS 175           // CProgressDlg, shown while start types are set

// Icons
#define IDR_MAINFRAME 128          // the program icon, and the title icon of every dialog
#define IDI_START_OTHER 164        // rows with any start type but automatic and manual
#define IDI_START_AUTO 165         // rows with start type "自动"
#define IDI_TREE_GROUP 166         // group and category items of the trees
#define IDI_START_MANUAL 168       // rows with start type "手动"
#define IDI_TREE_ROOT 176          // the tree roots; the selected image of every tree item

// Bitmaps
#define IDB_FRAME 129
#define IDB_PUSH_PRESSED 130
#define IDB_PUSH_NORMAL 131
#define IDB_PUSH_HOVER 132
#define IDB_PUSH_FOCUSED 133
#define IDB_CLOSE_NORMAL 134
#define IDB_CLOSE_HOVER 135
#define IDB_CLOSE_PRESSED 136
#define IDB_ABOUT_NORMAL 137
#define IDB_ABOUT_HOVER 138
#define IDB_ABOUT_PRESSED 139
#define IDB_MINIMIZE_NORMAL 140
#define IDB_MINIMIZE_HOVER 141
#define IDB_MINIMIZE_PRESSED 142
#define IDB_MENU_NORMAL 145
#define IDB_MENU_HOVER 147
#define IDB_MENU_PRESSED 148
#define IDB_STOP_DISABLED 153
#define IDB_PAUSE_NORMAL 154
#define IDB_PAUSE_HOVER 155
#define IDB_PAUSE_DISABLED 156
#define IDB_START_NORMAL 157
#define IDB_START_HOVER 158
#define IDB_START_DISABLED 159
#define IDB_STOP_NORMAL 160
#define IDB_STOP_HOVER 161
#define IDB_TYPE_PRESSED 170
#define IDB_TYPE_NORMAL 171
#define IDB_TYPE_HOVER 172
#define IDB_EXPORT_NORMAL 178
#define IDB_EXPORT_HOVER 179
#define IDB_IMPORT_NORMAL 181
#define IDB_IMPORT_HOVER 182
#define IDB_HEADER_NORMAL 184
#define IDB_HEADER_PRESSED 186

// Menus
#define IDR_SERVICE_MENU 149  // four pop-ups shown by buttons and a right click

// Controls of the main dialog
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

// Menu commands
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

// System command that opens the About dialog.
#define IDM_ABOUTBOX 0x0010

// String ids 102-228 hold the knowledge base (knowledge/KnowledgeBase.h);
// that string table is built from optimizer/knowledge/knowledge.txt.

// The tools: quick configuration, optimization wizard, startup items
#define IDD_QUICKCONFIG 162
#define IDD_OPTIMIZE_WIZARD 173
#define IDD_STARTUP 177
#define IDC_PROFILE_FIRST 1028    // profiles 1-5: 1028-1032
#define IDC_QUICKCONFIG_CANCEL 1033
#define IDC_PROFILE_TEXT_FIRST 1050  // the explanations beside the profiles: 1050-1054
#define IDC_QUICKCONFIG_NOTE 1055
#define IDC_ANSWER_YES 1028
#define IDC_ANSWER_NO 1029
#define IDC_ANSWER_LATER 1030
#define IDC_WIZARD_NEXT 1034
#define IDC_WIZARD_PREVIOUS 1035
#define IDC_WIZARD_QUESTION 1036
#define IDC_WIZARD_SERVICES 1037
#define IDC_WIZARD_EXIT 1038
#define IDC_RUN_LIST 1039
#define IDC_STARTUP_EXIT 1040
#define IDC_STARTUP_DELETE 1041
#define IDC_RUN_DETAIL 1013

// The change history: the sets of the journal and their undo
#define IDD_CHANGE_HISTORY 190
#define IDC_HISTORY_SETS 1056
#define IDC_HISTORY_SERVICES 1057
#define IDC_HISTORY_UNDO 1058
#define IDC_HISTORY_CLOSE 1059
#define IDC_HISTORY_NOTE 1060
#define ID_CHANGE_HISTORY 32790
