// Drives a running Dialnest from outside, as the end-to-end scripts need:
// finds its main window, reads and sets control texts, focuses, clicks,
// sends the commands, the hot key and the notification-icon messages, and
// answers the message box. Texts are printed as UTF-8, one "name=value" a line.
//
//   dnprobe wait-window SECONDS          the main window exists and is shown
//   dnprobe wait-visible 0|1 SECONDS     the main window is hidden / shown
//   dnprobe fields                       field texts, box states, visibility
//   dnprobe set-text NAME TEXT           WM_SETTEXT to a control
//   dnprobe type NAME TEXT               focus the control and type TEXT
//   dnprobe leave NAME NEXT              focus NAME, then move the focus to NEXT
//   dnprobe click NAME                   BM_CLICK on a button or check box
//   dnprobe command NAME                 WM_COMMAND of a menu item
//
// Names: ip, user, password, remember, routes, connect, disconnect (controls);
// exit, menu-connect, menu-disconnect, help-bug, help-about (menu commands,
// posted whether the menu offers them or not).
//   dnprobe minimize                     WM_SYSCOMMAND SC_MINIMIZE
//   dnprobe hotkey                       Ctrl+Q through the input system
//   dnprobe tray MOUSE-MESSAGE           the icon's callback with that mouse message
//   dnprobe tray-icon 0|1 SECONDS        the window's icon is absent / present
//   dnprobe message SECONDS              waits for the message box, prints caption
//                                        and text, and presses its OK button
//   dnprobe status                       the three status panels' texts
//   dnprobe watch-status SECONDS TEXT... records every text set on the first
//                                        status panel (through dnhook.dll, in the
//                                        window's thread) until one of the TEXTs
//                                        or a message box shows, and prints them
//                                        one a line; dnhook.ready beside this
//                                        program tells that recording has begun
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AnsiText.h"
#include "forms/Form.h"
#include "forms/SkinMessage.h"
#include "window/WindowIds.h"

namespace {

const char* const FormClass = forms::FormClassName;
const char* const MessageClass = forms::SkinMessageClassName;
constexpr int MessageTextId = forms::SkinMessageTextId;


// Controls and commands by the names the scripts use.
struct TName {
  const char* Name;
  int Id;
};
const TName Names[] = {
    {"ip", IdEditIP},           {"user", IdEditUserName},
    {"password", IdEditPassword}, {"remember", IdCheckPassword},
    {"routes", IdCheckUserRouteTable}, {"connect", IdButtonConn},
    {"disconnect", IdButtonDisConn}, {"exit", static_cast<int>(CmdFileExit)},
    {"menu-connect", static_cast<int>(CmdFileConn)}, {"menu-disconnect", static_cast<int>(CmdFileDisconn)},
    {"help-bug", static_cast<int>(CmdHelpBug)}, {"help-about", static_cast<int>(CmdHelpAbout)},
};

int IdOf(const char* Name) {
  for (const TName& N : Names)
    if (std::strcmp(N.Name, Name) == 0) return N.Id;
  std::fprintf(stderr, "dnprobe: unknown name %s\n", Name);
  std::exit(2);
}

HWND MainWindow() { return FindWindowA(FormClass, MainWindowCaption); }

struct ControlSearch {
  int Id;
  HWND Found;
};

// A named CALLBACK: a lambda does not convert to the 32-bit stdcall form.
BOOL CALLBACK MatchControl(HWND Child, LPARAM Param) {
  auto* S = reinterpret_cast<ControlSearch*>(Param);
  if (GetDlgCtrlID(Child) != S->Id) return TRUE;
  S->Found = Child;
  return FALSE;
}

HWND Control(HWND Main, int Id) {
  ControlSearch S = {Id, nullptr};
  EnumChildWindows(Main, MatchControl, reinterpret_cast<LPARAM>(&S));
  return S.Found;
}

std::string TextOf(HWND Window) {
  char Buffer[1024] = "";
  DWORD_PTR Length = 0;
  SendMessageTimeoutA(Window, WM_GETTEXT, sizeof Buffer, reinterpret_cast<LPARAM>(Buffer),
                      SMTO_ABORTIFHUNG, 5000, &Length);
  return std::string(Buffer, Length);
}

// Polls Condition every 20 ms for at most Seconds.
template <class F>
bool WaitFor(double Seconds, F Condition) {
  DWORD Limit = GetTickCount() + static_cast<DWORD>(Seconds * 1000);
  for (;;) {
    if (Condition()) return true;
    if (static_cast<LONG>(GetTickCount() - Limit) >= 0) return false;
    Sleep(20);
  }
}

HWND RequireMain() {
  HWND Main = MainWindow();
  if (!Main) {
    std::fprintf(stderr, "dnprobe: no Dialnest window\n");
    std::exit(2);
  }
  return Main;
}

HWND RequireControl(HWND Main, const char* Name) {
  HWND Found = Control(Main, IdOf(Name));
  if (!Found) {
    std::fprintf(stderr, "dnprobe: no control %s\n", Name);
    std::exit(2);
  }
  return Found;
}

// Focus belongs to the input state of the window's thread; joining it lets
// this process move the focus as a click would.
template <class F>
void WithWindowInput(HWND Main, F Action) {
  DWORD Target = GetWindowThreadProcessId(Main, nullptr);
  DWORD Own = GetCurrentThreadId();
  AttachThreadInput(Own, Target, TRUE);
  Action();
  AttachThreadInput(Own, Target, FALSE);
}

bool Checked(HWND Box) {
  DWORD_PTR State = 0;
  SendMessageTimeoutA(Box, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &State);
  return State == BST_CHECKED;
}

// This program's folder, with its final backslash.
std::string OwnFolder() {
  char Path[MAX_PATH] = "";
  DWORD Length = GetModuleFileNameA(nullptr, Path, MAX_PATH);
  std::string Text(Path, Length);
  return Text.substr(0, Text.find_last_of('\\') + 1);
}

std::string ReadWhole(const std::string& Path) {
  HANDLE File = CreateFileA(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) return std::string();
  std::string Text;
  char Buffer[4096];
  DWORD Got = 0;
  while (ReadFile(File, Buffer, sizeof Buffer, &Got, nullptr) && Got > 0) Text.append(Buffer, Got);
  CloseHandle(File);
  return Text;
}

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> Found;
  size_t At = 0;
  for (size_t End; (End = Text.find('\n', At)) != std::string::npos; At = End + 1)
    Found.push_back(Text.substr(At, End - At));
  return Found;
}

int WatchStatus(HWND Main, double Seconds, const std::vector<std::string>& Until) {
  std::string Folder = OwnFolder();
  std::string Record = Folder + "dnhook.txt";
  std::string Ready = Folder + "dnhook.ready";
  DeleteFileA(Ready.c_str());
  DeleteFileA(Record.c_str());
  HMODULE Hook = LoadLibraryA((Folder + "dnhook.dll").c_str());
  FARPROC Proc = Hook ? GetProcAddress(Hook, "DnHookCallWndProc") : nullptr;
  HHOOK Installed = Proc ? SetWindowsHookExA(WH_CALLWNDPROC, reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(Proc)), Hook,
                                             GetWindowThreadProcessId(Main, nullptr))
                         : nullptr;
  if (!Installed) {
    std::fprintf(stderr, "dnprobe: cannot hook the window thread (%lu)\n", GetLastError());
    return 2;
  }
  CloseHandle(CreateFileA(Ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  std::vector<std::string> Seen;
  bool Done = WaitFor(Seconds, [&] {
    MSG Msg;
    while (PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&Msg);
    Seen = Lines(ReadWhole(Record));
    for (const std::string& Text : Seen)
      for (const std::string& Want : Until)
        if (Text == Want) return true;
    HWND Box = FindWindowA(MessageClass, nullptr);
    return Box != nullptr && IsWindowVisible(Box);
  });
  UnhookWindowsHookEx(Installed);
  for (const std::string& Text : Lines(ReadWhole(Record))) std::printf("%s\n", ToUtf8(Text).c_str());
  DeleteFileA(Ready.c_str());
  return Done ? 0 : 1;
}

int Usage() {
  std::fprintf(stderr, "usage: dnprobe COMMAND [ARGS] (see the source)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string Command = argv[1];

  if (Command == "wait-window" && argc == 3) {
    bool Ok = WaitFor(std::atof(argv[2]), [] {
      HWND Main = MainWindow();
      return Main && IsWindowVisible(Main);
    });
    return Ok ? 0 : 1;
  }
  if (Command == "wait-visible" && argc == 4) {
    bool Want = std::atoi(argv[2]) != 0;
    bool Ok = WaitFor(std::atof(argv[3]), [Want] {
      HWND Main = MainWindow();
      return Main && (IsWindowVisible(Main) != FALSE) == Want && (!Want || !IsIconic(Main));
    });
    return Ok ? 0 : 1;
  }
  if (Command == "message" && argc == 3) {
    HWND Box = nullptr;
    if (!WaitFor(std::atof(argv[2]), [&Box] {
          Box = FindWindowA(MessageClass, nullptr);
          return Box && IsWindowVisible(Box);
        }))
      return 1;
    std::printf("caption=%s\n", ToUtf8(TextOf(Box)).c_str());
    std::printf("text=%s\n", ToUtf8(TextOf(GetDlgItem(Box, MessageTextId))).c_str());
    PostMessageA(Box, WM_COMMAND, IDOK, 0);
    return 0;
  }

  HWND Main = RequireMain();
  if (Command == "fields" && argc == 2) {
    std::printf("ip=%s\n", ToUtf8(TextOf(Control(Main, IdEditIP))).c_str());
    std::printf("user=%s\n", ToUtf8(TextOf(Control(Main, IdEditUserName))).c_str());
    std::printf("remember=%d\n", Checked(Control(Main, IdCheckPassword)) ? 1 : 0);
    std::printf("routes=%d\n", Checked(Control(Main, IdCheckUserRouteTable)) ? 1 : 0);
    std::printf("connect=%d\n", IsWindowEnabled(Control(Main, IdButtonConn)) ? 1 : 0);
    std::printf("disconnect=%d\n", IsWindowEnabled(Control(Main, IdButtonDisConn)) ? 1 : 0);
    std::printf("visible=%d\n", IsWindowVisible(Main) ? 1 : 0);
    return 0;
  }
  if (Command == "status" && argc == 2) {
    std::printf("statr=%s\n", ToUtf8(TextOf(Control(Main, IdStatusStatr))).c_str());
    std::printf("in=%s\n", ToUtf8(TextOf(Control(Main, IdStatusIn))).c_str());
    std::printf("out=%s\n", ToUtf8(TextOf(Control(Main, IdStatusOut))).c_str());
    return 0;
  }
  if (Command == "watch-status" && argc >= 4) {
    std::vector<std::string> Until;
    // Wine hands the arguments over in the ANSI code page already.
    for (int I = 3; I < argc; ++I) Until.push_back(argv[I]);
    return WatchStatus(Main, std::atof(argv[2]), Until);
  }
  if (Command == "set-text" && argc == 4) {
    DWORD_PTR Ignored;
    SendMessageTimeoutA(RequireControl(Main, argv[2]), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[3]),
                        SMTO_ABORTIFHUNG, 5000, &Ignored);
    return 0;
  }
  if (Command == "type" && argc == 4) {
    HWND Edit = RequireControl(Main, argv[2]);
    WithWindowInput(Main, [Edit] { SetFocus(Edit); });
    for (const char* C = argv[3]; *C; ++C) PostMessageA(Edit, WM_CHAR, static_cast<unsigned char>(*C), 1);
    // The posted characters are in the window's queue; a sent message is
    // answered only after them.
    DWORD_PTR Ignored;
    SendMessageTimeoutA(Edit, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &Ignored);
    return 0;
  }
  if (Command == "leave" && argc == 4) {
    HWND From = RequireControl(Main, argv[2]);
    HWND To = RequireControl(Main, argv[3]);
    WithWindowInput(Main, [From, To] {
      SetFocus(From);
      SetFocus(To);
    });
    return 0;
  }
  if (Command == "click" && argc == 3) {
    DWORD_PTR Ignored;
    SendMessageTimeoutA(RequireControl(Main, argv[2]), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &Ignored);
    return 0;
  }
  if (Command == "command" && argc == 3) {
    PostMessageA(Main, WM_COMMAND, static_cast<WPARAM>(IdOf(argv[2])), 0);
    return 0;
  }
  if (Command == "minimize" && argc == 2) {
    PostMessageA(Main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    return 0;
  }
  if (Command == "hotkey" && argc == 2) {
    INPUT Keys[4] = {};
    WORD Order[4] = {VK_CONTROL, 'Q', 'Q', VK_CONTROL};
    for (int I = 0; I < 4; ++I) {
      Keys[I].type = INPUT_KEYBOARD;
      Keys[I].ki.wVk = Order[I];
      Keys[I].ki.dwFlags = I >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    return SendInput(4, Keys, sizeof(INPUT)) == 4 ? 0 : 1;
  }
  if (Command == "tray" && argc == 3) {
    PostMessageA(Main, WM_TRAYNOTIFY, TrayIconId, static_cast<LPARAM>(std::strtol(argv[2], nullptr, 0)));
    return 0;
  }
  if (Command == "tray-icon" && argc == 4) {
    bool Want = std::atoi(argv[2]) != 0;
    bool Ok = WaitFor(std::atof(argv[3]), [Main, Want] {
      // Modifying nothing succeeds only for an icon that exists.
      NOTIFYICONDATAA Icon = {};
      Icon.cbSize = NOTIFYICONDATAA_V1_SIZE;
      Icon.hWnd = Main;
      Icon.uID = TrayIconId;
      return (Shell_NotifyIconA(NIM_MODIFY, &Icon) != FALSE) == Want;
    });
    return Ok ? 0 : 1;
  }
  return Usage();
}
