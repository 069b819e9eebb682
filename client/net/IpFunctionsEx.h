// Thin wrappers over the four IP Helper calls the client makes: the adapter
// list and the routing table read into blocks, one route row created or
// deleted. Every failure is raised as EIpHlpError naming the function (or,
// for codes without a text of their own, as EOSError).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "common/WinTypes.h"
#include "base/Exception.h"

#ifndef ERROR_BUFFER_OVERFLOW
#define ERROR_BUFFER_OVERFLOW 111
#endif
#ifndef MIB_IF_TYPE_PPP
#define MIB_IF_TYPE_PPP 23
#endif

// One routing-table row. Addresses are in network byte order: the first
// octet of the dotted form is the lowest byte of the DWORD.
struct TMibIpForwardRow {
  DWORD dwForwardDest;
  DWORD dwForwardMask;
  DWORD dwForwardPolicy;
  DWORD dwForwardNextHop;
  DWORD dwForwardIfIndex;
  DWORD dwForwardType;
  DWORD dwForwardProto;
  DWORD dwForwardAge;
  DWORD dwForwardNextHopAS;
  DWORD dwForwardMetric1;
  DWORD dwForwardMetric2;
  DWORD dwForwardMetric3;
  DWORD dwForwardMetric4;
  DWORD dwForwardMetric5;
};
static_assert(sizeof(TMibIpForwardRow) == 56, "route row is 56 bytes");
static_assert(offsetof(TMibIpForwardRow, dwForwardNextHop) == 12, "route row layout");
static_assert(offsetof(TMibIpForwardRow, dwForwardIfIndex) == 16, "route row layout");
static_assert(offsetof(TMibIpForwardRow, dwForwardProto) == 24, "route row layout");
static_assert(offsetof(TMibIpForwardRow, dwForwardMetric1) == 36, "route row layout");

// The row count followed by that many rows.
struct TMibIpForwardTable {
  DWORD dwNumEntries;
  TMibIpForwardRow table[1];
};
static_assert(offsetof(TMibIpForwardTable, table) == 4, "route table layout");

struct TIpAddrString {
  TIpAddrString* Next;
  char IpAddress[16];
  char IpMask[16];
  DWORD Context;
};

// One node of the adapter list. The lease times are the run time's time_t
// of the system's own library: 32-bit on 32-bit Windows.
struct TIpAdapterInfo {
  TIpAdapterInfo* Next;
  DWORD ComboIndex;
  char AdapterName[260];
  char Description[132];
  UINT AddressLength;
  BYTE Address[8];
  DWORD Index;
  UINT Type;
  UINT DhcpEnabled;
  TIpAddrString* CurrentIpAddress;
  TIpAddrString IpAddressList;
  TIpAddrString GatewayList;
  TIpAddrString DhcpServer;
  BOOL HaveWins;
  TIpAddrString PrimaryWinsServer;
  TIpAddrString SecondaryWinsServer;
#ifdef _WIN64
  long long LeaseObtained;
  long long LeaseExpires;
#else
  int32_t LeaseObtained;
  int32_t LeaseExpires;
#endif
};
#ifndef _WIN64
#ifdef _WIN32
static_assert(sizeof(TIpAddrString) == 40, "address string record is 40 bytes");
static_assert(offsetof(TIpAdapterInfo, AdapterName) == 8, "adapter record layout");
static_assert(offsetof(TIpAdapterInfo, Index) == 412, "adapter record layout");
static_assert(offsetof(TIpAdapterInfo, Type) == 416, "adapter record layout");
static_assert(offsetof(TIpAdapterInfo, CurrentIpAddress) == 424, "adapter record layout");
static_assert(offsetof(TIpAdapterInfo, IpAddressList) == 428, "adapter record layout");
static_assert(offsetof(TIpAdapterInfo, GatewayList) == 468, "adapter record layout");
static_assert(sizeof(TIpAdapterInfo) == 640, "adapter record is 640 bytes");
#endif
#endif

// The IP Helper calls in their Win32 shape. Each answers its error code
// itself; none sets the thread's last-error value.
class IIpHelperApi {
public:
  virtual ~IIpHelperApi() = default;
  virtual DWORD GetAdaptersInfo(TIpAdapterInfo* pAdapterInfo, ULONG* pOutBufLen) = 0;
  virtual DWORD GetIpForwardTable(TMibIpForwardTable* pIpForwardTable, ULONG* pdwSize,
                                  BOOL bOrder) = 0;
  virtual DWORD CreateIpForwardEntry(TMibIpForwardRow* pRoute) = 0;
  virtual DWORD DeleteIpForwardEntry(TMibIpForwardRow* pRoute) = 0;
};

#ifdef _WIN32
// Straight calls into iphlpapi.
class Win32IpHelperApi : public IIpHelperApi {
public:
  DWORD GetAdaptersInfo(TIpAdapterInfo* pAdapterInfo, ULONG* pOutBufLen) override;
  DWORD GetIpForwardTable(TMibIpForwardTable* pIpForwardTable, ULONG* pdwSize,
                          BOOL bOrder) override;
  DWORD CreateIpForwardEntry(TMibIpForwardRow* pRoute) override;
  DWORD DeleteIpForwardEntry(TMibIpForwardRow* pRoute) override;
};

IIpHelperApi& SystemIpHelper();
#endif

class EIpHlpError : public Exception {
public:
  using Exception::Exception;
};

// A block the platform filled; moving it keeps the links inside it valid,
// so it is never copied. Empty when there was nothing to read.
class TIpHlpBlock {
public:
  TIpHlpBlock() = default;
  TIpHlpBlock(std::unique_ptr<BYTE[]> Data, ULONG Size) : data_(std::move(Data)), size_(Size) {}
  bool Empty() const { return !data_; }
  ULONG Size() const { return size_; }
  BYTE* Data() const { return data_.get(); }
  // The first adapter of a ReadAdaptersInfo block, or nullptr.
  const TIpAdapterInfo* Adapters() const {
    return reinterpret_cast<const TIpAdapterInfo*>(data_.get());
  }
  // The table of a ReadIpForwardTable block, or nullptr.
  const TMibIpForwardTable* ForwardTable() const {
    return reinterpret_cast<const TMibIpForwardTable*>(data_.get());
  }

private:
  std::unique_ptr<BYTE[]> data_;
  ULONG size_ = 0;
};

TIpHlpBlock ReadAdaptersInfo(IIpHelperApi& Api);
// Order true asks the platform to sort the rows.
TIpHlpBlock ReadIpForwardTable(IIpHelperApi& Api, bool Order);
void AddIpForwardEntry(IIpHelperApi& Api, const TMibIpForwardRow& Row);
void RemoveIpForwardEntry(IIpHelperApi& Api, TMibIpForwardRow Row);

// Raises EIpHlpError for codes 50, 87 and 232, otherwise EOSError with Code
// and the system's text for it. The code is the one the function answered:
// IP Helper leaves the thread's last-error value alone, so that value would
// name whatever failed before (such as 183 from creating the hot key's atom).
[[noreturn]] void RaiseIpHlpError(const std::string& FunctionName, DWORD Code);

// The system's message for an error code, without its trailing blanks and
// full stop; "" where the platform has no text for it.
std::string SysErrorMessage(DWORD Code);
