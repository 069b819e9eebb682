// Throw-away services for the command line's end-to-end script, which has
// no other way to make them:
//   kv_cli_services create NAME START-TYPE PROGRAM   a service running PROGRAM NAME
//   kv_cli_services type NAME                        prints its start type (0-4)
//   kv_cli_services set NAME START-TYPE
//   kv_cli_services delete NAME                      stops and deletes it, if it exists
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string command = argv[1];
  const char* name = argv[2];
  SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!scm) return 1;
  int result = 1;
  if (command == "create" && argc == 5) {
    const std::string binary = std::string("\"") + argv[4] + "\" \"" + name + "\"";
    SC_HANDLE service = CreateServiceA(scm, name, name, SERVICE_ALL_ACCESS,
                                       SERVICE_WIN32_OWN_PROCESS, std::atoi(argv[3]),
                                       SERVICE_ERROR_IGNORE, binary.c_str(), nullptr, nullptr,
                                       nullptr, nullptr, nullptr);
    if (service) {
      CloseServiceHandle(service);
      result = 0;
    }
  } else if (command == "type" && argc == 3) {
    SC_HANDLE service = OpenServiceA(scm, name, SERVICE_QUERY_CONFIG);
    BYTE buffer[8192];
    DWORD needed = 0;
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer);
    if (service && QueryServiceConfigA(service, config, sizeof buffer, &needed)) {
      std::printf("%lu\n", static_cast<unsigned long>(config->dwStartType));
      result = 0;
    }
    if (service) CloseServiceHandle(service);
  } else if (command == "set" && argc == 4) {
    SC_HANDLE service = OpenServiceA(scm, name, SERVICE_CHANGE_CONFIG);
    if (service && ChangeServiceConfigA(service, SERVICE_NO_CHANGE, std::atoi(argv[3]),
                                        SERVICE_NO_CHANGE, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr)) {
      result = 0;
    }
    if (service) CloseServiceHandle(service);
  } else if (command == "delete" && argc == 3) {
    SC_HANDLE service = OpenServiceA(scm, name, SERVICE_ALL_ACCESS);
    result = 0;
    if (service) {
      SERVICE_STATUS status;
      ControlService(service, SERVICE_CONTROL_STOP, &status);
      if (!DeleteService(service)) result = 1;
      CloseServiceHandle(service);
    }
  }
  CloseServiceHandle(scm);
  return result;
}
