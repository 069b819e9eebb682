#include "net/IPFunctions.h"

#include <gtest/gtest.h>

namespace {

using Parts = std::vector<std::string>;

TEST(SplitTextTest, OneMorePartThanSeparators) {
  EXPECT_EQ(SplitText("10.0.0.0,255.0.0.0", ","), (Parts{"10.0.0.0", "255.0.0.0"}));
  EXPECT_EQ(SplitText("10.0.0.0,", ","), (Parts{"10.0.0.0", ""}));
  EXPECT_EQ(SplitText("", ","), (Parts{""}));
  EXPECT_EQ(SplitText("a, b,c", ","), (Parts{"a", " b", "c"}));
  EXPECT_EQ(SplitText("a<>b<><>c", "<>"), (Parts{"a", "b", "", "c"}));
  EXPECT_EQ(SplitText("abc", ""), (Parts{"abc"}));
}

TEST(StripTrailingBackslashTest, DropsOneFinalBackslash) {
  EXPECT_EQ(StripTrailingBackslash("C:\\Program Files\\Dialnest\\"), "C:\\Program Files\\Dialnest");
  EXPECT_EQ(StripTrailingBackslash("C:\\dir"), "C:\\dir");
  EXPECT_EQ(StripTrailingBackslash("C:\\\\"), "C:\\");
  EXPECT_EQ(StripTrailingBackslash(""), "");
}


TEST(TakeTokenTest, TakesUpToTheFirstSeparator) {
  const struct {
    std::string Text;
    std::string Token;
    std::string Rest;
  } Cases[] = {
      {"", "", ""},
      {"10.0.0.1", "10", "0.0.1"},
      {".5", "", "5"},
      {"5.", "5", ""},
      {"no separator", "no separator", ""},
      {std::string(5000, 'a') + ".tail", std::string(5000, 'a'), "tail"},
  };
  for (const auto& C : Cases) {
    std::string Text = C.Text;
    EXPECT_EQ(TakeToken(Text, '.'), C.Token) << C.Text.substr(0, 20);
    EXPECT_EQ(Text, C.Rest) << C.Text.substr(0, 20);
  }
}

TEST(IpTextToDWordTest, DottedTextToRouteTableForm) {
  const struct {
    const char* Text;
    DWORD Value;
  } Cases[] = {
      {"0.0.0.0", 0},
      {"10.0.0.1", 0x0100000Au},
      {"192.168.1.254", 0xFE01A8C0u},
      {"255.255.255.255", 0xFFFFFFFFu},
      // A part that is not a number resets what came before; later parts still shift in.
      {"1.x.3.4", 0x04030000u},
      {"x.2.3.4", 0x04030200u},
      {"1.2.3.x", 0},
      // Missing parts are empty tokens, which reset the value.
      {"1.2.3", 0},
      {"", 0},
      // Text after a fourth "." is ignored.
      {"1.2.3.4.5", 0x04030201u},
      // Only the lowest 8 bits of each number count.
      {"256.1.1.1", 0x01010100u},
      {"-1.0.0.0", 0x000000FFu},
      // Leading blanks are allowed before a number, nothing else is.
      {" 10.0.0.1", 0x0100000Au},
      {"10.0.0.1 ", 0},
      {"10.0.0.99999999999", 0},
  };
  for (const auto& C : Cases) EXPECT_EQ(IpTextToDWord(C.Text), C.Value) << C.Text;
}

}  // namespace
