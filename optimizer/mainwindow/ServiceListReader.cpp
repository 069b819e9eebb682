/*
 * Turns what the service manager and the registry say into plain ListFill and RefreshNews values
 * and touches no list row. A fill records the listed service type and starts the key watch; later
 * refreshes use both, taking states from one enumeration and opening a single service only where
 * that is not enough. Failure codes travel inside the results, so one failing service does not end
 * a pass.
 */
#include "mainwindow/ServiceListReader.h"

#include "mainwindow/ServiceList.h"
#include "service/ServiceTexts.h"

#include <unordered_map>
#include <utility>

// Compares texts because the row holds no number: a key with Start 3 against a row showing
// StartTypeName(2) asks the manager as soon as the two texts differ, while kNotLooked settles a
// watched row without any read.
bool NeedsManagerRead(bool bWatching, const ServiceKeyRead& key,
                      const std::string& strRowStartType) {
  if (!bWatching) return true;
  switch (key.kind) {
    case ServiceKeyRead::kNotLooked: return false;
    case ServiceKeyRead::kUnreadable: return true;
    case ServiceKeyRead::kRead: return strRowStartType != StartTypeName(key.dwStartType);
  }
  return true;
}

CServiceListReader::CServiceListReader(CServiceManager& manager, IRunRegistry* pRegistry)
    : m_manager(manager), m_pRegistry(pRegistry) {}

CServiceListReader::~CServiceListReader() { StopWatching(); }

// May be called again and again: the key and the event are made once and kept, and only the
// notification is asked for anew. After a failure a later call retries just the part still
// missing.
bool CServiceListReader::Watch() {
  if (!m_pRegistry) return false;
  if (!m_hServices &&
      m_pRegistry->RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServicesKey, 0, KEY_READ, &m_hServices) !=
          ERROR_SUCCESS) {
    m_hServices = nullptr;
    return false;
  }
  if (!m_hChanged) m_hChanged = m_pRegistry->CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (!m_hChanged) return false;
  // One signal per request: it is asked for again each time it has come.
  // Windows 2000 and XP end the request with the thread that made it, so
  // the reader stays on one thread for its whole life.
  m_bNotifyAsked = m_pRegistry->RegNotifyChangeKeyValue(m_hServices, TRUE,
                                                        REG_NOTIFY_CHANGE_LAST_SET, m_hChanged,
                                                        TRUE) == ERROR_SUCCESS;
  return m_bNotifyAsked;
}

void CServiceListReader::StopWatching() {
  if (!m_pRegistry) return;
  // The key goes first, since closing it can signal the event of a pending notification, which
  // must still exist then.
  if (m_hServices) m_pRegistry->RegCloseKey(m_hServices);
  if (m_hChanged) m_pRegistry->CloseHandle(m_hChanged);
  m_hServices = nullptr;
  m_hChanged = nullptr;
  m_bNotifyAsked = false;
}

// Polls with a zero timeout, and needs the registry and event that IsWatching implies. If asking
// again fails it still returns true, but m_bNotifyAsked is then false and ReadRefresh goes on as
// unwatched, reading start types through the manager.
bool CServiceListReader::TakeChange() {
  if (m_pRegistry->WaitForSingleObject(m_hChanged, 0) != WAIT_OBJECT_0) return false;
  Watch();
  return true;
}

ServiceKeyRead CServiceListReader::ReadKey(const std::string& strServiceName) {
  ServiceKeyRead read;
  read.kind = ServiceKeyRead::kUnreadable;
  HKEY hKey = nullptr;
  if (m_pRegistry->RegOpenKeyExA(m_hServices, strServiceName.c_str(), 0, KEY_QUERY_VALUE,
                                 &hKey) != ERROR_SUCCESS) {
    return read;
  }
  DWORD dwType = 0, dwValue = 0, cbValue = sizeof dwValue;
  const LONG nResult = m_pRegistry->RegQueryValueExA(hKey, "Start", nullptr, &dwType,
                                                     reinterpret_cast<LPBYTE>(&dwValue), &cbValue);
  m_pRegistry->RegCloseKey(hKey);
  // A value of another type or size counts as unreadable, which sends the service to the manager
  // instead of using a partial number.
  if (nResult == ERROR_SUCCESS && dwType == REG_DWORD && cbValue == sizeof dwValue) {
    read.kind = ServiceKeyRead::kRead;
    read.dwStartType = dwValue;
  }
  return read;
}

ListFill CServiceListReader::ReadFill(int nCategory) {
  ListFill fill;
  fill.nCategory = nCategory;
  const DWORD dwType = CategoryServiceType(nCategory);
  if (dwType == 0) return fill;
  m_dwListedType = dwType;
  if (!IsWatching()) Watch();
  m_bLookAtEveryKey = true;

  std::vector<ServiceEntry> entries;
  fill.nEnumerationFailure = m_manager.EnumerateServices(dwType, &entries);
  for (const ServiceEntry& entry : entries) {
    if (Stopped()) break;
    const int nOpen = m_manager.OpenServiceByName(entry.serviceName, kAccessRead);
    // Deleted since the enumeration by another program: not listed.
    if (nOpen == ERROR_SERVICE_DOES_NOT_EXIST) continue;
    FilledService service;
    service.serviceName = entry.serviceName;
    service.displayName = entry.displayName;
    // The enumerated state stands until QueryStatus gives a newer one, so a service that cannot be
    // opened still has a state.
    service.dwState = entry.status.dwCurrentState;
    service.dwStartType = kUnknownStartType;
    ServiceState state;
    ServiceConfig config;
    if (nOpen != 0) {
      service.failures.push_back(nOpen);
    } else {
      if (const int nCode = m_manager.QueryStatus(&state)) {
        service.failures.push_back(nCode);
      } else {
        service.dwState = state.currentState;
      }
      if (const int nCode = m_manager.QueryConfig(&config)) {
        service.failures.push_back(nCode);
      } else {
        service.dwStartType = config.startType;
        service.loadOrderGroup = config.loadOrderGroup;
      }
    }
    m_manager.CloseService();
    service.logonText = LogonTypeName(config.accountName);
    fill.services.push_back(std::move(service));
  }
  return fill;
}

void CServiceListReader::ReadThroughManager(RowNews& news, bool bWithStatus) {
  news.bAsked = true;
  const int nOpen = m_manager.OpenServiceByName(news.serviceName, kAccessRead);
  if (nOpen == ERROR_SERVICE_DOES_NOT_EXIST) {
    news.bVanished = true;
    return;
  }
  if (nOpen != 0) {
    news.failures.push_back(nOpen);
  } else {
    if (bWithStatus) {
      ServiceState state;
      if (const int nCode = m_manager.QueryStatus(&state)) {
        news.failures.push_back(nCode);
      } else {
        news.state = state;
      }
    }
    ServiceConfig config;
    if (const int nCode = m_manager.QueryConfig(&config)) {
      news.failures.push_back(nCode);
    } else {
      news.startType = config.startType;
    }
  }
  m_manager.CloseService();
}

RefreshNews CServiceListReader::ReadRefresh(const std::vector<ListedRow>& rows) {
  // The watch is asked again before any key or service is read, so that a
  // change made while this pass reads is seen by the next one.
  bool bLook = m_bLookAtEveryKey;
  if (m_pRegistry) {
    if (IsWatching()) {
      if (TakeChange()) bLook = true;
    } else if (Watch()) {
      // A watch that has only just begun knows nothing of earlier changes, so this pass looks at
      // the keys regardless.
      bLook = true;
    }
  }
  const bool bWatching = IsWatching();
  m_bLookAtEveryKey = false;
  if (bLook) m_unreadable.clear();

  std::vector<ServiceEntry> entries;
  // Points into entries, which must stay unchanged while the map is used. If the enumeration fails
  // the map stays empty, and each row reached below is opened on its own.
  std::unordered_map<std::string, const ServiceStatusRecord*> states;
  if (m_dwListedType != 0 && m_manager.EnumerateStates(m_dwListedType, &entries) == 0) {
    states.reserve(entries.size());
    for (const ServiceEntry& entry : entries) states.emplace(entry.serviceName, &entry.status);
  }

  RefreshNews news;
  news.rows.resize(rows.size());
  for (std::size_t i = 0; i < rows.size() && !Stopped(); ++i) {
    RowNews& row = news.rows[i];
    row.serviceName = rows[i].serviceName;
    const auto found = states.find(row.serviceName);
    if (found == states.end()) {
      ReadThroughManager(row, true);
      continue;
    }
    row.state = ServiceState{found->second->dwCurrentState, found->second->dwControlsAccepted};
    ServiceKeyRead key;
    if (bWatching && bLook) {
      key = ReadKey(row.serviceName);
      // Remembered for quiet passes: a key that fails on this look is not read on the next one,
      // yet its service still goes to the manager until a new look clears the set.
      if (key.kind == ServiceKeyRead::kUnreadable) m_unreadable.insert(row.serviceName);
    } else if (m_unreadable.count(row.serviceName)) {
      key.kind = ServiceKeyRead::kUnreadable;
    }
    if (NeedsManagerRead(bWatching, key, rows[i].startTypeText)) ReadThroughManager(row, false);
  }
  return news;
}
