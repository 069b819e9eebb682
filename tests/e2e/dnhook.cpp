// Loaded by Windows into the Dialnest process when dnprobe hooks its window
// thread: every text set on the status bar's first panel is appended, as it
// is set, to dnhook.txt beside this library. Texts that stand for a moment
// only (a name lookup of the local machine) are seen this way, where polling
// the panel from outside would miss them.
#include <windows.h>

#include <string>
#include <type_traits>

#include "window/WindowIds.h"

namespace {

HMODULE Self = nullptr;

std::string RecordPath() {
  char Path[MAX_PATH] = "";
  DWORD Length = GetModuleFileNameA(Self, Path, MAX_PATH);
  std::string Text(Path, Length);
  return Text.substr(0, Text.find_last_of('\\') + 1) + "dnhook.txt";
}

void Append(const char* Text) {
  HANDLE File = CreateFileA(RecordPath().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) return;
  std::string Line = std::string(Text) + "\n";
  DWORD Written = 0;
  WriteFile(File, Line.data(), static_cast<DWORD>(Line.size()), &Written, nullptr);
  CloseHandle(File);
}

}  // namespace

// Exported by dnhook.def under this plain name, which dnprobe looks up.
extern "C" LRESULT CALLBACK DnHookCallWndProc(int Code, WPARAM WParam, LPARAM LParam) {
  if (Code == HC_ACTION) {
    const CWPSTRUCT* Message = reinterpret_cast<const CWPSTRUCT*>(LParam);
    if (Message->message == WM_SETTEXT && Message->lParam != 0 && GetDlgCtrlID(Message->hwnd) == IdStatusStatr)
      Append(reinterpret_cast<const char*>(Message->lParam));
  }
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}

// dnprobe hands the looked-up address to SetWindowsHookExA as this type.
static_assert(std::is_same<decltype(&DnHookCallWndProc), HOOKPROC>::value, "a hook procedure is CALLBACK");

BOOL WINAPI DllMain(HINSTANCE Instance, DWORD Reason, LPVOID) {
  if (Reason == DLL_PROCESS_ATTACH) Self = Instance;
  return TRUE;
}
