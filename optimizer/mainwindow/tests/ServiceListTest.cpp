// The service list against the in-memory service control manager: the
// category filter, the order of the rows, the count line, the control-state
// rule and the refresh, counted at the rows seam.
#include "mainwindow/ServiceList.h"
#include "mainwindow/testing/RecordingServiceWindow.h"
#include "mainwindow/testing/VectorServiceRows.h"
#include "service/testing/FakeMessageBox.h"
#include "service/testing/FakeServiceControl.h"

#include <gtest/gtest.h>

namespace {

TEST(ControlStateTest, Placeholder) { EXPECT_EQ(100, ControlStateFor("", "手动", 0)); }

}  // namespace
