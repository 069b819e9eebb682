// What the service list shows, read from the service control manager: the
// services of a fill, and for the 500 ms refresh the news of every listed
// row. Reading is kept apart from comparing (RefreshCompare.h) and writing
// the rows (ServiceList.h) so that it can run on a thread of its own
// (ServiceListThread.h): the rows are only ever written on the window's
// thread.
//
// A refresh asks the manager once for the state of every service of the
// listed kind (one enumeration). Start types are read through the manager
// only where a configuration may have changed: the registry's services key
// is watched for changes, and when it signals, the start type each service
// key holds is compared with the one its row shows. The manager's value is
// what the row shows (a direct registry edit does not change it), so a
// differing key is only a reason to ask the manager. A service whose key
// cannot be read, and every service while the key cannot be watched, is
// read through the manager on every pass.
#pragma once

#include "common/WinTypes.h"
#include "service/ServiceManager.h"
#include "startup/RunRegistry.h"

#include <atomic>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The key the manager keeps every service's configuration under; its
// subtree is watched.
constexpr char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services";

// The start type of a service whose configuration could not be read: no
// category keeps it, and it shows as "未知".
constexpr DWORD kUnknownStartType = 0xFFFFFFFFu;

// What a service's key said of its start type on this pass.
struct ServiceKeyRead {
  enum Kind {
    kNotLooked,   // nothing changed since its key was last found readable
    kUnreadable,  // no key, no readable "Start", or not a REG_DWORD
    kRead,
  };
  Kind kind = kNotLooked;
  DWORD dwStartType = 0;
};

// Whether a listed row's start type is read through the manager on this
// pass: always while the services key is not watched and for a service
// whose key cannot be read; otherwise when its key, looked at because the
// watch signalled, holds another start type than the row shows.
bool NeedsManagerRead(bool bWatching, const ServiceKeyRead& key,
                      const std::string& strRowStartType);

// One listed row as the refresh asks about it.
struct ListedRow {
  std::string serviceName;
  std::string startTypeText;  // column 3
};

// What a refresh learned of one listed row.
struct RowNews {
  std::string serviceName;
  bool bAsked = false;     // opened on its own (not only enumerated)
  bool bVanished = false;  // the manager no longer has it (1060 on open)
  std::optional<ServiceState> state;  // when it was read
  std::optional<DWORD> startType;     // when it was read
  std::vector<int> failures;          // the codes met, in order
};

// One news item per listed row, in the rows' order.
struct RefreshNews {
  std::vector<RowNews> rows;
};

// One enumerated service as a fill read it.
struct FilledService {
  std::string serviceName;
  std::string displayName;
  DWORD dwState = 0;
  DWORD dwStartType = 0;
  std::string loadOrderGroup;
  std::string logonText;
  std::vector<int> failures;  // the codes met, in order
};

// The services of one kind, in the manager's order, for a fill of a
// category of that kind. Services gone since the enumeration are left out.
struct ListFill {
  int nCategory = 0;
  int nEnumerationFailure = 0;
  std::vector<FilledService> services;
};

class CServiceListReader {
 public:
  // Without a registry nothing is watched and every start type is read
  // through the manager.
  CServiceListReader(CServiceManager& manager, IRunRegistry* pRegistry);
  ~CServiceListReader();
  CServiceListReader(const CServiceListReader&) = delete;
  CServiceListReader& operator=(const CServiceListReader&) = delete;

  // A long read ends early, with what it has, once *pStop is true.
  void SetStopFlag(const std::atomic<bool>* pStop) { m_pStop = pStop; }

  // The services of nCategory's kind (open, status and configuration per
  // service). The key watch is set up first, so that nothing changed after
  // a service was read goes unnoticed, and the next refresh looks at every
  // listed service's key.
  ListFill ReadFill(int nCategory);
  // News of every listed row: its state from one enumeration of the kind
  // last filled (a row it does not list is opened: gone, or read on its
  // own), its start type where NeedsManagerRead says so.
  RefreshNews ReadRefresh(const std::vector<ListedRow>& rows);

  // The next refresh looks at every listed service's key, as after a
  // fill: for news that were read but not all written into the rows.
  void LookAtEveryKey() { m_bLookAtEveryKey = true; }

  bool IsWatching() const { return m_hChanged != nullptr && m_bNotifyAsked; }

 private:
  bool Stopped() const { return m_pStop && m_pStop->load(); }
  // Opens the services key and asks for the next change of its subtree;
  // false when the key cannot be watched.
  bool Watch();
  void StopWatching();
  // True when the watch signalled since it was last asked; it is asked
  // again before the caller reads anything.
  bool TakeChange();
  ServiceKeyRead ReadKey(const std::string& strServiceName);
  // Opens the row's service and reads its start type, and its status too
  // when the enumeration did not list it.
  void ReadThroughManager(RowNews& news, bool bWithStatus);

  CServiceManager& m_manager;
  IRunRegistry* m_pRegistry;
  const std::atomic<bool>* m_pStop = nullptr;
  DWORD m_dwListedType = 0;
  HKEY m_hServices = nullptr;
  HANDLE m_hChanged = nullptr;
  bool m_bNotifyAsked = false;
  bool m_bLookAtEveryKey = true;
  // Listed services whose keys could not be read when last looked at.
  std::set<std::string> m_unreadable;
};
