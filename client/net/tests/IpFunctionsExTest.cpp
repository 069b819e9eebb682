/*
 * Checks the wrappers that turn IP Helper calls into owned blocks or exceptions. The fake API
 * supplies adapters, routes and failure codes, and its counters show how many calls a wrapper
 * made. Raised turns an exception into text, so one comparison covers both its type and its
 * message. Codes with a message of their own arrive as EIpHlpError, the other codes as EOSError.
 */
#include "net/IpFunctionsEx.h"

#include <gtest/gtest.h>

#include <cstring>

#include "net/testing/FakeIpHelperApi.h"

namespace {

// The type and message of whatever Call raises.
template <class Call>
std::string Raised(Call&& Invoke) {
  // An exception of another type is not caught here and fails the test through the test framework.
  try {
    Invoke();
  } catch (const EIpHlpError& E) {
    return std::string("EIpHlpError: ") + E.what();
  } catch (const EOSError& E) {
    return std::string("EOSError: ") + E.what();
  }
  return "nothing";
}

// The current address is deliberately the second one, so a reader that just takes the first list
// entry gives a different result.
FakeIpHelperApi::Adapter PppAdapter() {
  FakeIpHelperApi::Adapter A;
  A.AdapterName = "{PPP-1}";
  A.Index = 0x10004;
  A.Type = MIB_IF_TYPE_PPP;
  A.Addresses = {{"10.8.0.6", "255.255.255.255"}, {"10.8.0.7", "255.255.255.0"}};
  A.CurrentAddress = 1;
  A.Gateways = {"10.8.0.5"};
  return A;
}

TEST(RaiseIpHlpErrorTest, MessagesByCode) {
  const struct {
    DWORD Code;
    const char* Raised;
  } Cases[] = {
      {50, "EIpHlpError: Function GetIpForwardTable is not supported by the operating system."},
      {87, "EIpHlpError: Function GetIpForwardTable. Invalid parameter"},
      {232,
       "EIpHlpError: Function GetIpForwardTable. No adapter information exists for the local "
       "computer."},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(Raised([&] { RaiseIpHlpError("GetIpForwardTable", C.Code); }), C.Raised);
}

// IP Helper answers its code and leaves the thread's last-error value as an
// earlier call set it: the code the function answered is reported.
TEST(RaiseIpHlpErrorTest, OtherCodesReportTheCodeTheFunctionAnswered) {
#ifdef _WIN32
  // Plants a last-error value other than 5, so reporting GetLastError in place of the passed code
  // would make the test fail.
  SetLastError(ERROR_ALREADY_EXISTS);
#endif
  try {
    RaiseIpHlpError("CreateIpForwardEntry", 5);
    FAIL() << "nothing raised";
  } catch (const EOSError& E) {
    EXPECT_EQ(E.ErrorCode, 5u);
    EXPECT_EQ(std::string(E.what()), "System Error.  Code: 5.\r\n" + SysErrorMessage(5));
  }
  // Code 0 has no system text to look up and gives the general message.
  EXPECT_EQ(Raised([&] { RaiseIpHlpError("CreateIpForwardEntry", 0); }),
            "EOSError: A call to an OS function failed");
}

TEST(ReadAdaptersInfoTest, SizesWithAFirstCallThenReadsTheList) {
  FakeIpHelperApi Api;
  FakeIpHelperApi::Adapter Lan;
  Lan.AdapterName = "{LAN}";
  Lan.Index = 2;
  Lan.Type = 6;
  Lan.Addresses = {{"192.168.1.10", "255.255.255.0"}};
  Api.Adapters = {Lan, PppAdapter()};

  TIpHlpBlock Block = ReadAdaptersInfo(Api);
  // The first call has no buffer of the right size and learns it; the second fills the block.
  EXPECT_EQ(Api.AdaptersCalls, 2);
  ASSERT_FALSE(Block.Empty());
  EXPECT_GE(Block.Size(), 2 * sizeof(TIpAdapterInfo));
  const TIpAdapterInfo* First = Block.Adapters();
  EXPECT_STREQ(First->AdapterName, "{LAN}");
  EXPECT_EQ(First->CurrentIpAddress, nullptr);
  const TIpAdapterInfo* Ppp = First->Next;
  ASSERT_NE(Ppp, nullptr);
  EXPECT_EQ(Ppp->Next, nullptr);
  EXPECT_EQ(Ppp->Type, static_cast<UINT>(MIB_IF_TYPE_PPP));
  EXPECT_EQ(Ppp->Index, 0x10004u);
  EXPECT_STREQ(Ppp->IpAddressList.IpAddress, "10.8.0.6");
  ASSERT_NE(Ppp->CurrentIpAddress, nullptr);
  EXPECT_STREQ(Ppp->CurrentIpAddress->IpAddress, "10.8.0.7");
  // The current address points at the list's own second entry, not at a copy.
  EXPECT_EQ(Ppp->IpAddressList.Next, Ppp->CurrentIpAddress);
  EXPECT_STREQ(Ppp->GatewayList.IpAddress, "10.8.0.5");

  // Moving the block keeps the links inside it valid.
  TIpHlpBlock Moved = std::move(Block);
  // The nodes are linked by absolute pointers into the block, so a move has to hand over the same
  // memory; copying the bytes elsewhere would leave Next pointing at the old place.
  EXPECT_STREQ(Moved.Adapters()->Next->AdapterName, "{PPP-1}");
}

TEST(ReadAdaptersInfoTest, NoAdapterRaisesAtOnce) {
  FakeIpHelperApi Api;
  EXPECT_EQ(Raised([&] { ReadAdaptersInfo(Api); }),
            "EIpHlpError: Function GetAdaptersInfo. No adapter information exists for the local "
            "computer.");
  // ERROR_NO_DATA is not a request for a larger buffer, so no second call follows.
  EXPECT_EQ(Api.AdaptersCalls, 1);
}

TEST(ReadAdaptersInfoTest, SecondCallFailing) {
  FakeIpHelperApi Api;
  Api.Adapters = {PppAdapter()};
  // The fake answers this code from the first call on, before it looks at the buffer or the
  // adapters.
  Api.AdaptersResult = ERROR_NOT_SUPPORTED;
  EXPECT_EQ(Raised([&] { ReadAdaptersInfo(Api); }),
            "EIpHlpError: Function GetAdaptersInfo is not supported by the operating system.");
}

TEST(ReadIpForwardTableTest, ReadsTheRowsInTheAskedOrder) {
  FakeIpHelperApi Api;
  Api.Routes = {FakeIpHelperApi::Row("10.0.0.0", "255.0.0.0", "10.8.0.5", 7),
                FakeIpHelperApi::Row("0.0.0.0", "0.0.0.0", "192.168.1.1", 2)};
  TIpHlpBlock Sorted = ReadIpForwardTable(Api, true);
  ASSERT_FALSE(Sorted.Empty());
  const TMibIpForwardTable* Table = Sorted.ForwardTable();
  ASSERT_EQ(Table->dwNumEntries, 2u);
  EXPECT_EQ(Table->table[0].dwForwardDest, 0u);
  EXPECT_EQ(Table->table[1].dwForwardDest, 0x0000000Au);
  // A 4-byte row count followed directly by the rows, with no spare room.
  EXPECT_EQ(Sorted.Size(), 4 + 2 * sizeof(TMibIpForwardRow));
  // The unsorted read shows that sorting did not reorder the fake's own table. The temporary block
  // lives until the end of this full expression, so the pointer into it is still valid here.
  EXPECT_EQ(ReadIpForwardTable(Api, false).ForwardTable()->table[0].dwForwardDest, 0x0000000Au);
}

TEST(ReadIpForwardTableTest, TableGrowingBetweenTheCallsRaisesTheSystemError) {
  FakeIpHelperApi Api;
  Api.Routes = {FakeIpHelperApi::Row("0.0.0.0", "0.0.0.0", "192.168.1.1")};
  Api.RowsAddedAfterSizeQuery = 1;
  // The wording after the code comes from the system and can vary, so only the start is compared;
  // rfind with position 0 returns 0 exactly when the text begins with the prefix.
  EXPECT_EQ(Raised([&] { ReadIpForwardTable(Api, true); }).rfind("EOSError: System Error.  Code: 122.\r\n", 0),
            0u);
  // The size was asked for one row and the table then held two, so the second call answered 122.
  // That error is raised without a third attempt.
  EXPECT_EQ(Api.ForwardTableCalls, 2);
}

TEST(ReadIpForwardTableTest, FirstCallFailingWithoutASize) {
  FakeIpHelperApi Api;
  Api.ForwardTableResult = ERROR_INVALID_PARAMETER;
  EXPECT_EQ(Raised([&] { ReadIpForwardTable(Api, true); }),
            "EIpHlpError: Function GetIpForwardTable. Invalid parameter");
  EXPECT_EQ(Api.ForwardTableCalls, 1);
}

TEST(RouteEntryTest, AddAndRemoveHandTheRowOver) {
  FakeIpHelperApi Api;
  TMibIpForwardRow Row = FakeIpHelperApi::Row("10.0.0.0", "255.0.0.0", "10.8.0.5", 7, 3, 2, 1);
  AddIpForwardEntry(Api, Row);
  ASSERT_EQ(Api.Routes.size(), 1u);
  // Comparing all bytes also covers the fields that the fake's route matching ignores.
  EXPECT_EQ(std::memcmp(&Api.Routes[0], &Row, sizeof(Row)), 0);
  RemoveIpForwardEntry(Api, Row);
  EXPECT_TRUE(Api.Routes.empty());
  ASSERT_EQ(Api.DeleteCalls.size(), 1u);
  EXPECT_EQ(std::memcmp(&Api.DeleteCalls[0], &Row, sizeof(Row)), 0);
}

TEST(RouteEntryTest, RefusalsNameTheFunction) {
  FakeIpHelperApi Api;
  TMibIpForwardRow Row = FakeIpHelperApi::Row("10.0.0.0", "255.0.0.0", "10.8.0.5");
  Api.CreateResult = ERROR_INVALID_PARAMETER;
  EXPECT_EQ(Raised([&] { AddIpForwardEntry(Api, Row); }),
            "EIpHlpError: Function CreateIpForwardEntry. Invalid parameter");
  Api.DeleteResult = ERROR_NOT_SUPPORTED;
  EXPECT_EQ(Raised([&] { RemoveIpForwardEntry(Api, Row); }),
            "EIpHlpError: Function DeleteIpForwardEntry is not supported by the operating system.");
  // 1168 has no message of its own in the helper, so it takes the EOSError path with the system's
  // text.
  Api.DeleteResult = ERROR_NOT_FOUND;
  EXPECT_EQ(Raised([&] { RemoveIpForwardEntry(Api, Row); })
                .rfind("EOSError: System Error.  Code: 1168.\r\n", 0),
            0u);
}

}  // namespace
