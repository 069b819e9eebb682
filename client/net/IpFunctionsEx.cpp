/*
 * Reads the adapter list and the routing table and changes single routes through an IIpHelperApi,
 * turning error codes into exceptions. Both readers call the function twice, first without a
 * buffer to learn the size and then with a zeroed block of that size, which they hand to the
 * caller as a TIpHlpBlock. Each failure goes through RaiseIpHlpError, which picks the exception
 * type and text from the code.
 */
#include "net/IpFunctionsEx.h"

#include <cstdio>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <iphlpapi.h>
#endif

namespace {

const char NotSupportedText[] = "Function %s is not supported by the operating system.";
const char InvalidParameterText[] = "Function %s. Invalid parameter";
const char NoAdapterText[] = "Function %s. No adapter information exists for the local computer.";
const char OSErrorText[] = "System Error.  Code: %d.\r\n%s";
const char UnknownOSErrorText[] = "A call to an OS function failed";

std::string Format(const char* Pattern, const std::string& Name) {
  std::string Result = Pattern;
  size_t At = Result.find("%s");
  if (At != std::string::npos) Result.replace(At, 2, Name);
  return Result;
}

// At least one byte is allocated, so the block has a valid address even for size 0.
std::unique_ptr<BYTE[]> ZeroedBlock(ULONG Size) {
  std::unique_ptr<BYTE[]> Block(new BYTE[Size ? Size : 1]);
  std::memset(Block.get(), 0, Size ? Size : 1);
  return Block;
}

}  // namespace

#ifdef _WIN32

DWORD Win32IpHelperApi::GetAdaptersInfo(TIpAdapterInfo* pAdapterInfo, ULONG* pOutBufLen) {
  // The cast relies on TIpAdapterInfo having the same layout as the system's record; a change to
  // its fields breaks this call.
  return ::GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(pAdapterInfo), pOutBufLen);
}

DWORD Win32IpHelperApi::GetIpForwardTable(TMibIpForwardTable* pIpForwardTable, ULONG* pdwSize,
                                          BOOL bOrder) {
  return ::GetIpForwardTable(reinterpret_cast<PMIB_IPFORWARDTABLE>(pIpForwardTable), pdwSize,
                             bOrder);
}

DWORD Win32IpHelperApi::CreateIpForwardEntry(TMibIpForwardRow* pRoute) {
  return ::CreateIpForwardEntry(reinterpret_cast<PMIB_IPFORWARDROW>(pRoute));
}

DWORD Win32IpHelperApi::DeleteIpForwardEntry(TMibIpForwardRow* pRoute) {
  return ::DeleteIpForwardEntry(reinterpret_cast<PMIB_IPFORWARDROW>(pRoute));
}

IIpHelperApi& SystemIpHelper() {
  static Win32IpHelperApi Api;
  return Api;
}

std::string SysErrorMessage(DWORD Code) {
  char Buffer[512];
  // Inserts are ignored because no arguments are passed for placeholders such as %1 in a system
  // message.
  DWORD Length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, Code, 0, Buffer, sizeof(Buffer), nullptr);
  // The cast to unsigned keeps bytes above 127 of a localised message from comparing as negative
  // and being trimmed as blanks. A failed call gives length 0 and so an empty text.
  while (Length > 0 && (static_cast<unsigned char>(Buffer[Length - 1]) <= ' ' ||
                        Buffer[Length - 1] == '.'))
    --Length;
  return std::string(Buffer, Length);
}

#else

std::string SysErrorMessage(DWORD) { return ""; }

#endif

void RaiseIpHlpError(const std::string& FunctionName, DWORD Code) {
  switch (Code) {
    case ERROR_NOT_SUPPORTED:
      throw EIpHlpError(Format(NotSupportedText, FunctionName));
    case ERROR_INVALID_PARAMETER:
      throw EIpHlpError(Format(InvalidParameterText, FunctionName));
    case ERROR_NO_DATA:
      throw EIpHlpError(Format(NoAdapterText, FunctionName));
  }
  // Code 0 means success and has no error text to look up, so a fixed message is used.
  if (Code == 0) throw EOSError(UnknownOSErrorText, 0);
  std::string Message = SysErrorMessage(Code);
  // sizeof counts the pattern with its final NUL, and the 16 extra bytes cover the longest number,
  // the 11 characters of "-2147483648".
  std::vector<char> Text(sizeof(OSErrorText) + 16 + Message.size());
  std::snprintf(Text.data(), Text.size(), OSErrorText, static_cast<int>(Code), Message.c_str());
  throw EOSError(Text.data(), Code);
}

TIpHlpBlock ReadAdaptersInfo(IIpHelperApi& Api) {
  ULONG Size = 0;
  DWORD Answer = Api.GetAdaptersInfo(nullptr, &Size);
  TIpHlpBlock Block;
  // The sizing call is expected to answer ERROR_BUFFER_OVERFLOW with Size set. Success at this
  // point means there is nothing to read and gives an empty block; other codes, such as
  // ERROR_NO_DATA, are raised below.
  if (Answer == ERROR_BUFFER_OVERFLOW) {
    std::unique_ptr<BYTE[]> Data = ZeroedBlock(Size);
    Answer = Api.GetAdaptersInfo(reinterpret_cast<TIpAdapterInfo*>(Data.get()), &Size);
    // The adapter records link to each other by addresses inside this buffer, so ownership is
    // moved and the bytes stay where they are.
    if (Answer == 0) Block = TIpHlpBlock(std::move(Data), Size);
  }
  if (Answer != 0) RaiseIpHlpError("GetAdaptersInfo", Answer);
  return Block;
}

TIpHlpBlock ReadIpForwardTable(IIpHelperApi& Api, bool Order) {
  ULONG Size = 0;
  DWORD Answer = Api.GetIpForwardTable(nullptr, &Size, Order ? TRUE : FALSE);
  TIpHlpBlock Block;
  // Any error that comes with a size leads to the second call, whose answer replaces the first. An
  // error with Size still 0 is raised as it stands.
  if (Answer != 0 && Size > 0) {
    std::unique_ptr<BYTE[]> Data = ZeroedBlock(Size);
    Answer = Api.GetIpForwardTable(reinterpret_cast<TMibIpForwardTable*>(Data.get()), &Size,
                                   Order ? TRUE : FALSE);
    if (Answer == 0) Block = TIpHlpBlock(std::move(Data), Size);
  }
  if (Answer != 0) RaiseIpHlpError("GetIpForwardTable", Answer);
  return Block;
}

void AddIpForwardEntry(IIpHelperApi& Api, const TMibIpForwardRow& Row) {
  // The call takes a pointer to a row it may write to, so it gets a copy and the caller's row
  // stays unchanged.
  TMibIpForwardRow Copy = Row;
  DWORD Answer = Api.CreateIpForwardEntry(&Copy);
  if (Answer != 0) RaiseIpHlpError("CreateIpForwardEntry", Answer);
}

void RemoveIpForwardEntry(IIpHelperApi& Api, TMibIpForwardRow Row) {
  DWORD Answer = Api.DeleteIpForwardEntry(&Row);
  if (Answer != 0) RaiseIpHlpError("DeleteIpForwardEntry", Answer);
}
