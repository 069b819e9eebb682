// The performance-data block is whatever the registry answers; every length
// and offset in it is untrusted. The input is the whole block.
#include "dialup/stats/PerfData.h"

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
  return 0;
}
