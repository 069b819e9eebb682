// The programs' texts are code page 936 bytes; the sources are UTF-8. This
// holds the compiler to that conversion in every build.
#include <gtest/gtest.h>
#include <string>

TEST(Toolchain, LiteralsAreCodePage936Bytes) {
  const std::string connected = "连接完成";
  EXPECT_EQ(connected, std::string("\xC1\xAC\xBD\xD3\xCD\xEA\xB3\xC9"));
  EXPECT_EQ(std::string("宋体"), std::string("\xCB\xCE\xCC\xE5"));
}
