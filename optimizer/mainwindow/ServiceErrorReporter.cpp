/*
 * Turns a failure code into a notice and, for a fatal one without an open manager, into the end of
 * the program through the owner's hooks.
 */
#include "mainwindow/ServiceErrorReporter.h"

#include "service/ServiceFailures.h"

#include <string>
#include <utility>

CServiceErrorReporter::CServiceErrorReporter(IMessageBoxApi& messages,
                                             std::function<bool()> managerOpen,
                                             std::function<void()> stopRefresh,
                                             std::function<void()> requestQuit)
    : m_messages(messages),
      m_managerOpen(std::move(managerOpen)),
      m_stopRefresh(std::move(stopRefresh)),
      m_requestQuit(std::move(requestQuit)) {}

void CServiceErrorReporter::ReportServiceError(int nCode) {
  // Asked anew for each report, so one code may be handled differently as the manager opens or
  // closes.
  if (m_managerOpen()) {
    ShowNotice(m_messages, OneServiceFailureMessage(nCode));
    return;
  }
  const ServiceFailure failure = LookupServiceFailure(nCode);
  // The refresh timer fires inside the box's modal loop; after a fatal
  // failure no refresh may run any more.
  if (failure.fatal) m_stopRefresh();
  ShowNotice(m_messages, failure.message);
  // Tested after the notice, whose modal loop may have let in another fatal report that already
  // asked to quit.
  if (failure.fatal && !m_bQuitRequested) {
    m_bQuitRequested = true;
    m_requestQuit();
  }
}
