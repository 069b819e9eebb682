// The optimizer's one connection to the service control manager: the
// manager handle for the whole run and at most one open service at a time.
// Every operation but construction, destruction and CloseService returns 0
// or the code GetLastError gave right after the failing call; callers hand
// nonzero codes to the window's ReportServiceError.
#pragma once

#include "common/WinTypes.h"
#include "framework/MessageBoxApi.h"
#include "service/ServiceControl.h"

#include <cstddef>
#include <string>
#include <vector>

// Access masks the callers pass to OpenServiceByName.
constexpr DWORD kAccessRead = GENERIC_READ;  // list fill, refresh, display names
constexpr DWORD kAccessDetail = GENERIC_READ | SERVICE_ENUMERATE_DEPENDENTS;
constexpr DWORD kAccessStart = GENERIC_READ | SERVICE_START;
constexpr DWORD kAccessStop = GENERIC_READ | SERVICE_STOP;
constexpr DWORD kAccessPauseContinue = GENERIC_READ | SERVICE_PAUSE_CONTINUE;
constexpr DWORD kAccessChangeStartType = SERVICE_CHANGE_CONFIG;
constexpr DWORD kAccessDelete = SERVICE_ALL_ACCESS;

// The two service lists the optimizer shows.
constexpr DWORD kListSystemServices = SERVICE_WIN32;  // "Windows系统服务"
constexpr DWORD kListDrivers = SERVICE_DRIVER;        // "Windows驱动服务"

// The buffers the configuration and description are read into start at
// this size and grow to what the manager asks for.
constexpr DWORD kInitialQueryBufferSize = 4096;

// How often an enumeration is asked again for services installed while it
// runs.
constexpr int kEnumerationRounds = 5;

// One entry of an enumeration, copied out of the manager's buffer.
struct ServiceEntry {
  std::string serviceName;
  std::string displayName;
  ServiceStatusRecord status;
};

// What QueryStatus reads of the open service's status.
struct ServiceState {
  DWORD currentState = 0;
  DWORD controlsAccepted = 0;  // SERVICE_ACCEPT_*
};

// What QueryConfig reads of the open service's configuration.
struct ServiceConfig {
  DWORD startType = 0;
  std::string binaryPath;
  std::string dependency;  // the first name of the dependency list
  std::string displayName;
  std::string loadOrderGroup;
  std::string accountName;
};

// The entry of one enumeration record. A service without a display name
// (Wine's manager gives a null one for a service created without it) is
// shown by its service name, as Windows does; a null name reads as empty.
ServiceEntry EntryFromRecord(const EnumServiceStatusRecord& record);

// Zero-filled memory for the query buffers, released with std::free; null
// when none is left.
using BufferAllocator = void* (*)(std::size_t size);
void* AllocateZeroed(std::size_t size);

// The form of a machine name the manager's open takes: "\\NAME"; the empty
// name (this machine) stays empty.
std::string ManagerMachineName(const std::string& machine);

class CServiceManager {
 public:
  CServiceManager(IServiceControl& system, IMessageBoxApi& messages,
                  BufferAllocator allocate = AllocateZeroed);
  // The service control manager of another machine: its name (with or
  // without the leading "\\") is given to the manager's open, and every
  // later call goes through the handle that open gave.
  CServiceManager(IServiceControl& system, IMessageBoxApi& messages,
                  const std::string& machine, BufferAllocator allocate = AllocateZeroed);
  ~CServiceManager();
  CServiceManager(const CServiceManager&) = delete;
  CServiceManager& operator=(const CServiceManager&) = delete;

  bool HasManager() const { return m_hSCManager != nullptr; }
  // The code the manager's open failed with; 0 when it is open.
  int ManagerError() const { return m_nManagerError; }

  int OpenServiceByName(const std::string& serviceName, DWORD access);
  void CloseService();

  // The record is written only on success.
  int QueryStatus(ServiceState* state);
  int QueryConfig(ServiceConfig* config);
  // A service without a description gives the empty text.
  int QueryDescription(std::string* description);

  // Changes the start type under the database lock, which is always released.
  int SetStartType(DWORD startType);
  int Start();
  int Control(DWORD control, ServiceStatusRecord* status);
  // Sends the stop control unless the service is stopped, gives it 500 ms
  // and deletes it.
  int StopAndDelete();

  // Services of serviceType (kListSystemServices or kListDrivers) in every
  // state, in the manager's order. On failure the result holds the entries
  // the manager did return.
  int EnumerateServices(DWORD serviceType, std::vector<ServiceEntry>* entries);
  // Services that depend on the open service (opened with kAccessDetail).
  int EnumerateDependents(std::vector<ServiceEntry>* entries);
  // The same services as EnumerateServices with their current status, in
  // one call into a buffer kept from call to call at the size the manager
  // last asked for: the periodic refresh asks this twice a second, and the
  // manager copies the caller's whole buffer however little it fills.
  int EnumerateStates(DWORD serviceType, std::vector<ServiceEntry>* entries);

 private:
  int LastError() { return static_cast<int>(m_system.GetLastError()); }
  // Runs a query into buffer, growing the buffer to the size the manager
  // reports until the answer fits.
  template <typename Query>
  int QueryGrowing(BYTE*& buffer, DWORD& size, Query query);

  IServiceControl& m_system;
  IMessageBoxApi& m_messages;
  BufferAllocator m_allocate;

  SC_HANDLE m_hSCManager = nullptr;
  int m_nManagerError = 0;
  SC_HANDLE m_hService = nullptr;
  BYTE* m_pConfigBuffer = nullptr;
  BYTE* m_pDescriptionBuffer = nullptr;
  DWORD m_cbConfigBuffer = 0;
  DWORD m_cbDescriptionBuffer = 0;
  // EnumerateStates' buffer, for the kind of service it last listed; empty
  // when it is to be measured again.
  std::vector<BYTE> m_stateBuffer;
  DWORD m_dwStateType = 0;
  DWORD m_nStateCount = 0;
};
