/*
 * Stores failure codes by service name; an empty set is never kept, since a missing entry reads
 * the same.
 */
#include "mainwindow/ServiceSlot.h"

const std::set<int>& CServiceSlot::ReportedFailures(const std::string& strServiceName) const {
  // Static, so the returned reference outlives the call.
  static const std::set<int> kNone;
  auto found = m_reported.find(strServiceName);
  return found == m_reported.end() ? kNone : found->second;
}

void CServiceSlot::RememberFailures(const std::string& strServiceName,
                                    const std::set<int>& codes) {
  if (codes.empty()) {
    m_reported.erase(strServiceName);
  } else {
    m_reported[strServiceName] = codes;
  }
}
