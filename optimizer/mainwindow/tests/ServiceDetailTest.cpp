// The detail pane against the in-memory service control manager and the
// built-in knowledge base.
#include "mainwindow/ServiceDetail.h"
#include "mainwindow/ServiceList.h"
#include "mainwindow/tests/ServiceListTestFixture.h"

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

constexpr char kSerious[] = "严重警告 (此服务为非正常服务,有可能是木马或病毒!)";

// The verdict is a search for known names in the lower-cased path, with the names for 安全 tried
// first and 未知 when none is found. So rundll32.exe gets the warning with evil.dll but 安全 when
// svchost stands in the same command line.
TEST(SecurityVerdictTest, SafeNamesFirstOnTheLowerCasedPath) {
  struct {
    const char* path;
    const char* verdict;
  } cases[] = {
      {"C:\\WINDOWS\\System32\\svchost.exe -k rpcss", "安全"},
      {"C:\\WINDOWS\\SYSTEM32\\SVCHOST.EXE -k netsvcs", "安全"},
      {"C:\\WINDOWS\\system32\\rundll32.exe svchost.dll", "安全"},  // both: safe wins
      {"C:\\WINDOWS\\RUNDLL32.EXE evil.dll,Run", kSerious},
      {"C:\\temp\\irjit.exe", kSerious},
      {"D:\\Backups\\tool.exe", "安全"},  // "ups" in a folder name
      {"C:\\Program Files\\Foo\\foo.exe", "未知"},
      {"", "未知"},
      // The second byte of a double-byte character is not an ASCII letter
      // to lower: "\xB0\x55" followed by "ps" holds no "ups".
      {"C:\\\xB0\x55ps\\a.exe", "未知"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.verdict, SecurityVerdict(c.path)) << c.path;
}

class DetailTest : public ServiceListFixture {
 protected:
  // The state and type are the texts of the row, not what the manager holds, so a test must pass
  // texts that fit its service. The empty state is that of a stopped service.
  ServiceDetail Show(const std::string& name, const std::string& state = "",
                     const std::string& type = "手动") {
    // A test may show two services in turn; the row of the second must be row 0 again.
    rows.rows.clear();
    rows.Add(name, name, state, type);
    return servicelist::ShowServiceDetail(0, slot, rows, window);
  }
};

// The row spells the name "rPCsS", yet both the manager's service and the knowledge record are
// found, so case must not matter in either lookup. Of the two dependencies the pane lists the
// first, by its display name.
TEST_F(DetailTest, ProtectedRecordWithItsTextsDependencyAndDependents) {
  FakeService rpc = Service("RpcSs", SERVICE_RUNNING, SERVICE_AUTO_START, "LocalSystem");
  rpc.binaryPath = "C:\\WINDOWS\\system32\\svchost.exe -k rpcss";
  rpc.hasDescription = true;
  rpc.description = "提供终结点映射程序。";
  rpc.dependencies = {"DcomLaunch", "Other"};
  rpc.controlsAccepted = 0;
  scm.AddService(rpc);
  FakeService launch = Service("DcomLaunch", SERVICE_RUNNING);
  launch.displayName = "DCOM Server Process Launcher";
  scm.AddService(launch);
  FakeService first = Service("Zeta", SERVICE_RUNNING);
  first.displayName = "Zeta Display";
  first.dependencies = {"RpcSs"};
  scm.AddService(first);
  FakeService second = Service("Alpha");
  // The dependent names its service in lower case and must be found all the same.
  second.dependencies = {"rpcss"};
  scm.AddService(second);

  const ServiceDetail detail = Show("rPCsS", "已启动", "自动");
  EXPECT_EQ(
      "★服务描述:\n\n  提供终结点映射程序。\n\n★启动组:无\n\n★登录类型:本地系统\n\n\n"
      "★补充:\n\n  一些装置都依存它，别去动它。\n\n★建议： 自动",
      detail.panelText);
  EXPECT_EQ(
      "★文件路径:\n\n  C:\\WINDOWS\\system32\\svchost.exe -k rpcss\n\n★安全等级:安全\n  ",
      detail.detailText);
  EXPECT_FALSE(detail.deleteAllowed);
  EXPECT_EQ(Strings{"◇ DCOM Server Process Launcher"}, detail.dependsOn);
  // Dependents stay in the order the manager gives them, here the order they were added, and are
  // not sorted: Zeta comes before Alpha.
  EXPECT_EQ((Strings{"◇ Zeta Display", "◇ Alpha"}), detail.dependents);
  EXPECT_EQ((Strings{"state 0"}), window.events);  // running, accepting nothing
  EXPECT_EQ(1u, scm.OpenHandleCount());
}

// A service without a knowledge record gets an empty supplement and no advice line, and may be
// deleted.
TEST_F(DetailTest, RecordlessServiceWithGroupAndAnUnopenableDependency) {
  FakeService own = Service("OwnSvc", SERVICE_STOPPED, SERVICE_DEMAND_START,
                            "NT AUTHORITY\\NetworkService");
  own.loadOrderGroup = "TDI";
  // A leading + marks a load-order group in a Windows dependency list. It cannot be opened as a
  // service, so the pane falls back to the text itself, + included.
  own.dependencies = {"+NetworkProvider"};
  scm.AddService(own);

  const ServiceDetail detail = Show("OwnSvc");
  EXPECT_EQ("★服务描述:\n\n  \n\n★启动组:TDI\n\n★登录类型:网络服务\n\n\n★补充:\n\n  ",
            detail.panelText);
  EXPECT_EQ("★文件路径:\n\n  \n\n★安全等级:未知\n  ", detail.detailText);
  EXPECT_TRUE(detail.deleteAllowed);
  EXPECT_EQ(Strings{"◇ +NetworkProvider"}, detail.dependsOn);
  EXPECT_TRUE(detail.dependents.empty());
  EXPECT_EQ((Strings{"state 100"}), window.events);  // no report for the group
}

TEST_F(DetailTest, OneCharacterDependencyIsNotShown) {
  scm.AddService(Service("X"));
  scm.AddService(Service("Needy")).dependencies = {"X"};
  const ServiceDetail detail = Show("Needy");
  EXPECT_TRUE(detail.dependsOn.empty());
  // The count of one shows that the dependency X was not even opened, not merely left out of the
  // pane.
  EXPECT_EQ(1, scm.CallCount("OpenServiceA"));  // the service itself only
}

TEST_F(DetailTest, FailedOpenIsReportedOnceAndNothingIsCalledOnTheService) {
  // The service is in the manager but refuses to open with error 5, unlike "Vanished" below, which
  // is not there at all.
  scm.AddService(Service("RpcSs", SERVICE_RUNNING)).deniesAccess = true;
  const ServiceDetail detail = Show("RpcSs", "已启动", "自动");
  EXPECT_EQ((Strings{"error 5", "state 0"}), window.events);
  // The list ends with the failed open: no query and no close may follow on a handle that was not
  // obtained.
  EXPECT_EQ((Strings{"OpenSCManagerA", "OpenServiceA"}), scm.Calls());
  // What needs no service is still shown.
  EXPECT_FALSE(detail.deleteAllowed);
  // This text comes from the knowledge base, which needs the name alone. The path needs the open
  // service, so it is empty and the verdict drops to 未知.
  EXPECT_NE(std::string::npos, detail.panelText.find("别去动它"));
  EXPECT_EQ("★文件路径:\n\n  \n\n★安全等级:未知\n  ", detail.detailText);

  // A service deleted by another program since the list was filled.
  window.Clear();
  Show("Vanished");
  // A service that is gone is no error to the user: the commands are switched off and no message
  // is given.
  EXPECT_EQ((Strings{"state 0"}), window.events);
}

TEST_F(DetailTest, FailedQueriesAreReportedAndThePaneBuiltFromTheRest) {
  FakeService svc = Service("Spooler", SERVICE_RUNNING);
  svc.binaryPath = "C:\\WINDOWS\\system32\\spoolsv.exe";
  scm.AddService(svc);
  // Queued failures are used up in order by calls of the same name, so the two for
  // EnumDependentServicesA hit its sizing call and then the call for the data.
  scm.FailNext("QueryServiceConfig2A", ERROR_ACCESS_DENIED);
  scm.FailNext("EnumDependentServicesA", ERROR_ACCESS_DENIED);  // the sizing call
  scm.FailNext("EnumDependentServicesA", ERROR_INVALID_PARAMETER);
  const ServiceDetail detail = Show("Spooler", "已启动");
  // Three calls fail but two errors are told, 5 once and 87 once. The control state comes first,
  // so the commands are right before a message can appear.
  EXPECT_EQ((Strings{"state 9", "error 5", "error 87"}), window.events);
  // The configuration was read without a failure, so the path and its verdict must survive the
  // other failures.
  EXPECT_NE(std::string::npos, detail.detailText.find("spoolsv.exe\n\n★安全等级:安全"));
}

}  // namespace
