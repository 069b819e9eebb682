/*
 * Turns a version record and one registry lookup into the system's name, edition and service pack.
 * ReadOSVersion fetches the record, picks the name by platform and version number, and fills in
 * the other two texts only for the NT family. The version query and the registry are passed in as
 * interfaces; the overload without parameters binds them to the real system.
 */
#include "net/GetOSVersion.h"

#include <cstring>

namespace {

const char HotfixQ246009Key[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009";

// The CSD text up to its first NUL, never past the field.
std::string CSDText(const VersionRecord& Info) {
  // A field filled to its last byte has no NUL, so the length is capped at the field size.
  const char* Text = Info.szCSDVersion;
  return std::string(Text, strnlen(Text, sizeof(Info.szCSDVersion)));
}

// Folds only the letters a to z, so the result does not depend on the locale.
bool EqualsIgnoringCase(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    char X = A[i], Y = B[i];
    if (X >= 'a' && X <= 'z') X = static_cast<char>(X - 'a' + 'A');
    if (Y >= 'a' && Y <= 'z') Y = static_cast<char>(Y - 'a' + 'A');
    if (X != Y) return false;
  }
  return true;
}

std::string SystemName(const VersionRecord& Info) {
  DWORD Major = Info.dwMajorVersion, Minor = Info.dwMinorVersion;
  // Windows 95 and 98 mark their later releases with a letter after a leading blank, as in " B",
  // so the letter is at index 1.
  char Second = Info.szCSDVersion[1];
  switch (Info.dwPlatformId) {
    case VER_PLATFORM_WIN32s:
      return "Microsoft Win32s";
    case VER_PLATFORM_WIN32_WINDOWS:
      if (Major == 4 && Minor == 0)
        return std::string("Microsoft Windows 95") + (Second == 'B' || Second == 'C' ? " OSR2" : "");
      if (Major == 4 && Minor == 10)
        return std::string("Microsoft Windows 98") + (Second == 'A' ? " SE" : "");
      if (Major == 4 && Minor == 90) return "Microsoft Windows Millennium Edition";
      return "";
    case VER_PLATFORM_WIN32_NT:
      if (Major == 5 && Minor == 2) return "Microsoft Windows Server 2003";
      if (Major == 5 && Minor == 1) return "Microsoft Windows XP";
      if (Major == 5 && Minor == 0) return "Microsoft Windows 2000";
      return "Microsoft Windows NT";
  }
  return "";
}

const BYTE ProductWorkstation = 1;
const BYTE ProductServer = 3;
const WORD SuiteEnterprise = 0x0002;
const WORD SuiteDatacenter = 0x0080;
const WORD SuitePersonal = 0x0200;
const WORD SuiteBlade = 0x0400;

// Needs the product type and suite mask, which only the extended record carries; ReadOSVersion
// checks the record size before calling.
std::string EditionName(const VersionRecord& Info) {
  DWORD Major = Info.dwMajorVersion, Minor = Info.dwMinorVersion;
  WORD Suite = Info.wSuiteMask;
  if (Info.wProductType == ProductWorkstation) {
    if (Major == 4) return "Workstation 4.0";
    return (Suite & SuitePersonal) ? "Home Edition" : "Professional";
  }
  if (Info.wProductType == ProductServer) {
    if (Major == 5 && Minor == 2) {
      // Datacenter is tested before Enterprise because a Datacenter system can have both bits set.
      if (Suite & SuiteDatacenter) return "Datacenter Edition";
      if (Suite & SuiteEnterprise) return "Enterprise Edition";
      if (Suite == SuiteBlade) return "Web Edition";
      return "Standard Edition";
    }
    if (Major == 5 && Minor == 0) {
      if (Suite & SuiteDatacenter) return "Datacenter Server";
      if (Suite & SuiteEnterprise) return "Advanced Server";
      return "Server";
    }
    // Other server versions are named by number: 4.0 with the enterprise bit gives "Server 4.0,
    // Enterprise Edition".
    std::string Edition = "Server " + std::to_string(Major) + "." + std::to_string(Minor);
    if (Suite & SuiteEnterprise) Edition += ", Enterprise Edition";
    return Edition;
  }
  return "";
}

// The key's existence is the whole answer; no value is read, and a key that cannot be opened
// counts as not installed.
bool HotfixQ246009Installed(IRegistryApi& Registry) {
  HKEY Key = nullptr;
  if (Registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, HotfixQ246009Key, 0, KEY_QUERY_VALUE, &Key) !=
      ERROR_SUCCESS)
    return false;
  Registry.RegCloseKey(Key);
  return true;
}

}  // namespace

DWORD PlatformIdOf(IVersionQuery& Version) {
  VersionRecord Info;
  if (!FetchVersionInfo(Version, Info)) return VER_PLATFORM_WIN32_NT;
  return Info.dwPlatformId;
}

TOSVersion ReadOSVersion(IVersionQuery& Version, IRegistryApi& Registry) {
  TOSVersion Result;
  VersionRecord Info;
  if (!FetchVersionInfo(Version, Info)) return Result;
  Result.OSName = SystemName(Info);
  if (Info.dwPlatformId != VER_PLATFORM_WIN32_NT) return Result;
  // A shorter record has no product type or suite mask, so Edition stays empty.
  if (Info.dwOSVersionInfoSize == kVersionRecordSize) Result.Edition = EditionName(Info);
  std::string ServicePack = CSDText(Info);
  // Service Pack 6a reports itself as "Service Pack 6"; only the hotfix key tells them apart. The
  // tests run in this order so that the registry is opened for that one case alone.
  if (Info.dwMajorVersion == 4 && EqualsIgnoringCase(ServicePack, "Service Pack 6") &&
      HotfixQ246009Installed(Registry))
    ServicePack = "Service Pack 6a";
  // Only the low 16 bits hold the build number. Build 1381 with the hotfix gives "Service Pack
  // 6a(Build 1381)"; without a service pack the text is just the build part.
  Result.ServicePack =
      ServicePack + "(Build " + std::to_string(Info.dwBuildNumber & 0xFFFF) + ")";
  return Result;
}

#ifdef _WIN32

IVersionQuery& SystemVersionApi() {
  static CSystemVersionQuery Api;
  return Api;
}

TOSVersion ReadOSVersion() { return ReadOSVersion(SystemVersionApi(), SystemRegistry()); }

#endif
