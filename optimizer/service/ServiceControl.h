// The service control manager as the optimizer reaches it: the advapi32
// service functions it uses, with their Win32 arguments and results, plus
// GetLastError and Sleep. The Windows build binds this to the system
// (SystemServiceControl.h); tests bind it to the in-memory manager of
// testing/FakeServiceControl.h.
#pragma once

#include "common/WinTypes.h"

#include <cstddef>
#include <cstdint>

#ifndef _WIN32
// Puts the service manager calls behind virtual methods, so callers such as CServiceManager run
// unchanged against any implementation. Control starts at OpenSCManagerA, whose handle
// OpenServiceA needs; the service handle then goes to the query, change, start and control calls.
// A call reports failure as zero or null, and GetLastError holds the reason until a later call
// replaces it. Query results arrive in the record structs, laid over byte buffers that the caller
// owns.
struct SC_HANDLE__;
typedef SC_HANDLE__* SC_HANDLE;
typedef void* SC_LOCK;
#endif

// Service records as the manager lays them out. They are the project's own
// so that the host build has them too; SystemServiceControl.cpp checks that
// they match the platform's.
struct ServiceStatusRecord {
  DWORD dwServiceType;
  DWORD dwCurrentState;
  // A mask of SERVICE_ACCEPT_* bits: 3 means the service takes both stop and pause/continue.
  DWORD dwControlsAccepted;
  DWORD dwWin32ExitCode;
  DWORD dwServiceSpecificExitCode;
  DWORD dwCheckPoint;
  DWORD dwWaitHint;
};

// The names point into the buffer that received the enumeration, so they die with it;
// EntryFromRecord copies them out. Their text also takes up buffer space, so the entry count must
// come from the call, not from the buffer size.
struct EnumServiceStatusRecord {
  LPSTR lpServiceName;
  LPSTR lpDisplayName;
  ServiceStatusRecord ServiceStatus;
};

// A fixed head whose strings follow in the same buffer, so sizeof is not enough room for a query.
struct ServiceConfigRecord {
  DWORD dwServiceType;
  DWORD dwStartType;
  DWORD dwErrorControl;
  LPSTR lpBinaryPathName;
  LPSTR lpLoadOrderGroup;
  DWORD dwTagId;
  // The list ends with an empty name, so one string copy stops after the first.
  LPSTR lpDependencies;
  LPSTR lpServiceStartName;
  LPSTR lpDisplayName;
};

struct ServiceDescriptionRecord {
  LPSTR lpDescription;
};

// Seven 4-byte fields and no pointers, so the size holds in 64-bit code too.
static_assert(sizeof(ServiceStatusRecord) == 28, "SERVICE_STATUS is 28 bytes");
// The 32-bit programs walk enumeration results in steps of 36 bytes.
static_assert(sizeof(void*) != 4 || sizeof(EnumServiceStatusRecord) == 36,
              "ENUM_SERVICE_STATUSA is 36 bytes in 32-bit code");
// Nine 4-byte fields make 36. With 8-byte pointers the first operand is true and the size goes
// unchecked.
static_assert(sizeof(void*) != 4 || sizeof(ServiceConfigRecord) == 36,
              "QUERY_SERVICE_CONFIGA is 36 bytes in 32-bit code");
static_assert(offsetof(EnumServiceStatusRecord, ServiceStatus) == 2 * sizeof(void*),
              "the status follows the two names");

class IServiceControl {
 public:
  virtual ~IServiceControl() = default;

  virtual SC_HANDLE OpenSCManagerA(LPCSTR lpMachineName, LPCSTR lpDatabaseName,
                                   DWORD dwDesiredAccess) = 0;
  // The access asked for here decides which later calls on the handle succeed: QueryServiceStatus,
  // for instance, needs SERVICE_QUERY_STATUS.
  virtual SC_HANDLE OpenServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName,
                                 DWORD dwDesiredAccess) = 0;
  virtual BOOL CloseServiceHandle(SC_HANDLE hSCObject) = 0;
  virtual BOOL QueryServiceStatus(SC_HANDLE hService, ServiceStatusRecord* lpServiceStatus) = 0;
  // When the buffer is too small this fails with ERROR_INSUFFICIENT_BUFFER and puts the required
  // size in pcbBytesNeeded, which QueryGrowing uses to reallocate.
  virtual BOOL QueryServiceConfigA(SC_HANDLE hService, ServiceConfigRecord* lpServiceConfig,
                                   DWORD cbBufSize, LPDWORD pcbBytesNeeded) = 0;
  virtual BOOL QueryServiceConfig2A(SC_HANDLE hService, DWORD dwInfoLevel, LPBYTE lpBuffer,
                                    DWORD cbBufSize, LPDWORD pcbBytesNeeded) = 0;
  // lpResumeHandle is read as well as written: it must be 0 to start from the first service, hence
  // the reset after a sizing call.
  virtual BOOL EnumServicesStatusA(SC_HANDLE hSCManager, DWORD dwServiceType,
                                   DWORD dwServiceState, EnumServiceStatusRecord* lpServices,
                                   DWORD cbBufSize, LPDWORD pcbBytesNeeded,
                                   LPDWORD lpServicesReturned, LPDWORD lpResumeHandle) = 0;
  // There is no resume handle, so a short buffer means asking for the whole list again.
  virtual BOOL EnumDependentServicesA(SC_HANDLE hService, DWORD dwServiceState,
                                      EnumServiceStatusRecord* lpServices, DWORD cbBufSize,
                                      LPDWORD pcbBytesNeeded, LPDWORD lpServicesReturned) = 0;
  // A lock obtained here must be released on each path, as SetStartType does even when the change
  // fails.
  virtual SC_LOCK LockServiceDatabase(SC_HANDLE hSCManager) = 0;
  // SERVICE_NO_CHANGE and null strings leave a setting as it is, which lets SetStartType alter one
  // value.
  virtual BOOL ChangeServiceConfigA(SC_HANDLE hService, DWORD dwServiceType, DWORD dwStartType,
                                    DWORD dwErrorControl, LPCSTR lpBinaryPathName,
                                    LPCSTR lpLoadOrderGroup, LPDWORD lpdwTagId,
                                    LPCSTR lpDependencies, LPCSTR lpServiceStartName,
                                    LPCSTR lpPassword, LPCSTR lpDisplayName) = 0;
  virtual BOOL UnlockServiceDatabase(SC_LOCK ScLock) = 0;
  virtual BOOL StartServiceA(SC_HANDLE hService, DWORD dwNumServiceArgs,
                             LPCSTR* lpServiceArgVectors) = 0;
  // Success means the control was delivered; a stopping service may still be in
  // SERVICE_STOP_PENDING.
  virtual BOOL ControlService(SC_HANDLE hService, DWORD dwControl,
                              ServiceStatusRecord* lpServiceStatus) = 0;
  // Only marks the service: it disappears once it has stopped and its open handles are closed.
  virtual BOOL DeleteService(SC_HANDLE hService) = 0;
  virtual DWORD GetLastError() = 0;
  virtual void Sleep(DWORD dwMilliseconds) = 0;
};

// Constants of the service functions, for the host build. Windows gets them
// from its own headers.
#ifndef _WIN32
#define GENERIC_READ 0x80000000u
#define DELETE 0x00010000u
#define READ_CONTROL 0x00020000u

#define SC_MANAGER_CONNECT 0x0001
#define SC_MANAGER_CREATE_SERVICE 0x0002
#define SC_MANAGER_ENUMERATE_SERVICE 0x0004
#define SC_MANAGER_LOCK 0x0008
#define SC_MANAGER_ALL_ACCESS 0xF003F

#define SERVICE_QUERY_CONFIG 0x0001
#define SERVICE_CHANGE_CONFIG 0x0002
#define SERVICE_QUERY_STATUS 0x0004
#define SERVICE_ENUMERATE_DEPENDENTS 0x0008
#define SERVICE_START 0x0010
#define SERVICE_STOP 0x0020
#define SERVICE_PAUSE_CONTINUE 0x0040
#define SERVICE_INTERROGATE 0x0080
#define SERVICE_USER_DEFINED_CONTROL 0x0100
// 0xF0000 joined with the nine rights above, which add up to 0x1FF.
#define SERVICE_ALL_ACCESS 0xF01FF

#define SERVICE_KERNEL_DRIVER 0x01
#define SERVICE_FILE_SYSTEM_DRIVER 0x02
#define SERVICE_RECOGNIZER_DRIVER 0x08
// The three driver bits together: 0x01 | 0x02 | 0x08 = 0x0B.
#define SERVICE_DRIVER 0x0B
#define SERVICE_WIN32_OWN_PROCESS 0x10
#define SERVICE_WIN32_SHARE_PROCESS 0x20
#define SERVICE_WIN32 0x30

#define SERVICE_ACTIVE 1
#define SERVICE_INACTIVE 2
#define SERVICE_STATE_ALL 3

// States are consecutive numbers, not bits, so compare them for equality.
#define SERVICE_STOPPED 1
#define SERVICE_START_PENDING 2
#define SERVICE_STOP_PENDING 3
#define SERVICE_RUNNING 4
#define SERVICE_CONTINUE_PENDING 5
#define SERVICE_PAUSE_PENDING 6
#define SERVICE_PAUSED 7

#define SERVICE_ACCEPT_STOP 1
#define SERVICE_ACCEPT_PAUSE_CONTINUE 2

#define SERVICE_CONTROL_STOP 1
#define SERVICE_CONTROL_PAUSE 2
#define SERVICE_CONTROL_CONTINUE 3
#define SERVICE_CONTROL_INTERROGATE 4

// Zero is a real start type and cannot stand for "unset".
#define SERVICE_BOOT_START 0
#define SERVICE_SYSTEM_START 1
#define SERVICE_AUTO_START 2
#define SERVICE_DEMAND_START 3
#define SERVICE_DISABLED 4

#define SERVICE_ERROR_IGNORE 0
#define SERVICE_ERROR_NORMAL 1
#define SERVICE_NO_CHANGE 0xFFFFFFFFu
#define SERVICE_CONFIG_DESCRIPTION 1

#define ERROR_INVALID_LEVEL 124
#define ERROR_DEPENDENT_SERVICES_RUNNING 1051
#define ERROR_INVALID_SERVICE_CONTROL 1052
#define ERROR_SERVICE_REQUEST_TIMEOUT 1053
#define ERROR_SERVICE_ALREADY_RUNNING 1056
// kFailureTable has no row for this code, so RowOf falls back to kOtherCode and the one-service
// message shows 1055.
#define ERROR_SERVICE_DATABASE_LOCKED 1055
#define ERROR_SERVICE_DISABLED 1058
#define ERROR_SERVICE_DOES_NOT_EXIST 1060
#define ERROR_SERVICE_CANNOT_ACCEPT_CTRL 1061
#define ERROR_SERVICE_NOT_ACTIVE 1062
#define ERROR_SERVICE_DEPENDENCY_FAIL 1068
#define ERROR_INVALID_SERVICE_LOCK 1071
#define ERROR_SERVICE_MARKED_FOR_DELETE 1072
#define ERROR_SERVICE_EXISTS 1073
#define ERROR_SERVICE_DEPENDENCY_DELETED 1075
#define ERROR_SHUTDOWN_IN_PROGRESS 1115
#endif
