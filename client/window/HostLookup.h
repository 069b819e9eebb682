// Name resolution off the window's thread: a name server that never answers
// must not freeze the window. Each lookup runs ResolveHost on a thread of its
// own and posts its number to the window when it has the answer.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "window/WinSockApi.h"

class THostLookup {
public:
  // Sockets must outlive every lookup thread (the system's binding does);
  // Message reaches Window with the lookup's number as wParam.
  THostLookup(IWinSockApi& Sockets, HWND Window, UINT Message);
  THostLookup(const THostLookup&) = delete;
  THostLookup& operator=(const THostLookup&) = delete;

  // Starts resolving Name; false when no thread could be started.
  bool Start(const std::string& Name);
  // A lookup was started and its answer has not been taken.
  bool Running() const { return static_cast<bool>(FCurrent); }
  // Forgets the running lookup: its answer, when it comes, is dropped.
  void Cancel() { FCurrent.reset(); }
  // For the message of lookup Number: true when it is the running lookup,
  // with its answer (the address text, "" when the name has none) or Failed
  // when the resolver raised. The lookup is then over.
  bool TakeAnswer(WPARAM Number, std::string& Address, bool& Failed);

private:
  struct TJob {
    IWinSockApi* Sockets;
    HWND Window;
    UINT Message;
    WPARAM Number;
    std::string Name;
    std::string Address;
    bool Failed = false;
    std::atomic<bool> Done{false};
  };
  static unsigned __stdcall Run(void* Parameter);

  IWinSockApi& FSockets;
  HWND FWindow;
  UINT FMessage;
  WPARAM FLastNumber = 0;
  std::shared_ptr<TJob> FCurrent;
};
