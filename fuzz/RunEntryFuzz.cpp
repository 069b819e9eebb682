// A Run value is written by any program that wants to start with Windows.
// The input is one value: its name up to the first 0xFF byte, its data
// after it. It is read from an in-memory registry (growing after the key
// was measured when the first byte is odd) and turned into the row's icon
// path and detail text.
#include "framework/testing/FakeMessageBox.h"
#include "startup/StartupItems.h"
#include "startup/testing/FakeRunRegistry.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\xFF');
  // Value names set through the ANSI calls end at their first NUL.
  std::string name = split == std::string::npos ? std::string() : input.substr(0, split);
  name = name.substr(0, name.find('\0'));
  const std::string value = split == std::string::npos ? input : input.substr(split + 1);

  CFakeRunRegistry registry;
  CFakeRunRegistry::Key& key = registry.AddKey(HKEY_CURRENT_USER, kRunKeyPath);
  std::string stored = value;
  if (!input.empty() && (input[0] & 1)) {
    // Measured small, read large.
    key.values.push_back({name, REG_SZ, value.substr(0, value.size() / 3)});
    registry.GrowAfterMeasure(HKEY_CURRENT_USER, kRunKeyPath, name, value);
  } else {
    key.values.push_back({name, REG_SZ, value});
  }

  const std::vector<RunEntry> entries = LoadAllRunEntries(registry);
  FUZZ_CHECK(registry.OpenHandleCount() == 0);
  FUZZ_CHECK(entries.size() == 1);
  const RunEntry& entry = entries[0];
  // Whole, up to the first NUL, however it grew.
  FUZZ_CHECK(entry.strCommand == stored.substr(0, stored.find('\0')));
  FUZZ_CHECK(entry.strName == name);

  const std::string path = RunIconPath(entry.strCommand);
  if (!path.empty()) {
    FUZZ_CHECK(entry.strCommand.find(path) != std::string::npos);
    const std::string end = path.substr(path.size() - 4);
    FUZZ_CHECK(end == ".exe" || end == ".dll");
  }
  const std::string detail = RunEntryDetail(entry.strName, entry.strCommand, entry.strLocation);
  FUZZ_CHECK(detail.find(entry.strCommand) != std::string::npos);
  FUZZ_CHECK(detail.size() > entry.strName.size() + entry.strCommand.size());
  return 0;
}
