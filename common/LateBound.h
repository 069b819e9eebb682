// A function of a system DLL that the program does not import: the DLL is
// loaded the first time the function is called for, and stays loaded.
// Kelvane takes its file dialogs (comdlg32), its file icons and the
// journal's folder (shell32) this way: imported, those DLLs and the ones they
// bring with them (the print spooler's among them) are loaded and set up on
// every start, before the main window can be shown, for work most sessions
// never do.
#pragma once

#include <windows.h>

template <typename Function>
Function LateBound(HMODULE& hModule, const char* pszDll, const char* pszName) {
  if (!hModule) hModule = ::LoadLibraryA(pszDll);
  if (!hModule) return nullptr;
  // Cast through the generic function type: the address is typed by its name.
  return reinterpret_cast<Function>(
      reinterpret_cast<void (*)()>(::GetProcAddress(hModule, pszName)));
}
