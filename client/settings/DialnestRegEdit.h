// The client's settings: string values of one key under HKEY_LOCAL_MACHINE.
// Every operation opens the key (creating it when missing), reads or writes
// one value and closes it again. Nothing here ever throws: a read that
// cannot reach its value yields its default ("", or "0" from ReadFlag when
// the key itself cannot be created or opened), a write that fails yields false.
//
// The stored password is enciphered with a key that every copy of the
// program holds, so the key gets an access list that lets only SYSTEM and
// the Administrators group in, with no inherited entries: when a read
// creates it, and at every write (an older key with the default rights gets
// it the first time it is written). A list that cannot be set does not stop
// the write; it is handed to the protection failure report.
#pragma once

#include <functional>
#include <string>

#include "common/RegistryApi.h"

inline const HKEY SettingsRoot = HKEY_LOCAL_MACHINE;
inline const char SettingsKeyPath[] = "\\SOFTWARE\\Mirvok\\Dialnest";

// Called with the system's code when the key's access list could not be set.
using TProtectionFailureReport = std::function<void(LONG Code)>;
void SetProtectionFailureReport(TProtectionFailureReport Report);

std::string ReadIP(IRegistryApi& Registry);
bool WriteIP(IRegistryApi& Registry, const std::string& Text);
std::string ReadUserName(IRegistryApi& Registry);
bool WriteUserName(IRegistryApi& Registry, const std::string& Text);
std::string ReadPassword(IRegistryApi& Registry);
bool WritePassword(IRegistryApi& Registry, const std::string& Text);
std::string ReadFlag(IRegistryApi& Registry);
bool WriteFlag(IRegistryApi& Registry, const std::string& Text);
std::string ReadSetting(IRegistryApi& Registry, const std::string& ValueName);
bool WriteSetting(IRegistryApi& Registry, const std::string& ValueName, const std::string& Text);
