// The client's settings: string values of one key under HKEY_LOCAL_MACHINE.
// Every operation opens the key (creating it when missing), reads or writes
// one value and closes it again. Nothing here ever throws: a read that
// cannot reach its value yields its default ("", or "0" from ReadFlag when
// the key itself cannot be created or opened), a write that fails yields false.
//
// The stored password is enciphered with a key that every copy of the
// program holds, so the key gets an access list that lets only SYSTEM and
// the Administrators group in, with no inherited entries: when a read
// creates it, and at a write when the key still has the rights it inherits
// (an older key gets it the first time it is written). A protected list of
// the key's own is kept unless it lets ordinary users read (see KeyRights.h);
// replacing such a list is handed to the readers-removed report. A list that
// cannot be set does not stop the write; it is handed to the protection
// failure report.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/RegistryApi.h"

inline const HKEY SettingsRoot = HKEY_LOCAL_MACHINE;
inline const char SettingsKeyPath[] = "\\SOFTWARE\\Mirvok\\Dialnest";

// Called with the system's code when the key's access list could not be set.
using TProtectionFailureReport = std::function<void(LONG Code)>;
void SetProtectionFailureReport(TProtectionFailureReport Report);
// Called when a list of the key's own that let ordinary users read was
// replaced.
void SetReadersRemovedReport(std::function<void()> Report);

// A value as the registry holds it.
struct TStoredValue {
  bool Present = false;  // false: no such value, or it could not be read
  DWORD Type = REG_NONE;
  std::string Data;
};

// The value ValueName of the settings key; false when the key cannot be
// created or opened.
bool ReadStoredValue(IRegistryApi& Registry, const std::string& ValueName, TStoredValue& Value);

// The text a value holds, up to its first NUL: a string (the first string of
// a multi-string) or the bytes of a binary value, which a hand edit or an
// import may have left. None for a number, another type or a missing value.
std::optional<std::string> StoredText(const TStoredValue& Value);

// An on/off setting ("Flag", "UserRouteTable"): on for the text "1", with
// blanks and line ends around it, and for the number 1.
bool StoredSwitchOn(const TStoredValue& Value);

// The reads below give the text of their value (StoredText), "" for a
// missing or empty one, and their default for a number or when the key
// cannot be reached.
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
