/*
 * Fills in a window class from the given values and registers it under the module handle of the
 * running program.
 */
#include "forms/WindowClass.h"

namespace forms {

void RegisterWindowClass(const char* Name, WNDPROC Procedure, UINT Style, int WindowExtra, HICON Icon) {
  WNDCLASSA Class = {};
  Class.style = Style;
  Class.lpfnWndProc = Procedure;
  Class.cbWndExtra = WindowExtra;
  Class.hInstance = GetModuleHandleA(nullptr);
  Class.hIcon = Icon;
  Class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  Class.lpszClassName = Name;
  RegisterClassA(&Class);
}

}  // namespace forms
