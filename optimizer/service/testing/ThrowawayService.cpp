// A minimal Windows service for the tests against the system's service
// control manager. Its command line carries the name it was installed
// under; it runs until stopped and answers pause, continue and
// interrogate. With "hang-stop" after the name its handler hangs 12 s on a
// stop before it stops (the manager gives up waiting after about 10 s).
//
//   kv_throwaway_service.exe NAME [hang-stop]        the service itself
//   kv_throwaway_service.exe /start-type NAME START  changes service NAME's
//       start type through the manager, as another program does
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

char g_name[257];
bool g_bHangStop = false;
SERVICE_STATUS_HANDLE g_statusHandle;
SERVICE_STATUS g_status;
HANDLE g_stopEvent;

void Report(DWORD state) {
  g_status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  g_status.dwCurrentState = state;
  g_status.dwControlsAccepted =
      state == SERVICE_STOPPED ? 0 : SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_PAUSE_CONTINUE;
  g_status.dwWin32ExitCode = NO_ERROR;
  SetServiceStatus(g_statusHandle, &g_status);
}

void WINAPI Handler(DWORD control) {
  switch (control) {
    case SERVICE_CONTROL_STOP:
      if (g_bHangStop) Sleep(12000);
      Report(SERVICE_STOP_PENDING);
      SetEvent(g_stopEvent);
      break;
    case SERVICE_CONTROL_PAUSE:
      Report(SERVICE_PAUSED);
      break;
    case SERVICE_CONTROL_CONTINUE:
      Report(SERVICE_RUNNING);
      break;
    default:
      SetServiceStatus(g_statusHandle, &g_status);
      break;
  }
}

void WINAPI ServiceMain(DWORD, LPSTR*) {
  g_statusHandle = RegisterServiceCtrlHandlerA(g_name, Handler);
  if (!g_statusHandle) return;
  g_stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  Report(SERVICE_RUNNING);
  WaitForSingleObject(g_stopEvent, INFINITE);
  Report(SERVICE_STOPPED);
}

int ChangeStartType(const char* name, DWORD startType) {
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE service = manager ? OpenServiceA(manager, name, SERVICE_CHANGE_CONFIG) : nullptr;
  const BOOL changed =
      service && ChangeServiceConfigA(service, SERVICE_NO_CHANGE, startType, SERVICE_NO_CHANGE,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (service) CloseServiceHandle(service);
  if (manager) CloseServiceHandle(manager);
  return changed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "/start-type") == 0) {
    return ChangeStartType(argv[2], static_cast<DWORD>(std::atoi(argv[3])));
  }
  if (argc < 2) return 2;
  lstrcpynA(g_name, argv[1], sizeof g_name);
  g_bHangStop = argc > 2 && lstrcmpA(argv[2], "hang-stop") == 0;
  SERVICE_TABLE_ENTRYA table[] = {{g_name, ServiceMain}, {nullptr, nullptr}};
  return StartServiceCtrlDispatcherA(table) ? 0 : 1;
}
