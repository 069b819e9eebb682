#include "window/HostLookup.h"

#include <process.h>

THostLookup::THostLookup(IWinSockApi& Sockets, HWND Window, UINT Message)
    : FSockets(Sockets), FWindow(Window), FMessage(Message) {}

bool THostLookup::Start(const std::string& Name) {
  auto Job = std::make_shared<TJob>();
  Job->Sockets = &FSockets;
  Job->Window = FWindow;
  Job->Message = FMessage;
  Job->Number = ++FLastNumber;
  Job->Name = Name;
  // The thread holds the job too, so that a lookup the window gave up (or
  // outlived) still has its own to write into.
  auto* Held = new std::shared_ptr<TJob>(Job);
  uintptr_t Thread = _beginthreadex(nullptr, 0, &THostLookup::Run, Held, 0, nullptr);
  if (Thread == 0) {
    delete Held;
    return false;
  }
  CloseHandle(reinterpret_cast<HANDLE>(Thread));
  FCurrent = Job;
  return true;
}

unsigned __stdcall THostLookup::Run(void* Parameter) {
  std::unique_ptr<std::shared_ptr<TJob>> Held(static_cast<std::shared_ptr<TJob>*>(Parameter));
  TJob& Job = **Held;
  try {
    Job.Address = ResolveHost(*Job.Sockets, Job.Name);
  } catch (...) {
    Job.Failed = true;
  }
  Job.Done = true;
  // Fails quietly once the window is gone.
  PostMessageA(Job.Window, Job.Message, Job.Number, 0);
  return 0;
}

bool THostLookup::TakeAnswer(WPARAM Number, std::string& Address, bool& Failed) {
  if (!FCurrent || FCurrent->Number != Number || !FCurrent->Done) return false;
  Address = FCurrent->Address;
  Failed = FCurrent->Failed;
  FCurrent.reset();
  return true;
}
