#include "mainwindow/ServiceErrorReporter.h"

#include "service/ServiceFailures.h"

#include <utility>

CServiceErrorReporter::CServiceErrorReporter(IMessageBoxApi& messages,
                                             std::function<void()> stopRefresh,
                                             std::function<void()> requestQuit)
    : m_messages(messages),
      m_stopRefresh(std::move(stopRefresh)),
      m_requestQuit(std::move(requestQuit)) {}

void CServiceErrorReporter::ReportServiceError(int nCode) {
  const ServiceFailure failure = LookupServiceFailure(nCode);
  // The refresh timer fires inside the box's modal loop; after a fatal
  // failure no refresh may run any more.
  if (failure.fatal) m_stopRefresh();
  m_messages.MessageBoxA(nullptr, failure.message, kServiceFailureCaption, kServiceFailureStyle);
  if (failure.fatal && !m_bQuitRequested) {
    m_bQuitRequested = true;
    m_requestQuit();
  }
}
