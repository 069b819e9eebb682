// The four IP Helper wrappers and the messages a failure can give: codes 50,
// 87 and 232 name the function; any other code is reported with the system's
// text for it.
#include "net/IpFunctionsEx.h"
#include "net/testing/FakeIpHelperApi.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

namespace {

struct Wrapper {
  const char* function;
  std::function<void(FakeIpHelperApi&, DWORD)> fail;  // makes the call answer the code
  std::function<void(FakeIpHelperApi&)> run;
};

const TMibIpForwardRow kRow = FakeIpHelperApi::Row("10.0.0.0", "255.0.0.0", "10.8.0.1");

const Wrapper kWrappers[] = {
    {"GetAdaptersInfo", [](FakeIpHelperApi& f, DWORD c) { f.AdaptersResult = c; },
     [](FakeIpHelperApi& f) { ReadAdaptersInfo(f); }},
    {"GetIpForwardTable", [](FakeIpHelperApi& f, DWORD c) { f.ForwardTableResult = c; },
     [](FakeIpHelperApi& f) { ReadIpForwardTable(f, true); }},
    {"CreateIpForwardEntry", [](FakeIpHelperApi& f, DWORD c) { f.CreateResult = c; },
     [](FakeIpHelperApi& f) { AddIpForwardEntry(f, kRow); }},
    {"DeleteIpForwardEntry", [](FakeIpHelperApi& f, DWORD c) { f.DeleteResult = c; },
     [](FakeIpHelperApi& f) { RemoveIpForwardEntry(f, kRow); }},
};

struct Fault {
  DWORD code;
  bool namesFunction;  // EIpHlpError rather than EOSError
  std::string (*message)(const std::string& function);
};

const Fault kFaults[] = {
    {50, true, [](const std::string& f) { return "Function " + f + " is not supported by the operating system."; }},
    {87, true, [](const std::string& f) { return "Function " + f + ". Invalid parameter"; }},
    {232, true,
     [](const std::string& f) { return "Function " + f + ". No adapter information exists for the local computer."; }},
    // Another code: its own text, whatever an earlier call left as the last error.
    {1168, false, [](const std::string&) { return "System Error.  Code: 1168.\r\n" + SysErrorMessage(1168); }},
    {5, false, [](const std::string&) { return "System Error.  Code: 5.\r\n" + SysErrorMessage(5); }},
    {122, false, [](const std::string&) { return "System Error.  Code: 122.\r\n" + SysErrorMessage(122); }},
};

TEST(IpHelperFaults, EachWrapperGivesTheMessageOfEachCodeAndNothingElse) {
  for (const Wrapper& w : kWrappers) {
    for (const Fault& f : kFaults) {
      SCOPED_TRACE(std::string(w.function) + " answering " + std::to_string(f.code));
      FakeIpHelperApi fake;
      fake.Adapters.push_back({"{PPP}", 7, MIB_IF_TYPE_PPP, {{"10.8.0.5", "255.255.255.255"}}, 0, {"10.8.0.1"}});
      fake.Routes.push_back(kRow);
      w.fail(fake, f.code);
      try {
        w.run(fake);
        ADD_FAILURE() << "no exception";
      } catch (const EOSError& e) {
        EXPECT_FALSE(f.namesFunction) << e.what();
        EXPECT_EQ(e.Message(), f.message(w.function));
        EXPECT_EQ(e.ErrorCode, f.code);
      } catch (const EIpHlpError& e) {
        EXPECT_TRUE(f.namesFunction) << e.what();
        EXPECT_EQ(e.Message(), f.message(w.function));
      }
      // A refused change leaves the table as it was.
      ASSERT_EQ(fake.Routes.size(), 1u);
      EXPECT_EQ(fake.Routes[0].dwForwardDest, kRow.dwForwardDest);

      // Recoverable: the same call works once the platform answers again.
      w.fail(fake, 0);
      EXPECT_NO_THROW(w.run(fake));
    }
  }
}

}  // namespace
