// Every resource id of Kelvane, for the resource scripts and for code that
// names ids of more than one window (the end-to-end names, the tests of the
// program's resources). A window's own code includes its own header.
#pragma once

#include "ArtRes.h"
#include "ServiceMgrDlgRes.h"
#include "AboutDlgRes.h"
#include "ProgressDlgRes.h"
#include "QuickConfigDlgRes.h"
#include "OptimizeWizardDlgRes.h"
#include "StartupDlgRes.h"
#include "HistoryDlgRes.h"

// String ids 102-228 hold the knowledge base (knowledge/KnowledgeBase.h),
// built from optimizer/knowledge/knowledge.txt. Strings are numbered apart
// from dialogs: 102 is both the main dialog and the first record.
