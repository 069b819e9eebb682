/*
 * Pins the session's starting values: the entry name, a key that is present, and a TNetInfo whose
 * forwarding fields start nonzero while its interface fields start at zero.
 */
#include "window/DialnestSession.h"

#include <gtest/gtest.h>

namespace {

TEST(SessionValuesTest, StartValues) {
  EXPECT_EQ(EntryName, "Dialnest");
  EXPECT_FALSE(CipherKey.empty());
  TNetInfo Info;
  EXPECT_EQ(Info.ForwardProto, 2u);
  EXPECT_EQ(Info.ForwardType, 3u);
  EXPECT_EQ(Info.ForwardMetric, 1u);
  EXPECT_EQ(Info.IfIndex, 0u);
  EXPECT_EQ(Info.AdapterType, 0u);
}

}  // namespace
