// The icons and bitmaps of Kelvane's windows, drawn by art/make_art.py into
// files named by these numbers. The skin names some of them itself
// (SkinArtCheck.cpp holds it to these).
#pragma once

// Icons
#define IDR_MAINFRAME 128          // the program icon, and the title icon of every dialog
#define IDI_START_OTHER 164        // rows with any start type but automatic and manual
#define IDI_START_AUTO 165         // rows with start type "自动"
#define IDI_TREE_GROUP 166         // group and category items of the trees
#define IDI_START_MANUAL 168       // rows with start type "手动"
#define IDI_TREE_ROOT 176          // the tree roots; the selected image of every tree item

// Bitmaps
#define IDB_FRAME 129              // the frame of every skinned dialog
#define IDB_PUSH_PRESSED 130       // the push buttons of every dialog
#define IDB_PUSH_NORMAL 131
#define IDB_PUSH_HOVER 132
#define IDB_PUSH_FOCUSED 133
#define IDB_CLOSE_NORMAL 134       // the main dialog's buttons, from here on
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
#define IDB_HEADER_NORMAL 184      // the list header of every list
#define IDB_HEADER_PRESSED 186
