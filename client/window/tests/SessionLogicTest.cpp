// The pieces of a connect and a connected session that need no window: the
// address check, the route list, the routing rewrite against an in-memory IP
// Helper, the error messages and the traffic texts. Addresses of route rows
// are converted by the platform's own inet_addr, as in the program.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <winsock.h>
#else
#include <arpa/inet.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include "net/IPFunctions.h"
#include "net/testing/FakeIpHelperApi.h"
#include "window/AddressCheck.h"
#include "window/MainWindowLogic.h"
#include "window/RouteSession.h"
#include "window/RouteTable.h"

namespace {

const char RouteFixture[] = "tests/fixtures/RouteTable.tab";

DWORD PlatformInetAddr(const char* Text) { return static_cast<DWORD>(::inet_addr(Text)); }

TEST(IsIPAddressTest, AddressTextsAndNames) {
  struct Case {
    std::string Text;
    bool Expected;
  } Cases[] = {
      {"10.0.0.1", true},
      {"10.0.0.1 ", true},      // trailing blank: the first non-digit run is still "."
      {" 10.0.0.1", false},     // leading blank: the first run is the blank
      {"300.1.2.3", true},      // group values are not checked
      {"1234.1.2.3", true},     // "234.1.2.3" is found inside
      {"10.0.0.1.7", true},     // what follows the address is not looked at
      {"10.0.0.1abc", true},
      {"10.0.0", false},
      {"10..0.0.1", false},
      {"a.b.c.d", false},
      {"vpn.example.net", false},
      {"localhost", false},
      {"服务器.cn", false},
      {"", false},
      {"12345", false},         // no non-digit at all
      {"1.2.3.4x", true},
  };
  for (const Case& C : Cases) EXPECT_EQ(IsIPAddress(C.Text), C.Expected) << "[" << C.Text << "]";
}

TEST(IsIPAddressTest, LongPastedTextsAreAnswered) {
  // Runs of non-digits as long as an edit field takes and more.
  EXPECT_FALSE(IsIPAddress(std::string(200000, 'a')));
  EXPECT_FALSE(IsIPAddress("1." + std::string(200000, 'x')));
  EXPECT_TRUE(IsIPAddress("10.0.0.1" + std::string(200000, ' ')));
  std::string Digits(200000, '7');
  EXPECT_FALSE(IsIPAddress(Digits));
}

TEST(RouteTableTest, LinesEndAtCrLfLfOrCr) {
  struct Case {
    std::string Bytes;
    std::vector<std::string> Lines;
  } Cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR: two line ends
      {"\r\n", {""}},
  };
  for (const Case& C : Cases) EXPECT_EQ(RouteTableLines(C.Bytes), C.Lines) << "[" << C.Bytes << "]";
}

// Each line of the table alone, then the whole table as one file: only a
// network and its contiguous mask make a route.
TEST(RouteTableTest, OnlyANetworkAndItsMaskMakeARoute) {
  struct Case {
    std::string Line;
    const char* Dest;  // nullptr: skipped
    const char* Mask;
  } Cases[] = {
      {"10.0.0.0,255.0.0.0", "10.0.0.0", "255.0.0.0"},
      {" 172.16.0.0 ,\t255.240.0.0 ,office", "172.16.0.0", "255.240.0.0"},  // blanks around fields
      {"198.51.100.7,255.255.255.255", "198.51.100.7", "255.255.255.255"},   // one host
      {"0.0.0.0,0.0.0.0", nullptr, nullptr},                                  // the default route
      {"10.0.0.0,0.0.0.0", nullptr, nullptr},                                 // everything, too
      {"abc,def", nullptr, nullptr},
      {"\x8F\xFE\x01,\xC8\x02", nullptr, nullptr},
      {std::string("1\0000\000.\0000\000,\0002\0005\0005\000", 16), nullptr, nullptr},  // UTF-16
      {"10.0.0.0,", nullptr, nullptr},
      {"10.0.0.0", nullptr, nullptr},
      {",", nullptr, nullptr},
      {"10.0.0.0,255.0.255.0", nullptr, nullptr},  // mask with a gap
      {"10.1.0.0,255.0.0.0", nullptr, nullptr},    // address bits outside the mask
      {"010.0.0.0,255.0.0.0", nullptr, nullptr},   // the system would read 010 as 8
      {"256.0.0.0,255.0.0.0", nullptr, nullptr},
      {"10.0.0,255.255.0.0", nullptr, nullptr},
      {"10.0.0.0.0,255.0.0.0", nullptr, nullptr},
      {"10.0.0.0 1,255.0.0.0", nullptr, nullptr},
      {"-1.0.0.0,255.0.0.0", nullptr, nullptr},
  };
  std::string File;
  std::vector<std::pair<std::string, std::string>> Valid;
  int Skipped = 0;
  for (const Case& C : Cases) {
    TRouteList List = ReadRouteTable(C.Line);
    if (C.Dest) {
      ASSERT_EQ(List.Routes.size(), 1u) << C.Line;
      EXPECT_EQ(List.Routes[0].Dest, C.Dest);
      EXPECT_EQ(List.Routes[0].Mask, C.Mask);
      EXPECT_EQ(List.Skipped, 0) << C.Line;
      Valid.emplace_back(C.Dest, C.Mask);
    } else {
      EXPECT_TRUE(List.Routes.empty()) << C.Line;
      EXPECT_EQ(List.Skipped, 1) << C.Line;
      ++Skipped;
    }
    File += C.Line + "\r\n";
  }
  // Empty and blank lines are no garbage.
  File += "\r\n   \n\t\r";
  TRouteList List = ReadRouteTable(File);
  std::vector<std::pair<std::string, std::string>> Got;
  for (const TRouteLine& R : List.Routes) Got.emplace_back(R.Dest, R.Mask);
  EXPECT_EQ(Got, Valid);
  EXPECT_EQ(List.Skipped, Skipped);
}

TEST(RouteTableTest, AFileThatIsMissingOrCannotBeRead) {
  std::string Bytes = "left over";
  EXPECT_EQ(ReadRouteTableFile(RouteFixture, Bytes), TRouteFileRead::Read);
  EXPECT_EQ(ReadRouteTable(Bytes).Routes.size(), 5u);
  EXPECT_EQ(ReadRouteTableFile("tests/fixtures/no-such-RouteTable.tab", Bytes), TRouteFileRead::Missing);
  EXPECT_EQ(Bytes, "");
  EXPECT_EQ(ReadRouteTableFile("tests/fixtures", Bytes), TRouteFileRead::Unreadable) << "a folder";
  EXPECT_EQ(Bytes, "");
}

TEST(RouteTableTest, PathBesideTheProgram) {
  EXPECT_EQ(RouteTablePath("C:\\Program Files\\Dialnest\\Dialnest.exe"),
            "C:\\Program Files\\Dialnest\\RouteTable.tab");
  EXPECT_EQ(RouteTablePath("C:\\Dialnest.exe"), "C:\\RouteTable.tab");
  EXPECT_EQ(RouteTablePath("\\\\server\\share\\Dialnest.exe"), "\\\\server\\share\\RouteTable.tab");
}

// A dial-up session as the platform shows it: a LAN adapter, the tunnel's
// PPP adapter with gateway 10.8.0.1 on interface 5, and a routing table with
// the default routes of both.
class RouteSessionTest : public ::testing::Test {
protected:
  FakeIpHelperApi Api;
  TNetInfo Active;
  std::vector<std::string> Converted;
  TInetAddr InetAddr = [this](const char* Text) {
    Converted.push_back(Text);
    return PlatformInetAddr(Text);
  };

  void SetUp() override {
    FakeIpHelperApi::Adapter Lan;
    Lan.AdapterName = "{LAN}";
    Lan.Index = 2;
    Lan.Type = 6;
    Lan.Addresses = {{"192.168.1.20", "255.255.255.0"}};
    Lan.Gateways = {"192.168.1.1"};
    Api.Adapters = {Lan, Ppp("{PPP-1}", 5, "10.8.0.6", "10.8.0.1")};
    Api.Routes = {
        FakeIpHelperApi::Row("0.0.0.0", "0.0.0.0", "192.168.1.1", 2, 4, 3, 20),
        FakeIpHelperApi::Row("0.0.0.0", "0.0.0.0", "10.8.0.1", 5, 4, 3, 1),
        FakeIpHelperApi::Row("192.168.1.0", "255.255.255.0", "192.168.1.20", 2, 3, 2, 20),
    };
  }

  static FakeIpHelperApi::Adapter Ppp(const std::string& Name, DWORD Index, const std::string& Address,
                                      const std::string& Gateway) {
    FakeIpHelperApi::Adapter A;
    A.AdapterName = Name;
    A.Index = Index;
    A.Type = MIB_IF_TYPE_PPP;
    A.Addresses = {{Address, "255.255.255.255"}};
    if (!Gateway.empty()) A.Gateways = {Gateway};
    return A;
  }
};

TEST_F(RouteSessionTest, RoutesOfTheListGoThroughTheTunnelInPlaceOfItsDefaultRoute) {
  TRouteOutcome Outcome = RouteThroughTunnel(Api, InetAddr, Active, RouteFixture);
  EXPECT_FALSE(Outcome.ListUnreadable);
  EXPECT_EQ(Outcome.SkippedLines, 1) << "the line without a mask";
  EXPECT_EQ(Active.Gateway, "10.8.0.1");
  EXPECT_EQ(Active.IfIndex, 5u);
  EXPECT_EQ(Active.AdapterName, "{PPP-1}");
  EXPECT_EQ(Active.AdapterType, 23u);
  EXPECT_EQ(Active.IpAddress, "10.8.0.6");

  // Only the default route through the tunnel went; the LAN's stays.
  ASSERT_EQ(Api.DeleteCalls.size(), 1u);
  EXPECT_EQ(Api.DeleteCalls[0].dwForwardNextHop, IpTextToDWord("10.8.0.1"));
  EXPECT_EQ(Api.DeleteCalls[0].dwForwardIfIndex, 5u);

  struct Want {
    const char* Dest;
    const char* Mask;
  } Wants[] = {{"10.0.0.0", "255.0.0.0"},
               {"172.16.0.0", "255.240.0.0"},
               {"192.168.0.0", "255.255.0.0"},
               {"198.51.100.0", "255.255.255.0"},
               {"100.64.0.0", "255.192.0.0"}};
  ASSERT_EQ(Api.CreateCalls.size(), 5u);
  for (size_t I = 0; I < 5; ++I) {
    const TMibIpForwardRow& Row = Api.CreateCalls[I];
    EXPECT_EQ(Row.dwForwardDest, PlatformInetAddr(Wants[I].Dest)) << I;
    EXPECT_EQ(Row.dwForwardMask, PlatformInetAddr(Wants[I].Mask)) << I;
    EXPECT_EQ(Row.dwForwardPolicy, 0u);
    EXPECT_EQ(Row.dwForwardNextHop, IpTextToDWord("10.8.0.1"));
    EXPECT_EQ(Row.dwForwardIfIndex, 5u);
    // Type, protocol and metric of the deleted default route.
    EXPECT_EQ(Row.dwForwardType, 4u);
    EXPECT_EQ(Row.dwForwardProto, 3u);
    EXPECT_EQ(Row.dwForwardAge, 0u);
    EXPECT_EQ(Row.dwForwardNextHopAS, 0u);
    EXPECT_EQ(Row.dwForwardMetric1, 1u);
    EXPECT_EQ(Row.dwForwardMetric2, 0xFFFFFFFFu);
    EXPECT_EQ(Row.dwForwardMetric3, 0xFFFFFFFFu);
    EXPECT_EQ(Row.dwForwardMetric4, 0xFFFFFFFFu);
    EXPECT_EQ(Row.dwForwardMetric5, 0xFFFFFFFFu);
  }
  EXPECT_EQ(Api.CreateCalls[0].dwForwardDest, IpTextToDWord("10.0.0.0"));
  EXPECT_EQ(Api.CreateCalls[0].dwForwardMask, IpTextToDWord("255.0.0.0"));
  // The blank before a mask does not reach the conversion.
  EXPECT_NE(std::find(Converted.begin(), Converted.end(), "255.255.255.0"), Converted.end());
}

// A folder of that name or a locked file: the tunnel keeps its default
// route, and the user is told.
TEST_F(RouteSessionTest, AListThatCannotBeReadChangesNothing) {
  TRouteOutcome Outcome = RouteThroughTunnel(Api, InetAddr, Active, "tests/fixtures");
  EXPECT_TRUE(Outcome.ListUnreadable);
  EXPECT_TRUE(Api.DeleteCalls.empty());
  EXPECT_TRUE(Api.CreateCalls.empty());
  EXPECT_EQ(Api.Routes.size(), 3u);
  EXPECT_EQ(Active.Gateway, "10.8.0.1");
}

TEST_F(RouteSessionTest, DefaultRouteDeletionRules) {
  // Two default routes through the tunnel (the table is sorted by the
  // platform; equal keys keep their order) and one through the LAN.
  Api.Routes.push_back(FakeIpHelperApi::Row("0.0.0.0", "0.0.0.0", "10.8.0.1", 9, 3, 11, 7));
  DeleteDefaultRoute(Api, "0.0.0.0", "0.0.0.0", "10.8.0.1", Active);
  ASSERT_EQ(Api.DeleteCalls.size(), 2u);
  EXPECT_EQ(Api.DeleteCalls[0].dwForwardIfIndex, 9u);  // the later row goes first
  EXPECT_EQ(Api.DeleteCalls[1].dwForwardIfIndex, 5u);
  EXPECT_EQ(Active.ForwardType, 4u);
  EXPECT_EQ(Active.ForwardProto, 3u);
  EXPECT_EQ(Active.ForwardMetric, 1u);
  ASSERT_EQ(Api.Routes.size(), 2u);

  // None left through the tunnel: the values stay as they were.
  TNetInfo Fresh;
  DeleteDefaultRoute(Api, "0.0.0.0", "0.0.0.0", "10.8.0.1", Fresh);
  EXPECT_EQ(Api.DeleteCalls.size(), 2u);
  EXPECT_EQ(Fresh.ForwardProto, 2u);
  EXPECT_EQ(Fresh.ForwardType, 3u);
  EXPECT_EQ(Fresh.ForwardMetric, 1u);
}

TEST_F(RouteSessionTest, WithoutADefaultRouteThroughTheTunnelAddedRoutesTakeProtocol2Type3Metric1) {
  Api.Routes.erase(Api.Routes.begin() + 1);
  RouteThroughTunnel(Api, InetAddr, Active, RouteFixture);
  EXPECT_TRUE(Api.DeleteCalls.empty());
  ASSERT_EQ(Api.CreateCalls.size(), 5u);
  for (const TMibIpForwardRow& Row : Api.CreateCalls) {
    EXPECT_EQ(Row.dwForwardProto, 2u);
    EXPECT_EQ(Row.dwForwardType, 3u);
    EXPECT_EQ(Row.dwForwardMetric1, 1u);
  }
}

TEST_F(RouteSessionTest, TheLastPppAdapterListedIsTheTunnel) {
  FakeIpHelperApi::Adapter Second = Ppp("{PPP-2}", 7, "172.20.0.9", "172.20.0.1");
  // Its address walk starts at the current address and runs to the end.
  Second.Addresses = {{"172.20.0.8", "255.255.0.0"}, {"172.20.0.9", "255.255.255.0"},
                      {"172.20.0.10", "255.255.255.252"}};
  Second.CurrentAddress = 1;
  Second.Gateways = {"172.20.0.1", "172.20.0.2"};
  Api.Adapters.push_back(Second);
  Active.ForwardMetric = 99;
  GetVpnAdapterInfo(Api, Active);
  EXPECT_EQ(Active.AdapterName, "{PPP-2}");
  EXPECT_EQ(Active.IfIndex, 7u);
  EXPECT_EQ(Active.IpAddress, "172.20.0.10");
  EXPECT_EQ(Active.IpMask, "255.255.255.252");
  EXPECT_EQ(Active.Gateway, "172.20.0.1");
  EXPECT_EQ(Active.ForwardMetric, 1u);  // a fresh record

  // Without a current address the walk starts at the head of the list.
  Api.Adapters.back().CurrentAddress = -1;
  Api.Adapters.back().Addresses.pop_back();
  GetVpnAdapterInfo(Api, Active);
  EXPECT_EQ(Active.IpAddress, "172.20.0.9");
}

TEST_F(RouteSessionTest, NothingIsTouchedWithoutAGatewayOrAListAndAFailedRouteIsLeftOut) {
  Api.Adapters[1] = Ppp("{PPP-1}", 5, "10.8.0.6", "");
  RouteThroughTunnel(Api, InetAddr, Active, RouteFixture);
  EXPECT_EQ(Api.ForwardTableCalls, 0);
  EXPECT_TRUE(Api.CreateCalls.empty());
  EXPECT_EQ(Active.IfIndex, 5u);

  // No list beside the program: the default route still goes.
  Api.Adapters[1] = Ppp("{PPP-1}", 5, "10.8.0.6", "10.8.0.1");
  RouteThroughTunnel(Api, InetAddr, Active, "tests/fixtures/no-such-RouteTable.tab");
  EXPECT_EQ(Api.DeleteCalls.size(), 1u);
  EXPECT_TRUE(Api.CreateCalls.empty());

  // Refused routes are skipped quietly, each line on its own.
  Api.CreateResult = ERROR_ACCESS_DENIED;
  EXPECT_NO_THROW(RouteThroughTunnel(Api, InetAddr, Active, RouteFixture));
  EXPECT_EQ(Api.CreateCalls.size(), 5u);
}

TEST_F(RouteSessionTest, AdapterTableAndDeletionFailuresAreRaised) {
  TNetInfo Before = Active;
  Before.Gateway = "kept";
  Active = Before;
  Api.AdaptersResult = ERROR_NOT_SUPPORTED;
  EXPECT_THROW(RouteThroughTunnel(Api, InetAddr, Active, RouteFixture), EIpHlpError);
  EXPECT_EQ(Active.Gateway, "kept");  // the record is replaced only by a complete scan
  Api.AdaptersResult = 0;

  Api.ForwardTableResult = ERROR_INVALID_PARAMETER;
  EXPECT_THROW(RouteThroughTunnel(Api, InetAddr, Active, RouteFixture), EIpHlpError);
  Api.ForwardTableResult = 0;

  Api.DeleteResult = ERROR_ACCESS_DENIED;
  EXPECT_THROW(RouteThroughTunnel(Api, InetAddr, Active, RouteFixture), EOSError);
  EXPECT_TRUE(Api.CreateCalls.empty());
}

TEST(ConnectTextsTest, DialErrorMessages) {
  EXPECT_EQ(DialErrorMessage(619), "指定的端口没有连接");
  EXPECT_EQ(DialErrorMessage(678), "指定的服务器不存在或没有打开VPN服务");
  EXPECT_EQ(DialErrorMessage(691), "用户名或密码错误");
  EXPECT_EQ(DialErrorMessage(769), "服务器地址非法或域名不存在");
  EXPECT_EQ(DialErrorMessage(734), "发生错误，错误号:734");
  EXPECT_EQ(DialErrorMessage(600), "发生错误，错误号:600");
  EXPECT_EQ(ResolvingText("vpn.example.net"), "正在进行 [vpn.example.net] 域名转换");
  EXPECT_EQ(ResolvingText(""), "正在进行 [] 域名转换");
}

TEST(ConnectTextsTest, TrafficInKilobytesRoundedDown) {
  struct Case {
    bool Read;
    DWORD Recv, Xmit;
    const char* In;
    const char* Out;
  } Cases[] = {
      {true, 5000, 1023, "[IN]:4 K", "[OUT]0 K"},
      {true, 0, 1024, "[IN]:0 K", "[OUT]1 K"},
      {true, 0xFFFFFFFFu, 2047, "[IN]:4194303 K", "[OUT]1 K"},
      {false, 5000, 5000, "[IN]:ERROR", "[OUT]ERROR"},
  };
  for (const Case& C : Cases) {
    TTrafficTexts Texts = TrafficTexts(C.Read, C.Recv, C.Xmit);
    EXPECT_EQ(Texts.In, C.In);
    EXPECT_EQ(Texts.Out, C.Out);
  }
}

}  // namespace
