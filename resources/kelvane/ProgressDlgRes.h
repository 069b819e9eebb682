// CProgressDlg, shown while start types are set: one line and a hidden IDOK.
#pragma once

#define IDD_PROGRESS 175
