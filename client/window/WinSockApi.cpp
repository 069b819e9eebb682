/*
 * Binds the socket interface to the system library and resolves a host name to its first address
 * as text.
 */
#include "window/WinSockApi.h"

#include <cstring>

namespace {

class TSystemWinSock : public IWinSockApi {
public:
  int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) override {
    return ::WSAStartup(wVersionRequested, lpWSAData);
  }
  hostent* gethostbyname(const char* name) override { return ::gethostbyname(name); }
  char* inet_ntoa(in_addr in) override { return ::inet_ntoa(in); }
  unsigned long inet_addr(const char* cp) override { return ::inet_addr(cp); }
  int WSACleanup() override { return ::WSACleanup(); }
};

}  // namespace

IWinSockApi& SystemWinSock() {
  static TSystemWinSock Sockets;
  return Sockets;
}

std::string ResolveHost(IWinSockApi& Sockets, const std::string& Name) {
  WSADATA Data;
  Sockets.WSAStartup(MAKEWORD(1, 1), &Data);
  struct TCleanup {
    IWinSockApi& Sockets;
    ~TCleanup() { Sockets.WSACleanup(); }
  } Cleanup{Sockets};
  std::string Result;
  hostent* Host = Sockets.gethostbyname(Name.c_str());
  // A null host or an empty address list leaves Result empty.
  if (Host != nullptr && Host->h_addr_list != nullptr && Host->h_addr_list[0] != nullptr) {
    in_addr First;
    // The address bytes are in network order, as inet_ntoa expects them.
    std::memcpy(&First, Host->h_addr_list[0], sizeof First);
    const char* Text = Sockets.inet_ntoa(First);
    // The text sits in a buffer Winsock owns and reuses, so it is copied before the cleanup runs.
    if (Text != nullptr) Result = Text;
  }
  return Result;
}
