// The startup items: their list, the detail of the selected one, "删除" and
// "退出". Control ids name controls of this template only (the list and the
// detail have the numbers of the main dialog's service list and panel text).
#pragma once

#define IDD_STARTUP 177
#define IDC_RUN_DETAIL 1013
#define IDC_RUN_LIST 1039
#define IDC_STARTUP_EXIT 1040
#define IDC_STARTUP_DELETE 1041
