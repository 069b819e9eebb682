/*
 * Reads the simulated service's settings, accounts and phone book from the current user's
 * registry, and writes phone book entries and the journal there. Nothing is cached: each call
 * opens its key, does its work and closes it, so a changed setting counts from the next call on.
 * The typed readers leave their target alone when a value is missing or of another type, which is
 * how the defaults of TSimConfig survive.
 */
#include "SimConfig.h"

#include <cstring>

namespace {

const char SimKey[] = "Software\\DialnestSim";
const char AccountsKey[] = "Software\\DialnestSim\\Accounts";
const char PhoneBookKey[] = "Software\\DialnestSim\\PhoneBook";

// Asks for the size first, then for the bytes. The result is assigned only after both have
// succeeded, so a failure leaves it unchanged.
bool ReadString(HKEY key, const char* name, std::string& out) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  std::string text(size, '\0');
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&text[0]), &size) != ERROR_SUCCESS)
    return false;
  // The size counts a terminating NUL if one was stored; the text is cut at the first NUL either
  // way.
  text.resize(strnlen(text.c_str(), size));
  out = text;
  return true;
}

void ReadDword(HKEY key, const char* name, DWORD& out) {
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  // Read into a local, so a value of another type or too large for four bytes cannot spoil the
  // default.
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
      type == REG_DWORD)
    out = value;
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  // The added separator flushes the last part. "a, b" gives "a" and "b"; the empty piece between
  // comma and space is skipped.
  for (char c : text + ";") {
    if (c == ';' || c == ',' || c == ' ') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  return parts;
}

std::string EntryKey(const std::string& name) { return std::string(PhoneBookKey) + "\\" + name; }

}  // namespace

bool TSimConfig::KnowsServer(const std::string& Address) const {
  static const char* const defaults[] = {"127.0.0.1", "localhost"};
  // A configured list replaces the defaults and does not add to them: if it lacks localhost,
  // localhost is unknown.
  if (Servers.empty()) {
    for (const char* known : defaults)
      if (Address == known) return true;
    return false;
  }
  for (const std::string& known : Servers)
    if (known == "*" || known == Address) return true;
  return false;
}

TSimConfig ReadSimConfig() {
  TSimConfig config;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, SimKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return config;
  std::string servers;
  // A value with nothing but separators yields an empty list, and so the defaults of KnowsServer.
  if (ReadString(key, "Servers", servers)) config.Servers = SplitList(servers);
  ReadDword(key, "StepDelay", config.StepDelay);
  ReadDword(key, "DropAfter", config.DropAfter);
  ReadDword(key, "HangUpDelay", config.HangUpDelay);
  ReadDword(key, "OtherConnections", config.OtherConnections);
  ReadDword(key, "DialError", config.DialError);
  ReadDword(key, "NotifyError", config.NotifyError);
  ReadDword(key, "NotifyErrorState", config.NotifyErrorState);
  ReadDword(key, "SetEntryError", config.SetEntryError);
  ReadDword(key, "XmitBytesPerSecond", config.XmitBytesPerSecond);
  ReadDword(key, "RecvBytesPerSecond", config.RecvBytesPerSecond);
  ReadDword(key, "LinkSpeed", config.LinkSpeed);
  RegCloseKey(key);
  return config;
}

void ReadSimDwords(std::initializer_list<TSimDword> Settings) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, SimKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  for (const TSimDword& setting : Settings) ReadDword(key, setting.Name, *setting.Value);
  RegCloseKey(key);
}

bool ReadSimAccount(const std::string& UserName, std::string& Password) {
  // An empty name would read the key's default value instead of an account.
  if (UserName.empty()) return false;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, AccountsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  bool found = ReadString(key, UserName.c_str(), Password);
  RegCloseKey(key);
  return found;
}

void AppendSimJournal(const std::string& Line) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, SimKey, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return;
  std::string journal;
  if (ReadString(key, "Journal", journal)) {
    journal += Line + ";";
    // The size written includes the terminating NUL, as REG_SZ expects.
    RegSetValueExA(key, "Journal", 0, REG_SZ, reinterpret_cast<const BYTE*>(journal.c_str()),
                   static_cast<DWORD>(journal.size() + 1));
  }
  RegCloseKey(key);
}

bool ReadSimEntry(const std::string& Name, TRasEntry& Entry) {
  if (Name.empty()) return false;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, EntryKey(Name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  DWORD size = sizeof Entry;
  LONG result = RegQueryValueExA(key, "Entry", nullptr, &type, reinterpret_cast<BYTE*>(&Entry), &size);
  RegCloseKey(key);
  // Only a record of exactly the current size is accepted. On failure Entry may already have been
  // partly overwritten, so callers must not use it then.
  return result == ERROR_SUCCESS && type == REG_BINARY && size == sizeof Entry;
}

LONG WriteSimEntry(const std::string& Name, const TRasEntry& Entry) {
  HKEY key;
  // Opens the key if it already exists, so writing an entry again replaces its values.
  LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, EntryKey(Name).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_WRITE, nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS) return result;
  // The record whole, and its main fields readable for whoever looks.
  result = RegSetValueExA(key, "Entry", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&Entry), sizeof Entry);
  const struct {
    const char* Name;
    const char* Text;
    size_t Size;
  } fields[] = {{"PhoneNumber", Entry.szLocalPhoneNumber, sizeof Entry.szLocalPhoneNumber},
                {"DeviceType", Entry.szDeviceType, sizeof Entry.szDeviceType},
                {"DeviceName", Entry.szDeviceName, sizeof Entry.szDeviceName}};
  // These copies are not read back by ReadSimEntry. After the first failure the remaining writes
  // are skipped, and its code is returned once the key is closed.
  for (const auto& f : fields) {
    std::string text(f.Text, strnlen(f.Text, f.Size));
    if (result == ERROR_SUCCESS)
      result = RegSetValueExA(key, f.Name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1));
  }
  RegCloseKey(key);
  return result;
}

bool DeleteSimEntry(const std::string& Name) {
  // An empty name would leave a path that names no entry, only the phone book's own key.
  if (Name.empty()) return false;
  return RegDeleteKeyA(HKEY_CURRENT_USER, EntryKey(Name).c_str()) == ERROR_SUCCESS;
}
