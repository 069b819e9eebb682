// Windows Sockets 1.1 as the main window uses it: starting and releasing the
// library, looking a host name up, and the two address text conversions.
// Tests bind a fake, so that no name they use reaches a real name server.
#pragma once

#include <winsock.h>
#include <windows.h>

#include <string>

class IWinSockApi {
public:
  virtual ~IWinSockApi() = default;
  virtual int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) = 0;
  virtual hostent* gethostbyname(const char* name) = 0;
  virtual char* inet_ntoa(in_addr in) = 0;
  virtual unsigned long inet_addr(const char* cp) = 0;
  virtual int WSACleanup() = 0;
};

// The process-wide binding to the system's Windows Sockets.
IWinSockApi& SystemWinSock();

// The dotted text of the first address of host Name, or "" when the name has
// none. The library is started (version 1.1) and released around the lookup,
// also when the lookup raises.
std::string ResolveHost(IWinSockApi& Sockets, const std::string& Name);
