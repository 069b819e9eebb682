// Resource ids of Kelvane, with the numbers its windows and code refer to.
#pragma once

#define IDD_SERVICEMGR_DIALOG 102  // the main dialog, CServiceMgrDlg
#define IDR_MAINFRAME 128          // the program icon

// String ids 102-228 hold the knowledge base (knowledge/KnowledgeBase.h);
// that string table is built from optimizer/knowledge/knowledge.txt.
