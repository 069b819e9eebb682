// The service operations and the failure reporter against the in-memory
// service control manager.
#include "mainwindow/ServiceErrorReporter.h"
#include "mainwindow/ServiceList.h"
#include "mainwindow/ServiceOperations.h"
#include "mainwindow/tests/ServiceListTestFixture.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Sets up the service list and the fake manager together, so a test can run an operation on a row
// and then compare what the manager holds, what the row shows and what the window was asked, in
// that order of events.
class OperationsTest : public ServiceListFixture {
 protected:
  // One row per service, in the order given, with the texts the list shows.
  void List(const std::vector<FakeService>& services) {
    // Rows are appended and nothing is cleared, so a test that calls this in a loop finds its
    // newest service at rows.Count() - 1 and needs a name not used before.
    for (const auto& service : services) {
      scm.AddService(service);
      rows.Add(service.name, service.name, StateText(service.state), TypeText(service.startType));
    }
    // Filling the list counts as writing. With the count reset here, Writes() and RowsWritten()
    // tell only of what the operation under test wrote.
    rows.ResetWrites();
  }
  // These texts must match what the list writes for the same state and type. Several tests expect
  // no writes after a row is read again, which holds only if the row started out with the same
  // words.
  static std::string StateText(DWORD state);
  static std::string TypeText(DWORD type);
  void Control(int operation, int row) {
    // One recorder stands for both window parameters, so boxes, errors and control states land in
    // a single event list whose order can be checked.
    ControlSelectedService(operation, row, slot, rows, window, window);
  }
};

std::string OperationsTest::StateText(DWORD state) {
  switch (state) {
    case SERVICE_RUNNING: return "已启动";
    case SERVICE_PAUSED: return "已暂停";
    // A stopped service shows an empty state. Pending states would end up here too, so List()
    // suits only running, paused and stopped services.
    default: return "";
  }
}

std::string OperationsTest::TypeText(DWORD type) {
  switch (type) {
    case SERVICE_AUTO_START: return "自动";
    case SERVICE_DISABLED: return "已禁用";
    default: return "手动";
  }
}

// The fake manager reaches the final state at once, yet the row must show the pending text: after
// a start the manager says running and the row says "正在启动". The text thus comes from the operation
// asked for, not from a second look at the service.
TEST_F(OperationsTest, EachControlWritesItsPendingTextAndControlState) {
  struct {
    int operation;
    DWORD before, after;
    const char* pending;
    int controlState;
  } cases[] = {
      {kOperationStart, SERVICE_STOPPED, SERVICE_RUNNING, "正在启动", 1},
      {kOperationStop, SERVICE_RUNNING, SERVICE_STOPPED, "正在停止", 100},
      {kOperationPause, SERVICE_RUNNING, SERVICE_PAUSED, "正在暂停", 101},
      {kOperationContinue, SERVICE_PAUSED, SERVICE_RUNNING, "正在继续", 9},
  };
  for (const auto& c : cases) {
    // The operation's number keeps the names apart, as the services of earlier cases stay in the
    // manager and in the list.
    const std::string name = "Svc" + std::to_string(c.operation);
    List({Service(name, c.before)});
    const int row = rows.Count() - 1;
    window.Clear();
    Control(c.operation, row);
    EXPECT_EQ(c.after, scm.Find(name)->state) << name;
    EXPECT_EQ(c.pending, rows.Text(row, kColState)) << name;
    // Comparing the whole event list also proves that no box and no error came with the control
    // state.
    EXPECT_EQ(Strings{"state " + std::to_string(c.controlState)}, window.events) << name;
  }
  // The one handle left is the manager's own, which stays open between operations. A second one
  // would be a service handle that an operation failed to close.
  EXPECT_EQ(1u, scm.OpenHandleCount());
}

TEST_F(OperationsTest, StartOfAPausedRowContinuesIt) {
  List({Service("Paused", SERVICE_PAUSED)});
  // The choice between start and continue rests on the row's text alone: "已暂停" gives continue,
  // while the empty text of a stopped row gives start.
  Control(StartOperationFor(rows.Text(0, kColState)), 0);
  EXPECT_EQ(SERVICE_RUNNING, scm.Find("Paused")->state);
  EXPECT_EQ("正在继续", rows.Text(0, kColState));
  EXPECT_EQ(kOperationStart, StartOperationFor(""));
}

TEST_F(OperationsTest, RefusedControlReportsItsCodeAndLeavesTheRow) {
  FakeService base = Service("Base", SERVICE_RUNNING);
  FakeService client = Service("Client", SERVICE_RUNNING);
  // Client runs and depends on Base, which is what makes the manager refuse to stop Base in the
  // first case.
  client.dependencies = {"Base"};
  FakeService stopOnly = Service("StopOnly", SERVICE_RUNNING);
  // Running but accepting only a stop, it refuses the pause. Its control state afterwards is 1
  // where Base, also running, gives 9, so the accepted controls count as well as the state.
  stopOnly.controlsAccepted = SERVICE_ACCEPT_STOP;
  List({base, client, Service("Off", SERVICE_STOPPED, SERVICE_DISABLED), stopOnly});
  // The row is read again after the failure: it shows what it did, and the
  // control state follows it.
  struct {
    int operation, row, code, controlState;
  } cases[] = {
      {kOperationStop, 0, ERROR_DEPENDENT_SERVICES_RUNNING, 9},
      {kOperationStart, 2, ERROR_SERVICE_DISABLED, 0},
      {kOperationStart, 1, ERROR_SERVICE_ALREADY_RUNNING, 9},
      {kOperationPause, 3, ERROR_INVALID_SERVICE_CONTROL, 1},
  };
  // The cases can share one list because a refused control changes no service. The rows are 0
  // Base, 1 Client, 2 Off and 3 StopOnly.
  for (const auto& c : cases) {
    window.Clear();
    Control(c.operation, c.row);
    EXPECT_EQ((Strings{"error " + std::to_string(c.code), "state " + std::to_string(c.controlState)}),
              window.events)
        << c.code;
  }
  // Each row was read again, but it already showed what the manager reports, and equal texts are
  // not written.
  EXPECT_EQ(0, rows.Writes());
  EXPECT_EQ(1u, scm.OpenHandleCount());
}

TEST_F(OperationsTest, NoRowUnknownOperationAndFailedOpen) {
  List({Service("Guarded", SERVICE_RUNNING)});
  scm.Find("Guarded")->deniesAccess = true;
  // The mark from which later calls are counted. A missing row and an unknown operation must both
  // be answered by a box before the manager is called at all.
  const std::size_t calls = scm.Calls().size();
  Control(kOperationStart, -1);
  Control(5, 0);
  EXPECT_EQ((Strings{"box 请选择服务!", "box 未知错误!"}), window.events);
  EXPECT_EQ("提示", window.lastCaption);
  EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), window.lastStyle);
  EXPECT_EQ(calls, scm.Calls().size());

  // The open's failure once, and no call on the empty handle: the row is
  // read again, which is refused as well.
  window.Clear();
  Control(kOperationStop, 0);
  EXPECT_EQ(Strings{"error 5"}, window.events);
  // The first open belongs to the stop, the second to reading the row again. Neither gave a
  // handle, so no query, control or close follows, and the second refusal adds no error to the
  // first.
  EXPECT_EQ((Strings{"OpenServiceA", "OpenServiceA"}),
            Strings(scm.Calls().begin() + static_cast<long>(calls), scm.Calls().end()));
  EXPECT_EQ(0, rows.Writes());

  // A row past the end of the list (a list emptied under it) names no service.
  window.Clear();
  Control(kOperationStop, 1);
  EXPECT_EQ(Strings{"box 请选择服务!"}, window.events);
  // Still only the two opens from before: a row number equal to the row count is turned away like
  // -1, without a call.
  EXPECT_EQ(calls + 2, scm.Calls().size());
}

TEST_F(OperationsTest, TickedRowsGetTheNewTypeAndLoseTheirTicksWhateverIsSelected) {
  List({Service("A"), Service("B", SERVICE_RUNNING), Service("C"), Service("D"),
        Service("E", SERVICE_STOPPED, SERVICE_AUTO_START)});
  // No row is ticked yet, so nothing is opened or written although row 1 is selected. Having
  // nothing to do still counts as success.
  ASSERT_TRUE(
      servicelist::ApplyStartTypes(kApplyTickedRows, SERVICE_DISABLED, 1, slot, rows, window));
  EXPECT_EQ(0, scm.CallCount("OpenServiceA"));
  EXPECT_EQ(0, rows.Writes());

  for (int row : {0, 2, 4}) rows.rows[static_cast<std::size_t>(row)].ticked = true;
  ASSERT_TRUE(
      servicelist::ApplyStartTypes(kApplyTickedRows, SERVICE_DISABLED, 1, slot, rows, window));
  EXPECT_EQ((std::set<int>{0, 2, 4}), rows.RowsWritten());
  for (int row : {0, 2, 4}) {
    const auto& written = rows.rows[static_cast<std::size_t>(row)];
    EXPECT_EQ("已禁用", written.texts[kColStartType]) << row;
    EXPECT_EQ(2, written.icon) << row;
    EXPECT_FALSE(written.ticked) << row;
    EXPECT_EQ(static_cast<DWORD>(SERVICE_DISABLED),
              scm.Find(written.texts[kColServiceName])->startType);
  }
  // B is the selected row but has no tick, so it keeps its type.
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DEMAND_START), scm.Find("B")->startType);
  EXPECT_TRUE(window.events.empty());
  EXPECT_FALSE(scm.DatabaseLocked());
  EXPECT_EQ(1u, scm.OpenHandleCount());
}

TEST_F(OperationsTest, TickedRowFailures) {
  List({Service("A"), Service("Guarded"), Service("C")});
  scm.Find("Guarded")->deniesAccess = true;
  for (auto& row : rows.rows) row.ticked = true;
  // The failure is used up by one call. It strikes A because rows are taken from the top, and
  // Guarded, whose open is refused, never gets as far as this call; C's change then goes through.
  scm.FailNext("ChangeServiceConfigA", ERROR_ACCESS_DENIED);
  // The result tells whether the request was understood, not whether each service was changed: two
  // of the three rows fail here and it is still true.
  ASSERT_TRUE(ApplyStartTypeToTickedRows(SERVICE_AUTO_START, slot, rows, window));
  // A: the change refused, the row shows the type the manager reports;
  // Guarded: not opened, texts kept; C: changed.
  EXPECT_EQ((Strings{"error 5", "error 5"}), window.events);
  EXPECT_EQ((Strings{"手动", "手动", "自动"}), rows.Column(kColStartType));
  EXPECT_EQ(1, rows.rows[0].icon);
  EXPECT_EQ(2, scm.CallCount("ChangeServiceConfigA"));  // A and C
  EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), scm.Find("C")->startType);
  // Ticks go from the failed rows as well, so applying again would not repeat the change for them.
  for (const auto& row : rows.rows) EXPECT_FALSE(row.ticked);

  // Start types end at SERVICE_DISABLED, which is 4, so 5 is rejected. The next line does the same
  // for a choice of rows that does not exist.
  EXPECT_FALSE(servicelist::ApplyStartTypes(kApplyTickedRows, 5, 0, slot, rows, window));
  EXPECT_FALSE(servicelist::ApplyStartTypes(3, SERVICE_AUTO_START, 0, slot, rows, window));
}

// The new control state depends on the row's state and the new type together. A stopped service
// gives 0 once disabled but 100 on demand, a paused one gives 101, and a running one that is
// disabled sends no control state.
TEST_F(OperationsTest, SelectedRowTypeChangeSetsTheControlStateFromTheRow) {
  struct {
    DWORD state;
    DWORD newType;
    Strings events;
  } cases[] = {
      {SERVICE_STOPPED, SERVICE_DISABLED, {"state 0"}},
      {SERVICE_STOPPED, SERVICE_DEMAND_START, {"state 100"}},
      {SERVICE_RUNNING, SERVICE_DISABLED, {}},
      {SERVICE_PAUSED, SERVICE_AUTO_START, {"state 101"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "Svc" + std::to_string(n++);
    List({Service(name, c.state)});
    const int row = rows.Count() - 1;
    rows.rows.back().ticked = true;
    window.Clear();
    ASSERT_TRUE(servicelist::ApplyStartTypes(kApplySelectedRow, static_cast<int>(c.newType), row,
                                             slot, rows, window));
    EXPECT_EQ(c.events, window.events) << name;
    EXPECT_EQ(c.newType, scm.Find(name)->startType) << name;
    EXPECT_TRUE(rows.rows.back().ticked) << name;  // the tick is not touched
  }

  // Svc0 is still row 0, since the loop only appended. With its open refused, the row cannot be
  // read again either, so the error stands alone with no control state after it.
  scm.Find("Svc0")->deniesAccess = true;
  rows.ResetWrites();
  window.Clear();
  ASSERT_TRUE(ApplyStartTypeToSelectedRow(SERVICE_AUTO_START, 0, slot, rows, window));
  EXPECT_EQ(Strings{"error 5"}, window.events);
  EXPECT_EQ(0, rows.Writes());
}

TEST_F(OperationsTest, DeleteAnsweredNoOrWithoutARow) {
  List({Service("Doomed")});
  int selected = -1;
  EXPECT_FALSE(DeleteSelectedService(selected, slot, rows, window, window));
  selected = 0;
  window.answer = IDNO;
  EXPECT_FALSE(DeleteSelectedService(selected, slot, rows, window, window));
  EXPECT_EQ((Strings{"box 请选择服务!", std::string("box ") + kTextDeleteQuestion}),
            window.events);
  EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION), window.lastStyle);
  EXPECT_EQ(1, scm.CallCount("OpenSCManagerA"));
  // The only call is the one that opened the manager: neither a missing selection nor a "no"
  // reaches a service. The refresh is not stopped before the answer is yes.
  EXPECT_EQ(1u, scm.Calls().size());
  EXPECT_TRUE(window.refreshRunning);
}

TEST_F(OperationsTest, DeleteDoneRemovesTheRowBetweenRefreshStopAndStart) {
  List({Service("Keep"), Service("Doomed", SERVICE_RUNNING), Service("Last")});
  window.answer = IDYES;
  // Passed by reference: a delete that succeeds sets it to -1, because the index would otherwise
  // name Last, which moves up into row 1.
  int selected = 1;
  EXPECT_TRUE(DeleteSelectedService(selected, slot, rows, window, window));
  EXPECT_EQ((Strings{std::string("box ") + kTextDeleteQuestion, "stop refresh", "box 删除成功!",
                     "start refresh"}),
            window.events);
  EXPECT_EQ(-1, selected);
  EXPECT_EQ((Strings{"Keep", "Last"}), rows.Column(kColServiceName));
  EXPECT_EQ(nullptr, scm.Find("Doomed"));
  EXPECT_EQ(500u, scm.SleptMilliseconds());  // it was running: stopped first
}

TEST_F(OperationsTest, FailedDeleteKeepsTheRowAndStartsTheRefreshAgain) {
  List({Service("Doomed"), Service("Guarded")});
  scm.Find("Guarded")->deniesAccess = true;
  window.answer = IDYES;
  // After the failure the row is read again.
  struct {
    int row;
    Strings calls;  // the calls after the manager's open
    Strings events;
  } cases[] = {
      {0,
       {"OpenServiceA", "QueryServiceStatus", "DeleteService", "CloseServiceHandle", "OpenServiceA",
        "QueryServiceStatus", "QueryServiceConfigA", "CloseServiceHandle"},
       {"error 5", "state 100"}},
      {1, {"OpenServiceA", "OpenServiceA"}, {"error 5"}},  // nothing on the empty handle
  };
  // Only the first case uses this failure up. Guarded is refused at its open and never reaches
  // DeleteService.
  scm.FailNext("DeleteService", ERROR_ACCESS_DENIED);
  // For Doomed the first four calls are the attempt, with no stop because the status says stopped,
  // and the last four read the row again. The case's own events must fall between the stop and the
  // restart of the refresh.
  for (const auto& c : cases) {
    const std::size_t before = scm.Calls().size();
    window.Clear();
    int selected = c.row;
    EXPECT_FALSE(DeleteSelectedService(selected, slot, rows, window, window));
    Strings events = {std::string("box ") + kTextDeleteQuestion, "stop refresh"};
    events.insert(events.end(), c.events.begin(), c.events.end());
    events.push_back("start refresh");
    EXPECT_EQ(events, window.events);
    // The row is still there, so the selection stays on it.
    EXPECT_EQ(c.row, selected);
    EXPECT_EQ(c.calls, Strings(scm.Calls().begin() + static_cast<long>(before), scm.Calls().end()));
  }
  EXPECT_EQ((Strings{"Doomed", "Guarded"}), rows.Column(kColServiceName));
  EXPECT_TRUE(window.refreshRunning);
}

// Every operation on a service another program deleted since the list was
// filled: told once, the row goes, and the control state is 0.
TEST_F(OperationsTest, AServiceGoneSinceTheFillLosesItsRowInEveryOperation) {
  struct {
    const char* what;
    std::function<void(int& selected)> run;
  } operations[] = {
      {"start", [&](int& selected) { Control(kOperationStart, selected); }},
      {"stop", [&](int& selected) { Control(kOperationStop, selected); }},
      {"pause", [&](int& selected) { Control(kOperationPause, selected); }},
      {"continue", [&](int& selected) { Control(kOperationContinue, selected); }},
      {"start type of the selected row",
       [&](int& selected) { ApplyStartTypeToSelectedRow(SERVICE_AUTO_START, selected, slot, rows, window); }},
      {"delete", [&](int& selected) { DeleteSelectedService(selected, slot, rows, window, window); }},
  };
  // Only the delete asks a question. It runs last, so the answer has to outlast the Clear() of
  // every round.
  window.answer = IDYES;
  int round = 0;
  for (const auto& operation : operations) {
    SCOPED_TRACE(operation.what);
    const std::string suffix = std::to_string(round++);
    // Each round needs its doomed service in row 1 again. The manager is not emptied, and the
    // suffix keeps its leftover services from clashing with the new ones.
    rows.rows.clear();
    List({Service("Keep" + suffix), Service("Gone" + suffix), Service("Last" + suffix)});
    RemoveFromManager("Gone" + suffix);
    window.Clear();
    int selected = 1;
    operation.run(selected);
    EXPECT_EQ((Strings{"Keep" + suffix, "Last" + suffix}), rows.Column(kColServiceName));
    EXPECT_EQ(std::vector<int>{ERROR_SERVICE_DOES_NOT_EXIST}, window.Errors());
    EXPECT_EQ(std::vector<int>{kControlNone}, window.ControlStates());
  }
  EXPECT_EQ(1u, scm.OpenHandleCount());
}

TEST_F(OperationsTest, TickedRowsOfServicesGoneSinceTheFillAreDroppedAndTheOthersChanged) {
  // The two lost services are neighbours on purpose of the check: when Gone1's row goes, Gone2
  // moves up into row 1, and then D does. A loop that stepped on after a removal would miss the
  // row that moved up.
  List({Service("A"), Service("Gone1"), Service("Gone2"), Service("D")});
  RemoveFromManager("Gone1");
  RemoveFromManager("Gone2");
  for (auto& row : rows.rows) row.ticked = true;
  ASSERT_TRUE(ApplyStartTypeToTickedRows(SERVICE_DISABLED, slot, rows, window));
  EXPECT_EQ((Strings{"A", "D"}), rows.Column(kColServiceName));
  EXPECT_EQ((Strings{"已禁用", "已禁用"}), rows.Column(kColStartType));
  EXPECT_EQ((std::vector<int>{ERROR_SERVICE_DOES_NOT_EXIST, ERROR_SERVICE_DOES_NOT_EXIST}), window.Errors());
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DISABLED), scm.Find("D")->startType);
  for (const auto& row : rows.rows) EXPECT_FALSE(row.ticked);
}

// A failure outside the table (a missing program file, a service marked for
// deletion) is told once; the row then shows what the manager reports.
TEST_F(OperationsTest, AFailureOutsideTheTableIsToldOnceAndTheRowReadAgain) {
  List({Service("Svc")});
  scm.FailNext("StartServiceA", ERROR_FILE_NOT_FOUND);
  // Gives the second read something to find: the row still says "手动", so "自动" can appear only if
  // the configuration was read again after the failed start.
  scm.Find("Svc")->startType = SERVICE_AUTO_START;  // changed by another program since the fill
  Control(kOperationStart, 0);
  EXPECT_EQ((Strings{"error 2", "state 100"}), window.events);
  EXPECT_EQ("", rows.Text(0, kColState));
  EXPECT_EQ("自动", rows.Text(0, kColStartType));
  EXPECT_EQ(0, rows.rows[0].icon);

  // Deleted by another program that still holds it open: marked for deletion.
  window.Clear();
  SC_HANDLE other = scm.OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  // This open handle keeps the deleted service in existence, merely marked. It can still be opened
  // and read, so the change fails with 1072 and the row stays, unlike that of a service that is
  // gone.
  SC_HANDLE held = scm.OpenServiceA(other, "Svc", SERVICE_ALL_ACCESS);
  ASSERT_TRUE(scm.DeleteService(held));
  ASSERT_TRUE(ApplyStartTypeToSelectedRow(SERVICE_DISABLED, 0, slot, rows, window));
  EXPECT_EQ((Strings{"error 1072", "state 100"}), window.events);
  EXPECT_EQ("自动", rows.Text(0, kColStartType)) << "the type the manager kept, not the one asked for";
  scm.CloseServiceHandle(held);
  scm.CloseServiceHandle(other);
  EXPECT_EQ(1u, scm.OpenHandleCount());
}

TEST(ServiceErrorReporterTest, OneServicesFailureGoesOnAndOnlyTheManagersEndsTheProgram) {
  CRecordingServiceWindow log;
  bool managerOpen = true;
  // The reporter gets the manager's condition, the stop of the refresh and the quit as functions.
  // The first reads managerOpen by reference, so changing the variable later changes the
  // reporter's answer.
  CServiceErrorReporter reporter(
      log, [&managerOpen] { return managerOpen; }, [&log] { log.StopRefresh(); },
      [&log] { log.events.push_back("quit"); });
  // While the manager is open every code leads to one box and nothing else. Codes without a text
  // of their own, 1072 and 2 here, are shown by number.
  for (int code : {ERROR_DEPENDENT_SERVICES_RUNNING, ERROR_SERVICE_DOES_NOT_EXIST,
                   ERROR_SERVICE_MARKED_FOR_DELETE, ERROR_FILE_NOT_FOUND, ERROR_INVALID_HANDLE}) {
    reporter.ReportServiceError(code);
  }
  EXPECT_EQ((Strings{"box 其他服务需要此服务，本次操作失败!", "box 服务不存在,本次操作失败!",
                     "box 未知操作错误(代码1072),本次操作失败!",
                     "box 未知操作错误(代码2),本次操作失败!", "box 服务句柄无效,本次操作失败!"}),
            log.events);
  EXPECT_FALSE(reporter.QuitRequested());
  EXPECT_TRUE(log.refreshRunning);

  // Without the manager (it could not be opened) the table ends the
  // program: the refresh stops before the box, the quit is asked for once.
  log.Clear();
  managerOpen = false;
  reporter.ReportServiceError(ERROR_INVALID_HANDLE);
  // A second fatal report stops the refresh and shows its box again, but "quit" is not repeated.
  // The code 1 has no text of its own and gets the general one.
  reporter.ReportServiceError(1);
  EXPECT_EQ((Strings{"stop refresh", "box 服务句柄无效!程序将退出!", "quit", "stop refresh",
                     "box 未知操作错误,程序将退出!"}),
            log.events);
  EXPECT_TRUE(reporter.QuitRequested());
  EXPECT_EQ("提示", log.lastCaption);
  EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), log.lastStyle);
}

}  // namespace
