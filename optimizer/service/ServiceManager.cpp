#include "service/ServiceManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

std::string TextOf(LPCSTR text) { return text ? std::string(text) : std::string(); }

// Appends count entries of an enumeration buffer to entries.
void CopyEntries(const std::vector<BYTE>& buffer, DWORD count,
                 std::vector<ServiceEntry>* entries) {
  const std::size_t fits = buffer.size() / sizeof(EnumServiceStatusRecord);
  const auto* records = reinterpret_cast<const EnumServiceStatusRecord*>(buffer.data());
  for (std::size_t i = 0; i < std::min<std::size_t>(count, fits); ++i) {
    entries->push_back(EntryFromRecord(records[i]));
  }
}

// A buffer the manager may fill: never empty, so that its address is valid
// even when nothing is to be written.
std::vector<BYTE> EnumerationBuffer(DWORD bytesNeeded) {
  return std::vector<BYTE>(std::max<DWORD>(bytesNeeded, 1), 0);
}

}  // namespace

ServiceEntry EntryFromRecord(const EnumServiceStatusRecord& record) {
  ServiceEntry entry{TextOf(record.lpServiceName), TextOf(record.lpDisplayName), record.ServiceStatus};
  if (entry.displayName.empty()) entry.displayName = entry.serviceName;
  return entry;
}

void* AllocateZeroed(std::size_t size) { return std::calloc(size, 1); }

std::string ManagerMachineName(const std::string& machine) {
  if (machine.empty()) return machine;
  return machine.compare(0, 2, "\\\\") == 0 ? machine : "\\\\" + machine;
}

CServiceManager::CServiceManager(IServiceControl& system, IMessageBoxApi& messages,
                                 BufferAllocator allocate)
    : CServiceManager(system, messages, std::string(), allocate) {}

CServiceManager::CServiceManager(IServiceControl& system, IMessageBoxApi& messages,
                                 const std::string& machine, BufferAllocator allocate)
    : m_system(system), m_messages(messages), m_allocate(allocate) {
  const std::string name = ManagerMachineName(machine);
  m_hSCManager = m_system.OpenSCManagerA(name.empty() ? nullptr : name.c_str(), nullptr,
                                         SC_MANAGER_ALL_ACCESS);
  if (!m_hSCManager) m_nManagerError = LastError();
  m_pConfigBuffer = static_cast<BYTE*>(m_allocate(kInitialQueryBufferSize));
  if (m_pConfigBuffer) m_cbConfigBuffer = kInitialQueryBufferSize;
  m_pDescriptionBuffer = static_cast<BYTE*>(m_allocate(kInitialQueryBufferSize));
  if (m_pDescriptionBuffer) m_cbDescriptionBuffer = kInitialQueryBufferSize;
  if (!m_pConfigBuffer) {
    m_messages.MessageBoxA(nullptr, "服务类中内存分配空间错误!", kProgramName, MB_OK);
  }
}

CServiceManager::~CServiceManager() {
  if (m_hSCManager) m_system.CloseServiceHandle(m_hSCManager);
  std::free(m_pDescriptionBuffer);
  std::free(m_pConfigBuffer);
}

int CServiceManager::OpenServiceByName(const std::string& serviceName, DWORD access) {
  if (!m_hSCManager) {
    m_messages.MessageBoxA(nullptr, "服务管理句柄错误!", kProgramName, MB_OK);
    return 1;
  }
  // The slot holds one service: a handle a caller left open is closed
  // rather than lost, and a failed open leaves the slot empty.
  CloseService();
  m_hService = m_system.OpenServiceA(m_hSCManager, serviceName.c_str(), access);
  return m_hService ? 0 : LastError();
}

void CServiceManager::CloseService() {
  if (m_hService) m_system.CloseServiceHandle(m_hService);
  m_hService = nullptr;
}

int CServiceManager::QueryStatus(ServiceState* state) {
  ServiceStatusRecord status{};
  if (!m_system.QueryServiceStatus(m_hService, &status)) return LastError();
  state->currentState = status.dwCurrentState;
  state->controlsAccepted = status.dwControlsAccepted;
  return 0;
}

template <typename Query>
int CServiceManager::QueryGrowing(BYTE*& buffer, DWORD& size, Query query) {
  // The configuration can grow between the calls, so the size is asked for
  // again rather than trusted once; three rounds are plenty.
  int code = 0;
  for (int round = 0; round < 3; ++round) {
    DWORD bytesNeeded = 0;
    if (query(buffer, size, &bytesNeeded)) return 0;
    code = LastError();
    if (code != ERROR_INSUFFICIENT_BUFFER || bytesNeeded <= size) return code;
    BYTE* larger = static_cast<BYTE*>(m_allocate(bytesNeeded));
    if (!larger) return ERROR_NOT_ENOUGH_MEMORY;
    std::free(buffer);
    buffer = larger;
    size = bytesNeeded;
  }
  return code;
}

int CServiceManager::QueryConfig(ServiceConfig* config) {
  int code = QueryGrowing(m_pConfigBuffer, m_cbConfigBuffer,
                          [this](BYTE* buffer, DWORD size, LPDWORD needed) {
                            return m_system.QueryServiceConfigA(
                                m_hService, reinterpret_cast<ServiceConfigRecord*>(buffer),
                                size, needed);
                          });
  if (code != 0) return code;
  const auto* record = reinterpret_cast<const ServiceConfigRecord*>(m_pConfigBuffer);
  config->startType = record->dwStartType;
  config->binaryPath = TextOf(record->lpBinaryPathName);
  // The dependency list is a sequence of NUL-terminated names; read as one
  // string it is its first name.
  config->dependency = TextOf(record->lpDependencies);
  config->displayName = TextOf(record->lpDisplayName);
  config->loadOrderGroup = TextOf(record->lpLoadOrderGroup);
  config->accountName = TextOf(record->lpServiceStartName);
  return 0;
}

int CServiceManager::QueryDescription(std::string* description) {
  int code = QueryGrowing(m_pDescriptionBuffer, m_cbDescriptionBuffer,
                          [this](BYTE* buffer, DWORD size, LPDWORD needed) {
                            return m_system.QueryServiceConfig2A(
                                m_hService, SERVICE_CONFIG_DESCRIPTION, buffer, size, needed);
                          });
  if (code != 0) return code;
  if (description) {
    *description =
        TextOf(reinterpret_cast<const ServiceDescriptionRecord*>(m_pDescriptionBuffer)
                   ->lpDescription);
  }
  return 0;
}

int CServiceManager::SetStartType(DWORD startType) {
  SC_LOCK lock = m_system.LockServiceDatabase(m_hSCManager);
  if (!lock) return LastError();
  int code = 0;
  if (!m_system.ChangeServiceConfigA(m_hService, SERVICE_NO_CHANGE, startType,
                                     SERVICE_NO_CHANGE, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr)) {
    code = LastError();
  }
  m_system.UnlockServiceDatabase(lock);
  return code;
}

int CServiceManager::Start() {
  return m_system.StartServiceA(m_hService, 0, nullptr) ? 0 : LastError();
}

int CServiceManager::Control(DWORD control, ServiceStatusRecord* status) {
  return m_system.ControlService(m_hService, control, status) ? 0 : LastError();
}

int CServiceManager::StopAndDelete() {
  ServiceStatusRecord status{};
  if (!m_system.QueryServiceStatus(m_hService, &status)) return LastError();
  if (status.dwCurrentState != SERVICE_STOPPED) {
    if (!m_system.ControlService(m_hService, SERVICE_CONTROL_STOP, &status)) {
      return LastError();
    }
    m_system.Sleep(500);
  }
  return m_system.DeleteService(m_hService) ? 0 : LastError();
}

int CServiceManager::EnumerateServices(DWORD serviceType, std::vector<ServiceEntry>* entries) {
  entries->clear();
  DWORD bytesNeeded = 0, count = 0, resume = 0;
  // This call only learns the size; its failure is the expected answer.
  m_system.EnumServicesStatusA(m_hSCManager, serviceType, SERVICE_STATE_ALL, nullptr, 0,
                               &bytesNeeded, &count, &resume);
  resume = 0;
  // Services installed after the sizing call make the manager answer
  // ERROR_MORE_DATA with the entries that fit, the size of the rest and where
  // to go on: it is asked again from there, a few times at most.
  int code = 0;
  for (int round = 0; round < kEnumerationRounds; ++round) {
    std::vector<BYTE> buffer = EnumerationBuffer(bytesNeeded);
    count = 0;
    code = 0;
    if (!m_system.EnumServicesStatusA(
            m_hSCManager, serviceType, SERVICE_STATE_ALL,
            reinterpret_cast<EnumServiceStatusRecord*>(buffer.data()),
            static_cast<DWORD>(buffer.size()), &bytesNeeded, &count, &resume)) {
      code = LastError();
    }
    CopyEntries(buffer, count, entries);
    if (code != ERROR_MORE_DATA || resume == 0) break;
  }
  return code;
}

int CServiceManager::EnumerateDependents(std::vector<ServiceEntry>* entries) {
  DWORD bytesNeeded = 0, count = 0;
  m_system.EnumDependentServicesA(m_hService, SERVICE_STATE_ALL, nullptr, 0, &bytesNeeded,
                                  &count);
  std::vector<BYTE> buffer = EnumerationBuffer(bytesNeeded);
  count = 0;
  int code = 0;
  entries->clear();
  if (!m_system.EnumDependentServicesA(
          m_hService, SERVICE_STATE_ALL,
          reinterpret_cast<EnumServiceStatusRecord*>(buffer.data()), bytesNeeded,
          &bytesNeeded, &count)) {
    code = LastError();
  }
  CopyEntries(buffer, count, entries);
  return code;
}

int CServiceManager::EnumerateStates(DWORD serviceType, std::vector<ServiceEntry>* entries) {
  entries->clear();
  if (serviceType != m_dwStateType) {
    m_stateBuffer.clear();
    m_nStateCount = 0;
  }
  m_dwStateType = serviceType;
  int code = 0;
  for (int round = 0; round < kEnumerationRounds; ++round) {
    const bool bMeasured = m_stateBuffer.empty();
    if (bMeasured) {
      DWORD bytesNeeded = 0, count = 0, resume = 0;
      m_system.EnumServicesStatusA(m_hSCManager, serviceType, SERVICE_STATE_ALL, nullptr, 0,
                                   &bytesNeeded, &count, &resume);
      m_stateBuffer = EnumerationBuffer(bytesNeeded);
    }
    DWORD bytesNeeded = 0, count = 0, resume = 0;
    if (m_system.EnumServicesStatusA(
            m_hSCManager, serviceType, SERVICE_STATE_ALL,
            reinterpret_cast<EnumServiceStatusRecord*>(m_stateBuffer.data()),
            static_cast<DWORD>(m_stateBuffer.size()), &bytesNeeded, &count, &resume)) {
      CopyEntries(m_stateBuffer, count, entries);
      // Services went away: the buffer is measured again next time, so that
      // it does not stay larger than the answer.
      if (count < m_nStateCount) m_stateBuffer.clear();
      m_nStateCount = count;
      return 0;
    }
    code = LastError();
    // Services that came since the buffer was measured do not fit: Windows
    // says ERROR_MORE_DATA, Wine ERROR_INVALID_PARAMETER. The entries that
    // did fit are not used; the buffer is measured again and the whole list
    // asked for.
    const bool bTooSmall = code == ERROR_MORE_DATA ||
                           (!bMeasured && (code == ERROR_INSUFFICIENT_BUFFER ||
                                           code == ERROR_INVALID_PARAMETER));
    if (!bTooSmall) break;
    m_stateBuffer.clear();
  }
  return code;
}
