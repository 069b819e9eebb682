// The main window's single failure reporter. The window implements
// IServiceWindow::ReportServiceError by forwarding to one of these, and
// gives it three hooks of its own: whether the service manager is open,
// stopping the refresh (kill timer 1) and asking the program to end
// (PostQuitMessage(0)).
#pragma once

#include "framework/MessageBoxApi.h"

#include <functional>

class CServiceErrorReporter {
 public:
  CServiceErrorReporter(IMessageBoxApi& messages, std::function<bool()> managerOpen,
                        std::function<void()> stopRefresh, std::function<void()> requestQuit);

  // Shows the message for a nonzero code as a notice (ShowNotice).
  // While the manager is open the failure is one service's: its message
  // (OneServiceFailureMessage) is shown and the program goes on. Without
  // the manager the failure table decides: for a fatal row the refresh is
  // stopped first, then the message shown, then the quit requested; the
  // quit is requested once however many fatal failures follow. The caller
  // goes on with its next step either way.
  void ReportServiceError(int nCode);

  // True once a fatal failure asked the program to end. The window does not
  // start its refresh again after that.
  bool QuitRequested() const { return m_bQuitRequested; }

 private:
  IMessageBoxApi& m_messages;
  std::function<bool()> m_managerOpen;
  std::function<void()> m_stopRefresh;
  std::function<void()> m_requestQuit;
  bool m_bQuitRequested = false;
};
