/*
 * Checks TDialUpStatistics against a fake registry under three platform ids. On NT the tests feed
 * it blocks from the builder and, where a block has no objects, a TLine as the fallback source; on
 * Windows 9x they set values under HKEY_DYN_DATA; on Win32s they expect nothing to work. Across
 * the platforms they pin down what a failed read may change, which is neither counts nor speed,
 * and what a reset or a new start clears. Several also expect the count of open registry handles
 * to return to zero.
 */
#include "dialup/stats/DialUpStatistics.h"

#include <gtest/gtest.h>

#include "dialup/stats/testing/PerfBlockBuilder.h"
#include "base/testing/FakeRegistryApi.h"

namespace {

const char* const EnumKey = "System\\CurrentControlSet\\Control\\PerfStats\\Enum";
const char* const StatData = "PerfStats\\StatData";

std::vector<BYTE> PortsBlock(const std::vector<std::pair<DWORD, DWORD>>& SentRecv) {
  return BuildPerfBlock({RasPorts(SentRecv)}).Bytes;
}

// The line's own counters, as the dial-up engine would report them.
struct TLine {
  bool Connected = true;
  DWORD Sent = 0;
  DWORD Received = 0;
  int Calls = 0;
  // The lambda holds a pointer to this TLine, so the object has to outlive each read through the
  // source. Changes to Sent, Received or Connected take effect at the next call, and Calls shows
  // whether the source was asked at all.
  TDialUpStatistics::TLineCounterSource Source() {
    return [this](DWORD& S, DWORD& R) {
      ++Calls;
      S = Sent;
      R = Received;
      return Connected;
    };
  }
};

class NtStatistics : public ::testing::Test {
 protected:
  // Registry must stay declared before Stats: members are built in this order and destroyed in
  // reverse, and Stats is constructed with the registry.
  FakeRegistryApi Registry;
  TDialUpStatistics Stats{Registry, VER_PLATFORM_WIN32_NT};
};

// Each read takes one queued block. The first gives 8192 sent from the second port and 700
// received from the first, as each counter has its own maximum. The second block holds lower
// values and changes nothing; after the reset the third one counts afresh.
TEST_F(NtStatistics, CountsAreTheLargestPortValueSinceTheLastReset) {
  Registry.QueuePerformanceData("906", PortsBlock({{5000, 700}, {8192, 300}}));
  Registry.QueuePerformanceData("906", PortsBlock({{3000, 100}}));  // the port was reused
  Registry.QueuePerformanceData("906", PortsBlock({{4000, 200}}));

  EXPECT_TRUE(Stats.GetStatistics());
  EXPECT_EQ(8192u, Stats.BytesXmit());
  EXPECT_EQ(700u, Stats.BytesRecv());
  EXPECT_EQ(ssPerformanceData, Stats.LastSource());

  EXPECT_TRUE(Stats.GetStatistics());
  EXPECT_EQ(8192u, Stats.BytesXmit());
  EXPECT_EQ(700u, Stats.BytesRecv());

  Stats.ResetStatistics();
  EXPECT_EQ(0u, Stats.BytesXmit());
  EXPECT_TRUE(Stats.GetStatistics());
  EXPECT_EQ(4000u, Stats.BytesXmit());
  EXPECT_EQ(200u, Stats.BytesRecv());
  EXPECT_EQ(0u, Stats.ConnectionSpeed());
  EXPECT_EQ(0u, Registry.OpenHandleCount());
}

TEST_F(NtStatistics, BufferGrowsByStepsAndKeepsItsSize) {
  std::vector<BYTE> Block = PortsBlock({{9300, 1}});
  // The built block has 336 bytes; the zeros added here make the answer 9300 bytes long without
  // adding an object. Queries of 8192 and 9216 bytes are too small, 10240 fits. The second read
  // starts at 10240 and needs a single query, which gives the four sizes expected below.
  Block.resize(9300);
  Registry.SetPerformanceData("906", Block);
  EXPECT_EQ(0u, Stats.PerfBufferSize());

  EXPECT_TRUE(Stats.GetStatistics());
  EXPECT_EQ(9300u, Stats.BytesXmit());
  EXPECT_EQ(10240u, Stats.PerfBufferSize());
  EXPECT_TRUE(Stats.GetStatistics());
  EXPECT_EQ((std::vector<DWORD>{8192, 9216, 10240, 10240}), Registry.PerformanceQuerySizes());
}

TEST_F(NtStatistics, FailedOrDamagedReadsLeaveTheCountsAndDoNotFallBack) {
  TLine Line;
  Line.Sent = 123456;
  Stats.SetLineCounterSource(Line.Source());
  TFixtureBlock Damaged = BuildPerfBlock({RasPorts({{9000, 9000}})});
  // A counter block length of 65535 runs past the end of the data, so the walk reports Malformed.
  // The 9000s in this block must not show up in the counts, and the line's 123456 must not replace
  // them either.
  Damaged.PutDword(Damaged.FirstCounterBlock, 0xFFFF);
  Registry.QueuePerformanceData("906", PortsBlock({{5000, 6000}}));
  Registry.QueuePerformanceData("906", Damaged.Bytes);
  ASSERT_TRUE(Stats.GetStatistics());
  EXPECT_FALSE(Stats.GetStatistics());

  Registry.RefuseQuery(ERROR_ACCESS_DENIED);
  EXPECT_FALSE(Stats.GetStatistics());

  EXPECT_EQ(5000u, Stats.BytesXmit());
  EXPECT_EQ(6000u, Stats.BytesRecv());
  EXPECT_EQ(0, Line.Calls);
}

TEST_F(NtStatistics, WithoutThePortObjectTheLineCountsAreUsed) {
  Registry.SetPerformanceData("906", BuildPerfBlock({}).Bytes);
  EXPECT_FALSE(Stats.GetStatistics());  // no line source yet
  EXPECT_EQ(ssNone, Stats.LastSource());

  TLine Line;
  Line.Sent = 2000;
  Line.Received = 5000;
  Stats.SetLineCounterSource(Line.Source());
  // The start leaves the count at 0 although the line already reports 2000. The next read gives
  // the line's own total of 2500, not the 500 added since the start, so no base is subtracted for
  // this source.
  EXPECT_TRUE(Stats.ToggleStatistics(true, true));
  EXPECT_EQ(0u, Stats.BytesXmit());
  EXPECT_EQ(ssLineCounters, Stats.LastSource());

  Line.Sent = 2500;
  EXPECT_TRUE(Stats.GetStatistics());
  EXPECT_EQ(2500u, Stats.BytesXmit());
  EXPECT_EQ(5000u, Stats.BytesRecv());

  Line.Sent = 10;  // a new line under the same connection restarts its counts
  Line.Received = 20;
  EXPECT_TRUE(Stats.GetStatistics());
  EXPECT_EQ(2500u, Stats.BytesXmit());
  EXPECT_EQ(5000u, Stats.BytesRecv());

  // A source that returns false makes the read fail, and the counts stay as they were.
  Line.Connected = false;
  EXPECT_FALSE(Stats.GetStatistics());
  EXPECT_EQ(2500u, Stats.BytesXmit());
}

// Wine answers every query with a header and no object, at a cost many
// times that of the line's counters: asked once per connection.
TEST_F(NtStatistics, AMissingPortObjectIsAskedForOncePerConnection) {
  Registry.SetPerformanceData("906", BuildPerfBlock({}).Bytes);
  TLine Line;
  Stats.SetLineCounterSource(Line.Source());
  for (int Connection = 1; Connection <= 2; ++Connection) {
    // The start makes the one query of each connection, and the five ticks after it add none. It
    // also clears the old maximum: without that, the first tick of the second connection would
    // still show 5000 instead of 1000.
    EXPECT_TRUE(Stats.ToggleStatistics(true, true));
    for (DWORD Tick = 1; Tick <= 5; ++Tick) {
      Line.Sent = 1000 * Tick;
      EXPECT_TRUE(Stats.GetStatistics());
      EXPECT_EQ(1000 * Tick, Stats.BytesXmit());
      EXPECT_EQ(ssLineCounters, Stats.LastSource());
    }
    EXPECT_EQ(static_cast<size_t>(Connection), Registry.PerformanceQuerySizes().size());
  }
  // An object that is there is read at every tick.
  Registry.SetPerformanceData("906", PortsBlock({{7000, 8000}}));
  EXPECT_TRUE(Stats.ToggleStatistics(true, true));
  EXPECT_TRUE(Stats.GetStatistics());
  EXPECT_TRUE(Stats.GetStatistics());
  EXPECT_EQ(ssPerformanceData, Stats.LastSource());
  // Two queries came from the connections without the object; the start and the two reads after it
  // add three.
  EXPECT_EQ(5u, Registry.PerformanceQuerySizes().size());
}

TEST_F(NtStatistics, AResetDuringTheWalkIsNotUndone) {
  Registry.SetPerformanceData("906", PortsBlock({{5000, 6000}}));
  bool ResetDone = false;
  // The walk runs the pump before the first object, so the reset falls between the start of the
  // read and the moment its values are stored. The 5000 and 6000 found afterwards belong to the
  // time before the reset and must be dropped. The flag limits the reset to the first call.
  Stats.SetMessagePump([&] {
    if (!ResetDone) {
      ResetDone = true;
      Stats.ResetStatistics();  // the window started a new connection meanwhile
    }
  });
  Stats.GetStatistics();
  EXPECT_TRUE(ResetDone);
  EXPECT_EQ(0u, Stats.BytesXmit());
  EXPECT_EQ(0u, Stats.BytesRecv());
}

TEST(DialUpStatistics, NothingOnWin32sAndNoAdaptersOutsideWindows9x) {
  FakeRegistryApi Registry;
  // The key exists so that the empty adapter lists below result from the platform id and not from
  // an empty registry.
  Registry.AddKey(HKEY_LOCAL_MACHINE, std::string(EnumKey) + "\\Dial-Up Adapter");
  TDialUpStatistics Win32s(Registry, VER_PLATFORM_WIN32s);
  EXPECT_FALSE(Win32s.EnumDialUpAdapters());
  EXPECT_FALSE(Win32s.ToggleStatistics(true, true));
  EXPECT_FALSE(Win32s.GetStatistics());
  TDialUpStatistics Nt(Registry, VER_PLATFORM_WIN32_NT);
  EXPECT_FALSE(Nt.EnumDialUpAdapters());
  EXPECT_TRUE(Nt.DUNA().empty());
  EXPECT_TRUE(Registry.PerformanceQuerySizes().empty());
}

class Win9xStatistics : public ::testing::Test {
 protected:
  FakeRegistryApi Registry;
  TDialUpStatistics Stats{Registry, VER_PLATFORM_WIN32_WINDOWS};

  // A statistics group with its three counters under the three keys.
  void AddGroup(const std::string& Group, bool WithSpeed = true) {
    Registry.AddKey(HKEY_LOCAL_MACHINE, std::string(EnumKey) + "\\" + Group);
    for (const char* Key : {"PerfStats\\StartStat", "PerfStats\\StopStat", StatData}) {
      Registry.SetDword(HKEY_DYN_DATA, Key, Group + "\\TotalBytesXmit", 0);
      Registry.SetDword(HKEY_DYN_DATA, Key, Group + "\\TotalBytesRecvd", 0);
      // The line speed value is what marks a group as a dial-up adapter; a group without it must
      // not be listed.
      if (WithSpeed) Registry.SetDword(HKEY_DYN_DATA, Key, Group + "\\ConnectSpeed", 0);
    }
  }
  void SetRaw(const std::string& Group, DWORD Xmit, DWORD Recv, DWORD Speed) {
    Registry.SetDword(HKEY_DYN_DATA, StatData, Group + "\\TotalBytesXmit", Xmit);
    Registry.SetDword(HKEY_DYN_DATA, StatData, Group + "\\TotalBytesRecvd", Recv);
    Registry.SetDword(HKEY_DYN_DATA, StatData, Group + "\\ConnectSpeed", Speed);
  }
};

// In plain byte order "Dial-Up Adapter #2" would come first, since 'D' sorts before 'd'. Ignoring
// case, the shorter name is a prefix of the other and leads.
TEST_F(Win9xStatistics, AdaptersAreGroupsWithALineSpeedSortedWithoutCase) {
  AddGroup("Dial-Up Adapter #2");
  AddGroup("dial-up adapter");
  AddGroup("Network Adapter", false);
  AddGroup("Dial-Up Adapter With A Very Long Name");  // 37 characters: skipped
  EXPECT_TRUE(Stats.EnumDialUpAdapters());
  EXPECT_EQ((std::vector<std::string>{"dial-up adapter", "Dial-Up Adapter #2"}), Stats.DUNA());
  EXPECT_EQ(0u, Registry.OpenHandleCount());

  // One missing key fails the enumeration, and the list from the earlier success must be emptied.
  Registry.RemoveKey(HKEY_DYN_DATA, "PerfStats\\StartStat");
  EXPECT_FALSE(Stats.EnumDialUpAdapters());
  EXPECT_TRUE(Stats.DUNA().empty());
  EXPECT_EQ(0u, Registry.OpenHandleCount());
}

TEST_F(Win9xStatistics, CountsRunFromTheBaseTakenAtTheReset) {
  AddGroup("Dial-Up Adapter #2");
  AddGroup("Dial-Up Adapter");
  SetRaw("Dial-Up Adapter", 1000, 4000, 28800);
  SetRaw("Dial-Up Adapter #2", 99999, 99999, 33600);

  // The start picks the first name in sorted order, although "#2" was added first and has larger
  // values. It takes 1000 and 4000 as bases, so the later 1500 and 4100 count as 500 and 100. The
  // speed is passed on without a base.
  EXPECT_TRUE(Stats.ToggleStatistics(true, true));
  EXPECT_EQ("Dial-Up Adapter", Stats.DUNA_Key());
  EXPECT_EQ(0u, Stats.BytesXmit());
  EXPECT_EQ(28800u, Stats.ConnectionSpeed());

  SetRaw("Dial-Up Adapter", 1500, 4100, 31200);
  EXPECT_TRUE(Stats.GetStatistics());
  EXPECT_EQ(500u, Stats.BytesXmit());
  EXPECT_EQ(100u, Stats.BytesRecv());
  EXPECT_EQ(31200u, Stats.ConnectionSpeed());
  EXPECT_EQ(ssDynData, Stats.LastSource());

  // The adapter's counters started again: both bases follow.
  SetRaw("Dial-Up Adapter", 200, 5000, 31200);
  EXPECT_TRUE(Stats.GetStatistics());
  EXPECT_EQ(0u, Stats.BytesXmit());
  EXPECT_EQ(0u, Stats.BytesRecv());
  // Sent fell below its base of 1000, so the bases became 200 and 5000, and these values give 60
  // and 10. Had the received base stayed at 4000, it would show 1010.
  SetRaw("Dial-Up Adapter", 260, 5010, 31200);
  EXPECT_TRUE(Stats.GetStatistics());
  EXPECT_EQ(60u, Stats.BytesXmit());
  EXPECT_EQ(10u, Stats.BytesRecv());

  EXPECT_TRUE(Stats.ToggleStatistics(false, false));
  EXPECT_EQ(0u, Stats.BytesXmit());
  EXPECT_EQ(0u, Registry.OpenHandleCount());
  EXPECT_TRUE(Registry.PerformanceQuerySizes().empty());
}

TEST_F(Win9xStatistics, MissingGroupsAndValuesFailWithoutTouchingTheCounts) {
  AddGroup("Dial-Up Adapter");
  SetRaw("Dial-Up Adapter", 1000, 1000, 28800);
  ASSERT_TRUE(Stats.ToggleStatistics(true, true));
  SetRaw("Dial-Up Adapter", 1700, 1900, 28800);
  ASSERT_TRUE(Stats.GetStatistics());

  // A missing value stops the read.
  FakeRegistryApi::Value Old = *Registry.GetValue(HKEY_DYN_DATA, StatData, "Dial-Up Adapter\\TotalBytesRecvd");
  // Old is a copy taken before the key goes. The key is rebuilt without the received value, but
  // with new sent and speed values: a read that stored them one by one would show 4000 and 9600
  // before failing.
  Registry.RemoveKey(HKEY_DYN_DATA, StatData);
  Registry.SetDword(HKEY_DYN_DATA, StatData, "Dial-Up Adapter\\TotalBytesXmit", 5000);
  Registry.SetDword(HKEY_DYN_DATA, StatData, "Dial-Up Adapter\\ConnectSpeed", 9600);
  EXPECT_FALSE(Stats.GetStatistics());
  EXPECT_EQ(700u, Stats.BytesXmit());
  EXPECT_EQ(28800u, Stats.ConnectionSpeed());
  // With the value back in place, the next failure can be traced to the missing adapter alone.
  Registry.SetValue(HKEY_DYN_DATA, StatData, "Dial-Up Adapter\\TotalBytesRecvd", Old.Type, Old.Data);

  // No adapter left: a refreshing start fails and does not reset.
  Registry.RemoveKey(HKEY_LOCAL_MACHINE, std::string(EnumKey) + "\\Dial-Up Adapter");
  EXPECT_FALSE(Stats.ToggleStatistics(true, true));
  EXPECT_EQ(700u, Stats.BytesXmit());
  EXPECT_EQ(900u, Stats.BytesRecv());
  EXPECT_EQ(0u, Registry.OpenHandleCount());
}

}  // namespace
