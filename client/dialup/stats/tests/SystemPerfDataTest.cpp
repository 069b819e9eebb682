// The NT-family path against the system's own HKEY_PERFORMANCE_DATA. Wine
// answers the query for the dial-up port object with a bare header, so the
// walk reports no object and the line's counters take over.
#include <windows.h>

#include <gtest/gtest.h>

#include "dialup/stats/DialUpStatistics.h"

namespace {

// Wine's ntdll.dll exports wine_get_version and the Windows one does not, so the lookup alone
// tells the two apart.
bool RunningOnWine() {
  HMODULE Ntdll = GetModuleHandleA("ntdll.dll");
  return Ntdll && GetProcAddress(Ntdll, "wine_get_version");
}

// The size field must be set before GetVersionExA, which rejects a record without it. A failed
// call yields VER_PLATFORM_WIN32s, so the NT assertion below fails instead of reading a zeroed
// record.
DWORD SystemPlatformId() {
  OSVERSIONINFOA Info;
  ZeroMemory(&Info, sizeof Info);
  Info.dwOSVersionInfoSize = sizeof Info;
  return GetVersionExA(&Info) ? Info.dwPlatformId : VER_PLATFORM_WIN32s;
}

TEST(SystemPerfData, PortObjectQueryGivesACleanAnswer) {
  std::vector<BYTE> Buffer(8192);
  DWORD Size = Buffer.size();
  LONG Answer = SystemRegistry().RegQueryValueExA(HKEY_PERFORMANCE_DATA, "906", nullptr, nullptr, Buffer.data(), &Size);
  // For HKEY_PERFORMANCE_DATA a too small buffer does not bring back the size needed, so the
  // buffer grows in steps, 8192 then 9216, and Size is set again before each try.
  while (Answer == ERROR_MORE_DATA) {
    Buffer.resize(Buffer.size() + 1024);
    Size = Buffer.size();
    Answer = SystemRegistry().RegQueryValueExA(HKEY_PERFORMANCE_DATA, "906", nullptr, nullptr, Buffer.data(), &Size);
  }
  ASSERT_EQ(ERROR_SUCCESS, Answer);
  ASSERT_LE(Size, Buffer.size());
  TPerfCounts Counts{0, 0};
  const TPerfScanResult Scan = ScanRasPortCounters(Buffer.data(), Size, Counts);
  if (RunningOnWine()) {
    EXPECT_EQ(TPerfScanResult::NoObjects, Scan) << Size << " bytes";
  } else {
    // A Windows machine may or may not have the port object, so both results pass; any other scan
    // result fails.
    EXPECT_TRUE(Scan == TPerfScanResult::NoObjects || Scan == TPerfScanResult::Read);
  }
}

TEST(SystemPerfData, WithoutThePortObjectTheLineCountersAreRead) {
  if (!RunningOnWine()) GTEST_SKIP() << "the system may have the dial-up port object";
  const DWORD PlatformId = SystemPlatformId();
  ASSERT_EQ(static_cast<DWORD>(VER_PLATFORM_WIN32_NT), PlatformId);
  TDialUpStatistics Stats(SystemRegistry(), PlatformId);

  // No line counter source is set yet, so when the port object is absent there is nothing to read
  // and the source stays ssNone.
  EXPECT_FALSE(Stats.GetStatistics());
  EXPECT_EQ(8192u, Stats.PerfBufferSize());
  EXPECT_EQ(ssNone, Stats.LastSource());

  DWORD LineSent = 1200, LineReceived = 34000;
  Stats.SetLineCounterSource([&](DWORD& Sent, DWORD& Received) {
    Sent = LineSent;
    Received = LineReceived;
    return true;
  });
  EXPECT_TRUE(Stats.ToggleStatistics(true, true));
  // Switching on leaves the count at zero; the 1200 and 34000 show up only after the next
  // GetStatistics.
  EXPECT_EQ(0u, Stats.BytesXmit());
  EXPECT_TRUE(Stats.GetStatistics());
  EXPECT_EQ(ssLineCounters, Stats.LastSource());
  EXPECT_EQ(1200u, Stats.BytesXmit());
  EXPECT_EQ(34000u, Stats.BytesRecv());
  EXPECT_EQ(8192u, Stats.PerfBufferSize());
}

}  // namespace
