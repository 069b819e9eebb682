// The detail pane against the in-memory service control manager.
#include "mainwindow/ServiceDetail.h"

#include <gtest/gtest.h>

namespace {

TEST(SecurityVerdictTest, Placeholder) { EXPECT_STREQ("未知", SecurityVerdict("")); }

}  // namespace
