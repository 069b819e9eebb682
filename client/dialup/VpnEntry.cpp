/*
 * Fills a VPN phone-book record from the server address and system name, then stores it under the
 * entry name through the RAS binding.
 */
#include "dialup/VpnEntry.h"

#include <cstring>

namespace {

// The low three flags add up to 0x19 and the other five to 0x3E00, giving the 0x3E19 asserted
// below.
const DWORD VpnEntryOptions = RASEO_UseCountryAndAreaCodes | RASEO_IpHeaderCompression |
                              RASEO_RemoteDefaultGateway | RASEO_SwCompression | RASEO_RequireEncryptedPw |
                              RASEO_RequireMsEncryptedPw | RASEO_RequireDataEncryption | RASEO_NetworkLogon;
static_assert(VpnEntryOptions == 0x3E19, "entry options");

}  // namespace

// The comparison is exact and case-sensitive, so a name with a suffix such as a service pack gets
// the adapter name.
const char* VpnDeviceName(const std::string& OSName) {
  if (OSName == "Microsoft Windows XP" || OSName == "Microsoft Windows 2000" ||
      OSName == "Microsoft Windows Server 2003")
    return "RAS VPN Line 0";
  return "Microsoft VPN Adapter";
}

TRasEntry BuildVpnEntry(const std::string& ServerAddress, const std::string& OSName) {
  TRasEntry entry;
  // Clears padding and every field not set below, so no stack bytes reach RAS.
  std::memset(&entry, 0, sizeof entry);
  entry.dwSize = sizeof entry;
  entry.dwfOptions = VpnEntryOptions;
  entry.dwCountryID = 86;
  entry.dwCountryCode = 21;
  SetFieldText(entry.szLocalPhoneNumber, ServerAddress.data(), ServerAddress.size());
  entry.dwfNetProtocols = RASNP_NetBEUI | RASNP_Ipx | RASNP_Ip;
  entry.dwFramingProtocol = RASFP_Ppp;
  SetFieldText(entry.szDeviceType, "vpn", 3);
  const char* device = VpnDeviceName(OSName);
  SetFieldText(entry.szDeviceName, device, std::strlen(device));
  return entry;
}

bool CreateVpnEntry(TRasLibrary& Ras, const std::string& EntryName, const std::string& ServerAddress,
                    const std::string& OSName, const TShowMessage& ShowMessage) {
  TRasEntry entry = BuildVpnEntry(ServerAddress, OSName);
  // Only a nonzero return code leads to the message; a function that cannot be bound raises
  // Exception, which passes through to the caller.
  DWORD result = Ras.RasSetEntryProperties(nullptr, EntryName.c_str(), &entry, sizeof entry, nullptr, 0);
  if (result == 0) return true;
  if (ShowMessage) ShowMessage("建立VPN适配器出错", "错误提示");
  return false;
}
