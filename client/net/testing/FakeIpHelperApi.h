// An in-memory IP Helper for tests: a list of adapters and a routing table
// that route creation and deletion really change, with chosen failure
// codes per call and a last-error value.
#pragma once

#include <string>
#include <vector>

#include "net/IpFunctionsEx.h"

#ifndef ERROR_NOT_FOUND
#define ERROR_NOT_FOUND 1168
#endif

class FakeIpHelperApi : public IIpHelperApi {
public:
  struct Address {
    std::string IpAddress;
    std::string IpMask;
  };
  struct Adapter {
    std::string AdapterName;
    DWORD Index = 0;
    UINT Type = MIB_IF_TYPE_PPP;
    std::vector<Address> Addresses;   // the adapter's address list, in order
    int CurrentAddress = -1;          // index into Addresses, -1: none reported
    std::vector<std::string> Gateways;
  };

  // The adapters GetAdaptersInfo answers with, in list order.
  std::vector<Adapter> Adapters;
  // The routing table, in the order it is kept (GetIpForwardTable with
  // bOrder sorts a copy by destination, mask, policy and next hop).
  std::vector<TMibIpForwardRow> Routes;

  // Non-zero: the call answers this code and changes nothing.
  DWORD AdaptersResult = 0;
  DWORD ForwardTableResult = 0;
  DWORD CreateResult = 0;
  DWORD DeleteResult = 0;
  // Rows added to the table right after each size query of
  // GetIpForwardTable, as when routes appear between the two calls.
  int RowsAddedAfterSizeQuery = 0;

  // Every row handed to CreateIpForwardEntry / DeleteIpForwardEntry, in order,
  // whatever the answer.
  std::vector<TMibIpForwardRow> CreateCalls;
  std::vector<TMibIpForwardRow> DeleteCalls;
  int AdaptersCalls = 0;
  int ForwardTableCalls = 0;

  // A route row from dotted texts, the rest of its fields as given.
  static TMibIpForwardRow Row(const std::string& Dest, const std::string& Mask,
                              const std::string& NextHop, DWORD IfIndex = 1, DWORD Type = 4,
                              DWORD Proto = 3, DWORD Metric1 = 1);

  DWORD GetAdaptersInfo(TIpAdapterInfo* pAdapterInfo, ULONG* pOutBufLen) override;
  DWORD GetIpForwardTable(TMibIpForwardTable* pIpForwardTable, ULONG* pdwSize,
                          BOOL bOrder) override;
  DWORD CreateIpForwardEntry(TMibIpForwardRow* pRoute) override;
  DWORD DeleteIpForwardEntry(TMibIpForwardRow* pRoute) override;
};
