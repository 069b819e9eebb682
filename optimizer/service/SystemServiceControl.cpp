/*
 * Passes each call of the service control interface to the Windows function of the same name and
 * returns its result unchanged. The compile-time checks come first because several methods hand
 * the project's own records to Windows through reinterpret_cast; a record that differs in size or
 * in one of the compared offsets stops the build. The class keeps no state: handles, locks and
 * buffers stay the caller's business, and a failure's code waits in the thread's last-error slot
 * until GetLastError reads it.
 */
#include "service/SystemServiceControl.h"

#include <cstddef>

// The project's records stand for the platform's: same size, same places.
static_assert(sizeof(ServiceStatusRecord) == sizeof(SERVICE_STATUS), "SERVICE_STATUS");
// Equal size alone would not notice two DWORD fields that changed places, so the offset of a field
// further in is compared as well.
static_assert(offsetof(ServiceStatusRecord, dwControlsAccepted) ==
              offsetof(SERVICE_STATUS, dwControlsAccepted), "SERVICE_STATUS");
static_assert(sizeof(EnumServiceStatusRecord) == sizeof(ENUM_SERVICE_STATUSA),
              "ENUM_SERVICE_STATUSA");
// The status follows two name pointers, so its offset is 16 with 8-byte pointers and 8 with 4-byte
// ones.
static_assert(offsetof(EnumServiceStatusRecord, ServiceStatus) ==
              offsetof(ENUM_SERVICE_STATUSA, ServiceStatus), "ENUM_SERVICE_STATUSA");
static_assert(sizeof(ServiceConfigRecord) == sizeof(QUERY_SERVICE_CONFIGA),
              "QUERY_SERVICE_CONFIGA");
// Three DWORDs, 12 bytes, come before this pointer; a 64-bit build pads them to 16, so the check
// covers padding as well as field order.
static_assert(offsetof(ServiceConfigRecord, lpBinaryPathName) ==
              offsetof(QUERY_SERVICE_CONFIGA, lpBinaryPathName), "QUERY_SERVICE_CONFIGA");
// A DWORD tag sits between the pointers ahead of this field, a second place where padding could
// differ.
static_assert(offsetof(ServiceConfigRecord, lpDependencies) ==
              offsetof(QUERY_SERVICE_CONFIGA, lpDependencies), "QUERY_SERVICE_CONFIGA");
static_assert(offsetof(ServiceConfigRecord, lpDisplayName) ==
              offsetof(QUERY_SERVICE_CONFIGA, lpDisplayName), "QUERY_SERVICE_CONFIGA");
// No cast to this record appears below: QueryServiceConfig2A takes plain bytes, and it is whoever
// reads those bytes as a record that relies on the match.
static_assert(sizeof(ServiceDescriptionRecord) == sizeof(SERVICE_DESCRIPTIONA),
              "SERVICE_DESCRIPTIONA");

SC_HANDLE CSystemServiceControl::OpenSCManagerA(LPCSTR lpMachineName, LPCSTR lpDatabaseName,
                                                DWORD dwDesiredAccess) {
  // The leading :: picks the global Windows function. Without it the call would find this method
  // again and recurse without end; the same holds for the other methods here.
  return ::OpenSCManagerA(lpMachineName, lpDatabaseName, dwDesiredAccess);
}

SC_HANDLE CSystemServiceControl::OpenServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName,
                                              DWORD dwDesiredAccess) {
  return ::OpenServiceA(hSCManager, lpServiceName, dwDesiredAccess);
}

BOOL CSystemServiceControl::CloseServiceHandle(SC_HANDLE hSCObject) {
  return ::CloseServiceHandle(hSCObject);
}

BOOL CSystemServiceControl::QueryServiceStatus(SC_HANDLE hService,
                                               ServiceStatusRecord* lpServiceStatus) {
  return ::QueryServiceStatus(hService, reinterpret_cast<LPSERVICE_STATUS>(lpServiceStatus));
}

BOOL CSystemServiceControl::QueryServiceConfigA(SC_HANDLE hService,
                                                ServiceConfigRecord* lpServiceConfig,
                                                DWORD cbBufSize, LPDWORD pcbBytesNeeded) {
  // Windows puts the strings behind the record in the same buffer and points the record at them,
  // so cbBufSize has to cover both and the pointers die with the buffer.
  return ::QueryServiceConfigA(hService, reinterpret_cast<LPQUERY_SERVICE_CONFIGA>(lpServiceConfig),
                               cbBufSize, pcbBytesNeeded);
}

BOOL CSystemServiceControl::QueryServiceConfig2A(SC_HANDLE hService, DWORD dwInfoLevel,
                                                 LPBYTE lpBuffer, DWORD cbBufSize,
                                                 LPDWORD pcbBytesNeeded) {
  return ::QueryServiceConfig2A(hService, dwInfoLevel, lpBuffer, cbBufSize, pcbBytesNeeded);
}

BOOL CSystemServiceControl::EnumServicesStatusA(SC_HANDLE hSCManager, DWORD dwServiceType,
                                                DWORD dwServiceState,
                                                EnumServiceStatusRecord* lpServices,
                                                DWORD cbBufSize, LPDWORD pcbBytesNeeded,
                                                LPDWORD lpServicesReturned,
                                                LPDWORD lpResumeHandle) {
  // The resume handle is read as the starting place and written back as the next one, so a caller
  // that continues a listing has to pass the same variable again.
  return ::EnumServicesStatusA(hSCManager, dwServiceType, dwServiceState,
                               reinterpret_cast<LPENUM_SERVICE_STATUSA>(lpServices), cbBufSize,
                               pcbBytesNeeded, lpServicesReturned, lpResumeHandle);
}

BOOL CSystemServiceControl::EnumDependentServicesA(SC_HANDLE hService, DWORD dwServiceState,
                                                   EnumServiceStatusRecord* lpServices,
                                                   DWORD cbBufSize, LPDWORD pcbBytesNeeded,
                                                   LPDWORD lpServicesReturned) {
  return ::EnumDependentServicesA(hService, dwServiceState,
                                  reinterpret_cast<LPENUM_SERVICE_STATUSA>(lpServices),
                                  cbBufSize, pcbBytesNeeded, lpServicesReturned);
}

SC_LOCK CSystemServiceControl::LockServiceDatabase(SC_HANDLE hSCManager) {
  // Null means that no lock was taken. A lock that was given has to go back through
  // UnlockServiceDatabase, as nothing in this class releases it.
  return ::LockServiceDatabase(hSCManager);
}

BOOL CSystemServiceControl::ChangeServiceConfigA(SC_HANDLE hService, DWORD dwServiceType,
                                                 DWORD dwStartType, DWORD dwErrorControl,
                                                 LPCSTR lpBinaryPathName,
                                                 LPCSTR lpLoadOrderGroup, LPDWORD lpdwTagId,
                                                 LPCSTR lpDependencies,
                                                 LPCSTR lpServiceStartName, LPCSTR lpPassword,
                                                 LPCSTR lpDisplayName) {
  return ::ChangeServiceConfigA(hService, dwServiceType, dwStartType, dwErrorControl,
                                lpBinaryPathName, lpLoadOrderGroup, lpdwTagId, lpDependencies,
                                lpServiceStartName, lpPassword, lpDisplayName);
}

BOOL CSystemServiceControl::UnlockServiceDatabase(SC_LOCK ScLock) {
  return ::UnlockServiceDatabase(ScLock);
}

BOOL CSystemServiceControl::StartServiceA(SC_HANDLE hService, DWORD dwNumServiceArgs,
                                          LPCSTR* lpServiceArgVectors) {
  return ::StartServiceA(hService, dwNumServiceArgs, lpServiceArgVectors);
}

BOOL CSystemServiceControl::ControlService(SC_HANDLE hService, DWORD dwControl,
                                           ServiceStatusRecord* lpServiceStatus) {
  return ::ControlService(hService, dwControl,
                          reinterpret_cast<LPSERVICE_STATUS>(lpServiceStatus));
}

BOOL CSystemServiceControl::DeleteService(SC_HANDLE hService) {
  return ::DeleteService(hService);
}

// A later Windows call on the same thread may overwrite the code, so it has to be read right after
// the call that failed.
DWORD CSystemServiceControl::GetLastError() { return ::GetLastError(); }

void CSystemServiceControl::Sleep(DWORD dwMilliseconds) { ::Sleep(dwMilliseconds); }
