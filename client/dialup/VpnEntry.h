// The VPN phone-book entry the client writes before every connect.
#pragma once

#include "dialup/RasLibrary.h"

#include <functional>
#include <string>

class IVersionQuery;
class IRegistryApi;

// The client's message box: text and caption.
using TShowMessage = std::function<void(const std::string& Text, const std::string& Caption)>;

// The VPN device of the running system: "RAS VPN Line 0" on Windows 2000, XP
// and Server 2003, "Microsoft VPN Adapter" on every other system.
const char* VpnDeviceName(const std::string& OSName);

// The entry record for a server address (cut to its field if longer).
TRasEntry BuildVpnEntry(const std::string& ServerAddress, const std::string& OSName);

// Creates or replaces the entry EntryName in the default phone book. A RAS
// failure shows "建立VPN适配器出错" and gives false.
bool CreateVpnEntry(TRasLibrary& Ras, const std::string& EntryName, const std::string& ServerAddress,
                    const std::string& OSName, const TShowMessage& ShowMessage);

// The name of the running system, such as "Microsoft Windows XP".
std::string GetOSName(IVersionQuery& Version, IRegistryApi& Registry);
#ifdef _WIN32
std::string GetOSName();
#endif
