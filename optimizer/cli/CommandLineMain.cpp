#include "cli/CommandLineMain.h"

#include "cli/CommandLine.h"
#include "knowledge/configfile/Files.h"
#include "service/SystemServiceControl.h"

#include <windows.h>

#include <string>

namespace {

bool Usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// AttachConsole came with XP: imported, it would keep the program from
// starting at all on Windows 2000, which has no way to reach the parent's
// console; there the command line writes only to redirected output.
bool AttachParentConsole() {
  typedef BOOL(WINAPI * AttachConsoleFn)(DWORD);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr) return false;
  AttachConsoleFn attach =
      reinterpret_cast<AttachConsoleFn>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "AttachConsole")));
  return attach != nullptr && attach(ATTACH_PARENT_PROCESS);
}

// The console of the program that started this one. Output redirected by
// the caller (a file or a pipe) is used as it is; otherwise the program,
// which has no console of its own, attaches to its parent's.
class CParentConsole {
 public:
  CParentConsole() {
    m_hOut = GetStdHandle(STD_OUTPUT_HANDLE);
    if (Usable(m_hOut) && GetFileType(m_hOut) != FILE_TYPE_UNKNOWN) return;
    m_hOut = nullptr;
    if (!AttachParentConsole()) return;
    m_hOut = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    m_bOwned = Usable(m_hOut);
  }
  ~CParentConsole() {
    if (m_bOwned) CloseHandle(m_hOut);
  }
  CParentConsole(const CParentConsole&) = delete;
  CParentConsole& operator=(const CParentConsole&) = delete;

  // The text is code page 936, written as it is; with no console it goes
  // nowhere.
  void WriteLine(const std::string& line) {
    if (!Usable(m_hOut)) return;
    const std::string text = line + "\r\n";
    DWORD written = 0;
    WriteFile(m_hOut, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }

 private:
  HANDLE m_hOut = nullptr;
  bool m_bOwned = false;
};

}  // namespace

bool HasCommandLineArguments(const char* lpCmdLine) {
  return lpCmdLine && !SplitCommandLine(lpCmdLine).empty();
}

int RunKelvaneCommandLine(const char* lpCmdLine) {
  CParentConsole console;
  CSystemServiceControl system;
  CSystemJournalFiles journal;
  CommandLineContext context{system, journal,
                             [&console](const std::string& line) { console.WriteLine(line); },
                             SystemErrorText};
  // RunCommandLine lets nothing out; what is left is the arguments' split
  // and parse, before anything is opened.
  try {
    return RunCommandLine(ParseCommandLine(SplitCommandLine(lpCmdLine)), context);
  } catch (...) {
    console.WriteLine("操作中止, 没有更改任何服务。");
    return kExitBadArguments;
  }
}
