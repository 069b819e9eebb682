// A Run value is written by any program that wants to start with Windows.
// The input is one value: its name up to the first 0xFF byte (one character
// per byte, NULs included, as the native calls can write it), its data
// after it. It is read from an in-memory registry (growing after the key
// was measured when the first byte is odd, of another type than a string
// when the second byte is odd), turned into the row's icon path and detail
// text, and deleted again beside its twin (the name up to its first NUL).
#include "framework/testing/FakeMessageBox.h"
#include "startup/StartupItems.h"
#include "startup/testing/FakeRunRegistry.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class OneRow : public IStartupRows {
 public:
  explicit OneRow(const RunEntry& entry) : m_entry(entry) {}
  int Count() const override { return m_removed ? 0 : 1; }
  const RunEntry& Entry(int) const override { return m_entry; }
  bool IsTicked(int) const override { return true; }
  void Remove(int) override { m_removed = true; }

 private:
  RunEntry m_entry;
  bool m_removed = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\xFF');
  const std::string nameBytes = split == std::string::npos ? std::string() : input.substr(0, split);
  RunValueName name;
  for (char c : nameBytes) name += static_cast<WCHAR>(static_cast<unsigned char>(c));
  const std::string value = split == std::string::npos ? input : input.substr(split + 1);
  const DWORD type = size > 1 && (input[1] & 1) ? REG_BINARY : REG_SZ;

  CFakeRunRegistry registry;
  CFakeRunRegistry::Key& key = registry.AddKey(HKEY_CURRENT_USER, kRunKeyPath);
  if (!input.empty() && (input[0] & 1)) {
    // Measured small, read large.
    key.values.push_back({name, type, value.substr(0, value.size() / 3)});
    registry.GrowAfterMeasure(HKEY_CURRENT_USER, kRunKeyPath, name,
                              RunValueName(value.begin(), value.end()));
    if (type != REG_SZ) key.values.back().type = type;
  } else {
    key.values.push_back({name, type, value});
  }

  const std::vector<RunEntry> entries = LoadAllRunEntries(registry);
  FUZZ_CHECK(registry.OpenHandleCount() == 0);
  FUZZ_CHECK(entries.size() == 1);
  const RunEntry& entry = entries[0];
  FUZZ_CHECK(entry.valueName == name);
  // What is shown is one line of text: a NUL never ends it early.
  FUZZ_CHECK(entry.strName.find('\0') == std::string::npos);
  FUZZ_CHECK(entry.strCommand.find('\0') == std::string::npos);
  if (!entry.IsCommand()) FUZZ_CHECK(entry.strCommand == RunValueTypeText(entry.dwType));

  const std::string path = RunIconPath(entry.strCommand);
  if (!path.empty()) {
    FUZZ_CHECK(entry.strCommand.find(path) != std::string::npos);
    const std::string end = path.substr(path.size() - 4);
    FUZZ_CHECK(end == ".exe" || end == ".dll");
    const size_t start = path.find_first_not_of("\" \t");
    FUZZ_CHECK(start == std::string::npos || path.size() < start + 2 ||
               !((path[start] == '\\' || path[start] == '/') &&
                 (path[start + 1] == '\\' || path[start + 1] == '/')));
  }
  const std::string detail = RunEntryDetail(entry.strName, entry.strCommand, entry.strLocation);
  FUZZ_CHECK(detail.find(entry.strCommand) != std::string::npos);
  FUZZ_CHECK(detail.size() > entry.strName.size() + entry.strCommand.size());

  // The twin a Win32 call would take for it stays; the value itself goes.
  const RunValueName twin = name.substr(0, name.find(WCHAR(0)));
  if (twin != name) registry.SetString(HKEY_CURRENT_USER, kRunKeyPath, twin, L"twin.exe");
  OneRow row(entry);
  CFakeMessageBox messages;
  FUZZ_CHECK(DeleteTickedRunEntries(registry, row, messages).nDeleted == 1);
  FUZZ_CHECK(registry.FindValue(HKEY_CURRENT_USER, kRunKeyPath, name) == nullptr);
  FUZZ_CHECK(twin == name || registry.FindValue(HKEY_CURRENT_USER, kRunKeyPath, twin) != nullptr);
  FUZZ_CHECK(messages.shown.empty());
  FUZZ_CHECK(registry.OpenHandleCount() == 0);
  return 0;
}
