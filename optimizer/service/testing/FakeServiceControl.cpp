/*
 * Simulates the service control manager in memory, so that code written against the interface can
 * run without touching real services. Platform calls pass through Enter, which logs them, runs a
 * queued action and may turn the call into a planned failure. After that the handle table yields a
 * service name and the access granted at opening, and the name is looked up in m_services.
 * Handles, services, the database lock and the last error are shared by the calls: an open handle
 * keeps a deleted service listed, and a held lock blocks a start.
 */
#include "service/testing/FakeServiceControl.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Folds A to Z by hand instead of through tolower, so the result does not depend on the locale.
std::string Lowered(const std::string& text) {
  std::string lowered = text;
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

bool SameName(const std::string& a, const std::string& b) { return Lowered(a) == Lowered(b); }

// What GENERIC_READ grants on a service.
constexpr DWORD kServiceRead = SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS |
                               SERVICE_INTERROGATE | SERVICE_ENUMERATE_DEPENDENTS |
                               READ_CONTROL;

// GENERIC_READ is replaced by the single rights it stands for, because ServiceFor tests those:
// GENERIC_READ | SERVICE_STOP becomes kServiceRead | SERVICE_STOP. Other bits pass through
// unchanged.
DWORD Granted(DWORD desired) {
  DWORD granted = desired & ~GENERIC_READ;
  if (desired & GENERIC_READ) granted |= kServiceRead;
  return granted;
}

bool IsPending(DWORD state) {
  return state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING ||
         state == SERVICE_CONTINUE_PENDING || state == SERVICE_PAUSE_PENDING;
}

// Counts exactly what PutMulti writes: each name with its terminator and one closing null. The
// names "ab" and "c" give 1 + 3 + 2 = 6, an empty list gives 1. If the two drift apart,
// QueryServiceConfigA writes past the size it checked.
DWORD MultiSize(const std::vector<std::string>& names) {
  DWORD size = 1;
  for (const auto& name : names) size += static_cast<DWORD>(name.size() + 1);
  return size;
}

// Steps from terminator to terminator and stops at an empty string, so "A\0B\0\0" gives A and B.
// The list must not be null and must end in that second null.
std::vector<std::string> ParseMulti(LPCSTR list) {
  std::vector<std::string> names;
  for (LPCSTR p = list; *p; p += std::strlen(p) + 1) names.emplace_back(p);
  return names;
}

// Places strings one after another in a caller's buffer.
class StringArea {
 public:
  // No end of the buffer is kept, so the whole size has to be checked before the first Put.
  explicit StringArea(BYTE* at) : m_at(reinterpret_cast<char*>(at)) {}
  LPSTR Put(const std::string& text) {
    LPSTR start = m_at;
    std::memcpy(m_at, text.c_str(), text.size() + 1);
    m_at += text.size() + 1;
    return start;
  }
  LPSTR PutMulti(const std::vector<std::string>& names) {
    LPSTR start = m_at;
    // With no names only the closing null is written, and the result points at it: a reader meets
    // an empty list, not a null pointer.
    for (const auto& name : names) Put(name);
    *m_at++ = '\0';
    return start;
  }

 private:
  char* m_at;
};

// Bytes one enumeration entry takes: the record and its two names.
DWORD EntrySize(const FakeService& service) {
  // The display name is counted even when nullDisplayName keeps it out of the buffer, which can
  // only make the figure too large, never too small.
  return static_cast<DWORD>(sizeof(EnumServiceStatusRecord) + service.name.size() + 1 +
                            service.displayName.size() + 1);
}

}  // namespace

// The reference leads into m_services, so a later AddService or a removal can leave it dangling;
// get the service again through Find. Duplicate names are not refused, and Find then returns the
// one added first.
FakeService& CFakeServiceControl::AddService(const FakeService& service) {
  m_services.push_back(service);
  if (m_services.back().displayName.empty()) m_services.back().displayName = service.name;
  return m_services.back();
}

FakeService* CFakeServiceControl::Find(const std::string& name) {
  for (auto& service : m_services) {
    if (SameName(service.name, name)) return &service;
  }
  return nullptr;
}

// Codes queue up per function and each call uses one: two entries for "StartServiceA" fail its
// next two calls and let the third through. The name must match the text that the method gives to
// Enter.
void CFakeServiceControl::FailNext(const std::string& function, DWORD code) {
  m_failures[function].push_back(code);
}

// Lets a test change things between two calls of the code it exercises, for instance add a service
// in the middle of an enumeration. Actions are used up one per call, in the order queued.
void CFakeServiceControl::BeforeNext(const std::string& function, std::function<void()> action) {
  m_actions[function].push_back(std::move(action));
}

// Calls that failed on purpose count too, since Enter logs before it looks for a failure.
int CFakeServiceControl::CallCount(const std::string& function) const {
  return static_cast<int>(std::count(m_calls.begin(), m_calls.end(), function));
}

// A true result means that the caller has to give up at once; the error code is already set.
bool CFakeServiceControl::Enter(const char* function) {
  m_calls.emplace_back(function);
  auto action = m_actions.find(function);
  if (action != m_actions.end() && !action->second.empty()) {
    // The action leaves the queue before it runs, so it can queue further actions or call back
    // into this object without being run twice or destroyed while it runs.
    std::function<void()> run = std::move(action->second.front());
    action->second.erase(action->second.begin());
    run();
  }
  // Looked up after the action has run, so a failure that the action queues already hits this same
  // call.
  auto found = m_failures.find(function);
  if (found == m_failures.end() || found->second.empty()) return false;
  m_lastError = found->second.front();
  found->second.erase(found->second.begin());
  return true;
}

// Returns FALSE so that a BOOL method can set the code and leave in one statement; methods that
// return a handle or pointer call it and then return null.
BOOL CFakeServiceControl::Fail(DWORD code) {
  m_lastError = code;
  return FALSE;
}

// The handle value is only a key into the table and is never dereferenced. A service handle given
// where a manager handle is needed, or the reverse, counts as not found.
CFakeServiceControl::Handle* CFakeServiceControl::FindHandle(SC_HANDLE handle, bool manager) {
  auto found = m_handles.find(reinterpret_cast<std::uintptr_t>(handle));
  if (found == m_handles.end() || found->second.manager != manager) return nullptr;
  return &found->second;
}

FakeService* CFakeServiceControl::ServiceFor(SC_HANDLE handle, DWORD need) {
  Handle* entry = FindHandle(handle, false);
  if (!entry) {
    Fail(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Every bit of need has to be present, not just one of them. The access was fixed when the
  // handle was opened.
  if ((entry->access & need) != need) {
    Fail(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // The handle holds a name instead of a pointer, because pointers into m_services do not survive
  // its growth.
  return Find(entry->service);
}

std::vector<const FakeService*> CFakeServiceControl::DependentsOf(
    const FakeService& service) const {
  std::vector<const FakeService*> dependents;
  for (const auto& other : m_services) {
    for (const auto& dependency : other.dependencies) {
      if (SameName(dependency, service.name)) {
        dependents.push_back(&other);
        // One match is enough; without this a service that names the same dependency twice would
        // be listed twice.
        break;
      }
    }
  }
  return dependents;
}

// Paused and pending dependents count as running, and only direct dependents are looked at.
bool CFakeServiceControl::HasRunningDependents(const FakeService& service) const {
  for (const FakeService* dependent : DependentsOf(service)) {
    if (dependent->state != SERVICE_STOPPED) return true;
  }
  return false;
}

void CFakeServiceControl::FillStatus(const FakeService& service,
                                     ServiceStatusRecord* status) const {
  if (!status) return;
  *status = ServiceStatusRecord{};
  status->dwServiceType = service.serviceType;
  status->dwCurrentState = service.state;
  // A stopped service reports no accepted controls, whatever the test has set in controlsAccepted.
  status->dwControlsAccepted = service.state == SERVICE_STOPPED ? 0 : service.controlsAccepted;
}

// Removal needs three things together: the delete mark, the stopped state and no open handle on
// the service. DeleteService does not try it, because the handle it was given is still open.
void CFakeServiceControl::RemoveIfUnused(const std::string& name) {
  FakeService* service = Find(name);
  if (!service || !service->markedForDelete || service->state != SERVICE_STOPPED) return;
  for (const auto& handle : m_handles) {
    if (!handle.second.manager && SameName(handle.second.service, name)) return;
  }
  // The pointer difference gives the index to erase. Later services move down one place, so
  // pointers obtained from Find before this are stale.
  m_services.erase(m_services.begin() + (service - m_services.data()));
}

SC_HANDLE CFakeServiceControl::OpenSCManagerA(LPCSTR, LPCSTR, DWORD dwDesiredAccess) {
  if (Enter("OpenSCManagerA")) return nullptr;
  if (!m_managerAvailable) {
    Fail(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // Numbers count upward and are not handed out again on closing, so a closed handle stays invalid
  // instead of meaning a newer one. Locks draw on the same counter.
  std::uintptr_t id = m_nextHandle++;
  // Manager access is stored as asked, without the expansion Granted does for services; the later
  // checks look for the SC_MANAGER_ bits themselves.
  m_handles[id] = Handle{true, std::string(), dwDesiredAccess};
  return reinterpret_cast<SC_HANDLE>(id);
}

SC_HANDLE CFakeServiceControl::OpenServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName,
                                            DWORD dwDesiredAccess) {
  if (Enter("OpenServiceA")) return nullptr;
  if (!FindHandle(hSCManager, true)) {
    Fail(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // A name of 256 bytes still passes and one of 257 fails. This comes before the lookup, so such a
  // name is reported as invalid, not as missing.
  if (!lpServiceName || !*lpServiceName || std::strlen(lpServiceName) > 256) {
    Fail(ERROR_INVALID_NAME);
    return nullptr;
  }
  FakeService* service = Find(lpServiceName);
  if (!service) {
    Fail(ERROR_SERVICE_DOES_NOT_EXIST);
    return nullptr;
  }
  if (service->deniesAccess) {
    Fail(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::uintptr_t id = m_nextHandle++;
  m_handles[id] = Handle{false, service->name, Granted(dwDesiredAccess)};
  return reinterpret_cast<SC_HANDLE>(id);
}

BOOL CFakeServiceControl::CloseServiceHandle(SC_HANDLE hSCObject) {
  if (Enter("CloseServiceHandle")) return FALSE;
  auto found = m_handles.find(reinterpret_cast<std::uintptr_t>(hSCObject));
  if (found == m_handles.end()) return Fail(ERROR_INVALID_HANDLE);
  // The name is copied because erasing the entry destroys it, and the entry has to go first
  // because RemoveIfUnused would otherwise still count this handle as open.
  std::string name = found->second.service;
  m_handles.erase(found);
  RemoveIfUnused(name);
  return TRUE;
}

BOOL CFakeServiceControl::QueryServiceStatus(SC_HANDLE hService,
                                             ServiceStatusRecord* lpServiceStatus) {
  if (Enter("QueryServiceStatus")) return FALSE;
  FakeService* service = ServiceFor(hService, SERVICE_QUERY_STATUS);
  if (!service) return FALSE;
  FillStatus(*service, lpServiceStatus);
  return TRUE;
}

BOOL CFakeServiceControl::QueryServiceConfigA(SC_HANDLE hService,
                                              ServiceConfigRecord* lpServiceConfig,
                                              DWORD cbBufSize, LPDWORD pcbBytesNeeded) {
  if (Enter("QueryServiceConfigA")) return FALSE;
  FakeService* service = ServiceFor(hService, SERVICE_QUERY_CONFIG);
  if (!service) return FALSE;
  DWORD needed = static_cast<DWORD>(
      sizeof(ServiceConfigRecord) + service->binaryPath.size() + 1 +
      service->loadOrderGroup.size() + 1 + MultiSize(service->dependencies) +
      service->account.size() + 1 + service->displayName.size() + 1);
  *pcbBytesNeeded = needed;
  // The needed size is already written here, so a first call with a null buffer fails but tells
  // the caller how much to allocate. With all strings empty and no dependencies that is the record
  // plus 5 bytes.
  if (!lpServiceConfig || cbBufSize < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
  ServiceConfigRecord config{};
  config.dwServiceType = service->serviceType;
  config.dwStartType = service->startType;
  config.dwErrorControl = SERVICE_ERROR_NORMAL;
  // The strings lie right behind the record in the caller's buffer, so the record's pointers are
  // valid only as long as that buffer.
  StringArea strings(reinterpret_cast<BYTE*>(lpServiceConfig) + sizeof(ServiceConfigRecord));
  config.lpBinaryPathName = strings.Put(service->binaryPath);
  config.lpLoadOrderGroup = strings.Put(service->loadOrderGroup);
  config.lpDependencies = strings.PutMulti(service->dependencies);
  config.lpServiceStartName = strings.Put(service->account);
  config.lpDisplayName = service->nullDisplayName ? nullptr : strings.Put(service->displayName);
  *lpServiceConfig = config;
  return TRUE;
}

BOOL CFakeServiceControl::QueryServiceConfig2A(SC_HANDLE hService, DWORD dwInfoLevel,
                                               LPBYTE lpBuffer, DWORD cbBufSize,
                                               LPDWORD pcbBytesNeeded) {
  if (Enter("QueryServiceConfig2A")) return FALSE;
  FakeService* service = ServiceFor(hService, SERVICE_QUERY_CONFIG);
  if (!service) return FALSE;
  if (dwInfoLevel != SERVICE_CONFIG_DESCRIPTION) return Fail(ERROR_INVALID_LEVEL);
  // No description means the bare record with a null pointer, while a present but empty one costs
  // one more byte and gives a pointer to an empty text.
  DWORD needed = static_cast<DWORD>(
      sizeof(ServiceDescriptionRecord) +
      (service->hasDescription ? service->description.size() + 1 : 0));
  *pcbBytesNeeded = needed;
  if (!lpBuffer || cbBufSize < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
  ServiceDescriptionRecord record{};
  if (service->hasDescription) {
    record.lpDescription =
        StringArea(lpBuffer + sizeof(ServiceDescriptionRecord)).Put(service->description);
  }
  std::memcpy(lpBuffer, &record, sizeof record);
  return TRUE;
}

// Writes as many whole entries as fit, starting at index first; needed receives the size of what
// is left, not of the whole list. With three entries of 100 bytes and a buffer of 250, two are
// written, needed is 100, next is 2 and the call fails with ERROR_MORE_DATA. Going on from 2
// writes the third, sets next to 0 and succeeds.
BOOL CFakeServiceControl::WriteEntries(const std::vector<const FakeService*>& services,
                                       DWORD first, EnumServiceStatusRecord* buffer,
                                       DWORD cbBufSize, LPDWORD needed, LPDWORD returned,
                                       DWORD* next) {
  DWORD fits = 0, used = 0;
  // The count is settled before anything is written, because the names begin behind the last
  // record. A null buffer fits nothing, so such a call only measures.
  while (buffer && first + fits < services.size() &&
         used + EntrySize(*services[first + fits]) <= cbBufSize) {
    used += EntrySize(*services[first + fits]);
    ++fits;
  }
  StringArea strings(reinterpret_cast<BYTE*>(buffer + fits));
  for (DWORD i = 0; i < fits; ++i) {
    const FakeService* service = services[first + i];
    EnumServiceStatusRecord record{};
    record.lpServiceName = strings.Put(service->name);
    record.lpDisplayName = service->nullDisplayName ? nullptr : strings.Put(service->displayName);
    FillStatus(*service, &record.ServiceStatus);
    buffer[i] = record;
  }
  DWORD rest = 0;
  for (std::size_t i = first + fits; i < services.size(); ++i) rest += EntrySize(*services[i]);
  *returned = fits;
  *needed = rest;
  *next = first + fits < services.size() ? first + fits : 0;
  return rest == 0 ? TRUE : Fail(ERROR_MORE_DATA);
}

BOOL CFakeServiceControl::EnumServicesStatusA(SC_HANDLE hSCManager, DWORD dwServiceType,
                                              DWORD dwServiceState,
                                              EnumServiceStatusRecord* lpServices,
                                              DWORD cbBufSize, LPDWORD pcbBytesNeeded,
                                              LPDWORD lpServicesReturned,
                                              LPDWORD lpResumeHandle) {
  // Recorded ahead of Enter, so the buffer sizes of calls that fail on purpose are kept as well.
  m_enumerationSizes.push_back(cbBufSize);
  if (Enter("EnumServicesStatusA")) return FALSE;
  Handle* manager = FindHandle(hSCManager, true);
  if (!manager) return Fail(ERROR_INVALID_HANDLE);
  if (!(manager->access & SC_MANAGER_ENUMERATE_SERVICE)) return Fail(ERROR_ACCESS_DENIED);
  if (dwServiceType == 0 || dwServiceState == 0 || dwServiceState > SERVICE_STATE_ALL) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  std::vector<const FakeService*> matching;
  for (const auto& service : m_services) {
    bool active = service.state != SERVICE_STOPPED;
    bool stateMatches = active ? (dwServiceState & SERVICE_ACTIVE) != 0
                               : (dwServiceState & SERVICE_INACTIVE) != 0;
    // One shared bit is enough, so a mask made of several service types matches each of them.
    if ((service.serviceType & dwServiceType) && stateMatches) matching.push_back(&service);
  }
  DWORD first = lpResumeHandle ? *lpResumeHandle : 0;
  DWORD next = 0;
  // The resume value is an index into the matching services. If services vanished since the last
  // call and it now lies past the end, it is cut to the list's size, which gives an empty,
  // successful answer.
  BOOL ok = WriteEntries(matching, std::min<DWORD>(first, matching.size()), lpServices,
                         cbBufSize, pcbBytesNeeded, lpServicesReturned, &next);
  if (lpResumeHandle) *lpResumeHandle = next;
  return ok;
}

BOOL CFakeServiceControl::EnumDependentServicesA(SC_HANDLE hService, DWORD dwServiceState,
                                                 EnumServiceStatusRecord* lpServices,
                                                 DWORD cbBufSize, LPDWORD pcbBytesNeeded,
                                                 LPDWORD lpServicesReturned) {
  if (Enter("EnumDependentServicesA")) return FALSE;
  FakeService* service = ServiceFor(hService, SERVICE_ENUMERATE_DEPENDENTS);
  if (!service) return FALSE;
  std::vector<const FakeService*> matching;
  for (const FakeService* dependent : DependentsOf(*service)) {
    bool active = dependent->state != SERVICE_STOPPED;
    if (active ? (dwServiceState & SERVICE_ACTIVE) : (dwServiceState & SERVICE_INACTIVE)) {
      matching.push_back(dependent);
    }
  }
  // Unlike the service enumeration this one has no resume handle: it answers
  // all or nothing.
  DWORD needed = 0;
  for (const FakeService* dependent : matching) needed += EntrySize(*dependent);
  // The size reported is that of the whole answer, so a caller can grow its buffer once and repeat
  // the call.
  if (!lpServices || cbBufSize < needed) {
    *pcbBytesNeeded = needed;
    *lpServicesReturned = 0;
    return Fail(ERROR_MORE_DATA);
  }
  DWORD next = 0;
  return WriteEntries(matching, 0, lpServices, cbBufSize, pcbBytesNeeded, lpServicesReturned,
                      &next);
}

SC_LOCK CFakeServiceControl::LockServiceDatabase(SC_HANDLE hSCManager) {
  if (Enter("LockServiceDatabase")) return nullptr;
  Handle* manager = FindHandle(hSCManager, true);
  if (!manager) {
    Fail(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!(manager->access & SC_MANAGER_LOCK)) {
    Fail(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // There is one lock for the whole database, and 0 means that it is free; a second request fails
  // until the first lock is given back.
  if (m_lock) {
    Fail(ERROR_SERVICE_DATABASE_LOCKED);
    return nullptr;
  }
  m_lock = m_nextHandle++;
  return reinterpret_cast<SC_LOCK>(m_lock);
}

BOOL CFakeServiceControl::ChangeServiceConfigA(SC_HANDLE hService, DWORD dwServiceType,
                                               DWORD dwStartType, DWORD,
                                               LPCSTR lpBinaryPathName,
                                               LPCSTR lpLoadOrderGroup, LPDWORD,
                                               LPCSTR lpDependencies,
                                               LPCSTR lpServiceStartName, LPCSTR,
                                               LPCSTR lpDisplayName) {
  if (Enter("ChangeServiceConfigA")) return FALSE;
  FakeService* service = ServiceFor(hService, SERVICE_CHANGE_CONFIG);
  if (!service) return FALSE;
  if (service->markedForDelete) return Fail(ERROR_SERVICE_MARKED_FOR_DELETE);
  // The start type is checked before the first field is written, so a refused change leaves the
  // service untouched. SERVICE_NO_CHANGE and null pointers keep the present values.
  if (dwStartType != SERVICE_NO_CHANGE) {
    // Judged by the present type, as a new dwServiceType is applied further down. Start types 0
    // and 1 pass for a driver only, and 5 fails for both kinds.
    bool driver = (service->serviceType & SERVICE_DRIVER) != 0;
    // Boot and system start belong to drivers only.
    if (dwStartType > SERVICE_DISABLED || (!driver && dwStartType < SERVICE_AUTO_START)) {
      return Fail(ERROR_INVALID_PARAMETER);
    }
    service->startType = dwStartType;
  }
  if (dwServiceType != SERVICE_NO_CHANGE) service->serviceType = dwServiceType;
  if (lpBinaryPathName) service->binaryPath = lpBinaryPathName;
  if (lpLoadOrderGroup) service->loadOrderGroup = lpLoadOrderGroup;
  if (lpDependencies) service->dependencies = ParseMulti(lpDependencies);
  if (lpServiceStartName) service->account = lpServiceStartName;
  if (lpDisplayName) service->displayName = lpDisplayName;
  return TRUE;
}

BOOL CFakeServiceControl::UnlockServiceDatabase(SC_LOCK ScLock) {
  if (Enter("UnlockServiceDatabase")) return FALSE;
  if (!m_lock || reinterpret_cast<std::uintptr_t>(ScLock) != m_lock) {
    return Fail(ERROR_INVALID_SERVICE_LOCK);
  }
  m_lock = 0;
  return TRUE;
}

BOOL CFakeServiceControl::StartServiceA(SC_HANDLE hService, DWORD, LPCSTR*) {
  if (Enter("StartServiceA")) return FALSE;
  FakeService* service = ServiceFor(hService, SERVICE_START);
  if (!service) return FALSE;
  if (m_shuttingDown) return Fail(ERROR_SHUTDOWN_IN_PROGRESS);
  // A lock that somebody forgot to release shows up here as a failed start.
  if (m_lock) return Fail(ERROR_SERVICE_DATABASE_LOCKED);
  if (service->markedForDelete) return Fail(ERROR_SERVICE_MARKED_FOR_DELETE);
  if (service->startType == SERVICE_DISABLED) return Fail(ERROR_SERVICE_DISABLED);
  if (service->state != SERVICE_STOPPED) return Fail(ERROR_SERVICE_ALREADY_RUNNING);
  // The manager starts the services this one needs first.
  std::vector<FakeService*> needed;
  for (const auto& name : service->dependencies) {
    FakeService* dependency = Find(name);
    if (!dependency) return Fail(ERROR_SERVICE_DEPENDENCY_DELETED);
    // A disabled dependency is an obstacle only while it is stopped; one that already runs will
    // do.
    if (dependency->state == SERVICE_STOPPED && dependency->startType == SERVICE_DISABLED) {
      return Fail(ERROR_SERVICE_DEPENDENCY_FAIL);
    }
    needed.push_back(dependency);
  }
  // Comes after the dependency checks but before any state changes, so a start that times out
  // leaves the dependencies as they were.
  if (service->startTimesOut) return Fail(ERROR_SERVICE_REQUEST_TIMEOUT);
  // Only direct dependencies are started; what they depend on in turn is not followed.
  for (FakeService* dependency : needed) {
    if (dependency->state == SERVICE_STOPPED) dependency->state = SERVICE_RUNNING;
  }
  service->state = SERVICE_RUNNING;
  return TRUE;
}

BOOL CFakeServiceControl::ControlService(SC_HANDLE hService, DWORD dwControl,
                                         ServiceStatusRecord* lpServiceStatus) {
  if (Enter("ControlService")) return FALSE;
  DWORD need = 0;
  switch (dwControl) {
    case SERVICE_CONTROL_STOP: need = SERVICE_STOP; break;
    case SERVICE_CONTROL_PAUSE:
    case SERVICE_CONTROL_CONTINUE: need = SERVICE_PAUSE_CONTINUE; break;
    case SERVICE_CONTROL_INTERROGATE: need = SERVICE_INTERROGATE; break;
    default:
      // Apart from the controls named above only 128 to 255, the range for a service's own
      // controls, is let through; the rest fails before the handle is looked at.
      if (dwControl < 128 || dwControl > 255) return Fail(ERROR_INVALID_PARAMETER);
      need = SERVICE_USER_DEFINED_CONTROL;
  }
  FakeService* service = ServiceFor(hService, need);
  if (!service) return FALSE;
  if (m_shuttingDown) return Fail(ERROR_SHUTDOWN_IN_PROGRESS);
  if (service->state == SERVICE_STOPPED) return Fail(ERROR_SERVICE_NOT_ACTIVE);
  if (dwControl == SERVICE_CONTROL_STOP && HasRunningDependents(*service)) {
    return Fail(ERROR_DEPENDENT_SERVICES_RUNNING);
  }
  // Interrogating only reads the status, so it works in a pending state and needs no accept bit.
  if (dwControl != SERVICE_CONTROL_INTERROGATE) {
    DWORD accept =
        dwControl == SERVICE_CONTROL_STOP ? SERVICE_ACCEPT_STOP : SERVICE_ACCEPT_PAUSE_CONTINUE;
    // Stop, pause and continue are 1, 2 and 3, so the accept bit is asked of these alone. A
    // control from 128 up skips this test and changes no state below.
    if (dwControl <= SERVICE_CONTROL_CONTINUE && !(service->controlsAccepted & accept)) {
      return Fail(ERROR_INVALID_SERVICE_CONTROL);
    }
    if (IsPending(service->state)) return Fail(ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
  }
  if (dwControl == SERVICE_CONTROL_STOP) service->state = SERVICE_STOPPED;
  if (dwControl == SERVICE_CONTROL_PAUSE) service->state = SERVICE_PAUSED;
  if (dwControl == SERVICE_CONTROL_CONTINUE) service->state = SERVICE_RUNNING;
  // Filled in before RemoveIfUnused, which may erase the very element that service points to.
  FillStatus(*service, lpServiceStatus);
  if (dwControl == SERVICE_CONTROL_STOP) RemoveIfUnused(service->name);
  return TRUE;
}

BOOL CFakeServiceControl::DeleteService(SC_HANDLE hService) {
  if (Enter("DeleteService")) return FALSE;
  FakeService* service = ServiceFor(hService, DELETE);
  if (!service) return FALSE;
  if (service->markedForDelete) return Fail(ERROR_SERVICE_MARKED_FOR_DELETE);
  // Only sets the mark. The service stays listed, and refuses starts and configuration changes,
  // until RemoveIfUnused takes it out.
  service->markedForDelete = true;
  return TRUE;
}

// Does not wait but adds the time up, so tests run at once. Enter's result is ignored, as there is
// no failure to return, yet an action queued for "Sleep" still runs and can change a service's
// state during the supposed wait.
void CFakeServiceControl::Sleep(DWORD dwMilliseconds) {
  Enter("Sleep");
  m_slept += dwMilliseconds;
}
