// A ".svc" file of 1 GB is applied in bounded memory: the reader holds one
// chunk of the file and one line at a time. The file is made by the test,
// mostly of holes (sparse where the file system has them): every megabyte
// a line feed ends a run of NUL bytes far longer than any line may be, and
// every 64 MB a real line follows it. Memory is measured by counting what
// operator new hands out while the file is applied.
#include "knowledge/configfile/ConfigurationFile.h"

#include "framework/testing/FakeMessageBox.h"
#include "service/testing/FakeServiceControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

void Count(std::size_t size) {
  const std::size_t live = g_live += size;
  std::size_t peak = g_peak;
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
}

}  // namespace

// Every allocation carries its size in front, so that the count can go
// down when it is freed.
void* operator new(std::size_t size) {
  auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
  if (!block) throw std::bad_alloc();
  *block = size;
  Count(size);
  return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}
void operator delete(void* pointer) noexcept {
  if (!pointer) return;
  char* block = static_cast<char*>(pointer) - sizeof(std::max_align_t);
  g_live -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}
void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* pointer) noexcept { operator delete(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { operator delete(pointer); }

namespace {

constexpr long kMegabyte = 1L << 20;
constexpr long kFileSize = 1024 * kMegabyte;  // fits a 32-bit long, as fseek wants

#ifndef _WIN32
long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}
#endif

TEST(ConfigurationFileLargeTest, AGigabyteFileIsAppliedInBoundedMemory) {
  const std::string path = testing::TempDir() + "kv-large.svc";
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    // Every 64 MB a line sets Toggle, to automatic and to disabled in
    // turn; the last one (at megabyte 1023) disables it.
    for (long k = 0; k < kFileSize / kMegabyte; ++k) {
      std::string line = "\n";
      if (k % 64 == 63) line += (k / 64) % 2 ? "Toggle&已禁用\r\n" : "Toggle&自动\r\n";
      ASSERT_EQ(0, std::fseek(file, k * kMegabyte + kMegabyte - 32, SEEK_SET));
      ASSERT_EQ(line.size(), std::fwrite(line.data(), 1, line.size(), file));
    }
    ASSERT_EQ(0, std::fclose(file));
  }

  CFakeServiceControl scm;
  FakeService toggle;
  toggle.name = "Toggle";
  scm.AddService(toggle);
  CFakeMessageBox boxes;
  CServiceManager manager(scm, boxes);

#ifndef _WIN32
  const long residentBefore = PeakResidentKilobytes();
#endif
  g_peak = g_live.load();
  const std::size_t liveBefore = g_live;
  bool applied = false;
  EXPECT_NO_THROW(applied = configfile::ApplyConfigurationFile(manager, path, boxes));
  const std::size_t peak = g_peak - liveBefore;
  std::remove(path.c_str());

  EXPECT_TRUE(applied);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DISABLED), scm.Find("Toggle")->startType);
  EXPECT_EQ(16, scm.CallCount("ChangeServiceConfigA"));
  EXPECT_TRUE(boxes.shown.empty());
  // One chunk of the file, one line and the service manager's small change.
  std::printf("peak allocated while applying: %zu bytes\n", peak);
  EXPECT_LT(peak, 256u * 1024u);
#ifndef _WIN32
  const long grown = PeakResidentKilobytes() - residentBefore;
  std::printf("peak resident set grew by %ld KB\n", grown);
  EXPECT_LT(grown, 64L * 1024L);
#endif
}

}  // namespace
