#include "settings/DialnestRegEdit.h"

#include "settings/KeyRights.h"

#include <algorithm>
#include <vector>

namespace {

// The path as the registry calls take it: relative to the root.
const char* RelativeKeyPath() { return SettingsKeyPath + 1; }

TProtectionFailureReport& ProtectionFailureReport() {
  static TProtectionFailureReport Report;
  return Report;
}

std::function<void()>& ReadersRemovedReport() {
  static std::function<void()> Report;
  return Report;
}

bool Protect(IRegistryApi& Registry, HKEY Key) {
  std::vector<BYTE> Descriptor;
  LONG Answer = Registry.BuildProtectedKeySecurity(Descriptor);
  if (Answer == ERROR_SUCCESS)
    Answer = Registry.RegSetKeySecurity(Key, DACL_SECURITY_INFORMATION, Descriptor.data());
  if (Answer != ERROR_SUCCESS && ProtectionFailureReport()) ProtectionFailureReport()(Answer);
  return Answer == ERROR_SUCCESS;
}

// The key's list as it is now decides; a list that cannot be read is
// replaced.
void ProtectUnlessProtected(IRegistryApi& Registry, HKEY Key) {
  TKeyRightsAction Action = TKeyRightsAction::Replace;
  DWORD Size = 0;
  if (Registry.RegGetKeySecurity(Key, DACL_SECURITY_INFORMATION, nullptr, &Size) == ERROR_INSUFFICIENT_BUFFER &&
      Size > 0) {
    std::vector<BYTE> Current(Size);
    if (Registry.RegGetKeySecurity(Key, DACL_SECURITY_INFORMATION, Current.data(), &Size) == ERROR_SUCCESS)
      Action = KeyRightsAction(Current.data(), std::min<size_t>(Size, Current.size()));
  }
  if (Action == TKeyRightsAction::Keep) return;
  if (Protect(Registry, Key) && Action == TKeyRightsAction::ReplaceAndReport && ReadersRemovedReport())
    ReadersRemovedReport()();
}

// Creates the key when missing (closing that handle at once), then opens it
// with full access; a new key is protected at once, one to be written unless
// its list already keeps ordinary users out. Null when creating or opening
// fails.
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
  if (Disposition == REG_CREATED_NEW_KEY)
    Protect(Registry, Key);
  else if (ForWriting)
    ProtectUnlessProtected(Registry, Key);
  return Key;
}

std::string ReadValue(IRegistryApi& Registry, const std::string& ValueName,
                      const std::string& Default) {
  TStoredValue Value;
  if (!ReadStoredValue(Registry, ValueName, Value)) return Default;
  if (!Value.Present || Value.Data.empty()) return std::string();
  return StoredText(Value).value_or(Default);
}

bool IsNumberType(DWORD Type) {
  return Type == REG_DWORD || Type == REG_DWORD_BIG_ENDIAN || Type == REG_QWORD;
}

// The number of a value of a number type whose data has that type's size.
std::optional<unsigned long long> StoredNumber(const TStoredValue& Value) {
  size_t Size = Value.Type == REG_QWORD ? 8 : 4;
  if (!Value.Present || !IsNumberType(Value.Type) || Value.Data.size() != Size) return std::nullopt;
  unsigned long long Number = 0;
  for (size_t I = 0; I < Size; ++I) {
    size_t Byte = Value.Type == REG_DWORD_BIG_ENDIAN ? I : Size - 1 - I;
    Number = (Number << 8) | static_cast<unsigned char>(Value.Data[Byte]);
  }
  return Number;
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

bool ReadStoredValue(IRegistryApi& Registry, const std::string& ValueName, TStoredValue& Value) {
  Value = TStoredValue();
  HKEY Key = OpenSettingsKey(Registry, false);
  if (!Key) return false;
  DWORD Size = 0;
  if (Registry.RegQueryValueExA(Key, ValueName.c_str(), nullptr, nullptr, nullptr, &Size) == ERROR_SUCCESS) {
    std::vector<BYTE> Data(Size);
    DWORD Type = REG_NONE;
    // The value may have grown since its size was asked: then it is taken
    // as missing, like any value that cannot be read.
    if (Registry.RegQueryValueExA(Key, ValueName.c_str(), nullptr, &Type, Data.data(), &Size) == ERROR_SUCCESS) {
      Value.Present = true;
      Value.Type = Type;
      Value.Data.assign(Data.begin(), Data.begin() + std::min<size_t>(Size, Data.size()));
    }
  }
  Registry.RegCloseKey(Key);
  return true;
}

std::optional<std::string> StoredText(const TStoredValue& Value) {
  if (!Value.Present || IsNumberType(Value.Type)) return std::nullopt;
  switch (Value.Type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ:
    case REG_BINARY:
    case REG_NONE:
      // A string stored without its NUL is taken whole.
      return Value.Data.substr(0, Value.Data.find('\0'));
  }
  return std::nullopt;
}

bool StoredSwitchOn(const TStoredValue& Value) {
  if (std::optional<unsigned long long> Number = StoredNumber(Value)) return *Number == 1;
  std::optional<std::string> Text = StoredText(Value);
  if (!Text) return false;
  size_t First = Text->find_first_not_of(" \t\r\n");
  if (First == std::string::npos) return false;
  return Text->substr(First, Text->find_last_not_of(" \t\r\n") - First + 1) == "1";
}

void SetProtectionFailureReport(TProtectionFailureReport Report) {
  ProtectionFailureReport() = std::move(Report);
}

void SetReadersRemovedReport(std::function<void()> Report) { ReadersRemovedReport() = std::move(Report); }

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
