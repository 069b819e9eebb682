// The client's error types. Its own units raise `Exception` with a message
// text; the IP Helper wrappers raise `EIpHlpError`, and a failed system call
// whose cause is only known from the thread's last-error value raises
// `EOSError`. The main window shows the message of whatever reaches it.
#pragma once

#include <stdexcept>
#include <string>

#include "common/WinTypes.h"

class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& Message) : std::runtime_error(Message) {}
  std::string Message() const { return what(); }
};

// An operating-system failure: the message names the last-error value and
// the system's text for it.
class EOSError : public Exception {
public:
  EOSError(const std::string& Message, DWORD Code) : Exception(Message), ErrorCode(Code) {}
  DWORD ErrorCode;
};
