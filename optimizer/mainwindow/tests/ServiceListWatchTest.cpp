// The refresh with the services key watched, against the in-memory service
// control manager and registry: states from one enumeration per tick,
// start types through the manager only where the watch says a
// configuration may have changed, counted at both seams.
#include "mainwindow/RefreshCompare.h"
#include "mainwindow/ServiceList.h"
#include "mainwindow/ServiceListReader.h"
#include "mainwindow/tests/ServiceListTestFixture.h"
#include "startup/testing/FakeRunRegistry.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

TEST(ChangeClassificationTest, WhatIsAskedOfTheManager) {
  const ServiceKeyRead notLooked{ServiceKeyRead::kNotLooked, 0};
  const ServiceKeyRead unreadable{ServiceKeyRead::kUnreadable, 0};
  auto keyHolds = [](DWORD dwStartType) {
    return ServiceKeyRead{ServiceKeyRead::kRead, dwStartType};
  };
  struct {
    bool watching;
    ServiceKeyRead key;
    const char* rowType;
    bool managerRead;
  } reads[] = {
      {true, notLooked, "自动", false},         // nothing changed since the last look
      {true, keyHolds(2), "自动", false},       // looked at: the key agrees with the row
      {true, keyHolds(4), "自动", true},        // the key says otherwise: ask the manager
      {true, keyHolds(1), "系统加载", false},
      {true, keyHolds(9), "未知", false},       // both unknown
      {true, keyHolds(3), "未知", true},        // the row's last read failed
      {true, unreadable, "手动", true},         // no readable key: always
      {false, notLooked, "手动", true},         // nothing watched: always
      {false, keyHolds(3), "手动", true},
  };
  for (const auto& r : reads) {
    EXPECT_EQ(r.managerRead, NeedsManagerRead(r.watching, r.key, r.rowType))
        << r.watching << " / " << r.key.kind << " " << r.key.dwStartType << " / " << r.rowType;
  }
}

// News of one row: what was read of it (nothing when a value is absent).
RowNews News(const std::string& name, std::optional<DWORD> state, std::optional<DWORD> type) {
  RowNews row;
  row.serviceName = name;
  if (state) row.state = ServiceState{*state, 0};
  row.startType = type;
  return row;
}

RowNews Vanished(const std::string& name) {
  RowNews row;
  row.serviceName = name;
  row.bVanished = true;
  return row;
}

TEST(RefreshCompareTest, EveryRowIsKeptRewrittenRemovedOrPassedOver) {
  using Edit = RowEdit;
  const Edit keep{Edit::kKeep, false, false};
  const Edit both{Edit::kKeep, true, true};
  const Edit stateOnly{Edit::kKeep, false, true};
  const Edit typeOnly{Edit::kKeep, true, false};
  const Edit remove{Edit::kRemove, false, false};
  const Edit passOver{Edit::kPassOver, false, false};
  const std::nullopt_t none = std::nullopt;
  struct {
    const char* situation;
    std::vector<ShownRow> shown;
    std::vector<RowNews> news;
    std::vector<Edit> edits;
  } cases[] = {
      {"state as shown, type not read", {{"A", "已启动", "自动"}},
       {News("A", SERVICE_RUNNING, none)}, {keep}},
      {"both as shown", {{"A", "已启动", "自动"}}, {News("A", SERVICE_RUNNING, 2)}, {keep}},
      {"state changed, type not read", {{"A", "已启动", "自动"}},
       {News("A", SERVICE_STOP_PENDING, none)}, {stateOnly}},
      {"type changed: the state is written with it", {{"A", "已启动", "自动"}},
       {News("A", SERVICE_RUNNING, 4)}, {both}},
      {"both changed", {{"A", "", "手动"}}, {News("A", SERVICE_STOPPED, 2)}, {both}},
      {"status not read", {{"A", "", "手动"}}, {News("A", none, 4)}, {typeOnly}},
      {"nothing read", {{"A", "", "手动"}}, {News("A", none, none)}, {keep}},
      {"a pending state shows as empty", {{"A", "", "未知"}},
       {News("A", SERVICE_CONTINUE_PENDING, none)}, {keep}},
      {"a vanished service's row goes; the next is compared with its own row",
       {{"A", "已启动", "自动"}, {"B", "", "手动"}, {"C", "已启动", "自动"}},
       {News("A", SERVICE_RUNNING, none), Vanished("B"), News("C", SERVICE_STOPPED, none)},
       {keep, remove, stateOnly}},
      {"a row that holds another service now is passed over",
       {{"A", "已启动", "自动"}, {"X", "", "手动"}, {"C", "", "手动"}},
       {News("A", SERVICE_RUNNING, none), News("B", SERVICE_STOPPED, 4), News("C", none, 2)},
       {keep, passOver, typeOnly}},
      {"news of rows gone since the read are passed over", {{"A", "", "手动"}},
       {News("A", none, none), News("B", SERVICE_RUNNING, 2), Vanished("C")},
       {keep, passOver, passOver}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    RefreshNews news;
    news.rows = c.news;
    const std::vector<Edit> edits = CompareRefresh(c.shown, news);
    ASSERT_EQ(c.edits.size(), edits.size());
    for (std::size_t i = 0; i < edits.size(); ++i) {
      EXPECT_EQ(c.edits[i].kind, edits[i].kind) << i;
      EXPECT_EQ(c.edits[i].bIcon, edits[i].bIcon) << i;
      EXPECT_EQ(c.edits[i].bState, edits[i].bState) << i;
    }
  }
}

const std::string kServices = kServicesKey;

class WatchedRefreshTest : public ServiceListFixture {
 protected:
  void SetUp() override {
    registry.AddKey(HKEY_LOCAL_MACHINE, kServices);
    Add(Service("Alpha", SERVICE_RUNNING, SERVICE_AUTO_START));
    Add(Service("Beta", SERVICE_PAUSED, SERVICE_DEMAND_START));
    Add(Service("Delta", SERVICE_STOPPED, SERVICE_DISABLED));
    Add(Service("Gamma", SERVICE_STOPPED, SERVICE_DEMAND_START));
  }
  void Add(const FakeService& service) {
    scm.AddService(service);
    registry.SetDword(HKEY_LOCAL_MACHINE, kServices + "\\" + service.name, "Start",
                      service.startType);
  }
  void Fill() {
    std::string countLine;
    ASSERT_TRUE(servicelist::FillServiceList(kCategoryAllServices, watched, slot, rows, window,
                                             &countLine));
    ASSERT_EQ((Strings{"Alpha", "Beta", "Delta", "Gamma"}), rows.Column(kColServiceName));
  }
  // A start type changed by another program through the manager, which
  // writes it into the service's key.
  void ChangeFromOutside(const std::string& name, DWORD startType) {
    scm.Find(name)->startType = startType;
    registry.SetDword(HKEY_LOCAL_MACHINE, kServices + "\\" + name, "Start", startType);
  }
  bool Tick() { return servicelist::RefreshRows(watched, slot, rows, window, selected); }
  // Calls made by the ticks run by ticks().
  struct Counted {
    int enumerations, opens, configs, keyOpens;
  };
  template <typename Ticks>
  Counted Count(Ticks ticks) {
    const int enumerations = scm.CallCount("EnumServicesStatusA");
    const int opens = scm.CallCount("OpenServiceA");
    const int configs = scm.CallCount("QueryServiceConfigA");
    const int keyOpens = registry.CallCount("RegOpenKeyExA");
    ticks();
    return {scm.CallCount("EnumServicesStatusA") - enumerations,
            scm.CallCount("OpenServiceA") - opens,
            scm.CallCount("QueryServiceConfigA") - configs,
            registry.CallCount("RegOpenKeyExA") - keyOpens};
  }

  CFakeRunRegistry registry;
  CServiceListReader watched{manager, &registry};
  int selected = -1;
};

TEST_F(WatchedRefreshTest, NothingIsReadAgainWhileNothingChangesButTheStates) {
  Fill();
  EXPECT_TRUE(watched.IsWatching());
  // The first tick after a fill looks at every key once: they all agree.
  Counted first = Count([&] { ASSERT_TRUE(Tick()); });
  EXPECT_EQ(4, first.keyOpens);
  EXPECT_EQ(0, first.opens);
  rows.ResetWrites();

  Counted steady = Count([&] {
    for (int tick = 0; tick < 5; ++tick) ASSERT_TRUE(Tick());
  });
  EXPECT_EQ(5, steady.enumerations) << "one enumeration per tick";
  EXPECT_EQ(0, steady.opens);
  EXPECT_EQ(0, steady.configs);
  EXPECT_EQ(0, steady.keyOpens);
  EXPECT_EQ(0, rows.Writes());

  // A state comes with the enumeration, with no call of its own.
  scm.Find("Gamma")->state = SERVICE_START_PENDING;
  Counted started = Count([&] { ASSERT_TRUE(Tick()); });
  EXPECT_EQ("正在启动", rows.Text(3, kColState));
  EXPECT_EQ((std::set<int>{3}), rows.RowsWritten());
  EXPECT_EQ(0, started.opens);
  EXPECT_EQ(1u, scm.OpenHandleCount());
  EXPECT_TRUE(window.Errors().empty());
}

TEST_F(WatchedRefreshTest, AnOutsideRetypeShowsAtTheNextTickAndOnlyItsServiceIsAsked) {
  Fill();
  ASSERT_TRUE(Tick());
  rows.ResetWrites();
  ChangeFromOutside("Delta", SERVICE_AUTO_START);
  Counted changed = Count([&] { ASSERT_TRUE(Tick()); });
  EXPECT_EQ("自动", rows.Text(2, kColStartType));
  EXPECT_EQ(0, rows.rows[2].icon);
  EXPECT_EQ((std::set<int>{2}), rows.RowsWritten());
  EXPECT_EQ(1, changed.opens) << "Delta only";
  EXPECT_EQ(4, changed.keyOpens) << "every listed key looked at";

  // The watch is asked again each time it signalled.
  ChangeFromOutside("Alpha", SERVICE_DISABLED);
  ASSERT_TRUE(Tick());
  EXPECT_EQ("已禁用", rows.Text(0, kColStartType));
  EXPECT_EQ(1u, registry.PendingNotifications());
  rows.ResetWrites();
  Counted after = Count([&] { ASSERT_TRUE(Tick()); });
  EXPECT_EQ(0, after.opens + after.keyOpens);
  EXPECT_EQ(0, rows.Writes());
}

TEST_F(WatchedRefreshTest, AKeyEditedBehindTheManagersBackIsCheckedWithTheManager) {
  Fill();
  ASSERT_TRUE(Tick());
  rows.ResetWrites();
  // The key says disabled; the manager, whose value the row shows, still
  // says automatic.
  registry.SetDword(HKEY_LOCAL_MACHINE, kServices + "\\Alpha", "Start", SERVICE_DISABLED);
  Counted edited = Count([&] { ASSERT_TRUE(Tick()); });
  EXPECT_EQ(1, edited.opens);
  EXPECT_EQ("自动", rows.Text(0, kColStartType));
  EXPECT_EQ(0, rows.Writes());
}

TEST_F(WatchedRefreshTest, AServiceWithoutAReadableKeyIsReadThroughTheManagerOnEveryTick) {
  registry.FindKey(HKEY_LOCAL_MACHINE, kServices + "\\Beta")->readable = false;
  Fill();
  for (int tick = 0; tick < 3; ++tick) {
    Counted counted = Count([&] { ASSERT_TRUE(Tick()); });
    EXPECT_EQ(1, counted.opens) << "Beta, tick " << tick;
  }
  // Changed without a trace in the registry: its next tick shows it.
  scm.Find("Beta")->startType = SERVICE_AUTO_START;
  ASSERT_TRUE(Tick());
  EXPECT_EQ("自动", rows.Text(1, kColStartType));
}

TEST_F(WatchedRefreshTest, WithoutAWatchEveryStartTypeIsReadThroughTheManager) {
  registry.SetNotifyResult(ERROR_ACCESS_DENIED);
  Fill();
  EXPECT_FALSE(watched.IsWatching());
  Counted counted = Count([&] { ASSERT_TRUE(Tick()); });
  EXPECT_EQ(4, counted.opens);
  EXPECT_EQ(4, counted.configs);
  scm.Find("Gamma")->startType = SERVICE_DISABLED;
  ASSERT_TRUE(Tick());
  EXPECT_EQ("已禁用", rows.Text(3, kColStartType));

  // Once it can be watched it is, from the next tick on.
  registry.SetNotifyResult(ERROR_SUCCESS);
  ASSERT_TRUE(Tick());
  EXPECT_TRUE(watched.IsWatching());
  Counted watching = Count([&] { ASSERT_TRUE(Tick()); });
  EXPECT_EQ(0, watching.opens);
}

TEST_F(WatchedRefreshTest, FailureOfAServiceNotAskedAgainStaysToldOnce) {
  Fill();
  ASSERT_TRUE(Tick());
  scm.Find("Gamma")->deniesAccess = true;
  ChangeFromOutside("Gamma", SERVICE_DISABLED);
  ASSERT_TRUE(Tick());
  EXPECT_EQ(std::vector<int>{ERROR_ACCESS_DENIED}, window.Errors());
  // Ticks that do not ask for Gamma, then a change elsewhere that makes
  // every key be looked at again: Gamma's key still differs from its row,
  // the manager still refuses, and nothing new is told.
  ASSERT_TRUE(Tick());
  ChangeFromOutside("Alpha", SERVICE_DEMAND_START);
  ASSERT_TRUE(Tick());
  EXPECT_EQ(std::vector<int>{ERROR_ACCESS_DENIED}, window.Errors());
  EXPECT_EQ("手动", rows.Text(0, kColStartType));
}

TEST_F(WatchedRefreshTest, NewsOfRowsThatMovedSinceTheyWereReadArePassedOver) {
  Fill();
  const std::vector<ListedRow> listed = ListRows(rows);
  ChangeFromOutside("Gamma", SERVICE_AUTO_START);
  ChangeFromOutside("Delta", SERVICE_AUTO_START);
  const RefreshNews news = watched.ReadRefresh(listed);
  // Beta's row goes before the news are written.
  rows.Delete(1);
  rows.ResetWrites();
  EXPECT_FALSE(ApplyRefresh(news, slot, rows, window, selected));
  EXPECT_EQ((Strings{"Alpha", "Delta", "Gamma"}), rows.Column(kColServiceName));
  EXPECT_EQ((Strings{"自动", "已禁用", "手动"}), rows.Column(kColStartType));
  EXPECT_EQ(0, rows.Writes());
  // The changes the watch told of are not lost with the news.
  watched.LookAtEveryKey();
  ASSERT_TRUE(Tick());
  EXPECT_EQ((Strings{"自动", "自动", "自动"}), rows.Column(kColStartType));
}

}  // namespace
