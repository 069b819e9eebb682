// The Remote Access Service records, constants and entry-point shapes the
// dial-up engine exchanges with rasapi32.dll. They are the project's own
// definitions in the oldest layouts RAS accepts (the platform headers carry
// later, larger forms); the simulated RAS library is built from this header
// too. Do not combine with <ras.h> in one translation unit.
#pragma once

#include "common/WinTypes.h"

#include <cstddef>

#ifndef _WIN32
#define WINAPI
#define CALLBACK
#define ERROR_INVALID_DATA 13
typedef void VOID;
#endif

// RAS error codes (raserror.h numbering); Windows' own headers do not carry
// them without <raserror.h>.
#ifndef ERROR_BUFFER_TOO_SMALL
#define ERROR_BUFFER_TOO_SMALL 603
#endif
#ifndef ERROR_CANNOT_FIND_PHONEBOOK_ENTRY
#define ERROR_CANNOT_FIND_PHONEBOOK_ENTRY 623
#endif
#ifndef ERROR_INVALID_SIZE
#define ERROR_INVALID_SIZE 632
#endif
#ifndef ERROR_NO_CONNECTION
#define ERROR_NO_CONNECTION 668
#endif
#ifndef ERROR_NO_ANSWER
#define ERROR_NO_ANSWER 678
#endif
#ifndef ERROR_AUTHENTICATION_FAILURE
#define ERROR_AUTHENTICATION_FAILURE 691
#endif

// The connection handle: a handle-sized value, 32-bit on the deliverable.
typedef HANDLE THRasConn;

// Connection states reported by RAS (RASCONNSTATE).
enum : DWORD {
  RASCS_OpenPort = 0,
  RASCS_PortOpened = 1,
  RASCS_ConnectDevice = 2,
  RASCS_DeviceConnected = 3,
  RASCS_AllDevicesConnected = 4,
  RASCS_Authenticate = 5,
  RASCS_AuthNotify = 6,
  RASCS_AuthRetry = 7,
  RASCS_AuthCallback = 8,
  RASCS_AuthChangePassword = 9,
  RASCS_AuthProject = 10,
  RASCS_AuthLinkSpeed = 11,
  RASCS_AuthAck = 12,
  RASCS_ReAuthenticate = 13,
  RASCS_Authenticated = 14,
  RASCS_PrepareForCallback = 15,
  RASCS_WaitForModemReset = 16,
  RASCS_WaitForCallback = 17,
  RASCS_Projected = 18,
  RASCS_StartAuthentication = 19,
  RASCS_CallbackComplete = 20,
  RASCS_LogonNetwork = 21,
  RASCS_Interactive = 0x1000,
  RASCS_RetryAuthentication = 0x1001,
  RASCS_CallbackSetByCaller = 0x1002,
  RASCS_PasswordExpired = 0x1003,
  RASCS_Connected = 0x2000,
  RASCS_Disconnected = 0x2001,
};

// Message number RAS hands to a type-0 notifier.
const UINT WM_RASDIALEVENT = 0xCCCD;

// Entry options and protocols used for the VPN entry.
const DWORD RASEO_UseCountryAndAreaCodes = 0x00000001;
const DWORD RASEO_IpHeaderCompression = 0x00000008;
const DWORD RASEO_RemoteDefaultGateway = 0x00000010;
const DWORD RASEO_SwCompression = 0x00000200;
const DWORD RASEO_RequireEncryptedPw = 0x00000400;
const DWORD RASEO_RequireMsEncryptedPw = 0x00000800;
const DWORD RASEO_RequireDataEncryption = 0x00001000;
const DWORD RASEO_NetworkLogon = 0x00002000;
const DWORD RASNP_NetBEUI = 0x00000001;
const DWORD RASNP_Ipx = 0x00000002;
const DWORD RASNP_Ip = 0x00000004;
const DWORD RASFP_Ppp = 0x00000001;

#pragma pack(push, 4)

// Dial parameters, the form without sub-entry and callback-identifier fields.
struct TRasDialParams {
  DWORD dwSize;
  CHAR szEntryName[257];
  CHAR szPhoneNumber[129];
  CHAR szCallbackNumber[129];
  CHAR szUserName[257];
  CHAR szPassword[257];
  CHAR szDomain[16];
};

// A phone-book entry, the form that ends with dwReserved2.
struct TRasIpAddr {
  BYTE a, b, c, d;
};

struct TRasEntry {
  DWORD dwSize;
  DWORD dwfOptions;
  DWORD dwCountryID;
  DWORD dwCountryCode;
  CHAR szAreaCode[11];
  CHAR szLocalPhoneNumber[129];
  DWORD dwAlternateOffset;
  TRasIpAddr ipaddr;
  TRasIpAddr ipaddrDns;
  TRasIpAddr ipaddrDnsAlt;
  TRasIpAddr ipaddrWins;
  TRasIpAddr ipaddrWinsAlt;
  DWORD dwFrameSize;
  DWORD dwfNetProtocols;
  DWORD dwFramingProtocol;
  CHAR szScript[260];
  CHAR szAutodialDll[260];
  CHAR szAutodialFunc[260];
  CHAR szDeviceType[17];
  CHAR szDeviceName[129];
  CHAR szX25PadType[33];
  CHAR szX25Address[201];
  CHAR szX25Facilities[201];
  CHAR szX25UserData[201];
  DWORD dwChannels;
  DWORD dwReserved1;
  DWORD dwReserved2;
};

struct TRasConnStatus {
  DWORD dwSize;
  DWORD rasconnstate;
  DWORD dwError;
  CHAR szDeviceType[17];
  CHAR szDeviceName[129];
};

struct TRasConn {
  DWORD dwSize;
  THRasConn hrasconn;
  CHAR szEntryName[257];
  CHAR szDeviceType[17];
  CHAR szDeviceName[129];
};

// Link statistics (RAS_STATS), offered by systems that have
// RasGetConnectionStatistics.
struct TRasStats {
  DWORD dwSize;
  DWORD dwBytesXmited;
  DWORD dwBytesRcved;
  DWORD dwFramesXmited;
  DWORD dwFramesRcved;
  DWORD dwCrcErr;
  DWORD dwTimeoutErr;
  DWORD dwAlignmentErr;
  DWORD dwHardwareOverrunErr;
  DWORD dwFramingErr;
  DWORD dwBufferOverrunErr;
  DWORD dwCompressionRatioIn;
  DWORD dwCompressionRatioOut;
  DWORD dwBps;
  DWORD dwConnectDuration;
};

#pragma pack(pop)

static_assert(sizeof(TRasDialParams) == 1052, "dial parameters are 1052 bytes");
static_assert(offsetof(TRasDialParams, szEntryName) == 4, "");
static_assert(offsetof(TRasDialParams, szPhoneNumber) == 261, "");
static_assert(offsetof(TRasDialParams, szCallbackNumber) == 390, "");
static_assert(offsetof(TRasDialParams, szUserName) == 519, "");
static_assert(offsetof(TRasDialParams, szPassword) == 776, "");
static_assert(offsetof(TRasDialParams, szDomain) == 1033, "");

static_assert(sizeof(TRasEntry) == 1768, "the VPN entry is 1768 bytes");
static_assert(offsetof(TRasEntry, szAreaCode) == 16, "");
static_assert(offsetof(TRasEntry, szLocalPhoneNumber) == 27, "");
static_assert(offsetof(TRasEntry, dwAlternateOffset) == 156, "");
static_assert(offsetof(TRasEntry, ipaddr) == 160, "");
static_assert(offsetof(TRasEntry, dwFrameSize) == 180, "");
static_assert(offsetof(TRasEntry, dwfNetProtocols) == 184, "");
static_assert(offsetof(TRasEntry, dwFramingProtocol) == 188, "");
static_assert(offsetof(TRasEntry, szScript) == 192, "");
static_assert(offsetof(TRasEntry, szDeviceType) == 972, "");
static_assert(offsetof(TRasEntry, szDeviceName) == 989, "");
static_assert(offsetof(TRasEntry, szX25PadType) == 1118, "");
static_assert(offsetof(TRasEntry, dwChannels) == 1756, "");
static_assert(offsetof(TRasEntry, dwReserved2) == 1764, "");

static_assert(sizeof(TRasConnStatus) == 160, "connection status is 160 bytes");
static_assert(sizeof(TRasStats) == 60, "");

// The connection record holds a handle: its 412-byte layout is the 32-bit one.
#if !defined(_WIN64) && !defined(__LP64__)
static_assert(sizeof(TRasConn) == 412, "connection record is 412 bytes");
static_assert(offsetof(TRasConn, szEntryName) == 8, "");
#endif

const DWORD RasConnArrayLength = 10;

// Entry points, in the shapes the call-through operations bind to.
typedef VOID(WINAPI* TRasDialFunc)(UINT unMsg, DWORD rasconnstate, DWORD dwError);

typedef DWORD(WINAPI* TRasDeleteEntryProc)(LPCSTR lpszPhonebook, LPCSTR lpszEntry);
typedef DWORD(WINAPI* TRasSetEntryPropertiesProc)(LPCSTR lpszPhonebook, LPCSTR lpszEntry, TRasEntry* lpRasEntry,
                                                  DWORD dwEntryInfoSize, LPBYTE lpbDeviceInfo,
                                                  DWORD dwDeviceInfoSize);
typedef DWORD(WINAPI* TRasDialProc)(LPVOID lpRasDialExtensions, LPCSTR lpszPhonebook,
                                    TRasDialParams* lpRasDialParams, DWORD dwNotifierType, LPVOID lpvNotifier,
                                    THRasConn* lphRasConn);
typedef DWORD(WINAPI* TRasEnumConnectionsProc)(TRasConn* lprasconn, LPDWORD lpcb, LPDWORD lpcConnections);
typedef DWORD(WINAPI* TRasGetConnectStatusProc)(THRasConn hrasconn, TRasConnStatus* lprasconnstatus);
typedef DWORD(WINAPI* TRasGetErrorStringProc)(UINT uErrorValue, LPSTR lpszErrorString, DWORD cBufSize);
typedef DWORD(WINAPI* TRasHangUpProc)(THRasConn hrasconn);
typedef DWORD(WINAPI* TRasSetEntryDialParamsProc)(LPCSTR lpszPhonebook, TRasDialParams* lprasdialparams,
                                                  BOOL fRemovePassword);
typedef DWORD(WINAPI* TRasGetEntryDialParamsProc)(LPCSTR lpszPhonebook, TRasDialParams* lprasdialparams,
                                                  BOOL* lpfPassword);
typedef DWORD(WINAPI* TRasGetConnectionStatisticsProc)(THRasConn hRasConn, TRasStats* lpStatistics);

// Copies a text into a fixed text field, cut to leave room for the NUL; the
// rest of the field is zeroed.
template <size_t N>
inline void SetFieldText(CHAR (&field)[N], const char* text, size_t length) {
  size_t n = length < N - 1 ? length : N - 1;
  for (size_t i = 0; i < N; ++i) field[i] = i < n ? text[i] : '\0';
}

// The text of a field, up to its first NUL or its end.
template <size_t N>
inline size_t FieldTextLength(const CHAR (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return n;
}
