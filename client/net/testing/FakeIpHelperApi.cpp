/*
 * Answers the IP Helper calls from two in-memory lists, Adapters and Routes. Both read calls
 * follow the two-step size protocol: a null or short buffer gets the needed size and an error
 * code, and a second call with that size gets the data. Creating and deleting routes edits Routes,
 * so a later table read shows the change. In each call a preset result code is answered before the
 * lists are touched, while the call counters and recorded rows are updated even then.
 */
#include "net/testing/FakeIpHelperApi.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "net/IPFunctions.h"

namespace {

// Copies at most size - 1 characters and writes no terminator for longer text, so Entry must
// already be zeroed; GetAdaptersInfo clears the whole buffer first.
void Fill(TIpAddrString& Entry, const std::string& Address, const std::string& Mask) {
  std::strncpy(Entry.IpAddress, Address.c_str(), sizeof(Entry.IpAddress) - 1);
  std::strncpy(Entry.IpMask, Mask.c_str(), sizeof(Entry.IpMask) - 1);
}

// Type, protocol and metrics are left out, so a delete matches a route even when those fields
// differ.
bool SameRoute(const TMibIpForwardRow& A, const TMibIpForwardRow& B) {
  return A.dwForwardDest == B.dwForwardDest && A.dwForwardMask == B.dwForwardMask &&
         A.dwForwardNextHop == B.dwForwardNextHop && A.dwForwardIfIndex == B.dwForwardIfIndex;
}

}  // namespace

TMibIpForwardRow FakeIpHelperApi::Row(const std::string& Dest, const std::string& Mask,
                                      const std::string& NextHop, DWORD IfIndex, DWORD Type,
                                      DWORD Proto, DWORD Metric1) {
  // Row{} zeroes the fields not set below, among them dwForwardPolicy, which is part of the sort
  // key in GetIpForwardTable.
  TMibIpForwardRow Row{};
  Row.dwForwardDest = IpTextToDWord(Dest);
  Row.dwForwardMask = IpTextToDWord(Mask);
  Row.dwForwardNextHop = IpTextToDWord(NextHop);
  Row.dwForwardIfIndex = IfIndex;
  Row.dwForwardType = Type;
  Row.dwForwardProto = Proto;
  Row.dwForwardMetric1 = Metric1;
  Row.dwForwardMetric2 = Row.dwForwardMetric3 = Row.dwForwardMetric4 = Row.dwForwardMetric5 =
      0xFFFFFFFFu;
  return Row;
}

DWORD FakeIpHelperApi::GetAdaptersInfo(TIpAdapterInfo* pAdapterInfo, ULONG* pOutBufLen) {
  ++AdaptersCalls;
  if (AdaptersResult != 0) return AdaptersResult;
  if (!pOutBufLen) return ERROR_INVALID_PARAMETER;
  if (Adapters.empty()) return ERROR_NO_DATA;
  // The adapter nodes first, then the address and gateway entries beyond
  // the first of each list.
  size_t Extra = 0;
  // The first address and the first gateway live inside the node itself. An adapter with two
  // addresses and one gateway therefore adds 1 + 0 = 1 extra entry.
  for (const Adapter& A : Adapters)
    Extra += (A.Addresses.size() > 1 ? A.Addresses.size() - 1 : 0) +
             (A.Gateways.size() > 1 ? A.Gateways.size() - 1 : 0);
  ULONG Needed = static_cast<ULONG>(Adapters.size() * sizeof(TIpAdapterInfo) +
                                    Extra * sizeof(TIpAddrString));
  if (!pAdapterInfo || *pOutBufLen < Needed) {
    *pOutBufLen = Needed;
    return ERROR_BUFFER_OVERFLOW;
  }
  // The zeroing ends each address list with a null Next, leaves CurrentIpAddress null when
  // CurrentAddress is -1, and terminates the texts copied with strncpy.
  std::memset(pAdapterInfo, 0, Needed);
  // Spare starts right behind the last node and moves on once per extra entry. The two loops below
  // must take exactly the Extra entries counted above, or they would write past Needed.
  TIpAddrString* Spare = reinterpret_cast<TIpAddrString*>(pAdapterInfo + Adapters.size());
  for (size_t i = 0; i < Adapters.size(); ++i) {
    const Adapter& A = Adapters[i];
    TIpAdapterInfo& Node = pAdapterInfo[i];
    Node.Next = i + 1 < Adapters.size() ? &pAdapterInfo[i + 1] : nullptr;
    std::strncpy(Node.AdapterName, A.AdapterName.c_str(), sizeof(Node.AdapterName) - 1);
    Node.Index = A.Index;
    Node.Type = A.Type;
    TIpAddrString* Tail = &Node.IpAddressList;
    for (size_t k = 0; k < A.Addresses.size(); ++k) {
      TIpAddrString* Entry = k == 0 ? &Node.IpAddressList : Spare++;
      if (k > 0) Tail->Next = Entry;
      Fill(*Entry, A.Addresses[k].IpAddress, A.Addresses[k].IpMask);
      if (static_cast<int>(k) == A.CurrentAddress) Node.CurrentIpAddress = Entry;
      Tail = Entry;
    }
    Tail = &Node.GatewayList;
    for (size_t k = 0; k < A.Gateways.size(); ++k) {
      TIpAddrString* Entry = k == 0 ? &Node.GatewayList : Spare++;
      if (k > 0) Tail->Next = Entry;
      Fill(*Entry, A.Gateways[k], "255.255.255.255");
      Tail = Entry;
    }
  }
  *pOutBufLen = Needed;
  return 0;
}

DWORD FakeIpHelperApi::GetIpForwardTable(TMibIpForwardTable* pIpForwardTable, ULONG* pdwSize,
                                         BOOL bOrder) {
  ++ForwardTableCalls;
  if (ForwardTableResult != 0) return ForwardTableResult;
  if (!pdwSize) return ERROR_INVALID_PARAMETER;
  ULONG Needed = static_cast<ULONG>(sizeof(DWORD) + Routes.size() * sizeof(TMibIpForwardRow));
  // Needed is stored before the rows are added, so a caller that returns with just that size is
  // short again. With one route and RowsAddedAfterSizeQuery = 1, the size covers one row while the
  // table now holds two.
  if (!pIpForwardTable || *pdwSize < Needed) {
    *pdwSize = Needed;
    for (int i = 0; i < RowsAddedAfterSizeQuery; ++i)
      Routes.push_back(Row("192.168." + std::to_string(200 + i) + ".0", "255.255.255.0",
                           "192.168.1.1"));
    return ERROR_INSUFFICIENT_BUFFER;
  }
  std::vector<TMibIpForwardRow> Rows = Routes;
  if (bOrder) {
    auto Key = [](const TMibIpForwardRow& R) {
      return std::make_tuple(R.dwForwardDest, R.dwForwardMask, R.dwForwardPolicy,
                             R.dwForwardNextHop);
    };
    std::stable_sort(Rows.begin(), Rows.end(),
                     [&](const TMibIpForwardRow& A, const TMibIpForwardRow& B) {
                       return Key(A) < Key(B);
                     });
  }
  pIpForwardTable->dwNumEntries = static_cast<DWORD>(Rows.size());
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!Rows.empty())
    std::memcpy(pIpForwardTable->table, Rows.data(), Rows.size() * sizeof(TMibIpForwardRow));
  *pdwSize = Needed;
  return 0;
}

DWORD FakeIpHelperApi::CreateIpForwardEntry(TMibIpForwardRow* pRoute) {
  CreateCalls.push_back(*pRoute);
  if (CreateResult != 0) return CreateResult;
  // Duplicates are not refused; a route created twice is held twice.
  Routes.push_back(*pRoute);
  return 0;
}

DWORD FakeIpHelperApi::DeleteIpForwardEntry(TMibIpForwardRow* pRoute) {
  DeleteCalls.push_back(*pRoute);
  if (DeleteResult != 0) return DeleteResult;
  // Erases the first match only, so a duplicate route needs one delete per copy.
  auto Found = std::find_if(Routes.begin(), Routes.end(),
                            [&](const TMibIpForwardRow& R) { return SameRoute(R, *pRoute); });
  if (Found == Routes.end()) return ERROR_NOT_FOUND;
  Routes.erase(Found);
  return 0;
}
