// The About dialog, CAboutDlg: the program icon, two lines and "确定" (IDOK).
#pragma once

#define IDD_ABOUTBOX 100
