// Performance-data answers the walk must survive, read the way the
// statistics read them: through the registry, the buffer growing until the
// block fits. Blocks that fuzzing found go here first.
#include "dialup/stats/DialUpStatistics.h"
#include "base/testing/FakeRegistryApi.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PerfDataFaults, DamagedBlocksGiveNoCountsAndNoFailure) {
  struct Case {
    const char* title;
    std::vector<BYTE> block;
  } cases[] = {
      {"an empty answer", {}},
      {"a header cut short", std::vector<BYTE>(40, 0xFF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    FakeRegistryApi registry;
    registry.SetPerformanceData("906", c.block);
    TDialUpStatistics statistics(registry, VER_PLATFORM_WIN32_NT);
    EXPECT_FALSE(statistics.GetStatistics());
    EXPECT_EQ(statistics.BytesXmit(), 0u);
    EXPECT_EQ(statistics.BytesRecv(), 0u);
    EXPECT_EQ(registry.OpenHandleCount(), 0u);
  }
}

}  // namespace
