// Finds the windows of the installed programs and of the installer, for the
// installer's test:
//
//   instprobe window PROGRAM SECONDS [--end]
//
// waits up to SECONDS for a shown top-level window of a process whose image
// is PROGRAM (a Windows path, compared without regard to case), prints its
// caption (in the ANSI code page) and the process's image path, and with
// --end ends that process.
//
//   instprobe dialog SECONDS HAS-ID PRESS-ID
//
// waits up to SECONDS for a shown dialog (a message box or the uninstaller's
// window) that has a control of id HAS-ID, prints its caption and the texts
// of its labels, presses its button PRESS-ID and waits until that dialog is
// gone. PRESS-ID 0 presses nothing. Exit code 0 when found, 1 when not, 2 on misuse.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct WindowSearch {
  const char* Program;
  HWND Found;
  DWORD ProcessId;
  char Image[MAX_PATH];
};

// A named CALLBACK: a lambda does not convert to the 32-bit stdcall form.
BOOL CALLBACK MatchWindow(HWND Window, LPARAM Param) {
  auto* S = reinterpret_cast<WindowSearch*>(Param);
  if (!IsWindowVisible(Window)) return TRUE;
  DWORD ProcessId = 0;
  GetWindowThreadProcessId(Window, &ProcessId);
  HANDLE Process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ProcessId);
  if (!Process) return TRUE;
  char Image[MAX_PATH] = "";
  DWORD Length = GetModuleFileNameExA(Process, nullptr, Image, MAX_PATH);
  CloseHandle(Process);
  if (Length == 0 || lstrcmpiA(Image, S->Program) != 0) return TRUE;
  S->Found = Window;
  S->ProcessId = ProcessId;
  lstrcpynA(S->Image, Image, MAX_PATH);
  return FALSE;
}

bool EndProcess(DWORD ProcessId) {
  HANDLE Process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, ProcessId);
  if (!Process) return false;
  bool Ended = TerminateProcess(Process, 1) && WaitForSingleObject(Process, 10000) == WAIT_OBJECT_0;
  CloseHandle(Process);
  return Ended;
}

struct DialogSearch {
  int HasId;
  HWND Found;
};

BOOL CALLBACK MatchDialog(HWND Window, LPARAM Param) {
  auto* S = reinterpret_cast<DialogSearch*>(Param);
  char Class[16] = "";
  GetClassNameA(Window, Class, sizeof Class);
  if (!IsWindowVisible(Window) || std::strcmp(Class, "#32770") != 0 || !GetDlgItem(Window, S->HasId)) {
    return TRUE;
  }
  S->Found = Window;
  return FALSE;
}

BOOL CALLBACK PrintLabel(HWND Control, LPARAM) {
  char Class[16] = "";
  GetClassNameA(Control, Class, sizeof Class);
  char Text[1024] = "";
  if (lstrcmpiA(Class, "Static") == 0 && GetWindowTextA(Control, Text, sizeof Text) > 0) {
    std::printf("text=%s\n", Text);
  }
  return TRUE;
}

// Polls Found every 50 ms until it is true or SECONDS have passed.
template <typename Predicate>
bool WaitFor(const char* Seconds, Predicate Found) {
  const DWORD Limit = GetTickCount() + static_cast<DWORD>(std::atof(Seconds) * 1000);
  for (;;) {
    if (Found()) return true;
    if (static_cast<LONG>(GetTickCount() - Limit) >= 0) return false;
    Sleep(50);
  }
}

int PressDialogButton(const char* Seconds, int HasId, int PressId) {
  DialogSearch S = {HasId, nullptr};
  if (!WaitFor(Seconds, [&] {
        EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&S));
        return S.Found != nullptr;
      })) {
    std::fprintf(stderr, "instprobe: no dialog with a control %d\n", HasId);
    return 1;
  }
  char Caption[512] = "";
  GetWindowTextA(S.Found, Caption, sizeof Caption);
  std::printf("caption=%s\n", Caption);
  EnumChildWindows(S.Found, PrintLabel, 0);
  std::fflush(stdout);
  if (PressId == 0) return 0;
  HWND Button = GetDlgItem(S.Found, PressId);
  if (!Button) {
    std::fprintf(stderr, "instprobe: the dialog has no button %d\n", PressId);
    return 1;
  }
  // Posted, as a click would: a message box ends inside its own loop.
  PostMessageA(S.Found, WM_COMMAND, MAKEWPARAM(PressId, BN_CLICKED), reinterpret_cast<LPARAM>(Button));
  const HWND Pressed = S.Found;
  if (!WaitFor(Seconds, [&] { return !IsWindow(Pressed) || !IsWindowVisible(Pressed); })) {
    std::fprintf(stderr, "instprobe: the dialog stayed after button %d\n", PressId);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "dialog") == 0) {
    return PressDialogButton(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  }
  if (argc < 4 || std::strcmp(argv[1], "window") != 0) {
    std::fprintf(stderr, "usage: instprobe window PROGRAM SECONDS [--end]\n"
                         "       instprobe dialog SECONDS HAS-ID PRESS-ID\n");
    return 2;
  }
  const bool End = argc > 4 && std::strcmp(argv[4], "--end") == 0;
  WindowSearch S = {argv[2], nullptr, 0, ""};
  if (!WaitFor(argv[3], [&] {
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&S));
        return S.Found != nullptr;
      })) {
    std::fprintf(stderr, "instprobe: no window of %s\n", S.Program);
    return 1;
  }
  char Caption[512] = "";
  GetWindowTextA(S.Found, Caption, sizeof Caption);
  std::printf("window=%s\nprogram=%s\n", Caption, S.Image);
  std::fflush(stdout);
  if (End && !EndProcess(S.ProcessId)) {
    std::fprintf(stderr, "instprobe: cannot end %s\n", S.Image);
    return 1;
  }
  return 0;
}
