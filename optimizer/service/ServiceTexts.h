// The Chinese texts of service states, start types and logon accounts, as
// the list, the detail pane and the configuration files show them, and the
// way back from a start-type word to a start type.
#pragma once

#include "common/WinTypes.h"

#include <string>

// Empty for the stopped state and for the continue and pause pending states.
const char* StateName(DWORD currentState);
// "引导加载", "系统加载", "自动", "手动", "已禁用", or "未知" for other values.
const char* StartTypeName(DWORD startType);
// Index into the window's small-icon list: automatic 0, manual 1, others 2.
int StartTypeIcon(DWORD startType);
// "自动" gives 2, "手动" gives 3, any other text 4 (exact byte comparison).
DWORD StartTypeFromName(const std::string& word);
// A name as the service manager compares names (without regard to letter
// case): ASCII letters lowered, the second byte of every double-byte
// code page 936 character left alone (it may lie in the letter range).
std::string LoweredName(const std::string& name);
// The logon kind found, case-sensitively, in an account name.
const char* LogonTypeName(const std::string& accountName);
