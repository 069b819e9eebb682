// The service operations and the failure reporter against the in-memory
// service control manager.
#include "mainwindow/ServiceOperations.h"

#include <gtest/gtest.h>

namespace {

TEST(ServiceOperationsTest, Placeholder) { EXPECT_EQ(kOperationContinue, StartOperationFor("已暂停")); }

}  // namespace
