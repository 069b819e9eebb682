#include "settings/DialnestRegEdit.h"

#include <vector>

namespace {

// The path as the registry calls take it: relative to the root.
const char* RelativeKeyPath() { return SettingsKeyPath + 1; }

TProtectionFailureReport& ProtectionFailureReport() {
  static TProtectionFailureReport Report;
  return Report;
}

void Protect(IRegistryApi& Registry, HKEY Key) {
  std::vector<BYTE> Descriptor;
  LONG Answer = Registry.BuildProtectedKeySecurity(Descriptor);
  if (Answer == ERROR_SUCCESS)
    Answer = Registry.RegSetKeySecurity(Key, DACL_SECURITY_INFORMATION, Descriptor.data());
  if (Answer != ERROR_SUCCESS && ProtectionFailureReport()) ProtectionFailureReport()(Answer);
}

// Creates the key when missing (closing that handle at once), then opens it
// with full access and, when it was new or is to be written, protects it.
// Null when creating or opening fails.
HKEY OpenSettingsKey(IRegistryApi& Registry, bool ForWriting) {
  HKEY Created = nullptr;
  DWORD Disposition = 0;
  if (Registry.RegCreateKeyExA(SettingsRoot, RelativeKeyPath(), 0, nullptr,
                               REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &Created,
                               &Disposition) != ERROR_SUCCESS)
    return nullptr;
  Registry.RegCloseKey(Created);
  HKEY Key = nullptr;
  if (Registry.RegOpenKeyExA(SettingsRoot, RelativeKeyPath(), 0, KEY_ALL_ACCESS, &Key) !=
      ERROR_SUCCESS)
    return nullptr;
  if (ForWriting || Disposition == REG_CREATED_NEW_KEY) Protect(Registry, Key);
  return Key;
}

std::string ReadValue(IRegistryApi& Registry, const std::string& ValueName,
                      const std::string& Default) {
  std::string Result = Default;
  HKEY Key = OpenSettingsKey(Registry, false);
  if (!Key) return Result;
  DWORD Size = 0;
  if (Registry.RegQueryValueExA(Key, ValueName.c_str(), nullptr, nullptr, nullptr, &Size) !=
          ERROR_SUCCESS ||
      Size == 0) {
    Result.clear();
  } else {
    std::vector<BYTE> Data(Size);
    DWORD Type = REG_NONE;
    if (Registry.RegQueryValueExA(Key, ValueName.c_str(), nullptr, &Type, Data.data(), &Size) ==
            ERROR_SUCCESS &&
        (Type == REG_SZ || Type == REG_EXPAND_SZ)) {
      // A string stored without its NUL is taken whole.
      Data.resize(Size);
      std::string Text(Data.begin(), Data.end());
      Result = Text.substr(0, Text.find('\0'));
    }
  }
  Registry.RegCloseKey(Key);
  return Result;
}

bool WriteValue(IRegistryApi& Registry, const std::string& ValueName, const std::string& Text) {
  HKEY Key = OpenSettingsKey(Registry, true);
  if (!Key) return false;
  // c_str() ends in the NUL that the data size counts.
  LONG Answer = Registry.RegSetValueExA(Key, ValueName.c_str(), 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(Text.c_str()),
                                        static_cast<DWORD>(Text.size() + 1));
  Registry.RegCloseKey(Key);
  return Answer == ERROR_SUCCESS;
}

}  // namespace

void SetProtectionFailureReport(TProtectionFailureReport Report) {
  ProtectionFailureReport() = std::move(Report);
}

std::string ReadIP(IRegistryApi& Registry) { return ReadValue(Registry, "IP", ""); }
bool WriteIP(IRegistryApi& Registry, const std::string& Text) {
  return WriteValue(Registry, "IP", Text);
}

std::string ReadUserName(IRegistryApi& Registry) { return ReadValue(Registry, "UserName", ""); }
bool WriteUserName(IRegistryApi& Registry, const std::string& Text) {
  return WriteValue(Registry, "UserName", Text);
}

std::string ReadPassword(IRegistryApi& Registry) { return ReadValue(Registry, "Password", ""); }
bool WritePassword(IRegistryApi& Registry, const std::string& Text) {
  return WriteValue(Registry, "Password", Text);
}

std::string ReadFlag(IRegistryApi& Registry) { return ReadValue(Registry, "Flag", "0"); }
bool WriteFlag(IRegistryApi& Registry, const std::string& Text) {
  return WriteValue(Registry, "Flag", Text);
}

std::string ReadSetting(IRegistryApi& Registry, const std::string& ValueName) {
  return ReadValue(Registry, ValueName, "");
}
bool WriteSetting(IRegistryApi& Registry, const std::string& ValueName, const std::string& Text) {
  return WriteValue(Registry, ValueName, Text);
}
