// The change history: the sets of the journal, the services of the selected
// set, a note, "撤销此次更改" and "关闭".
#pragma once

#define IDD_CHANGE_HISTORY 190
#define IDC_HISTORY_SETS 1056
#define IDC_HISTORY_SERVICES 1057
#define IDC_HISTORY_UNDO 1058
#define IDC_HISTORY_CLOSE 1059
#define IDC_HISTORY_NOTE 1060
