// The one service slot of the window's CServiceManager, shared by the list
// fill, the 500 ms refresh, the detail pane and every operation.
//
// A message box runs a modal loop in which the refresh timer keeps firing.
// Whoever opens a service and may show a box while it is open holds a
// CServiceSlotGuard for the whole of its work; the refresh skips a tick
// while the slot is held, so it never reuses the slot under an operation
// (or under an earlier tick) that is waiting for the user.
//
// The slot also remembers which failures the list has already told the
// user about, per service, so that the refresh reports a failure that keeps
// repeating on the same row once and not twice a second.
#pragma once

#include "service/ServiceManager.h"

#include <map>
#include <set>
#include <string>

class CServiceSlot {
 public:
  explicit CServiceSlot(CServiceManager& manager) : m_manager(manager) {}
  CServiceSlot(const CServiceSlot&) = delete;
  CServiceSlot& operator=(const CServiceSlot&) = delete;

  CServiceManager& Manager() { return m_manager; }
  // True while some piece of work holds the slot.
  bool IsBusy() const { return m_nHolders > 0; }
  // How often the slot was taken: what was read of the services before
  // some work took it may be out of date after it.
  unsigned Uses() const { return m_nUses; }

  // The failure codes last seen for a service by the fill or the refresh.
  const std::set<int>& ReportedFailures(const std::string& strServiceName) const;
  // Replaces what is remembered for one service (an empty set forgets it).
  void RememberFailures(const std::string& strServiceName, const std::set<int>& codes);
  void ForgetAllFailures() { m_reported.clear(); }

 private:
  friend class CServiceSlotGuard;
  CServiceManager& m_manager;
  int m_nHolders = 0;
  unsigned m_nUses = 0;
  std::map<std::string, std::set<int>> m_reported;
};

// Holds the slot for its lifetime; guards nest.
class CServiceSlotGuard {
 public:
  explicit CServiceSlotGuard(CServiceSlot& slot) : m_slot(slot) {
    ++m_slot.m_nHolders;
    ++m_slot.m_nUses;
  }
  ~CServiceSlotGuard() { --m_slot.m_nHolders; }
  CServiceSlotGuard(const CServiceSlotGuard&) = delete;
  CServiceSlotGuard& operator=(const CServiceSlotGuard&) = delete;

  CServiceManager& Manager() { return m_slot.Manager(); }

 private:
  CServiceSlot& m_slot;
};
