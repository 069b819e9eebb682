// The failures of one pass over one service (a fill row, a refresh row, a
// detail pane, an operation): each code is reported once, and codes the
// list has already told about are left out.
#pragma once

#include "mainwindow/ServiceRows.h"

#include <set>
#include <utility>

class CServiceFailurePass {
 public:
  explicit CServiceFailurePass(IServiceWindow& window, std::set<int> alreadyTold = {})
      : m_window(window), m_told(std::move(alreadyTold)) {}

  // True for success (0). A failure is reported unless this pass or an
  // earlier one has told it already.
  bool Add(int nCode) {
    if (nCode == 0) return true;
    if (m_seen.insert(nCode).second && !m_told.count(nCode)) {
      m_bReported = true;
      m_window.ReportServiceError(nCode);
    }
    return false;
  }
  // Whether this pass reported a failure: its message box ran the window's
  // messages.
  bool Reported() const { return m_bReported; }
  // The codes this pass met.
  const std::set<int>& Seen() const { return m_seen; }

 private:
  IServiceWindow& m_window;
  std::set<int> m_told;
  std::set<int> m_seen;
  bool m_bReported = false;
};
