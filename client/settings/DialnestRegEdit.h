// The client's settings: string values of one key under HKEY_LOCAL_MACHINE.
// Every operation opens the key (creating it when missing), reads or writes
// one value and closes it again. Nothing here ever throws: a read that
// cannot reach its value yields its default ("", or "0" from ReadFlag when
// the key itself cannot be created or opened), a write that fails yields false.
#pragma once

#include <string>

#include "common/RegistryApi.h"

inline const HKEY SettingsRoot = HKEY_LOCAL_MACHINE;
inline const char SettingsKeyPath[] = "\\SOFTWARE\\Mirvok\\Dialnest";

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
