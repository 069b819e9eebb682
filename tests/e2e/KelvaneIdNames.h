// The names by which the Kelvane scripts give kvprobe the ids of Kelvane's
// controls and commands: resource.h's own names, each entry taken from the
// header, so that a renumbered id needs no change in a script and a renamed
// one fails the probe's build. A name may carry "+N" for the Nth id of a
// range (IDC_PROFILE_FIRST+3: the fourth profile).
#pragma once

#include <windows.h>
#include <dlgs.h>

#include <cstdlib>
#include <string>

#include "resource.h"

struct TIdName {
  const char* pszName;
  int nId;
};

#define KV_ID_NAME(name) {#name, name}
inline const TIdName kIdNames[] = {
    // The main dialog: its buttons, panes and menu commands.
    KV_ID_NAME(IDC_CLOSE), KV_ID_NAME(IDC_ABOUT), KV_ID_NAME(IDC_START), KV_ID_NAME(IDC_PAUSE),
    KV_ID_NAME(IDC_STOP), KV_ID_NAME(IDC_WIZARD), KV_ID_NAME(IDC_EXPORT), KV_ID_NAME(IDC_IMPORT),
    KV_ID_NAME(IDC_TYPE_DISABLED), KV_ID_NAME(IDC_PANEL_TEXT), KV_ID_NAME(IDC_DETAIL_TEXT),
    KV_ID_NAME(IDC_SERVICE_LIST), KV_ID_NAME(IDC_CATEGORY_TREE), KV_ID_NAME(ID_QUICK_CONFIG),
    KV_ID_NAME(ID_IMPORT_CONFIG), KV_ID_NAME(ID_STARTUP_ITEMS), KV_ID_NAME(ID_DELETE_SERVICE),
    // The tools' dialogs.
    KV_ID_NAME(IDC_PROFILE_FIRST), KV_ID_NAME(IDC_QUICKCONFIG_CANCEL), KV_ID_NAME(IDC_WIZARD_QUESTION),
    KV_ID_NAME(IDC_WIZARD_EXIT), KV_ID_NAME(IDC_STARTUP_EXIT),
    // The history of changes.
    KV_ID_NAME(ID_CHANGE_HISTORY), KV_ID_NAME(IDC_HISTORY_SETS), KV_ID_NAME(IDC_HISTORY_SERVICES),
    KV_ID_NAME(IDC_HISTORY_UNDO), KV_ID_NAME(IDC_HISTORY_CLOSE),
    // The system's: the buttons of dialogs and message boxes, and the file name field
    // of the system's file dialogs.
    KV_ID_NAME(IDOK), KV_ID_NAME(IDCANCEL), KV_ID_NAME(IDYES), KV_ID_NAME(IDNO), {"FILE_NAME_FIELD", cmb13},
};
#undef KV_ID_NAME

// Whether a script's argument is written as an id name: capitals, digits
// and underscores, beginning with ID or holding an underscore, perhaps with
// "+N" (service names and texts are not).
inline bool LooksLikeIdName(const std::string& strArg) {
  const std::string strName = strArg.substr(0, strArg.find('+'));
  if (strName.compare(0, 2, "ID") != 0 && strName.find('_') == std::string::npos) return false;
  for (char c : strName) {
    if (!(c == '_' || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// The id a script's argument names, or -1 when it names none.
inline int IdOfName(const std::string& strArg) {
  const std::string::size_type nPlus = strArg.find('+');
  const std::string strName = strArg.substr(0, nPlus);
  for (const TIdName& entry : kIdNames) {
    if (strName != entry.pszName) continue;
    return nPlus == std::string::npos ? entry.nId : entry.nId + std::atoi(strArg.c_str() + nPlus + 1);
  }
  return -1;
}
