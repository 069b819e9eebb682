// What the optimizer tells the user about a failed service call, and
// whether the failure ends the program. The main window's
// ReportServiceError shows the message (caption kServiceFailureCaption,
// style kServiceFailureStyle) and, for a fatal failure, stops its refresh
// before the message and posts the quit request after it.
#pragma once

#include "common/WinTypes.h"
#include "framework/MessageBoxApi.h"

#include <functional>

struct ServiceFailure {
  const char* message;
  bool fatal;
};

// Every code has an answer: codes the table does not name are fatal.
ServiceFailure LookupServiceFailure(int code);

constexpr char kServiceFailureCaption[] = "提示";
constexpr UINT kServiceFailureStyle = MB_OK | MB_ICONEXCLAMATION;

// How the helpers of the service layer hand a nonzero code to the window's
// ReportServiceError.
using ServiceErrorReporter = std::function<void(int code)>;
