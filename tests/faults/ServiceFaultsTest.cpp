// Every code of the service layer's failure table, produced at every system
// call the layer makes: the operation hands back exactly that code and shows
// nothing, leaves no handle open and no lock held, and the same operation
// works again at once; the code's row then gives its one message.
#include "knowledge/configfile/ConfigurationFile.h"
#include "service/ServiceFailures.h"
#include "service/ServiceManager.h"
#include "framework/testing/FakeMessageBox.h"
#include "service/testing/FakeServiceControl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct FailureRow {
  int code;
  const char* message;
  bool fatal;
  // What the user is told when only one service failed: the program goes on.
  const char* oneServiceMessage;
};

// The whole table, and codes outside it that the layer is known to meet.
const FailureRow kFailureTable[] = {
    {5, "本次操作无访问权限!", false, "本次操作无访问权限!"},
    {6, "服务句柄无效!程序将退出!", true, "服务句柄无效,本次操作失败!"},
    {87, "服务控制参数不正确,本次操作失败!", false, "服务控制参数不正确,本次操作失败!"},
    {123, "服务名错误!程序将退出!", true, "服务名错误,本次操作失败!"},
    {1051, "其他服务需要此服务，本次操作失败!", false, "其他服务需要此服务，本次操作失败!"},
    {1052, "此项服务停用无效,本次操作失败!", false, "此项服务停用无效,本次操作失败!"},
    {1053, "服务请求超时,本次操作失败!", false, "服务请求超时,本次操作失败!"},
    {1056, "服务已经运行,本次操作失败!", false, "服务已经运行,本次操作失败!"},
    {1058, "此服务已被禁用或与其相关的设备没有启动,本次操作失败!", false,
     "此服务已被禁用或与其相关的设备没有启动,本次操作失败!"},
    {1060, "服务不存在!程序将退出!", true, "服务不存在,本次操作失败!"},
    {1061, "服务拒绝控制,本次操作失败!", false, "服务拒绝控制,本次操作失败!"},
    {1062, "此服务没有启动,本次操作失败!", false, "此服务没有启动,本次操作失败!"},
    {1068, "依赖服务没有启动,请先启动依赖服务,本次操作失败!", false,
     "依赖服务没有启动,请先启动依赖服务,本次操作失败!"},
    {1075, "依赖服务不存在,本次操作失败!", false, "依赖服务不存在,本次操作失败!"},
    {1115, "服务正在关闭,本次操作失败!", false, "服务正在关闭,本次操作失败!"},
    {1, "未知操作错误,程序将退出!", true, "未知操作错误(代码1),本次操作失败!"},
    {2, "未知操作错误,程序将退出!", true, "未知操作错误(代码2),本次操作失败!"},
    {122, "未知操作错误,程序将退出!", true, "未知操作错误(代码122),本次操作失败!"},
    {1055, "未知操作错误,程序将退出!", true, "未知操作错误(代码1055),本次操作失败!"},
    {1072, "未知操作错误,程序将退出!", true, "未知操作错误(代码1072),本次操作失败!"},
    {0x7FFFFFFF, "未知操作错误,程序将退出!", true, "未知操作错误(代码2147483647),本次操作失败!"},
    {-1, "未知操作错误,程序将退出!", true, "未知操作错误(代码-1),本次操作失败!"},
};

TEST(ServiceFailureTable, EveryCodeGivesItsMessageAndOnlyTheNamedOnesEndTheProgram) {
  for (const FailureRow& row : kFailureTable) {
    const ServiceFailure failure = LookupServiceFailure(row.code);
    EXPECT_STREQ(failure.message, row.message) << "code " << row.code;
    EXPECT_EQ(failure.fatal, row.fatal) << "code " << row.code;
    EXPECT_EQ(OneServiceFailureMessage(row.code), row.oneServiceMessage) << "code " << row.code;
    EXPECT_EQ(OneServiceFailureMessage(row.code).find("程序将退出"), std::string::npos) << "code " << row.code;
  }
  EXPECT_STREQ(kServiceFailureCaption, "提示");
  EXPECT_EQ(kServiceFailureStyle, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
}

// One operation of CServiceManager on an open service, and the system call
// whose failure it hands back; calls is how often the operation makes that
// call (the enumerations ask for the size first). Operations run on the
// running service "Base", but for a start, which needs the stopped "Client".
struct Operation {
  const char* name;
  const char* function;
  int calls;
  std::function<int(CServiceManager&)> run;
  const char* service = "Base";
};

const Operation kOperations[] = {
    {"open", "OpenServiceA", 1,
     [](CServiceManager& m) { return m.OpenServiceByName("Base", kAccessDelete); }},
    {"status", "QueryServiceStatus", 1,
     [](CServiceManager& m) { ServiceState s; return m.QueryStatus(&s); }},
    {"configuration", "QueryServiceConfigA", 1,
     [](CServiceManager& m) { ServiceConfig c; return m.QueryConfig(&c); }},
    {"description", "QueryServiceConfig2A", 1,
     [](CServiceManager& m) { std::string d; return m.QueryDescription(&d); }},
    {"start type, lock", "LockServiceDatabase", 1,
     [](CServiceManager& m) { return m.SetStartType(SERVICE_DISABLED); }},
    {"start type, change", "ChangeServiceConfigA", 1,
     [](CServiceManager& m) { return m.SetStartType(SERVICE_DISABLED); }},
    {"start", "StartServiceA", 1, [](CServiceManager& m) { return m.Start(); }, "Client"},
    {"pause", "ControlService", 1,
     [](CServiceManager& m) { ServiceStatusRecord s{}; return m.Control(SERVICE_CONTROL_PAUSE, &s); }},
    {"delete, status", "QueryServiceStatus", 1, [](CServiceManager& m) { return m.StopAndDelete(); }},
    {"delete, stop", "ControlService", 1, [](CServiceManager& m) { return m.StopAndDelete(); }},
    {"delete", "DeleteService", 1, [](CServiceManager& m) { return m.StopAndDelete(); }},
    {"list", "EnumServicesStatusA", 2,
     [](CServiceManager& m) { std::vector<ServiceEntry> e; return m.EnumerateServices(kListSystemServices, &e); }},
    {"dependents", "EnumDependentServicesA", 2,
     [](CServiceManager& m) { std::vector<ServiceEntry> e; return m.EnumerateDependents(&e); }},
};

// The manager over an in-memory one holding the running "Base" and the
// stopped "Client" that depends on it, both started by hand.
struct Services {
  Services() {
    FakeService base;
    base.name = "Base";
    base.state = SERVICE_RUNNING;
    base.hasDescription = true;
    base.description = "Base service";
    scm.AddService(base);
    FakeService client;
    client.name = "Client";
    client.dependencies = {"Base"};
    scm.AddService(client);
  }
  CFakeServiceControl scm;
  CFakeMessageBox boxes;
  CServiceManager manager{scm, boxes};
};

TEST(ServiceFaultMatrix, EachCallFailingWithEachCodeHandsBackThatCodeAndNothingElse) {
  for (const Operation& op : kOperations) {
    for (const FailureRow& row : kFailureTable) {
      SCOPED_TRACE(std::string(op.name) + " failing in " + op.function + " with " +
                   std::to_string(row.code));
      Services s;
      // The open of every other operation works; its own is the one to fail.
      const bool opens = std::string(op.function) != "OpenServiceA";
      if (opens) {
        ASSERT_EQ(s.manager.OpenServiceByName(op.service, kAccessDelete), 0);
      }
      for (int i = 0; i < op.calls; ++i) s.scm.FailNext(op.function, static_cast<DWORD>(row.code));

      EXPECT_EQ(op.run(s.manager), row.code);
      EXPECT_TRUE(s.boxes.shown.empty()) << s.boxes.shown.front().text;
      EXPECT_FALSE(s.scm.DatabaseLocked());
      ASSERT_NE(s.scm.Find("Base"), nullptr) << "a failed delete leaves the service";

      // Nothing is left half done: the same operation succeeds next time.
      if (opens) s.manager.CloseService();
      EXPECT_EQ(s.scm.OpenHandleCount(), 1u);
      if (opens) {
        ASSERT_EQ(s.manager.OpenServiceByName(op.service, kAccessDelete), 0);
      }
      EXPECT_EQ(op.run(s.manager), 0);
      s.manager.CloseService();
      EXPECT_EQ(s.scm.OpenHandleCount(), 1u);
      EXPECT_TRUE(s.boxes.shown.empty());
    }
  }
}

// The export reports each failed service once and goes on with the next; the
// file holds the others.
TEST(ServiceFaultMatrix, ExportReportsEachFailureAndGoesOn) {
  const std::string path = testing::TempDir() + "faults_export.svc";
  for (const FailureRow& row : kFailureTable) {
    for (const char* function : {"OpenServiceA", "QueryServiceConfigA"}) {
      SCOPED_TRACE(std::string(function) + " failing with " + std::to_string(row.code));
      Services s;
      s.scm.FailNext(function, static_cast<DWORD>(row.code));
      std::vector<int> reported;
      EXPECT_TRUE(WriteConfigurationFile(s.manager, path, [&](int code) { reported.push_back(code); }));
      EXPECT_EQ(reported, std::vector<int>{row.code});
      EXPECT_TRUE(s.boxes.shown.empty());
      EXPECT_EQ(s.scm.OpenHandleCount(), 1u);

      std::FILE* file = std::fopen(path.c_str(), "rb");
      ASSERT_NE(file, nullptr);
      char content[256] = {};
      std::fread(content, 1, sizeof content - 1, file);
      std::fclose(file);
      EXPECT_EQ(std::string(content), "Client&手动\r\n");
    }
  }
  std::remove(path.c_str());
}

// Applying a file names no failure at all: a refused open or change skips
// the line and the next line is still applied.
TEST(ServiceFaultMatrix, ApplyingAFileSkipsFailedLinesSilently) {
  const std::string path = testing::TempDir() + "faults_apply.svc";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("Base&已禁用\r\nClient&自动\r\n", file);
  std::fclose(file);
  for (const FailureRow& row : kFailureTable) {
    for (const char* function : {"OpenServiceA", "LockServiceDatabase", "ChangeServiceConfigA"}) {
      SCOPED_TRACE(std::string(function) + " failing with " + std::to_string(row.code));
      Services s;
      s.scm.FailNext(function, static_cast<DWORD>(row.code));
      EXPECT_TRUE(configfile::ApplyConfigurationFile(s.manager, path, s.boxes));
      EXPECT_TRUE(s.boxes.shown.empty());
      EXPECT_EQ(s.scm.Find("Base")->startType, static_cast<DWORD>(SERVICE_DEMAND_START));
      EXPECT_EQ(s.scm.Find("Client")->startType, static_cast<DWORD>(SERVICE_AUTO_START));
      EXPECT_FALSE(s.scm.DatabaseLocked());
      EXPECT_EQ(s.scm.OpenHandleCount(), 1u);
    }
  }
  std::remove(path.c_str());
}

}  // namespace
