// Registration of the program's own window classes: forms, containers, the
// menu bar, the message box and the message-only windows.
#pragma once

#include <windows.h>

namespace forms {

// Registers class Name of this program with the arrow cursor and the given
// procedure, class style, extra window bytes and icon. Registering a name
// again fails harmlessly: the first registration stays.
void RegisterWindowClass(const char* Name, WNDPROC Procedure, UINT Style = 0, int WindowExtra = 0,
                         HICON Icon = nullptr);

}  // namespace forms
