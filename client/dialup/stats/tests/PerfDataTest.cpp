/*
 * Tests ScanRasPortCounters on blocks made by BuildPerfBlock, both intact and damaged. Intact
 * blocks check which values win and which kinds of object are walked; damaged ones have a single
 * field overwritten or their end cut off. The counts passed in often start above zero, so a result
 * that should leave them alone can be told from one that clears them. Most scans go through Scan,
 * which hands over a separate copy of the bytes.
 */
#include "dialup/stats/PerfData.h"

#include <gtest/gtest.h>

#include "dialup/stats/testing/PerfBlockBuilder.h"

namespace {

TPerfScanResult Scan(const std::vector<BYTE>& Bytes, TPerfCounts& Counts) {
  // An exact-size copy, so that the sanitizer sees any read past the end.
  std::vector<BYTE> Exact(Bytes);
  // Spare capacity behind the data could hide an overrun from the sanitizer.
  Exact.shrink_to_fit();
  return ScanRasPortCounters(Exact.data(), Exact.size(), Counts);
}

// The two maxima are independent: 8192 comes from the second port, 300 from the first.
TEST(PerfData, TwoPortsGiveTheLargerCounts) {
  TFixtureBlock Block = BuildPerfBlock({RasPorts({{5000, 300}, {8192, 120}})});
  TPerfCounts Counts{0, 0};
  EXPECT_EQ(TPerfScanResult::Read, Scan(Block.Bytes, Counts));
  EXPECT_EQ(8192u, Counts.BytesXmit);
  EXPECT_EQ(300u, Counts.BytesRecv);
}

TEST(PerfData, CountsOnlyGrowAndNegativeValuesAreIgnored) {
  // 0x80000000 and 0xFFFFFFFF are negative when read as LONG, so each port supplies one usable
  // value.
  TFixtureBlock Block = BuildPerfBlock({RasPorts({{0x80000000u, 4000}, {700, 0xFFFFFFFFu}})});
  TPerfCounts Counts{900, 100};
  EXPECT_EQ(TPerfScanResult::Read, Scan(Block.Bytes, Counts));
  EXPECT_EQ(900u, Counts.BytesXmit);  // 700 is below what was already seen
  EXPECT_EQ(4000u, Counts.BytesRecv);
}

TEST(PerfData, EveryObjectKindIsWalked) {
  TFixtureObject NoCounters;
  NoCounters.TitleIndex = 908;
  TFixtureObject NoInstancesYet = RasPorts({});
  TFixtureObject Single = RasPorts({{2500, 3500}});
  Single.NoInstances = true;
  TFixtureObject Other;
  // The walk does not look at the object's title index. Counter 874 in this object therefore
  // counts, and its 4200 beats the 3500 of the port object.
  Other.TitleIndex = 238;
  Other.CounterIndexes = {6, RasBytesRecvCounterIndex};
  Other.Instances = {{1, 4200}};
  TFixtureBlock Block = BuildPerfBlock({NoCounters, NoInstancesYet, Single, Other});

  int Pumps = 0;
  TPerfCounts Counts{0, 0};
  EXPECT_EQ(TPerfScanResult::Read,
            ScanRasPortCounters(Block.Bytes.data(), Block.Bytes.size(), Counts, [&] { ++Pumps; }));
  EXPECT_EQ(2500u, Counts.BytesXmit);
  EXPECT_EQ(4200u, Counts.BytesRecv);
  // Once before each of the 4 objects and once after each of the 3 + 3 + 2 definitions.
  EXPECT_EQ(4 + 8, Pumps);
}

TEST(PerfData, HeaderWithoutObjectsIsNoObjects) {
  TFixtureBlock Block = BuildPerfBlock({});
  // At 96 bytes the block is below PerfMinimumBlockSize, so this result depends on the object
  // count being tested before the size.
  ASSERT_EQ(96u, Block.Bytes.size());
  TPerfCounts Counts{7, 8};
  EXPECT_EQ(TPerfScanResult::NoObjects, Scan(Block.Bytes, Counts));
  EXPECT_EQ(7u, Counts.BytesXmit);
  EXPECT_EQ(8u, Counts.BytesRecv);
}

TEST(PerfData, MoreThanFiftyCountersEndsTheWalkKeepingEarlierObjects) {
  TFixtureObject Wide = RasPorts({{99999, 99999}});
  // The first three indexes stay those of RasPorts, so the 99999s would be taken if this object
  // were walked. The third object, with 5000s, is not reached.
  Wide.CounterIndexes.resize(51, 6);
  for (auto& Values : Wide.Instances) Values.resize(51, 1);
  TFixtureBlock Block = BuildPerfBlock({RasPorts({{1000, 2000}}), Wide, RasPorts({{5000, 5000}})});
  TPerfCounts Counts{0, 0};
  EXPECT_EQ(TPerfScanResult::TooManyCounters, Scan(Block.Bytes, Counts));
  EXPECT_EQ(1000u, Counts.BytesXmit);
  EXPECT_EQ(2000u, Counts.BytesRecv);

  // Exactly 50 definitions are still accepted.
  Wide.CounterIndexes.resize(50);
  for (auto& Values : Wide.Instances) Values.resize(50);
  Block = BuildPerfBlock({Wide});
  EXPECT_EQ(TPerfScanResult::Read, Scan(Block.Bytes, Counts));
  EXPECT_EQ(99999u, Counts.BytesXmit);
}

// One overwritten DWORD: Record selects the stored position of a record, and Field is the byte
// offset inside it. A null Record counts from the start of the block.
struct TDamage {
  const char* Name;
  size_t TFixtureBlock::*Record;  // nullptr: the block header
  size_t Field;
  DWORD Value;
};

TEST(PerfData, DamagedBlocksAreRejectedWithoutReadingOutside) {
  // Added to a position in 32 bits this would wrap: 96 + 0xFFFFFFF0 gives 80, which looks like a
  // valid place inside the block.
  const DWORD Huge = 0xFFFFFFF0u;
  const TDamage Cases[] = {
      {"header length past the end", nullptr, 24, 5000},
      {"header length zero", nullptr, 24, 0},
      {"header length inside the header", nullptr, 24, 40},
      {"more objects than present", nullptr, 28, 3},
      {"object length past the end", &TFixtureBlock::FirstObject, 0, 4096},
      {"object length huge", &TFixtureBlock::FirstObject, 0, Huge},
      {"object length zero", &TFixtureBlock::FirstObject, 0, 0},
      {"object header length zero", &TFixtureBlock::FirstObject, 8, 0},
      {"object header length huge", &TFixtureBlock::FirstObject, 8, Huge},
      {"counter definitions past the end", &TFixtureBlock::FirstObject, 32, 40},
      {"instances past the end", &TFixtureBlock::FirstObject, 40, 0x7FFFFFFF},
      {"instance count below -1", &TFixtureBlock::FirstObject, 40, static_cast<DWORD>(-5)},
      {"definition length zero", &TFixtureBlock::FirstCounterDefinition, 0, 0},
      {"definition length huge", &TFixtureBlock::FirstCounterDefinition, 0, Huge},
      {"counter offset outside", &TFixtureBlock::FirstCounterDefinition, 36, 0x7FFFFFF0},
      {"counter offset huge", &TFixtureBlock::FirstCounterDefinition, 36, Huge},
      {"instance length zero", &TFixtureBlock::FirstInstance, 0, 0},
      {"instance length huge", &TFixtureBlock::FirstInstance, 0, Huge},
      {"counter block length zero", &TFixtureBlock::FirstCounterBlock, 0, 0},
      {"counter block length huge", &TFixtureBlock::FirstCounterBlock, 0, Huge},
  };
  {
    // The undamaged block must scan cleanly, or the rejections below would prove nothing about the
    // changed field.
    TFixtureBlock Intact = BuildPerfBlock({RasPorts({{5000, 6000}, {7000, 8000}})});
    TPerfCounts Counts{0, 0};
    ASSERT_EQ(TPerfScanResult::Read, Scan(Intact.Bytes, Counts));
  }
  for (const TDamage& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TFixtureBlock Block = BuildPerfBlock({RasPorts({{5000, 6000}, {7000, 8000}})});
    Block.PutDword((Case.Record ? Block.*Case.Record : 0) + Case.Field, Case.Value);
    // With three objects claimed, the walk fails after it has already taken 7000 and 8000, so
    // unchanged counts show that the partial result was dropped.
    TPerfCounts Counts{1, 2};
    EXPECT_EQ(TPerfScanResult::Malformed, Scan(Block.Bytes, Counts));
    EXPECT_EQ(1u, Counts.BytesXmit);
    EXPECT_EQ(2u, Counts.BytesRecv);
  }

  // The last counter value straddling the end of the block.
  TFixtureBlock Block = BuildPerfBlock({RasPorts({{5000, 6000}})});
  // This is the third definition, the received counter. Its offset becomes 336 - 320 - 2 = 14, so
  // the value starts at 334 with two of its four bytes present.
  Block.PutDword(Block.FirstCounterDefinition + 2 * sizeof(TPerfCounterDefinition) + 36,
                 Block.Bytes.size() - Block.FirstCounterBlock - 2);
  TPerfCounts Counts{0, 0};
  EXPECT_EQ(TPerfScanResult::Malformed, Scan(Block.Bytes, Counts));
}

TEST(PerfData, EveryTruncationIsRejected) {
  const TFixtureBlock Block = BuildPerfBlock({RasPorts({{5000, 6000}}), RasPorts({{1, 2}})});
  // The whole block has 576 bytes. Even the prefix of 336 bytes, which holds the first object
  // complete, must fail because the header announces two.
  for (size_t Size = 0; Size < Block.Bytes.size(); ++Size) {
    SCOPED_TRACE(Size);
    TPerfCounts Counts{0, 0};
    std::vector<BYTE> Prefix(Block.Bytes.begin(), Block.Bytes.begin() + Size);
    EXPECT_EQ(TPerfScanResult::Malformed, Scan(Prefix, Counts));
  }
  TPerfCounts Counts{0, 0};
  EXPECT_EQ(TPerfScanResult::Malformed, ScanRasPortCounters(nullptr, 0, Counts));
}

}  // namespace
