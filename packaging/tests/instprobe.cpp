// Finds the window of an installed program, for the installer's test:
//
//   instprobe window PROGRAM SECONDS [--end]
//
// waits up to SECONDS for a shown top-level window of a process whose image
// is PROGRAM (a Windows path, compared without regard to case), prints its
// caption (in the ANSI code page) and the process's image path, and with
// --end ends that process. Exit code 0 when found, 1 when not, 2 on misuse.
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[1], "window") != 0) {
    std::fprintf(stderr, "usage: instprobe window PROGRAM SECONDS [--end]\n");
    return 2;
  }
  const bool End = argc > 4 && std::strcmp(argv[4], "--end") == 0;
  const DWORD Limit = GetTickCount() + static_cast<DWORD>(std::atof(argv[3]) * 1000);
  WindowSearch S = {argv[2], nullptr, 0, ""};
  for (;;) {
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&S));
    if (S.Found) break;
    if (static_cast<LONG>(GetTickCount() - Limit) >= 0) {
      std::fprintf(stderr, "instprobe: no window of %s\n", S.Program);
      return 1;
    }
    Sleep(50);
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
