// The quick configuration without its window: the five preset profiles as
// dialog 162 shows them, what each one does to the known services, and the
// flow of its "应用" button.
#pragma once

#include <string>

#include "common/WinTypes.h"
#include "knowledge/ConfigurationHost.h"
#include "knowledge/KnowledgeBase.h"
#include "framework/MessageBoxApi.h"

struct QuickProfile {
  int nProfile;                // 1-5, the apply value
  UINT nChoiceId;              // the radio button of dialog 162
  char cMarker;                // the profile's marker in the code tail
  const char* pszName;         // the radio button's label
  const char* pszExplanation;  // the static text beside it
};

constexpr int kQuickProfileCount = 5;
// Profiles 1-5 in the order of their choices 1028-1032.
extern const QuickProfile kQuickProfiles[kQuickProfileCount];

extern const char kQuickConfigTitle[];  // "快速配置"
extern const char kQuickConfigNote[];   // the note under the choices
extern const char kQuickConfigNoChoice[];
extern const char kQuickConfigBackupQuestion[];

// The profile of a choice id (1028-1032); null for any other id.
const QuickProfile* QuickProfileOfChoice(UINT nChoiceId);

// How many known services (records 102-194) a profile makes automatic,
// manual and disabled.
struct ProfileCounts {
  int nAutomatic = 0;
  int nManual = 0;
  int nDisabled = 0;
};
ProfileCounts CountProfileStartTypes(int nProfile,
                                     const CKnowledgeSource& source = ProgramKnowledge());

// "应用" with the choice found checked (0 when none is): without a choice
// the user is asked to choose and false comes back (the dialog stays open);
// otherwise the backup is offered, the profile applied, and true comes back
// (the dialog closes with IDOK).
bool ApplyQuickConfiguration(UINT nCheckedChoice, IConfigurationHost& host,
                             IMessageBoxApi& messages);
