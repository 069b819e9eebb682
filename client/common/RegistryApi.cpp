/*
 * Passes registry calls straight to the Win32 functions of the same names, with arguments and
 * result codes unchanged, so callers can work through the interface and have another
 * implementation put in its place. Only BuildProtectedKeySecurity does work of its own: it
 * assembles a security descriptor in memory, whose bytes have the self-relative form that
 * RegSetKeySecurity accepts. SystemRegistry hands out the one shared instance. All of it is
 * compiled on Windows only.
 */
#include "common/RegistryApi.h"

#ifdef _WIN32

LONG Win32RegistryApi::RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions,
                                     REGSAM samDesired, PHKEY phkResult) {
  // The leading :: selects the Win32 function. Without it the name would find this member, which
  // would call itself without end; the same holds for the other forwarding methods.
  return ::RegOpenKeyExA(hKey, lpSubKey, ulOptions, samDesired, phkResult);
}

LONG Win32RegistryApi::RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass,
                                       DWORD dwOptions, REGSAM samDesired,
                                       LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                       PHKEY phkResult, LPDWORD lpdwDisposition) {
  return ::RegCreateKeyExA(hKey, lpSubKey, Reserved, lpClass, dwOptions, samDesired,
                           lpSecurityAttributes, phkResult, lpdwDisposition);
}

LONG Win32RegistryApi::RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved,
                                        LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  return ::RegQueryValueExA(hKey, lpValueName, lpReserved, lpType, lpData, lpcbData);
}

LONG Win32RegistryApi::RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                                      const BYTE* lpData, DWORD cbData) {
  return ::RegSetValueExA(hKey, lpValueName, Reserved, dwType, lpData, cbData);
}

LONG Win32RegistryApi::RegCloseKey(HKEY hKey) { return ::RegCloseKey(hKey); }

LONG Win32RegistryApi::RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                                     LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                                     PFILETIME lpftLastWriteTime) {
  return ::RegEnumKeyExA(hKey, dwIndex, lpName, lpcchName, lpReserved, lpClass, lpcchClass,
                         lpftLastWriteTime);
}

LONG Win32RegistryApi::RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass,
                                        LPDWORD lpReserved, LPDWORD lpcSubKeys,
                                        LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                        LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                        LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                        PFILETIME lpftLastWriteTime) {
  return ::RegQueryInfoKeyA(hKey, lpClass, lpcchClass, lpReserved, lpcSubKeys, lpcbMaxSubKeyLen,
                            lpcbMaxClassLen, lpcValues, lpcbMaxValueNameLen, lpcbMaxValueLen,
                            lpcbSecurityDescriptor, lpftLastWriteTime);
}

LONG Win32RegistryApi::RegGetKeySecurity(HKEY hKey, SECURITY_INFORMATION SecurityInformation,
                                         PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                         LPDWORD lpcbSecurityDescriptor) {
  return ::RegGetKeySecurity(hKey, SecurityInformation, pSecurityDescriptor, lpcbSecurityDescriptor);
}

LONG Win32RegistryApi::RegSetKeySecurity(HKEY hKey, SECURITY_INFORMATION SecurityInformation,
                                         PSECURITY_DESCRIPTOR pSecurityDescriptor) {
  return ::RegSetKeySecurity(hKey, SecurityInformation, pSecurityDescriptor);
}

namespace {

// A well-known group of the NT authority: SYSTEM (S-1-5-18), or a group
// of the built-in domain such as Administrators (S-1-5-32-544).
class TNtSid {
public:
  // Count tells how many of the two numbers belong to the SID: 1 takes First alone, as for
  // S-1-5-18, and 2 takes both, as for S-1-5-32-544. A failed allocation leaves a null SID, which
  // the user of Get must check.
  TNtSid(DWORD First, DWORD Second, BYTE Count) {
    SID_IDENTIFIER_AUTHORITY NtAuthority = {SECURITY_NT_AUTHORITY};
    if (!AllocateAndInitializeSid(&NtAuthority, Count, First, Second, 0, 0, 0, 0, 0, 0, &FSid))
      FSid = nullptr;
  }
  ~TNtSid() {
    if (FSid) FreeSid(FSid);
  }
  // A copy would free the same SID a second time.
  TNtSid(const TNtSid&) = delete;
  TNtSid& operator=(const TNtSid&) = delete;
  PSID Get() const { return FSid; }

private:
  PSID FSid = nullptr;
};

}  // namespace

// Builds the list in an absolute descriptor, which only points at its parts, then flattens it into
// one block the caller can keep. Descriptor is not written before the last step, so an earlier
// failure leaves it as it was.
LONG Win32RegistryApi::BuildProtectedKeySecurity(std::vector<BYTE>& Descriptor) {
  TNtSid System(SECURITY_LOCAL_SYSTEM_RID, 0, 1);
  TNtSid Administrators(SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 2);
  if (!System.Get() || !Administrators.Get()) return static_cast<LONG>(GetLastError());
  // An allowed entry is its record less the SidStart field, plus its SID.
  DWORD AclSize = sizeof(ACL);
  // SidStart is the first DWORD of the SID itself and must not be counted twice. An entry is 12 -
  // 4 = 8 bytes plus its SID: 20 for SYSTEM (12-byte SID) and 24 for Administrators (16-byte SID).
  // With the 8-byte header the list takes 52 bytes.
  for (PSID Sid : {System.Get(), Administrators.Get()})
    AclSize += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(Sid);
  std::vector<BYTE> AclBytes(AclSize);
  PACL Acl = reinterpret_cast<PACL>(AclBytes.data());
  // Absolute refers to AclBytes without copying it, so the buffer must live until
  // MakeSelfRelativeSD has run.
  SECURITY_DESCRIPTOR Absolute;
  // The order matters: a list must be initialised before entries are added, and the descriptor
  // before the list is attached. The chain stops at the first failure, so GetLastError still
  // belongs to the call that failed.
  if (!InitializeAcl(Acl, AclSize, ACL_REVISION) ||
      !AddAccessAllowedAce(Acl, ACL_REVISION, KEY_ALL_ACCESS, System.Get()) ||
      !AddAccessAllowedAce(Acl, ACL_REVISION, KEY_ALL_ACCESS, Administrators.Get()) ||
      !InitializeSecurityDescriptor(&Absolute, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&Absolute, TRUE, Acl, FALSE) ||
      !SetSecurityDescriptorControl(&Absolute, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
    return static_cast<LONG>(GetLastError());
  DWORD Size = 0;
  // This call is expected to fail for want of a buffer and only fills in Size; a Size still 0
  // afterwards is treated as an error below.
  MakeSelfRelativeSD(&Absolute, nullptr, &Size);
  Descriptor.assign(Size, 0);
  if (Size == 0 || !MakeSelfRelativeSD(&Absolute, Descriptor.data(), &Size))
    return static_cast<LONG>(GetLastError());
  return ERROR_SUCCESS;
}

IRegistryApi& SystemRegistry() {
  // Built on the first call, and the same object for every caller after that.
  static Win32RegistryApi Registry;
  return Registry;
}

#endif
