// The routing changes of a connected session with the route option on: the
// dial-up adapter's gateway becomes the next hop of the routes listed in
// RouteTable.tab, and the default route through that gateway is removed.
// Failures of the adapter and table reads and of a deletion are raised
// (EIpHlpError, EOSError); a route that cannot be created is left out.
#pragma once

#include <functional>
#include <string>

#include "net/IPFunctions.h"
#include "net/IpFunctionsEx.h"

// The Windows Sockets conversion of a dotted address text to the network
// order form (INADDR_NONE when it is not one).
using TInetAddr = std::function<DWORD(const char* Text)>;

// Info starts as a fresh record (protocol 2, type 3, metric 1) and takes the
// name, index and type of the last PPP adapter the platform lists, with the
// address and mask of the last entry of its address walk (from its current
// address when the platform names one) and its first gateway.
void GetVpnAdapterInfo(IIpHelperApi& Api, TNetInfo& Info);

// Deletes every row of the routing table whose destination, mask and next
// hop are the three texts; Active takes the protocol, type and first metric
// of the row nearest the start of the table.
void DeleteDefaultRoute(IIpHelperApi& Api, const std::string& Dest, const std::string& Mask,
                        const std::string& NextHop, TNetInfo& Active);

// A route row: zero-filled, then the given fields, metrics 2 to 5 unused.
TMibIpForwardRow RouteRow(DWORD Dest, DWORD Mask, DWORD NextHop, DWORD IfIndex, DWORD ForwardType,
                          DWORD ForwardProto, DWORD Metric);

// Creates the route; any failure, of a conversion or of the creation, only
// leaves it out.
void AddRoute(IIpHelperApi& Api, const TInetAddr& InetAddr, const std::string& Dest, const std::string& Mask,
              const std::string& NextHop, DWORD IfIndex, DWORD ForwardType, DWORD ForwardProto, DWORD Metric);

// What a routing rewrite has to tell the user.
struct TRouteOutcome {
  // The list exists but could not be read: nothing was changed.
  bool ListUnreadable = false;
  // Lines of the list that are no route and were left out.
  int SkippedLines = 0;
};

// The routing rewrite of one connected state: the adapter scan into Active,
// then, when the adapter has a gateway, the default route through it is
// deleted and one route is added per route of the list at RouteTableFile (a
// missing file adds none). A list that exists but cannot be read leaves the
// tunnel's default route in place: deleting it would leave the user with no
// route through the tunnel at all.
TRouteOutcome RouteThroughTunnel(IIpHelperApi& Api, const TInetAddr& InetAddr, TNetInfo& Active,
                                 const std::string& RouteTableFile);
