// The performance-data block is whatever the registry answers; every length
// and offset in it is untrusted. The input is the whole block, walked
// directly and read through the statistics of an NT-family system, whose
// buffer grows until the block fits.
#include "dialup/stats/DialUpStatistics.h"
#include "dialup/stats/PerfData.h"
#include "base/testing/FakeRegistryApi.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TPerfCounts before = {0x1234, 0x5678};
  TPerfCounts counts = before;
  size_t pumps = 0;
  const TPerfScanResult result =
      ScanRasPortCounters(data, size, counts, [&pumps] { ++pumps; });
  switch (result) {
    case TPerfScanResult::Read:
    case TPerfScanResult::TooManyCounters:
      // The counts only grow.
      FUZZ_CHECK(counts.BytesXmit >= before.BytesXmit && counts.BytesRecv >= before.BytesRecv);
      break;
    case TPerfScanResult::NoObjects:
    case TPerfScanResult::Malformed:
      FUZZ_CHECK(counts.BytesXmit == before.BytesXmit && counts.BytesRecv == before.BytesRecv);
      break;
  }
  // A pump comes before each object and after each of its at most 50
  // counter definitions; every object takes at least a header's bytes, so
  // no walk goes round more often than the block allows.
  FUZZ_CHECK(pumps <= (size / sizeof(TPerfObjectType) + 1) * (PerfMaximumCounters + 1));

  FakeRegistryApi registry;
  registry.SetPerformanceData("906", std::vector<BYTE>(data, data + size), size % 2 == 1);
  TDialUpStatistics statistics(registry, VER_PLATFORM_WIN32_NT);
  statistics.SetLineCounterSource([](DWORD& sent, DWORD& received) {
    sent = 1;
    received = 2;
    return true;
  });
  statistics.ToggleStatistics(true, true);
  const DWORD grown = statistics.PerfBufferSize();
  const bool read = statistics.GetStatistics();
  FUZZ_CHECK(!read || statistics.LastSource() != ssNone);
  // The buffer grew in its steps of 1024 bytes only until the block fitted,
  // and kept that size.
  FUZZ_CHECK(statistics.PerfBufferSize() == grown);
  FUZZ_CHECK(grown >= size);
  FUZZ_CHECK(grown <= 8192 || grown - 1024 < size);
  if (result == TPerfScanResult::Read) {
    FUZZ_CHECK(read && statistics.LastSource() == ssPerformanceData);
  }
  FUZZ_CHECK(registry.OpenHandleCount() == 0);
  return 0;
}
