// The service layer against the in-memory service control manager.
#include "service/ServiceFailures.h"
#include "service/ServiceManager.h"
#include "service/ServiceTexts.h"
#include "framework/testing/FakeMessageBox.h"
#include "service/testing/FakeServiceControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Drives CServiceManager, and the text and failure lookups beside it, without touching the real
// system. A manager test registers services in the fake control manager, builds a CServiceManager
// over it and the fake message box, opens a service by name, acts on it and closes it again. The
// open matters because the calls that follow name no service: they act on the one handle the
// manager holds. Outcomes are checked from two sides, in the codes and records the manager returns
// and in the service state, call counts and open handles left in the fake.
FakeService Service(const std::string& name, DWORD state = SERVICE_STOPPED) {
  FakeService service;
  service.name = name;
  service.state = state;
  return service;
}

// Each test gets a fresh fixture, so handle and call counts start at zero. The manager is a local
// in each test rather than a member: its constructor already opens the control manager, so
// failures have to be arranged first, and its destructor must run while scm still exists.
class ServiceLayerTest : public ::testing::Test {
 protected:
  CFakeServiceControl scm;
  CFakeMessageBox boxes;
};

TEST(ServiceTextsTest, StatesStartTypesAndIcons) {
  // The index is the numeric SERVICE_* state, so the order of the array is the test data:
  // states[4] belongs to SERVICE_RUNNING and states[7] to SERVICE_PAUSED. The values 0 and 8 lie
  // just outside the defined range of 1 to 7 and check that the lookup copes with them.
  const char* states[] = {"", "", "正在启动", "正在停止", "已启动", "", "", "已暂停", ""};
  for (DWORD state = 0; state <= 8; ++state) {
    EXPECT_STREQ(states[state], StateName(state)) << "state " << state;
  }
  // Start types 0 to 4 run from boot to disabled. The value 5 and 0xFFFFFFFF (SERVICE_NO_CHANGE)
  // are no start types and must reach the fallback row. Only automatic (icon 0) and manual (icon
  // 1) have an icon of their own; the others share icon 2.
  struct {
    DWORD type;
    const char* name;
    int icon;
  } types[] = {{0, "引导加载", 2}, {1, "系统加载", 2}, {2, "自动", 0},
               {3, "手动", 1},     {4, "已禁用", 2},   {5, "未知", 2},
               {0xFFFFFFFF, "未知", 2}};
  for (const auto& t : types) {
    EXPECT_STREQ(t.name, StartTypeName(t.type)) << "type " << t.type;
    EXPECT_EQ(t.icon, StartTypeIcon(t.type)) << "type " << t.type;
  }
}

TEST(ServiceTextsTest, StartTypeFromNameMatchesExactWordsOnly) {
  // This is not the inverse of StartTypeName. The words for boot and system start come from types
  // 1 and 0 but give 4 here, as does any word that differs by a space or a carriage return. A
  // round trip through the text would therefore turn a boot driver into a disabled one.
  struct {
    const char* word;
    DWORD type;
  } cases[] = {{"自动", 2},     {"手动", 3},     {"已禁用", 4}, {"系统加载", 4},
               {"引导加载", 4}, {"", 4},         {"自动 ", 4},  {" 手动", 4},
               {"手动\r", 4}};
  for (const auto& c : cases) EXPECT_EQ(c.type, StartTypeFromName(c.word)) << c.word;
}

TEST(ServiceTextsTest, LogonTypeSearchesCaseSensitivelyInOrder) {
  // The key may stand anywhere in the account, which is why the "NT AUTHORITY\\" prefix does no
  // harm, while "localsystem" misses because of its case.
  struct {
    const char* account;
    const char* text;
  } cases[] = {
      {"LocalSystem", "本地系统"},
      {"localsystem", "未知类型"},
      {"NT AUTHORITY\\LocalService", "本地服务"},
      {"NT AUTHORITY\\NetworkService", "网络服务"},
      {".\\Administrator", "未知类型"},
      {"", "未知类型"},
      // The first table row that occurs decides.
      {"NetworkService LocalSystem", "本地系统"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.text, LogonTypeName(c.account)) << c.account;
}

// Each row of the failure table, with a situation in which the manager
// gives its code.
TEST_F(ServiceLayerTest, FailureTableRowsAndTheSituationsThatRaiseThem) {
  // AddService returns a reference that the next AddService can invalidate, so each special
  // property is set in the same statement that adds the service.
  scm.AddService(Service("Alerter"));
  scm.AddService(Service("Guarded")).deniesAccess = true;
  scm.AddService(Service("Base", SERVICE_RUNNING));
  // A running Client that depends on Base is what makes stopping Base answer 1051. Base itself
  // runs, so it also serves the row that starts a running service (1056).
  scm.AddService(Service("Client", SERVICE_RUNNING)).dependencies = {"Base"};
  scm.AddService(Service("StopOnly", SERVICE_RUNNING)).controlsAccepted = SERVICE_ACCEPT_STOP;
  scm.AddService(Service("Slow")).startTimesOut = true;
  scm.AddService(Service("Off")).startType = SERVICE_DISABLED;
  scm.AddService(Service("Busy", SERVICE_STOP_PENDING));
  scm.AddService(Service("NeedsOff")).dependencies = {"Off"};
  scm.AddService(Service("NeedsGone")).dependencies = {"Gone"};
  CServiceManager manager(scm, boxes);
  ServiceStatusRecord status{};

  // Gives the code of the open if that fails, otherwise the code of the step. The slot is closed
  // in both cases, so no row starts with the service of the row before it, and the handle count at
  // the end comes out right.
  auto run = [&](const char* name, DWORD access, std::function<int()> step) {
    int code = manager.OpenServiceByName(name, access);
    if (code == 0) code = step();
    manager.CloseService();
    return code;
  };
  auto start = [&] { return manager.Start(); };
  auto stop = [&] { return manager.Control(SERVICE_CONTROL_STOP, &status); };
  auto pause = [&] { return manager.Control(SERVICE_CONTROL_PAUSE, &status); };

  struct Row {
    const char* situation;
    std::function<int()> raise;
    int code;
    const char* message;
    bool fatal;
  };
  // The rows only store lambdas; the situations arise later, one after another, on the same scm.
  // Their order matters: the rows using Alerter need it stopped and present, so the row that
  // deletes it has to come after them.
  const Row rows[] = {
      {"open refused", [&] { return run("Guarded", kAccessRead, start); }, 5,
       "本次操作无访问权限!", false},
      {"call on the empty handle", [&] {
         // No service is open at this point, because the row before closed its slot. The query
         // therefore goes out with an empty handle and gets 6.
         ServiceState state;
         return manager.QueryStatus(&state);
       }, 6,
       "服务句柄无效!程序将退出!", true},
      {"system start for a Win32 service",
       [&] { return run("Alerter", kAccessChangeStartType, [&] { return manager.SetStartType(1); }); },
       87, "服务控制参数不正确,本次操作失败!", false},
      {"empty name", [&] { return run("", kAccessRead, start); }, 123,
       "服务名错误!程序将退出!", true},
      {"stop with a running dependent", [&] { return run("Base", kAccessStop, stop); }, 1051,
       "其他服务需要此服务，本次操作失败!", false},
      {"pause a service that only stops",
       [&] { return run("StopOnly", kAccessPauseContinue, pause); }, 1052,
       "此项服务停用无效,本次操作失败!", false},
      {"start that times out", [&] { return run("Slow", kAccessStart, start); }, 1053,
       "服务请求超时,本次操作失败!", false},
      {"start a running service", [&] { return run("Base", kAccessStart, start); }, 1056,
       "服务已经运行,本次操作失败!", false},
      {"start a disabled service", [&] { return run("Off", kAccessStart, start); }, 1058,
       "此服务已被禁用或与其相关的设备没有启动,本次操作失败!", false},
      {"unknown service", [&] { return run("NoSuchService", kAccessRead, start); }, 1060,
       "服务不存在!程序将退出!", true},
      {"stop while stopping", [&] { return run("Busy", kAccessStop, stop); }, 1061,
       "服务拒绝控制,本次操作失败!", false},
      {"stop a stopped service", [&] { return run("Alerter", kAccessStop, stop); }, 1062,
       "此服务没有启动,本次操作失败!", false},
      {"dependency disabled", [&] { return run("NeedsOff", kAccessStart, start); }, 1068,
       "依赖服务没有启动,请先启动依赖服务,本次操作失败!", false},
      {"dependency missing", [&] { return run("NeedsGone", kAccessStart, start); }, 1075,
       "依赖服务不存在,本次操作失败!", false},
      {"shutting down",
       [&] {
         // The flag is put back before returning; left on, it would make starts and controls in
         // later rows answer 1115 as well.
         scm.SetShuttingDown(true);
         int code = run("Alerter", kAccessStart, start);
         scm.SetShuttingDown(false);
         return code;
       },
       1115, "服务正在关闭,本次操作失败!", false},
      // Codes the table does not name end the program.
      {"database locked elsewhere",
       [&] {
         // The injected failure is used up by the lock call inside SetStartType, so it cannot leak
         // into the next row.
         scm.FailNext("LockServiceDatabase", ERROR_SERVICE_DATABASE_LOCKED);
         return run("Alerter", kAccessChangeStartType, [&] { return manager.SetStartType(2); });
       },
       1055, "未知操作错误,程序将退出!", true},
      {"deleted twice while another program holds it open",
       [&] {
         // The handle held by the "other program" keeps Alerter in the database after the first
         // delete, merely marked. The second open then still succeeds and the delete answers 1072.
         // Without that handle, closing the slot would remove the service and the second run would
         // get 1060 from the open.
         SC_HANDLE otherManager = scm.OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
         SC_HANDLE held = scm.OpenServiceA(otherManager, "Alerter", GENERIC_READ);
         run("Alerter", kAccessDelete, [&] { return manager.StopAndDelete(); });
         int code = run("Alerter", kAccessDelete, [&] { return manager.StopAndDelete(); });
         // Both foreign handles must be closed here, since the check after the loop allows only
         // the manager's own handle to remain.
         scm.CloseServiceHandle(held);
         scm.CloseServiceHandle(otherManager);
         return code;
       },
       1072, "未知操作错误,程序将退出!", true},
      {"buffer too small", [] { return ERROR_INSUFFICIENT_BUFFER; }, 122,
       "未知操作错误,程序将退出!", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.situation);
    // The code is raised first and then looked up, so a row fails either when the situation gives
    // another code or when the table maps the code differently.
    const int code = row.raise();
    EXPECT_EQ(row.code, code);
    ServiceFailure failure = LookupServiceFailure(code);
    EXPECT_STREQ(row.message, failure.message);
    EXPECT_EQ(row.fatal, failure.fatal);
  }
  // The manager only returns these codes. Showing the message and ending the program on a fatal
  // one is left to its caller.
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(1u, scm.OpenHandleCount()) << "every service handle was closed";
  EXPECT_STREQ("提示", kServiceFailureCaption);
  // 0x30 is MB_ICONEXCLAMATION combined with MB_OK, which is 0.
  EXPECT_EQ(0x30u, kServiceFailureStyle);
}

TEST_F(ServiceLayerTest, NoManagerHandleMeansAMessageAndCodeOneWithoutASystemCall) {
  scm.SetManagerAvailable(false);
  CServiceManager manager(scm, boxes);
  EXPECT_TRUE(boxes.shown.empty()) << "a failed manager open is not reported at construction";
  // Taken after construction, so the failed OpenSCManagerA call is already included and any
  // further call would show as a difference.
  const std::size_t callsBefore = scm.Calls().size();

  // The 1 is the manager's own answer and not a code from the system: the call count below shows
  // that nothing was asked.
  EXPECT_EQ(1, manager.OpenServiceByName("Alerter", kAccessRead));

  EXPECT_EQ(callsBefore, scm.Calls().size());
  ASSERT_EQ(1u, boxes.shown.size());
  EXPECT_EQ("服务管理句柄错误!", boxes.shown[0].text);
  EXPECT_EQ("Kelvane", boxes.shown[0].caption);
  EXPECT_EQ(MB_OK, boxes.shown[0].type);
}

TEST_F(ServiceLayerTest, FailedBufferAllocationIsReportedOnceAtConstruction) {
  scm.AddService(Service("Alerter"));
  // The third argument replaces the buffer allocation, here with one that always fails. Opening a
  // service still works without the buffer; only the query that needs it fails, with
  // ERROR_NOT_ENOUGH_MEMORY and without a second message box.
  CServiceManager manager(scm, boxes, [](std::size_t) -> void* { return nullptr; });
  ASSERT_EQ(1u, boxes.shown.size());
  EXPECT_EQ("服务类中内存分配空间错误!", boxes.shown[0].text);
  EXPECT_EQ("Kelvane", boxes.shown[0].caption);

  ASSERT_EQ(0, manager.OpenServiceByName("Alerter", kAccessRead));
  ServiceConfig config;
  EXPECT_EQ(ERROR_NOT_ENOUGH_MEMORY, manager.QueryConfig(&config));
  manager.CloseService();
  EXPECT_EQ(1u, boxes.shown.size());
}

TEST_F(ServiceLayerTest, QueryConfigGivesSixFieldsAndOnlyTheFirstDependency) {
  FakeService spooler = Service("Spooler", SERVICE_RUNNING);
  spooler.displayName = "打印后台处理程序";
  spooler.startType = SERVICE_AUTO_START;
  spooler.binaryPath = "C:\\WINDOWS\\system32\\spoolsv.exe";
  spooler.loadOrderGroup = "SpoolerGroup";
  spooler.account = "LocalSystem";
  spooler.dependencies = {"RPCSS", "http"};
  scm.AddService(spooler);
  CServiceManager manager(scm, boxes);
  // The lower-case name must find "Spooler", as service names are compared without regard to case.
  ASSERT_EQ(0, manager.OpenServiceByName("spooler", kAccessDetail));

  ServiceConfig config;
  ASSERT_EQ(0, manager.QueryConfig(&config));
  EXPECT_EQ(SERVICE_AUTO_START, config.startType);
  EXPECT_EQ(spooler.binaryPath, config.binaryPath);
  // The system's record holds dependencies as consecutive strings, each ended by a null, with one
  // more null after the last. Read as a single string, "RPCSS\0http\0\0" ends after RPCSS.
  EXPECT_EQ("RPCSS", config.dependency);
  EXPECT_EQ("打印后台处理程序", config.displayName);
  EXPECT_EQ("SpoolerGroup", config.loadOrderGroup);
  EXPECT_EQ("LocalSystem", config.accountName);

  ServiceState state;
  ASSERT_EQ(0, manager.QueryStatus(&state));
  EXPECT_EQ(SERVICE_RUNNING, state.currentState);
  EXPECT_EQ(SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_PAUSE_CONTINUE, state.controlsAccepted);

  // A failed query leaves the record as it was.
  scm.FailNext("QueryServiceConfigA", ERROR_ACCESS_DENIED);
  // 99 and "kept" are values no query here would give, so finding them afterwards proves that the
  // failed call wrote nothing, not even a default.
  config.startType = 99;
  config.binaryPath = "kept";
  EXPECT_EQ(5, manager.QueryConfig(&config));
  EXPECT_EQ(99u, config.startType);
  EXPECT_EQ("kept", config.binaryPath);
  EXPECT_EQ("LocalSystem", config.accountName);
  scm.FailNext("QueryServiceStatus", ERROR_ACCESS_DENIED);
  state.currentState = 99;
  EXPECT_EQ(5, manager.QueryStatus(&state));
  EXPECT_EQ(99u, state.currentState);
  manager.CloseService();
}

TEST_F(ServiceLayerTest, DescriptionsNullEmptyAndLargerThanTheFirstBuffer) {
  // Distinct text near both ends makes a cut or shifted copy visible, which a run of equal
  // characters alone could hide.
  std::string large(5000, 'x');
  large.replace(0, 4, "服务");
  large.replace(4996, 4, "结束");
  const std::string small = "允许事件信息显示在事件监视器之上。";
  scm.AddService(Service("Plain"));
  FakeService big = Service("Big");
  big.hasDescription = true;
  big.description = large;
  scm.AddService(big);
  // The fake stores its own copy, so the object can be altered and added again without changing
  // "Big".
  big.name = "Small";
  big.description = small;
  scm.AddService(big);
  CServiceManager manager(scm, boxes);

  // Starts non-empty because a null description is a success that must clear the output, unlike a
  // failed query, which leaves its record alone.
  std::string text = "previous";
  ASSERT_EQ(0, manager.OpenServiceByName("Plain", kAccessDetail));
  EXPECT_EQ(0, manager.QueryDescription(&text));
  EXPECT_EQ("", text);
  manager.CloseService();

  ASSERT_EQ(0, manager.OpenServiceByName("Big", kAccessDetail));
  EXPECT_EQ(0, manager.QueryDescription(&text));
  EXPECT_EQ(large, text);
  manager.CloseService();

  // Reading a short text after the long one shows that nothing of the longer text is carried over.
  ASSERT_EQ(0, manager.OpenServiceByName("Small", kAccessDetail));
  EXPECT_EQ(0, manager.QueryDescription(&text));
  EXPECT_EQ(small, text);
  manager.CloseService();
}

TEST_F(ServiceLayerTest, LargeConfigurationIsReadWhole) {
  FakeService& service = scm.AddService(Service("Deep"));
  // The path alone has 3 + 5000 + 4 = 5007 characters. The reference stays valid because no other
  // service is added in this test.
  service.binaryPath = "C:\\" + std::string(5000, 'p') + ".exe";
  service.dependencies = {"First", "Second"};
  CServiceManager manager(scm, boxes);
  ASSERT_EQ(0, manager.OpenServiceByName("Deep", kAccessRead));
  ServiceConfig config;
  EXPECT_EQ(0, manager.QueryConfig(&config));
  EXPECT_EQ(service.binaryPath, config.binaryPath);
  EXPECT_EQ("First", config.dependency);
  manager.CloseService();
}

TEST_F(ServiceLayerTest, SetStartTypeReleasesTheLockWhateverTheChangeGives) {
  scm.AddService(Service("Alerter"));
  CServiceManager manager(scm, boxes);
  ASSERT_EQ(0, manager.OpenServiceByName("Alerter", kAccessChangeStartType));

  EXPECT_EQ(0, manager.SetStartType(SERVICE_DISABLED));
  EXPECT_EQ(SERVICE_DISABLED, scm.Find("Alerter")->startType);
  EXPECT_FALSE(scm.DatabaseLocked());

  // The change fails after the lock was taken. The lock has to be released on this path too, or
  // the whole service database would stay locked for other programs.
  scm.FailNext("ChangeServiceConfigA", ERROR_ACCESS_DENIED);
  EXPECT_EQ(5, manager.SetStartType(SERVICE_AUTO_START));
  EXPECT_FALSE(scm.DatabaseLocked());
  EXPECT_EQ(SERVICE_DISABLED, scm.Find("Alerter")->startType);
  EXPECT_EQ(2, scm.CallCount("UnlockServiceDatabase"));

  // Without the lock nothing is changed.
  scm.FailNext("LockServiceDatabase", ERROR_SERVICE_DATABASE_LOCKED);
  EXPECT_EQ(1055, manager.SetStartType(SERVICE_AUTO_START));
  // Injected failures are counted as calls, so the 2 stands for the successful change and the
  // refused one. The third attempt ends at the lock and adds neither a change nor an unlock.
  EXPECT_EQ(2, scm.CallCount("ChangeServiceConfigA"));
  EXPECT_EQ(2, scm.CallCount("UnlockServiceDatabase"));
  manager.CloseService();
}

TEST_F(ServiceLayerTest, StopAndDeleteStopsOnlyWhatRuns) {
  scm.AddService(Service("Stopped"));
  scm.AddService(Service("Running", SERVICE_RUNNING));
  scm.AddService(Service("Needed", SERVICE_RUNNING));
  scm.AddService(Service("User", SERVICE_RUNNING)).dependencies = {"Needed"};
  CServiceManager manager(scm, boxes);

  ASSERT_EQ(0, manager.OpenServiceByName("Stopped", kAccessDelete));
  EXPECT_EQ(0, manager.StopAndDelete());
  // A stopped service goes straight to the delete, with neither a stop control nor a wait.
  EXPECT_EQ(0, scm.CallCount("ControlService"));
  EXPECT_EQ(0u, scm.SleptMilliseconds());
  manager.CloseService();
  EXPECT_EQ(nullptr, scm.Find("Stopped")) << "gone once its last handle is closed";

  ASSERT_EQ(0, manager.OpenServiceByName("Running", kAccessDelete));
  EXPECT_EQ(0, manager.StopAndDelete());
  EXPECT_EQ(1, scm.CallCount("ControlService"));
  // The wait after the stop goes through the fake's Sleep, which adds up the milliseconds, so the
  // total can be checked exactly.
  EXPECT_EQ(500u, scm.SleptMilliseconds());
  manager.CloseService();
  EXPECT_EQ(nullptr, scm.Find("Running"));

  ASSERT_EQ(0, manager.OpenServiceByName("Needed", kAccessDelete));
  EXPECT_EQ(1051, manager.StopAndDelete());
  // The two deletes are those of "Stopped" and "Running". "Needed" could not be stopped because
  // "User" depends on it, so it must still exist after its handle is closed.
  EXPECT_EQ(2, scm.CallCount("DeleteService")) << "no delete after a failed stop";
  manager.CloseService();
  EXPECT_NE(nullptr, scm.Find("Needed"));
}

TEST_F(ServiceLayerTest, ControlsChangeTheServiceState) {
  scm.AddService(Service("Alerter"));
  CServiceManager manager(scm, boxes);
  ServiceStatusRecord status{};
  ServiceState state;
  ASSERT_EQ(0, manager.OpenServiceByName("Alerter", kAccessStart));
  EXPECT_EQ(0, manager.Start());
  manager.CloseService();
  ASSERT_EQ(0, manager.OpenServiceByName("Alerter", kAccessPauseContinue));
  EXPECT_EQ(0, manager.Control(SERVICE_CONTROL_PAUSE, &status));
  EXPECT_EQ(SERVICE_PAUSED, status.dwCurrentState);
  EXPECT_EQ(0, manager.Control(SERVICE_CONTROL_CONTINUE, &status));
  // The service runs and accepts a stop, so the 5 comes only from the rights of this handle. Each
  // kind of action needs an open with its own access constant.
  EXPECT_EQ(5, manager.Control(SERVICE_CONTROL_STOP, &status)) << "not opened for stopping";
  manager.CloseService();
  ASSERT_EQ(0, manager.OpenServiceByName("Alerter", kAccessStop));
  EXPECT_EQ(0, manager.Control(SERVICE_CONTROL_STOP, &status));
  // Uses the handle opened with kAccessStop, so that constant must include the right to query the
  // status.
  EXPECT_EQ(0, manager.QueryStatus(&state));
  EXPECT_EQ(SERVICE_STOPPED, state.currentState);
  manager.CloseService();
}

TEST_F(ServiceLayerTest, EnumerationsFilterByKindAndKeepTheManagersOrder) {
  // The services are added out of alphabetical order, with a driver between them, so that sorting
  // or a missing filter would change the lists below.
  scm.AddService(Service("Zeta", SERVICE_RUNNING));
  FakeService driver = Service("Disk", SERVICE_RUNNING);
  driver.serviceType = SERVICE_KERNEL_DRIVER;
  scm.AddService(driver);
  FakeService shared = Service("Alpha", SERVICE_PAUSED);
  shared.serviceType = SERVICE_WIN32_SHARE_PROCESS;
  shared.displayName = "阿尔法";
  shared.dependencies = {"Zeta"};
  scm.AddService(shared);
  // The dependency is written "zeta" on purpose: it must still count as a dependent of "Zeta".
  scm.AddService(Service("Beta")).dependencies = {"zeta"};
  CServiceManager manager(scm, boxes);

  std::vector<ServiceEntry> entries;
  ASSERT_EQ(0, manager.EnumerateServices(kListSystemServices, &entries));
  ASSERT_EQ(3u, entries.size());
  EXPECT_EQ("Zeta", entries[0].serviceName);
  EXPECT_EQ("Alpha", entries[1].serviceName);
  EXPECT_EQ("阿尔法", entries[1].displayName);
  EXPECT_EQ(SERVICE_PAUSED, entries[1].status.dwCurrentState);
  EXPECT_EQ("Beta", entries[2].serviceName);

  ASSERT_EQ(0, manager.EnumerateServices(kListDrivers, &entries));
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ("Disk", entries[0].serviceName);

  ASSERT_EQ(0, manager.OpenServiceByName("Zeta", kAccessDetail));
  ASSERT_EQ(0, manager.EnumerateDependents(&entries));
  ASSERT_EQ(2u, entries.size());
  EXPECT_EQ("阿尔法", entries[0].displayName);
  EXPECT_EQ("Beta", entries[1].displayName);
  manager.CloseService();

  ASSERT_EQ(0, manager.OpenServiceByName("Beta", kAccessDetail));
  EXPECT_EQ(0, manager.EnumerateDependents(&entries));
  EXPECT_TRUE(entries.empty());
  manager.CloseService();

  // Two failures are queued because an enumeration makes one call to learn the size and another to
  // fill the buffer. With both refused, the answer is 5 whichever call decides it.
  scm.FailNext("EnumServicesStatusA", ERROR_ACCESS_DENIED);
  scm.FailNext("EnumServicesStatusA", ERROR_ACCESS_DENIED);
  EXPECT_EQ(5, manager.EnumerateServices(kListSystemServices, &entries));
  EXPECT_TRUE(entries.empty());
}

TEST_F(ServiceLayerTest, AServiceWithoutADisplayNameIsShownByItsServiceName) {
  scm.AddService(Service("NoName")).nullDisplayName = true;
  FakeService dependent = Service("Client");
  dependent.nullDisplayName = true;
  dependent.dependencies = {"NoName"};
  scm.AddService(dependent);
  CServiceManager manager(scm, boxes);
  std::vector<ServiceEntry> entries;
  ASSERT_EQ(0, manager.EnumerateServices(kListSystemServices, &entries));
  ASSERT_EQ(2u, entries.size());
  EXPECT_EQ("NoName", entries[0].displayName);
  EXPECT_EQ("Client", entries[1].displayName);
  ASSERT_EQ(0, manager.OpenServiceByName("NoName", kAccessDetail));
  ASSERT_EQ(0, manager.EnumerateDependents(&entries));
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ("Client", entries[0].displayName);
  manager.CloseService();

  // The record itself: both names null read as empty.
  EnumServiceStatusRecord record{};
  // The record is zero-initialised, so both name pointers are null and neither may be read
  // through.
  EXPECT_EQ("", EntryFromRecord(record).displayName);
  char name[] = "Named";
  record.lpServiceName = name;
  EXPECT_EQ("Named", EntryFromRecord(record).displayName);
}

TEST_F(ServiceLayerTest, ManagerHandleIsClosedAtDestruction) {
  {
    // The inner block ends the manager's life while scm is still there to be asked for its open
    // handles.
    CServiceManager manager(scm, boxes);
    EXPECT_TRUE(manager.HasManager());
    EXPECT_EQ(1u, scm.OpenHandleCount());
  }
  EXPECT_EQ(0u, scm.OpenHandleCount());
}

// Another machine's manager: the name reaches the open in the "\\NAME" form
// the platform documents, typed with or without the backslashes; this
// machine's open gets no name at all.
TEST_F(ServiceLayerTest, MachineNameGoesToTheManagersOpen) {
  { CServiceManager local(scm, boxes); }
  { CServiceManager plain(scm, boxes, "PC-07"); }
  { CServiceManager unc(scm, boxes, "\\\\lab.example.org"); }
  EXPECT_EQ((std::vector<std::string>{"", "\\\\PC-07", "\\\\lab.example.org"}),
            scm.ManagerMachines());

  // 1722 is the system's code for an RPC server that cannot be reached. The constructor has no
  // return value, so the manager keeps the code for ManagerError.
  scm.FailNext("OpenSCManagerA", 1722);
  CServiceManager unreachable(scm, boxes, "PC-08");
  EXPECT_FALSE(unreachable.HasManager());
  EXPECT_EQ(1722, unreachable.ManagerError());
}

}  // namespace

namespace {

// A service installed between the enumeration's sizing call and the call
// that fills the buffer: the manager answers ERROR_MORE_DATA (234) with the
// size it now needs, and is asked again with that size.
TEST(ServiceEnumerationTest, AsksAgainWhenServicesAppearBetweenItsCalls) {
  for (int appearing : {1, 2}) {
    SCOPED_TRACE(std::to_string(appearing) + " services appearing");
    CFakeServiceControl scm;
    CFakeMessageBox boxes;
    scm.AddService(Service("Alpha"));
    scm.AddService(Service("Beta", SERVICE_RUNNING));
    CServiceManager manager(scm, boxes);
    // Queued actions are used up one per call, so an empty one is needed to let the sizing call
    // see just two services. With one late service the calls are size for two, refused at three,
    // filled with three. With two, the third call is refused as well and the fourth fills.
    scm.BeforeNext("EnumServicesStatusA", [] {});  // the sizing call
    scm.BeforeNext("EnumServicesStatusA", [&] { scm.AddService(Service("LateArrival")); });
    if (appearing == 2) {
      scm.BeforeNext("EnumServicesStatusA", [&] { scm.AddService(Service("EvenLater")); });
    }
    std::vector<ServiceEntry> entries;
    EXPECT_EQ(0, manager.EnumerateServices(kListSystemServices, &entries));
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.serviceName);
    // Each name is expected once: entries from a refused, partly filled call must not be kept
    // alongside those of the repeated call.
    std::vector<std::string> expected = {"Alpha", "Beta", "LateArrival"};
    if (appearing == 2) expected.push_back("EvenLater");
    EXPECT_EQ(expected, names);
    EXPECT_TRUE(boxes.shown.empty());
  }
}

// The states of the periodic refresh: one call per enumeration into a buffer
// kept at the size the manager last asked for, measured again when
// services come or go, and never the whole list twice over.
TEST(ServiceEnumerationTest, StatesComeFromOneCallIntoAKeptRightSizedBuffer) {
  CFakeServiceControl scm;
  CFakeMessageBox boxes;
  scm.AddService(Service("Alpha"));
  scm.AddService(Service("Beta", SERVICE_RUNNING));
  CServiceManager manager(scm, boxes);
  auto names = [](const std::vector<ServiceEntry>& entries) {
    std::vector<std::string> listed;
    for (const auto& entry : entries) listed.push_back(entry.serviceName);
    return listed;
  };
  // Asks the fake directly for the bytes a full list takes, by passing no buffer. This call is
  // itself recorded as a buffer size of 0, so the checks either start counting after it or look
  // only at the last size.
  auto need = [&] {
    DWORD bytes = 0, count = 0, resume = 0;
    SC_HANDLE handle = scm.OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    scm.EnumServicesStatusA(handle, kListSystemServices, SERVICE_STATE_ALL, nullptr, 0, &bytes,
                            &count, &resume);
    scm.CloseServiceHandle(handle);
    return bytes;
  };
  std::vector<ServiceEntry> entries;
  const DWORD twoServices = need();

  const std::size_t before = scm.EnumerationBufferSizes().size();
  ASSERT_EQ(0, manager.EnumerateStates(kListSystemServices, &entries));
  EXPECT_EQ((std::vector<DWORD>{0, twoServices}),
            std::vector<DWORD>(scm.EnumerationBufferSizes().begin() + before,
                               scm.EnumerationBufferSizes().end()))
      << "measured, then filled";
  const std::size_t measured = scm.EnumerationBufferSizes().size();
  for (int pass = 0; pass < 3; ++pass) {
    // The state changes on each pass (running, stopped, running), so a list kept from an earlier
    // pass would be noticed. A state has a fixed size in the record, so the buffer still fits.
    scm.Find("Alpha")->state = pass % 2 ? SERVICE_STOPPED : SERVICE_RUNNING;
    ASSERT_EQ(0, manager.EnumerateStates(kListSystemServices, &entries));
    EXPECT_EQ(pass % 2 ? SERVICE_STOPPED : SERVICE_RUNNING, entries[0].status.dwCurrentState);
  }
  // After the first measure, one call per pass, at the size the manager asked for.
  EXPECT_EQ(std::vector<DWORD>(3, twoServices),
            std::vector<DWORD>(scm.EnumerationBufferSizes().begin() + measured,
                               scm.EnumerationBufferSizes().end()));

  // A service more: measured again, and all three listed at once.
  scm.AddService(Service("Gamma"));
  const DWORD threeServices = need();
  ASSERT_EQ(0, manager.EnumerateStates(kListSystemServices, &entries));
  EXPECT_EQ((std::vector<std::string>{"Alpha", "Beta", "Gamma"}), names(entries));
  EXPECT_EQ(threeServices, scm.EnumerationBufferSizes().back());

  // One gone: this pass fits, the next is measured down again.
  SC_HANDLE handle = scm.OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  // Gamma disappears only when its last handle is closed, so it has to be closed before the next
  // enumeration.
  SC_HANDLE gamma = scm.OpenServiceA(handle, "Gamma", DELETE);
  scm.DeleteService(gamma);
  scm.CloseServiceHandle(gamma);
  scm.CloseServiceHandle(handle);
  ASSERT_EQ(0, manager.EnumerateStates(kListSystemServices, &entries));
  EXPECT_EQ((std::vector<std::string>{"Alpha", "Beta"}), names(entries));
  // The pass before still used the buffer sized for three services. Only this one has to go back
  // to the size for two.
  ASSERT_EQ(0, manager.EnumerateStates(kListSystemServices, &entries));
  EXPECT_EQ(twoServices, scm.EnumerationBufferSizes().back());

  // The other kind is measured for itself; a failure is the call's code.
  ASSERT_EQ(0, manager.EnumerateStates(kListDrivers, &entries));
  EXPECT_TRUE(entries.empty());
  scm.FailNext("EnumServicesStatusA", ERROR_ACCESS_DENIED);
  EXPECT_EQ(ERROR_ACCESS_DENIED, manager.EnumerateStates(kListDrivers, &entries));
  EXPECT_TRUE(boxes.shown.empty());
}

// The slot holds one service: an open replaces a handle still held (closing
// it), and a failed open leaves nothing behind for the next call to act on.
TEST_F(ServiceLayerTest, AnOpenClosesTheHeldHandleAndAFailedOneLeavesNoService) {
  // Alerter runs and is later opened with delete rights, so a call that wrongly reached it through
  // an old handle would leave visible traces: a stop, a delete mark or a changed start type.
  scm.AddService(Service("Alerter", SERVICE_RUNNING));
  scm.AddService(Service("Messenger"));
  CServiceManager manager(scm, boxes);

  ASSERT_EQ(0, manager.OpenServiceByName("Alerter", kAccessDelete));
  ASSERT_EQ(0, manager.OpenServiceByName("Messenger", kAccessRead));
  EXPECT_EQ(2u, scm.OpenHandleCount()) << "the manager and Messenger only";
  manager.CloseService();

  // The second round leaves Alerter open on purpose. The failing open of "Absent" must close that
  // handle first, which is why a single open handle is expected in both rounds.
  for (bool heldBefore : {false, true}) {
    SCOPED_TRACE(heldBefore ? "Alerter opened before and not closed" : "nothing held before");
    if (heldBefore) {
      ASSERT_EQ(0, manager.OpenServiceByName("Alerter", kAccessDelete));
    }
    EXPECT_EQ(ERROR_SERVICE_DOES_NOT_EXIST, manager.OpenServiceByName("Absent", kAccessDelete));
    EXPECT_EQ(1u, scm.OpenHandleCount());
    // With the slot empty, both calls answer 6 instead of acting on the service opened earlier.
    EXPECT_EQ(ERROR_INVALID_HANDLE, manager.SetStartType(SERVICE_DISABLED));
    EXPECT_EQ(ERROR_INVALID_HANDLE, manager.StopAndDelete());
    manager.CloseService();

    const FakeService* alerter = scm.Find("Alerter");
    ASSERT_NE(nullptr, alerter);
    EXPECT_EQ(SERVICE_DEMAND_START, alerter->startType);
    EXPECT_EQ(SERVICE_RUNNING, alerter->state);
    EXPECT_FALSE(alerter->markedForDelete);
    // The counts run over both rounds, so zero here means that no stop or delete was even
    // attempted.
    EXPECT_EQ(0, scm.CallCount("ControlService"));
    EXPECT_EQ(0, scm.CallCount("DeleteService"));
    // Whether or not SetStartType took the lock before it met the empty handle, it must not leave
    // the database locked.
    EXPECT_FALSE(scm.DatabaseLocked());
  }
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
