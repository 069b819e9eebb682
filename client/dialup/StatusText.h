// The texts of the RAS connection states in the component's four languages.
#pragma once

#include "common/WinTypes.h"

// The language of the status texts; byte strings in the language's own code
// page: English ASCII, Czech windows-1250, Portuguese windows-1252,
// ChineseGB code page 936.
enum class TLanguage { English, Czech, Portuguese, ChineseGB };

// The text of a connection state, or "" for a state without one.
const char* StateText(TLanguage language, DWORD state);
