// What the optimizer tells the user about a failed service call, and
// whether the failure ends the program. The main window's
// ReportServiceError shows the message as a notice (ShowNotice in
// framework/MessageBoxApi.h). Only a failure of the service manager
// itself (it could not be opened) ends the program: the refresh is stopped
// before the message and the quit posted after it. A failure of one
// service is told and the program goes on.
#pragma once

#include "common/WinTypes.h"
#include "framework/MessageBoxApi.h"

#include <functional>
#include <string>

struct ServiceFailure {
  const char* message;
  bool fatal;
};

// The failure table as the manager's own failure reads it. Every code has
// an answer: codes the table does not name are fatal.
ServiceFailure LookupServiceFailure(int code);

// What the user is told about the failure of one service, after which the
// program goes on: the table's message, or, for the rows that would end the
// program, our own wording of the same failure without "程序将退出!" (a code
// the table does not name is given with its number).
std::string OneServiceFailureMessage(int code);


// How the helpers of the service layer hand a nonzero code to the window's
// ReportServiceError.
using ServiceErrorReporter = std::function<void(int code)>;
