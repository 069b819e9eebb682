/*
 * Moves a connected session from the tunnel's default route to the listed routes.
 * RouteThroughTunnel drives the work: it scans the adapters, reads the route list, deletes the
 * default route and adds the listed ones. Active carries the state between these steps: the scan
 * supplies gateway and interface index, and the deletion supplies the type, protocol and metric
 * that the new routes reuse. Deletion therefore has to come before adding.
 */
#include "window/RouteSession.h"

#include <cstring>

#include "net/IPFunctions.h"
#include "window/RouteTable.h"

namespace {

// The length is bounded by the field's size, so a field filled to its last byte without a
// terminator is not read past its end.
std::string FieldText(const char* Field, size_t Size) { return std::string(Field, strnlen(Field, Size)); }

}  // namespace

void GetVpnAdapterInfo(IIpHelperApi& Api, TNetInfo& Info) {
  Info = TNetInfo();
  TIpHlpBlock Block = ReadAdaptersInfo(Api);
  for (const TIpAdapterInfo* Adapter = Block.Adapters(); Adapter != nullptr; Adapter = Adapter->Next) {
    if (Adapter->Type != MIB_IF_TYPE_PPP) continue;
    Info.AdapterName = FieldText(Adapter->AdapterName, sizeof Adapter->AdapterName);
    Info.IfIndex = Adapter->Index;
    Info.AdapterType = Adapter->Type;
    // The fallback is the list head inside the adapter itself, so Entry starts non-null and each
    // PPP adapter overwrites the address, mask and gateway of the one before.
    const TIpAddrString* Entry =
        Adapter->CurrentIpAddress != nullptr ? Adapter->CurrentIpAddress : &Adapter->IpAddressList;
    for (; Entry != nullptr; Entry = Entry->Next) {
      Info.IpAddress = FieldText(Entry->IpAddress, sizeof Entry->IpAddress);
      Info.IpMask = FieldText(Entry->IpMask, sizeof Entry->IpMask);
      Info.Gateway = FieldText(Adapter->GatewayList.IpAddress, sizeof Adapter->GatewayList.IpAddress);
    }
  }
}

void DeleteDefaultRoute(IIpHelperApi& Api, const std::string& Dest, const std::string& Mask,
                        const std::string& NextHop, TNetInfo& Active) {
  TIpHlpBlock Block = ReadIpForwardTable(Api, true);
  const TMibIpForwardTable* Table = Block.ForwardTable();
  if (Table == nullptr) return;
  // No more rows than the block holds, whatever the count says.
  DWORD Count = Table->dwNumEntries;
  // The rows follow a DWORD count. With rows of 56 bytes, a block of 116 bytes has room for (116 -
  // 4) / 56 = 2. A block too small for the count gives 0 instead of a subtraction that goes below
  // zero.
  DWORD Room = Block.Size() < sizeof(DWORD) ? 0 : (Block.Size() - sizeof(DWORD)) / sizeof(TMibIpForwardRow);
  if (Count > Room) Count = Room;
  const TMibIpForwardRow* Rows = Table->table;
  DWORD WantDest = IpTextToDWord(Dest);
  DWORD WantMask = IpTextToDWord(Mask);
  DWORD WantNextHop = IpTextToDWord(NextHop);
  // From the last row to the first, so the values kept are those of the
  // matching row nearest the start.
  for (DWORD I = Count; I-- > 0;) {
    const TMibIpForwardRow& Row = Rows[I];
    if (Row.dwForwardDest != WantDest || Row.dwForwardMask != WantMask || Row.dwForwardNextHop != WantNextHop)
      continue;
    // If no row matches, these three keep the values Active came in with.
    Active.ForwardProto = Row.dwForwardProto;
    Active.ForwardType = Row.dwForwardType;
    Active.ForwardMetric = Row.dwForwardMetric1;
    RemoveIpForwardEntry(Api, Row);
  }
}

TMibIpForwardRow RouteRow(DWORD Dest, DWORD Mask, DWORD NextHop, DWORD IfIndex, DWORD ForwardType,
                          DWORD ForwardProto, DWORD Metric) {
  TMibIpForwardRow Row;
  std::memset(&Row, 0, sizeof Row);
  Row.dwForwardDest = Dest;
  Row.dwForwardMask = Mask;
  Row.dwForwardPolicy = 0;
  Row.dwForwardNextHop = NextHop;
  Row.dwForwardIfIndex = IfIndex;
  Row.dwForwardType = ForwardType;
  Row.dwForwardProto = ForwardProto;
  Row.dwForwardAge = 0;
  Row.dwForwardNextHopAS = 0;
  Row.dwForwardMetric1 = Metric;
  Row.dwForwardMetric2 = 0xFFFFFFFFu;
  Row.dwForwardMetric3 = 0xFFFFFFFFu;
  Row.dwForwardMetric4 = 0xFFFFFFFFu;
  Row.dwForwardMetric5 = 0xFFFFFFFFu;
  return Row;
}

void AddRoute(IIpHelperApi& Api, const TInetAddr& InetAddr, const std::string& Dest, const std::string& Mask,
              const std::string& NextHop, DWORD IfIndex, DWORD ForwardType, DWORD ForwardProto, DWORD Metric) {
  try {
    AddIpForwardEntry(Api, RouteRow(InetAddr(Dest.c_str()), InetAddr(Mask.c_str()), InetAddr(NextHop.c_str()),
                                    IfIndex, ForwardType, ForwardProto, Metric));
  } catch (...) {
  }
}

TRouteOutcome RouteThroughTunnel(IIpHelperApi& Api, const TInetAddr& InetAddr, TNetInfo& Active,
                                 const std::string& RouteTableFile) {
  TRouteOutcome Outcome;
  // The scan fills a local record first, so if it raises, Active keeps its earlier contents.
  TNetInfo Found;
  GetVpnAdapterInfo(Api, Found);
  Active = Found;
  if (Active.Gateway.empty()) return Outcome;
  std::string Bytes;
  // Read before anything is deleted, so an unreadable list leaves the routing table as it was. A
  // missing file goes on with empty Bytes: the default route is still removed and no route is
  // added.
  if (ReadRouteTableFile(RouteTableFile, Bytes) == TRouteFileRead::Unreadable) {
    Outcome.ListUnreadable = true;
    return Outcome;
  }
  TRouteList List = ReadRouteTable(Bytes);
  Outcome.SkippedLines = List.Skipped;
  // Active.Gateway is passed by reference along with Active itself. This works because
  // DeleteDefaultRoute changes only the protocol, type and metric. If a removal raises, the loop
  // below does not run.
  DeleteDefaultRoute(Api, "0.0.0.0", "0.0.0.0", Active.Gateway, Active);
  // Each route on its own: one that cannot be added does not stop the next.
  for (const TRouteLine& Route : List.Routes)
    AddRoute(Api, InetAddr, Route.Dest, Route.Mask, Active.Gateway, Active.IfIndex, Active.ForwardType,
             Active.ForwardProto, Active.ForwardMetric);
  return Outcome;
}
