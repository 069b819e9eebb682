/*
 * Checks the text helpers and the start values that come with the session header.
 */
#include "net/DialnestSession.h"

#include <gtest/gtest.h>

namespace {

using Parts = std::vector<std::string>;

TEST(SplitTextTest, OneMorePartThanSeparators) {
  EXPECT_EQ(SplitText("10.0.0.0,255.0.0.0", ","), (Parts{"10.0.0.0", "255.0.0.0"}));
  EXPECT_EQ(SplitText("10.0.0.0,", ","), (Parts{"10.0.0.0", ""}));
  EXPECT_EQ(SplitText("", ","), (Parts{""}));
  EXPECT_EQ(SplitText("a, b,c", ","), (Parts{"a", " b", "c"}));
  // The separator is matched as a whole, so two in a row enclose an empty part.
  EXPECT_EQ(SplitText("a<>b<><>c", "<>"), (Parts{"a", "b", "", "c"}));
  // An empty separator splits nothing.
  EXPECT_EQ(SplitText("abc", ""), (Parts{"abc"}));
}

TEST(StripTrailingBackslashTest, DropsOneFinalBackslash) {
  EXPECT_EQ(StripTrailingBackslash("C:\\Program Files\\Dialnest\\"), "C:\\Program Files\\Dialnest");
  EXPECT_EQ(StripTrailingBackslash("C:\\dir"), "C:\\dir");
  // The text ends in two backslashes and keeps one.
  EXPECT_EQ(StripTrailingBackslash("C:\\\\"), "C:\\");
  EXPECT_EQ(StripTrailingBackslash(""), "");
}

TEST(SessionValuesTest, StartValues) {
  EXPECT_EQ(EntryName, "Dialnest");
  EXPECT_FALSE(CipherKey.empty());
  // A default-constructed TNetInfo must already carry these route values.
  TNetInfo Info;
  EXPECT_EQ(Info.ForwardProto, 2u);
  EXPECT_EQ(Info.ForwardType, 3u);
  EXPECT_EQ(Info.ForwardMetric, 1u);
  EXPECT_EQ(Info.IfIndex, 0u);
  EXPECT_EQ(Info.AdapterType, 0u);
}

}  // namespace
