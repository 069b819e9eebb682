// The service list against the in-memory service control manager: the
// category filter, the order of the rows, the count line, the control-state
// rule and the refresh, counted at the rows seam.
#include "mainwindow/ServiceDetail.h"
#include "mainwindow/ServiceList.h"
#include "mainwindow/ServiceOperations.h"
#include "mainwindow/tests/ServiceListTestFixture.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The state decides first: paused gives 101 whatever the type and controls, and a state under way
// gives 0. A running service gives 9 if it accepts pause, else 1 if it accepts stop, else 0. The
// empty text means stopped, which gives 100 unless the type is disabled.
TEST(ControlStateTest, RuleAndTheCommandsEachCodeEnables) {
  struct {
    const char* state;
    const char* type;
    DWORD accepted;
    int code;
  } cases[] = {
      {"已启动", "自动", SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_PAUSE_CONTINUE, 9},
      {"已启动", "自动", SERVICE_ACCEPT_PAUSE_CONTINUE, 9},
      {"已启动", "手动", SERVICE_ACCEPT_STOP, 1},
      {"已启动", "手动", 0, 0},
      {"已暂停", "手动", 0, 101},
      {"已暂停", "已禁用", SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_PAUSE_CONTINUE, 101},
      {"", "手动", 0, 100},
      {"", "系统加载", 0, 100},
      {"", "已禁用", 0, 0},
      {"正在启动", "自动", SERVICE_ACCEPT_STOP, 0},
      {"正在停止", "手动", 0, 0},
      {"正在暂停", "手动", SERVICE_ACCEPT_STOP, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.code, ControlStateFor(c.state, c.type, c.accepted))
        << c.state << " / " << c.type << " / " << c.accepted;
  }

  // Code 0 is known and switches the three commands off, while 2 and -1 are unknown and yield no
  // answer. The caller has to tell these two results apart.
  struct {
    int code;
    bool known, start, pause, stop;
  } codes[] = {{0, true, false, false, false},  {1, true, false, false, true},
               {9, true, false, true, true},    {100, true, true, false, false},
               {101, true, true, false, true},  {2, false, false, false, false},
               {-1, false, false, false, false}};
  for (const auto& c : codes) {
    const auto enabling = CommandsEnabledBy(c.code);
    ASSERT_EQ(c.known, enabling.has_value()) << c.code;
    // An unknown code has nothing to compare, and reading the empty optional would be undefined.
    if (!enabling) continue;
    EXPECT_EQ(c.start, enabling->start) << c.code;
    EXPECT_EQ(c.pause, enabling->pause) << c.code;
    EXPECT_EQ(c.stop, enabling->stop) << c.code;
  }
}

// Bytes must compare as unsigned: 0x7F is 127 and 0x80 is 128, but as a signed char 0x80 is -128
// and would put double-byte text before ASCII.
TEST(CompareByDisplayNameTest, UnsignedByteOrderWithPrefixesFirst) {
  struct {
    std::string left, right;
    int sign;
  } cases[] = {
      {"Zebra", "apple", -1},          // upper-case ASCII before lower-case
      {"zebra", "中文", -1},           // double-byte characters after ASCII
      {"\x7F", "\x80", -1},            // bytes compare unsigned
      {"ab", "abc", -1},               // a prefix sorts first
      {"", "a", -1},
      {"Same", "Same", 0},
      {"\xB0\xA1", "\xB0\xA1\x41", -1},
  };
  // Just the sign of the comparison counts, not its size: -32 becomes 0 - 1 = -1, and 5 becomes 1
  // - 0 = 1.
  auto sign = [](int n) { return (n > 0) - (n < 0); };
  for (const auto& c : cases) {
    EXPECT_EQ(c.sign, sign(CompareByDisplayName(c.left, c.right))) << c.left << " / " << c.right;
    // The swapped call must give the opposite sign, since a sort needs an order that agrees with
    // itself both ways.
    EXPECT_EQ(-c.sign, sign(CompareByDisplayName(c.right, c.left))) << c.right << " / " << c.left;
  }
}

// The services are added out of name order, Gamma first, so a fill that merely kept the manager's
// order would fail the tests.
class FillTest : public ServiceListFixture {
 protected:
  void SetUp() override {
    scm.AddService(Service("Gamma", SERVICE_STOPPED, SERVICE_DISABLED,
                           "NT AUTHORITY\\NetworkService"));
    // AddService returns the stored service, so the group can be set on it directly.
    scm.AddService(Service("Alpha", SERVICE_RUNNING, SERVICE_AUTO_START, "LocalSystem"))
        .loadOrderGroup = "NetworkProvider";
    scm.AddService(Service("Beta", SERVICE_PAUSED, SERVICE_DEMAND_START,
                           "NT AUTHORITY\\LocalService"));
    // Delta is starting and runs under an ordinary account, so it belongs to none of the started,
    // paused or stopped categories and to none of the three account categories. Those groups
    // therefore add up to three services, not four.
    scm.AddService(Service("Delta", SERVICE_START_PENDING, SERVICE_DEMAND_START, ".\\guest"));
    scm.AddService(Driver("drvRun", SERVICE_RUNNING, SERVICE_SYSTEM_START));
    scm.AddService(Driver("drvBoot", SERVICE_STOPPED, SERVICE_BOOT_START));
    scm.AddService(Driver("drvAuto", SERVICE_RUNNING, SERVICE_AUTO_START));
    scm.AddService(Driver("drvPaused", SERVICE_PAUSED, SERVICE_DEMAND_START));
    scm.AddService(Driver("drvOff", SERVICE_STOPPED, SERVICE_DISABLED));
  }
};

// Categories 1000 to 1009 filter services and 1010 to 1018 filter drivers, and no name may cross
// over: Alpha and drvAuto are both automatic, but 1004 lists the one and 1014 the other.
TEST_F(FillTest, EveryCategoryKeepsItsServicesInByteOrderWithItsCountLine) {
  struct {
    int category;
    Strings names;
    const char* countLine;
  } cases[] = {
      {1000, {"Alpha", "Beta", "Delta", "Gamma"}, "共有4项全部系统服务"},
      {1001, {"Alpha"}, "共有1项已启动系统服务"},
      {1002, {"Beta"}, "共有1项已暂停系统服务"},
      {1003, {"Gamma"}, "共有1项已停止系统服务"},
      {1004, {"Alpha"}, "共有1项自动系统服务"},
      {1005, {"Beta", "Delta"}, "共有2项手动系统服务"},
      {1006, {"Gamma"}, "共有1项已禁用系统服务"},
      {1007, {"Alpha"}, "共有1项本地系统服务"},
      {1008, {"Beta"}, "共有1项本地服务"},
      {1009, {"Gamma"}, "共有1项网络服务"},
      {1010, {"drvAuto", "drvBoot", "drvOff", "drvPaused", "drvRun"}, "共有5项全部驱动服务"},
      {1011, {"drvAuto", "drvRun"}, "共有2项已启动驱动服务"},
      {1012, {"drvPaused"}, "共有1项已暂停驱动服务"},
      {1013, {"drvBoot", "drvOff"}, "共有2项已停止驱动服务"},
      {1014, {"drvAuto"}, "共有1项自动驱动服务"},
      {1015, {"drvPaused"}, "共有1项手动驱动服务"},
      {1016, {"drvOff"}, "共有1项已禁用驱动服务"},
      {1017, {"drvRun"}, "共有1项系统加载驱动服务"},
      {1018, {"drvBoot"}, "共有1项引导加载驱动服务"},
  };
  // The nineteen fills share one set of rows, so each has to remove what the one before wrote.
  for (const auto& c : cases) {
    std::string countLine;
    ASSERT_TRUE(servicelist::FillServiceList(c.category, reader, slot, rows, window, &countLine))
        << c.category;
    EXPECT_EQ(c.names, rows.Column(kColServiceName)) << c.category;
    EXPECT_EQ(c.countLine, countLine) << c.category;
  }
  EXPECT_TRUE(window.events.empty());
  EXPECT_EQ(1u, scm.OpenHandleCount());  // only the manager's
}

TEST_F(FillTest, RowsCarryTheColumnsOfTheirService) {
  std::string countLine;
  ASSERT_TRUE(
      servicelist::FillServiceList(kCategoryAllServices, reader, slot, rows, window, &countLine));
  // Byte order puts Alpha, Beta, Delta and Gamma in rows 0 to 3, which the indexes below rely on.
  const VectorServiceRow& alpha = rows.rows[0];
  EXPECT_EQ((Strings{"Alpha", "Alpha", "已启动", "自动", "NetworkProvider", "本地系统"}),
            Strings(alpha.texts.begin(), alpha.texts.end()));
  // The icon follows the start type: 0 for automatic, 1 for manual, 2 for disabled.
  EXPECT_EQ(0, alpha.icon);
  const VectorServiceRow& delta = rows.rows[2];
  EXPECT_EQ((Strings{"Delta", "Delta", "正在启动", "手动", "", "未知类型"}),
            Strings(delta.texts.begin(), delta.texts.end()));
  EXPECT_EQ(1, delta.icon);
  EXPECT_EQ(2, rows.rows[3].icon);  // disabled
}

TEST_F(FillTest, EmptyCategoryAndValuesOutsideTheTree) {
  std::string countLine;
  // Beta is the one paused service. With it running, the category is valid but empty: the fill
  // still succeeds and writes a count line with 0.
  scm.Find("Beta")->state = SERVICE_RUNNING;
  ASSERT_TRUE(servicelist::FillServiceList(kCategoryPausedServices, reader, slot, rows, window,
                                           &countLine));
  EXPECT_EQ(0, rows.Count());
  EXPECT_EQ("共有0项已暂停系统服务", countLine);

  ASSERT_TRUE(
      servicelist::FillServiceList(kCategoryAllServices, reader, slot, rows, window, &countLine));
  // Kept to show that a rejected category is turned down before the manager is asked anything.
  const std::size_t calls = scm.Calls().size();
  rows.ResetWrites();
  // 999 and 1019 lie just outside the valid range 1000 to 1018. A rejected fill leaves the rows,
  // the count line and the manager untouched.
  for (int category : {0, 999, 1019, 2000, -1000}) {
    std::string line = "kept";
    EXPECT_FALSE(servicelist::FillServiceList(category, reader, slot, rows, window, &line))
        << category;
    EXPECT_EQ("kept", line);
    EXPECT_TRUE(CategoryName(category).empty());
  }
  EXPECT_EQ(4, rows.Count());
  EXPECT_EQ(0, rows.Writes());
  EXPECT_EQ(calls, scm.Calls().size());
}

TEST_F(FillTest, UnopenableServiceIsListedAndVanishedOneLeftOut) {
  scm.Find("Beta")->deniesAccess = true;
  // Gamma comes first in the manager's order and disappears right after
  // the enumeration.
  scm.FailNext("OpenServiceA", ERROR_SERVICE_DOES_NOT_EXIST);
  std::string countLine;
  ASSERT_TRUE(
      servicelist::FillServiceList(kCategoryAllServices, reader, slot, rows, window, &countLine));
  EXPECT_EQ((Strings{"Alpha", "Beta", "Delta"}), rows.Column(kColServiceName));
  EXPECT_EQ("共有3项全部系统服务", countLine);
  // Beta: the open's failure once, and no call on the empty handle.
  EXPECT_EQ(std::vector<int>{ERROR_ACCESS_DENIED}, window.Errors());
  // Alpha and Delta are queried. Gamma has gone, and Beta has no handle to query with.
  EXPECT_EQ(2, scm.CallCount("QueryServiceStatus"));
  EXPECT_EQ("已暂停", rows.Text(1, kColState));  // from the enumeration
  // The enumeration brings the state but not the start type, which needs the opened service, so
  // this column shows 未知 for Beta.
  EXPECT_EQ("未知", rows.Text(1, kColStartType));
}

// A plain test with objects of its own, because the manager has to be made unavailable before
// CServiceManager is built on it.
TEST(FillWithoutManagerTest, ReportsTheEnumerationsFailureAndListsNothing) {
  CFakeServiceControl scm;
  scm.AddService(Service("Alpha"));
  scm.SetManagerAvailable(false);
  CFakeMessageBox boxes;
  CServiceManager manager(scm, boxes);
  CServiceSlot slot(manager);
  CServiceListReader reader(manager, nullptr);
  CVectorServiceRows rows;
  CRecordingServiceWindow window;
  std::string countLine;
  // The fill still returns true: false is for a category outside the tree, while a failed
  // enumeration is reported and leaves an empty list.
  ASSERT_TRUE(
      servicelist::FillServiceList(kCategoryAllServices, reader, slot, rows, window, &countLine));
  EXPECT_EQ(std::vector<int>{ERROR_INVALID_HANDLE}, window.Errors());
  EXPECT_EQ("共有0项全部系统服务", countLine);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FillTest, WrittenInPartsItEndsAsAFillAtOnceWithRowsInOrderAllAlong) {
  // Gives the fill a failure to report, so that the errors can be compared as well as the rows.
  scm.Find("Beta")->deniesAccess = true;
  std::string expectedLine;
  CVectorServiceRows atOnce;
  ASSERT_TRUE(servicelist::FillServiceList(kCategoryAllServices, reader, slot, atOnce, window,
                                           &expectedLine));
  // Copied before the window is cleared for the fill in parts, which is measured against it.
  const std::vector<int> expectedErrors = window.Errors();
  window.Clear();

  // Reading and writing are separate steps here: the writer gets the finished result and needs no
  // more than the rows, the window and the slot.
  CFillWriter writer(reader.ReadFill(kCategoryAllServices));
  int nAllowed = 0;
  // Answers true, false, true, false. Asked once after a row, it lets the writer go on after the
  // first and stops it after the second, so a part has two rows.
  auto twoRowsAPart = [&] { return ++nAllowed % 2 != 0; };
  std::string countLine = "before";
  std::vector<Strings> parts;
  // Write returns false while rows remain. The count line must keep its old text until the end, or
  // it would give a total the list does not yet show.
  while (!writer.Write(slot, rows, window, twoRowsAPart, &countLine)) {
    parts.push_back(rows.Column(kColServiceName));
    EXPECT_EQ("before", countLine);
    EXPECT_FALSE(slot.IsBusy()) << "the slot is free between the parts";
  }
  // One entry, not two: the second part writes Delta and Gamma, finishes the fill and ends the
  // loop before it is noted. The first part already holds rows in final order, so later parts just
  // append.
  EXPECT_EQ((std::vector<Strings>{{"Alpha", "Beta"}}), parts);
  EXPECT_EQ(atOnce.Column(kColServiceName), rows.Column(kColServiceName));
  EXPECT_EQ(atOnce.Column(kColStartType), rows.Column(kColStartType));
  EXPECT_EQ(expectedLine, countLine);
  EXPECT_EQ(expectedErrors, window.Errors()) << "told once, in the first part";
}

class RefreshTest : public ServiceListFixture {
 protected:
  void SetUp() override {
    scm.AddService(Service("Alpha", SERVICE_RUNNING, SERVICE_AUTO_START));
    scm.AddService(Service("Beta", SERVICE_PAUSED, SERVICE_DEMAND_START));
    scm.AddService(Service("Gamma", SERVICE_STOPPED, SERVICE_DEMAND_START));
    scm.AddService(Service("Delta", SERVICE_STOPPED, SERVICE_DISABLED));
    scm.AddService(Service("Epsilon", SERVICE_RUNNING, SERVICE_DEMAND_START));
    std::string countLine;
    ASSERT_TRUE(
        servicelist::FillServiceList(kCategoryAllServices, reader, slot, rows, window, &countLine));
    ASSERT_EQ((Strings{"Alpha", "Beta", "Delta", "Epsilon", "Gamma"}),
              rows.Column(kColServiceName));
    // The fill's own writes are dropped, so the tests count what the refresh writes.
    rows.ResetWrites();
  }

  // One firing of the refresh timer. The selection goes in by reference, and the refresh moves it
  // when rows above it vanish.
  bool Tick() { return servicelist::RefreshRows(reader, slot, rows, window, selected); }

  int selected = -1;
};

TEST_F(RefreshTest, RewritesExactlyTheChangedRowsAndNothingOnAnUnchangedTick) {
  ASSERT_TRUE(Tick());
  EXPECT_EQ(0, rows.Writes());

  scm.Find("Delta")->startType = SERVICE_AUTO_START;  // row 2
  scm.Find("Epsilon")->state = SERVICE_STOP_PENDING;  // row 3
  // A change the refresh must not pick up: the logon column is written by the fill alone, so row 0
  // is missing from the rows written.
  scm.Find("Alpha")->account = "NT AUTHORITY\\LocalService";
  ASSERT_TRUE(Tick());
  EXPECT_EQ((std::set<int>{2, 3}), rows.RowsWritten());
  EXPECT_EQ(2, rows.setIcons);
  // A changed row gets its state and start type rewritten together, with one icon: two rows make 4
  // texts and 2 icons, though a single column changed in each.
  EXPECT_EQ(4, rows.setTexts);
  EXPECT_EQ("自动", rows.Text(2, kColStartType));
  EXPECT_EQ(0, rows.rows[2].icon);
  EXPECT_EQ("正在停止", rows.Text(3, kColState));
  EXPECT_EQ("本地系统", rows.Text(0, kColLogon));  // filled once, not refreshed

  rows.ResetWrites();
  // The second tick proves that the rows took over the new values; otherwise the same differences
  // would be written again.
  ASSERT_TRUE(Tick());
  EXPECT_EQ(0, rows.Writes());
  EXPECT_TRUE(window.Errors().empty());
  // Every service opened was closed again.
  EXPECT_EQ(1u, scm.OpenHandleCount());
}

// A failure's message box runs the window's messages: a row that goes
// meanwhile moves the later ones up, and none of them is written with news
// read for another service.
TEST_F(RefreshTest, RowsThatMoveUnderAFailuresBoxGetNoNewsOfAnotherService) {
  class CRemovingWindow : public CRecordingServiceWindow {
   public:
    explicit CRemovingWindow(CVectorServiceRows& rows) : m_rows(rows) {}
    void ReportServiceError(int nCode) override {
      // Recorded before the row goes, so that the error is still counted in Errors().
      CRecordingServiceWindow::ReportServiceError(nCode);
      m_rows.Delete(0);
    }

   private:
    CVectorServiceRows& m_rows;
  } removing(rows);
  // Alpha's failure removes row 0 while the tick is under way, and Beta moves from row 1 to row 0,
  // Delta from 2 to 1. News for Beta written by its old index would land on Delta.
  scm.Find("Alpha")->deniesAccess = true;
  scm.Find("Beta")->state = SERVICE_RUNNING;
  scm.Find("Delta")->startType = SERVICE_AUTO_START;
  ASSERT_TRUE(servicelist::RefreshRows(reader, slot, rows, removing, selected));
  EXPECT_EQ(std::vector<int>{ERROR_ACCESS_DENIED}, removing.Errors());
  EXPECT_EQ((Strings{"Beta", "Delta", "Epsilon", "Gamma"}), rows.Column(kColServiceName));
  // Beta is running and Delta automatic in the manager by now, but both rows keep their old texts:
  // this tick gives up its news instead of writing it to a row that may have moved.
  EXPECT_EQ((Strings{"已暂停", "", "已启动", ""}), rows.Column(kColState));
  EXPECT_EQ((Strings{"手动", "已禁用", "手动", "手动"}), rows.Column(kColStartType));
}

// The control state is worked out from the row's texts, so the rows must be brought up to date
// first. In the second tick Beta's old text would still give 101, while the new one with stop
// accepted gives 1.
TEST_F(RefreshTest, SetsTheSelectedRowsControlStateAfterTheRows) {
  selected = 1;  // Beta, paused
  ASSERT_TRUE(Tick());
  EXPECT_EQ((Strings{"state 101"}), window.events);
  scm.Find("Beta")->state = SERVICE_RUNNING;
  scm.Find("Beta")->controlsAccepted = SERVICE_ACCEPT_STOP;
  window.Clear();
  ASSERT_TRUE(Tick());
  EXPECT_EQ("已启动", rows.Text(1, kColState));
  EXPECT_EQ((Strings{"state 1"}), window.events);
}

TEST_F(RefreshTest, RepeatingFailureIsReportedOnceAndAgainAfterItCleared) {
  scm.Find("Gamma")->deniesAccess = true;
  for (int tick = 0; tick < 3; ++tick) ASSERT_TRUE(Tick());
  // Three ticks fail alike but give one message; with a timer behind the refresh, a box at each
  // tick would make the window unusable.
  EXPECT_EQ(std::vector<int>{ERROR_ACCESS_DENIED}, window.Errors());
  EXPECT_EQ(0, rows.Writes());  // its row keeps its texts

  scm.Find("Gamma")->deniesAccess = false;
  // A tick that succeeds makes the refresh forget the failure, so the next one counts as new. The
  // two failing ticks after it add one message, which makes two in all.
  ASSERT_TRUE(Tick());
  scm.Find("Gamma")->deniesAccess = true;
  ASSERT_TRUE(Tick());
  ASSERT_TRUE(Tick());
  EXPECT_EQ((std::vector<int>{ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED}), window.Errors());
}

// The fill and the refresh must share their memory of failures already told: one fill and two
// ticks meet the same refusal and give one message.
TEST_F(RefreshTest, FailureTheFillReportedIsNotRepeatedByTheRefresh) {
  scm.Find("Gamma")->deniesAccess = true;
  std::string countLine;
  ASSERT_TRUE(
      servicelist::FillServiceList(kCategoryAllServices, reader, slot, rows, window, &countLine));
  ASSERT_TRUE(Tick());
  ASSERT_TRUE(Tick());
  EXPECT_EQ(std::vector<int>{ERROR_ACCESS_DENIED}, window.Errors());
}

TEST_F(RefreshTest, VanishedServiceIsDroppedWithoutAMessageAndTheSelectionFollows) {
  selected = 3;  // Epsilon
  RemoveFromManager("Beta");
  ASSERT_TRUE(Tick());
  EXPECT_EQ((Strings{"Alpha", "Delta", "Epsilon", "Gamma"}), rows.Column(kColServiceName));
  // Beta was row 1, above the selection, so Epsilon moves from 3 to 2 and the selected index must
  // move with it.
  EXPECT_EQ(2, selected);
  EXPECT_TRUE(window.Errors().empty());
  EXPECT_TRUE(window.Boxes().empty());
  // The state set is that of Epsilon, running and accepting stop and pause, which gives 9. With an
  // index left at 3 it would be Gamma's.
  EXPECT_EQ(std::vector<int>{ControlStateFor("已启动", "手动", SERVICE_ACCEPT_STOP |
                                                                 SERVICE_ACCEPT_PAUSE_CONTINUE)},
            window.ControlStates());

  window.Clear();
  RemoveFromManager("Epsilon");
  ASSERT_TRUE(Tick());
  // When the selected service itself goes, the selection must not slide to the row that takes its
  // place: it becomes none, and the commands are switched off.
  EXPECT_EQ(-1, selected);
  EXPECT_EQ((Strings{"state 0"}), window.events);
  EXPECT_EQ((Strings{"Alpha", "Delta", "Gamma"}), rows.Column(kColServiceName));
}

// A main window whose every message box lets the refresh timer fire, as
// the modal loop of a real box does.
class TickingWindow : public CRecordingServiceWindow {
 public:
  TickingWindow(CServiceListReader& reader, CServiceSlot& slot, IServiceRows& rows)
      : m_reader(reader), m_slot(slot), m_rows(rows) {}
  void ReportServiceError(int nCode) override {
    CRecordingServiceWindow::ReportServiceError(nCode);
    // A selection of its own, so that the inner tick cannot change the one the outer work is
    // using.
    int selected = -1;
    // RefreshRows returns false when the slot is taken. This also ends the recursion: a tick that
    // runs holds the slot, so an error it reports finds the next tick skipped.
    events.push_back(servicelist::RefreshRows(m_reader, m_slot, m_rows, *this, selected)
                         ? "tick ran"
                         : "tick skipped");
  }
  int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) override {
    int answer = CRecordingServiceWindow::MessageBoxA(hWnd, lpText, lpCaption, uType);
    int selected = -1;
    events.push_back(servicelist::RefreshRows(m_reader, m_slot, m_rows, *this, selected)
                         ? "tick ran"
                         : "tick skipped");
    return answer;
  }

 private:
  CServiceListReader& m_reader;
  CServiceSlot& m_slot;
  IServiceRows& m_rows;
};

// Each piece of work opens Beta, which refuses, so each reaches an error report while it holds the
// slot. A tick running there would change rows and reuse the slot under the work.
TEST_F(RefreshTest, NoTickRunsInsideAMessageBoxOfWorkThatHoldsTheSlot) {
  TickingWindow ticking(reader, slot, rows);
  ticking.answer = IDYES;
  int selected = 1;  // Beta
  struct {
    const char* what;
    std::function<void()> work;
  } works[] = {
      {"an earlier tick",
       [&] {
         int none = -1;
         servicelist::RefreshRows(reader, slot, rows, ticking, none);
       }},
      {"a fill",
       [&] {
         std::string line;
         servicelist::FillServiceList(kCategoryAllServices, reader, slot, rows, ticking, &line);
       }},
      {"the detail pane", [&] { servicelist::ShowServiceDetail(1, slot, rows, ticking); }},
      {"a control operation",
       [&] { ControlSelectedService(kOperationStop, 1, slot, rows, ticking, ticking); }},
      {"a start-type change",
       [&] { ApplyStartTypeToSelectedRow(SERVICE_AUTO_START, 1, slot, rows, ticking); }},
      {"a deletion", [&] { DeleteSelectedService(selected, slot, rows, ticking, ticking); }},
  };
  for (const auto& w : works) {
    scm.Find("Beta")->deniesAccess = true;
    ticking.Clear();
    w.work();
    // The search starts at the error because a deletion may have a tick before it, during its
    // question. After the error, no tick may have run.
    const auto firstError = std::find(ticking.events.begin(), ticking.events.end(),
                                      "error " + std::to_string(ERROR_ACCESS_DENIED));
    ASSERT_NE(ticking.events.end(), firstError) << w.what;
    EXPECT_EQ(ticking.events.end(), std::find(firstError, ticking.events.end(), "tick ran"))
        << w.what;
  }
  // The delete question comes before the slot is taken: the refresh runs
  // while the user decides.
  EXPECT_EQ("tick ran", ticking.events[1]);
  // Each work ended in a failure, and the slot must have been given back even so, or the refresh
  // would stay skipped for good.
  EXPECT_FALSE(slot.IsBusy());
  EXPECT_EQ(1u, scm.OpenHandleCount());
}

}  // namespace
