/*
 * Runs TDialUp against the in-memory RAS and a hand-driven user-interface thread. The fixture
 * stores one phone book entry and turns the component's callbacks into a list of events. A test
 * scripts what RAS will answer, dials, and then delivers the notifications itself, so handlers run
 * on the test's thread while RAS may notify from another. Checks compare the events, the RAS calls
 * in order and the line timer. The script has to be in place before Dial, because the fake starts
 * playing it inside RasDialA.
 */
#include "dialup/testing/FakeRas.h"

#include "dialup/DialUp.h"
#include "dialup/VpnEntry.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

// The same value as the fake's default DialHandle, so a dial with no handle chosen by the test
// yields FirstLine.
const THRasConn FirstLine = reinterpret_cast<THRasConn>(0x100);
const THRasConn SecondLine = reinterpret_cast<THRasConn>(0x200);

struct TEvent {
  std::string Name;
  int State;
  int Error;
  std::string Text;
  bool operator==(const TEvent& o) const {
    return Name == o.Name && State == o.State && Error == o.Error && Text == o.Text;
  }
};

// GoogleTest prints through this operator, so a failed comparison of event lists shows readable
// events instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const TEvent& e) {
  return os << e.Name << "(" << e.State << "," << e.Error << ",\"" << e.Text << "\")";
}

class DialUpTest : public ::testing::Test {
 protected:
  // The dialer takes ownership of the TFakeUi; the raw pointer is kept just to drive it and is
  // valid as long as Dialer lives.
  DialUpTest() : Ras(Fake.Loader()), Ui(new TFakeUi), Dialer(Ras, std::unique_ptr<IDialUpUi>(Ui), Registry, 2) {
    TRasEntry entry = BuildVpnEntry("10.0.0.1", "Microsoft Windows XP");
    Ras.RasSetEntryProperties(nullptr, "Dialnest", &entry, sizeof entry, nullptr, 0);
    Dialer.SetEntry("Dialnest");
    Dialer.SetEntryUserName("alice");
    Dialer.SetEntryPassword("wonder");
    Dialer.SetLanguage(TLanguage::ChineseGB);
    // Drops the calls made by the set-up itself, so tests can compare Calls with an exact list.
    Fake.Calls.clear();
    Dialer.OnDialing = [this](TDialUp*) { Events.push_back({"Dialing", 0, 0, ""}); };
    Dialer.OnConnect = [this](TDialUp*) { Events.push_back({"Connect", 0, 0, ""}); };
    Dialer.OnDisConnect = [this](TDialUp*) { Events.push_back({"DisConnect", 0, 0, ""}); };
    Dialer.OnError = [this](TDialUp*, int code, const std::string& text) {
      Events.push_back({"Error", 0, code, text});
    };
    Dialer.OnNotConnected = [this](TDialUp*, int code, const std::string& text) {
      Events.push_back({"NotConnected", 0, code, text});
    };
    Dialer.OnAsyncEvent = [this](TDialUp*, int state, int error, const std::string& text) {
      Events.push_back({"Async", state, error, text});
    };
  }
  ~DialUpTest() override {
    // Destroying a joinable std::thread ends the process, and the thread may still be calling the
    // notifier. Joining in the destructor body comes before any member is destroyed, so Fake and
    // Dialer are still there.
    if (RasThread.joinable()) RasThread.join();
  }

  // RAS plays the notifications on a thread of its own.
  void PlayOnRasThread(std::vector<std::pair<DWORD, DWORD>> notifications) {
    // The list is captured by value here and again in the thread, because the thread outlives both
    // this function and the call to OnDial.
    Fake.OnDial = [this, notifications](TRasDialFunc notifier) {
      RasThread = std::thread([notifier, notifications] {
        for (const auto& n : notifications) notifier(WM_RASDIALEVENT, n.first, n.second);
      });
    };
  }
  void Deliver(size_t count) {
    // A failed ASSERT_TRUE leaves this helper only; the calling test carries on to its own checks.
    for (size_t i = 0; i < count; ++i) ASSERT_TRUE(Ui->WaitAndRunOne()) << "notification " << i;
  }

  // Members are built in this order and destroyed in reverse: Ras takes the loader inside Fake,
  // and Dialer takes Ras and Registry, so each must outlive the ones below that use it.
  TFakeRas Fake;
  TRasLibrary Ras;
  TEmptyRegistry Registry;
  TFakeUi* Ui;
  TDialUp Dialer;
  std::vector<TEvent> Events;
  std::thread RasThread;
};

// Ten states give one Dialing event and ten Async events. An asynchronous dial announces even
// RASCS_Connected through OnAsyncEvent and not OnConnect, and that state switches the line timer
// on.
TEST_F(DialUpTest, AsyncDialDeliversEveryStateInOrderAndWatchesTheLine) {
  const DWORD states[] = {RASCS_OpenPort, RASCS_PortOpened, RASCS_ConnectDevice, RASCS_DeviceConnected,
                          RASCS_AllDevicesConnected, RASCS_Authenticate, RASCS_AuthNotify, RASCS_Authenticated,
                          RASCS_Projected, RASCS_Connected};
  std::vector<std::pair<DWORD, DWORD>> played;
  for (DWORD s : states) played.push_back({s, 0});
  PlayOnRasThread(played);

  EXPECT_EQ(Dialer.Dial(), 0u);
  Deliver(played.size());

  std::vector<TEvent> expected{{"Dialing", 0, 0, ""}};
  for (DWORD s : states) expected.push_back({"Async", static_cast<int>(s), 0, StateText(TLanguage::ChineseGB, s)});
  EXPECT_EQ(Events, expected);
  EXPECT_EQ(Events.back().Text, "连接完成");
  EXPECT_TRUE(Ui->LineTimer);
  EXPECT_EQ(Dialer.ConnHandle(), FirstLine);
  ASSERT_EQ(Fake.Dials.size(), 1u);
  EXPECT_STREQ(Fake.Dials[0].szEntryName, "Dialnest");
  EXPECT_STREQ(Fake.Dials[0].szUserName, "alice");
  EXPECT_STREQ(Fake.Dials[0].szPassword, "wonder");
}

TEST_F(DialUpTest, TenThousandNotificationsArriveInOrderNoneLost) {
  const DWORD count = 10000;
  std::vector<std::pair<DWORD, DWORD>> played;
  // States outside the table: no text, so no RAS call on delivery.
  for (DWORD i = 0; i < count; ++i) played.push_back({0x10000 + i, 0});
  PlayOnRasThread(played);
  // A plain vector needs no lock here: the handler runs inside Deliver, on the test's own thread.
  std::vector<int> seen;
  Dialer.OnAsyncEvent = [&](TDialUp*, int state, int, const std::string&) { seen.push_back(state); };

  EXPECT_EQ(Dialer.Dial(), 0u);
  Deliver(count);
  // The thread must have ended before the next check, or a late wake-up could slip in after it. No
  // wake-ups left then means exactly one was sent for each notification.
  RasThread.join();
  EXPECT_EQ(Ui->RunWakes(), 0);
  ASSERT_EQ(seen.size(), count);
  for (DWORD i = 0; i < count; ++i) ASSERT_EQ(seen[i], static_cast<int>(0x10000 + i));
}

// The first handler call throws out through the tick and WaitAndRunOne. The other two
// notifications can still be delivered only if the slot is released on that path as well; the last
// one also has to start the line watch.
TEST_F(DialUpTest, HandlerThatRaisesStillFreesTheSlot) {
  PlayOnRasThread({{RASCS_OpenPort, 0}, {RASCS_PortOpened, 0}, {RASCS_Connected, 0}});
  int calls = 0;
  Dialer.OnAsyncEvent = [&](TDialUp*, int state, int, const std::string&) {
    ++calls;
    if (state == RASCS_OpenPort) throw std::runtime_error("handler failed");
  };
  EXPECT_EQ(Dialer.Dial(), 0u);
  EXPECT_THROW(Ui->WaitAndRunOne(), std::runtime_error);
  Deliver(2);
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(Ui->LineTimer);
}

// A nested delivery would give OpenPort, PortOpened, -1 instead of the order expected. It would
// also use up the second wake-up inside ProcessMessages, and the second wait in Deliver would then
// time out.
TEST_F(DialUpTest, WhileAHandlerRunsTheNextNotificationWaits) {
  PlayOnRasThread({{RASCS_OpenPort, 0}, {RASCS_PortOpened, 0}});
  std::vector<int> order;
  Dialer.OnAsyncEvent = [&](TDialUp*, int state, int, const std::string&) {
    order.push_back(state);
    if (state == RASCS_OpenPort) {
      // A handler that pumps messages must not see the next notification
      // inside itself.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      Ui->ProcessMessages();
      order.push_back(-1);
    }
  };
  EXPECT_EQ(Dialer.Dial(), 0u);
  Deliver(2);
  EXPECT_EQ(order, (std::vector<int>{RASCS_OpenPort, -1, RASCS_PortOpened}));
}

// With an error code the event carries the text from RasGetErrorStringA instead of the name of the
// state, while the state itself is still passed on.
TEST_F(DialUpTest, NotificationWithAnErrorCarriesTheSystemText) {
  Fake.ErrorTexts[691] = "用户名或密码错误";
  PlayOnRasThread({{RASCS_OpenPort, 0}, {RASCS_AuthNotify, 691}});
  EXPECT_EQ(Dialer.Dial(), 0u);
  Deliver(2);
  EXPECT_EQ(Events.back(), (TEvent{"Async", RASCS_AuthNotify, 691, "用户名或密码错误"}));
  // The component does not hang up by itself.
  EXPECT_TRUE(Fake.HungUp.empty());
  EXPECT_FALSE(Ui->LineTimer);
}

// The entry's parameters are read before OnDialing is called, so the one event is the error and no
// Dialing precedes it.
TEST_F(DialUpTest, MissingDialParametersStopBeforeDialing) {
  Dialer.SetEntry("Nobody");
  EXPECT_EQ(Dialer.Dial(), static_cast<DWORD>(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY));
  EXPECT_EQ(Events, (std::vector<TEvent>{{"Error", 0, ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, "GetEntryDialParams failed"}}));
  EXPECT_TRUE(Fake.Dials.empty());
}

// In asynchronous mode an immediate failure goes to OnError, where the synchronous mode uses
// OnNotConnected. The null handle means there is no line to end.
TEST_F(DialUpTest, AsyncDialThatFailsAtOnceReportsWithoutHangingUp) {
  Fake.DialResult = 678;
  Fake.DialHandle = nullptr;
  Fake.ErrorTexts[678] = "远程计算机没有应答";
  EXPECT_EQ(Dialer.Dial(), 678u);
  EXPECT_EQ(Events, (std::vector<TEvent>{{"Dialing", 0, 0, ""}, {"Error", 0, 678, "远程计算机没有应答"}}));
  EXPECT_TRUE(Fake.HungUp.empty());
}

// The fake calls OnDial only for a non-null notifier, so the flag staying false shows that none
// was passed. OnConnect comes from Dial itself, and the line timer stays off in this mode.
TEST_F(DialUpTest, SyncDialConnectsWithoutNotifier) {
  Dialer.SetDialMode(dmSync);
  bool notified = false;
  Fake.OnDial = [&](TRasDialFunc) { notified = true; };
  EXPECT_EQ(Dialer.Dial(), 0u);
  EXPECT_FALSE(notified);
  EXPECT_EQ(Events, (std::vector<TEvent>{{"Dialing", 0, 0, ""}, {"Connect", 0, 0, ""}}));
  EXPECT_FALSE(Ui->LineTimer);
}

// The fake returns 0x100 together with error 691, so a live line remains after the failure. Dial
// has to hang it up and poll its status until it is gone before reporting, since only status calls
// remove a handle from Live.
TEST_F(DialUpTest, SyncDialFailureHangsUpTheReturnedHandleFirst) {
  Dialer.SetDialMode(dmSync);
  Fake.DialResult = 691;
  Fake.ErrorTexts[691] = "denied";
  Dialer.OnNotConnected = [this](TDialUp*, int code, const std::string& text) {
    // By now the handle is gone.
    EXPECT_EQ(Fake.Live.count(FirstLine), 0u);
    Events.push_back({"NotConnected", 0, code, text});
  };
  EXPECT_EQ(Dialer.Dial(), 691u);
  EXPECT_EQ(Fake.HungUp, (std::vector<THRasConn>{FirstLine}));
  EXPECT_EQ(Events.back(), (TEvent{"NotConnected", 0, 691, "denied"}));
}

TEST_F(DialUpTest, DialWhileConnectedHangsUpAndWaitsFirst) {
  PlayOnRasThread({{RASCS_Connected, 0}});
  ASSERT_EQ(Dialer.Dial(), 0u);
  Deliver(1);
  RasThread.join();
  ASSERT_TRUE(Ui->LineTimer);

  // Without a script the second dial brings no notification, so the timer found off below was
  // stopped by the hang-up and not started again.
  Fake.DialHandle = SecondLine;
  Fake.OnDial = nullptr;
  Fake.Calls.clear();
  EXPECT_EQ(Dialer.Dial(), 0u);
  EXPECT_FALSE(Ui->LineTimer);
  EXPECT_EQ(Fake.HungUp, (std::vector<THRasConn>{FirstLine}));
  // Hang-up, status until the handle is invalid, then the new dial.
  std::vector<std::string> expected{"RasHangUpA"};
  // One more than the setting: with 3, three calls answer disconnected and the fourth reports the
  // invalid handle that ends the wait.
  for (int i = 0; i <= Fake.StatusCallsAfterHangUp; ++i) expected.push_back("RasGetConnectStatusA");
  expected.push_back("RasGetEntryDialParamsA");
  expected.push_back("RasDialA");
  EXPECT_EQ(Fake.Calls, expected);
  // Messages are pumped once after each answer that finds the line still there, so 3 times for 4
  // status calls.
  EXPECT_EQ(Ui->ProcessMessagesCalls, Fake.StatusCallsAfterHangUp);
  EXPECT_EQ(Dialer.ConnHandle(), SecondLine);
}

// The window's messages run inside every hang-up wait; a user may press
// connect or disconnect there. Whatever runs in which wait, no handle is
// lost: after a last HangUp every dialled line has been hung up, and none is
// left up.
TEST(DialUpReentryTest, DialsAndHangUpsCalledInsideAHangUpWaitLoseNoLine) {
  enum TOuter { Redial, HangUpOnly };
  enum TInner { InnerDial, InnerHangUp };
  // A dial started inside a wait is refused. A hang-up inside a redial's wait cancels the redial,
  // so the outer Dial reports the user's disconnection and only the first dial reaches RAS.
  // Results that belong to a HangUp are left at 0 and have no return value behind them.
  struct Case {
    const char* Name;
    TOuter Outer;
    TInner Inner;
    DWORD InnerResult;  // of the inner Dial
    DWORD OuterResult;  // of the outer Dial
    size_t Dials;
  } Cases[] = {
      {"connect in a redial's wait", Redial, InnerDial, ERROR_DIAL_ALREADY_IN_PROGRESS, 0, 2},
      {"disconnect in a redial's wait", Redial, InnerHangUp, 0, ERROR_USER_DISCONNECTION, 1},
      {"connect in a hang-up's wait", HangUpOnly, InnerDial, ERROR_DIAL_ALREADY_IN_PROGRESS, 0, 1},
      {"disconnect in a hang-up's wait", HangUpOnly, InnerHangUp, 0, 0, 1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TEmptyRegistry Registry;
    TFakeRas Fake;
    TRasLibrary Ras(Fake.Loader());
    TFakeUi* Ui = new TFakeUi;
    TDialUp Dialer(Ras, std::unique_ptr<IDialUpUi>(Ui), Registry, 2);
    TRasEntry entry = BuildVpnEntry("10.0.0.1", "Microsoft Windows XP");
    Ras.RasSetEntryProperties(nullptr, "Dialnest", &entry, sizeof entry, nullptr, 0);
    Dialer.SetEntry("Dialnest");
    // Distinct handles make a lost line visible: with one shared value, hanging up the second line
    // would look the same as hanging up the first.
    Fake.NewHandlePerDial = true;
    Fake.StatusCallsAfterHangUp = 20;  // a slow hang-up
    ASSERT_EQ(Dialer.Dial(), 0u);      // the first line, still dialling

    bool Ran = false;
    DWORD InnerResult = 0;
    Ui->OnProcessMessages = [&] {
      // Messages are pumped many times in one wait, and the inner call may pump them too. The flag
      // is set before that call, so the inner action runs once and does not recurse.
      if (Ran) return;
      Ran = true;
      EXPECT_TRUE(Dialer.Busy());
      if (C.Inner == InnerDial)
        InnerResult = Dialer.Dial();
      else
        Dialer.HangUp();
    };
    if (C.Outer == Redial)
      EXPECT_EQ(Dialer.Dial(), C.OuterResult);
    else
      Dialer.HangUp();
    ASSERT_TRUE(Ran);
    EXPECT_EQ(InnerResult, C.InnerResult);
    EXPECT_FALSE(Dialer.Busy());
    Ui->OnProcessMessages = nullptr;
    ASSERT_EQ(Fake.Dials.size(), C.Dials);
    // The handle is kept even after a completed hang-up: in the hang-up cases ConnHandle still
    // gives 0x100.
    EXPECT_EQ(Dialer.ConnHandle(), Fake.DialHandle) << "the last dial's handle is the one kept";

    // After a redial this ends the second line. In the other cases the line is already gone, so
    // RAS refuses the handle and HungUp gains no duplicate.
    Dialer.HangUp();
    std::vector<THRasConn> Dialled;
    // Rebuilds the handles by the fake's own rule, so two dials expect 0x100 and 0x200, in
    // dialling order.
    for (size_t I = 1; I <= Fake.Dials.size(); ++I) Dialled.push_back(reinterpret_cast<THRasConn>(0x100 * I));
    EXPECT_EQ(Fake.HungUp, Dialled);
    EXPECT_TRUE(Fake.Live.empty());
  }
}

// Wine's own RAS never reports a hung-up line gone: the wait ends after
// HangUpWaitLimit, asking RAS every HangUpPollInterval, with the window's
// messages run between.
TEST_F(DialUpTest, AHangUpThatNeverCompletesIsWaitedForTenSeconds) {
  PlayOnRasThread({{RASCS_Connected, 0}});
  ASSERT_EQ(Dialer.Dial(), 0u);
  Deliver(1);
  // Set only after the line is up; the status counter is cleared so that it holds just the calls
  // of this hang-up.
  Fake.NeverGone = true;
  Fake.StatusCalls = 0;
  Dialer.HangUp();
  EXPECT_EQ(Ui->Clock, HangUpWaitLimit);
  // The status is asked once before the first wait and once after each, hence one more than the
  // number of waits. The clock is the fake's and moves only when a wait is requested, so the test
  // takes no real time.
  EXPECT_EQ(Fake.StatusCalls, static_cast<int>(HangUpWaitLimit / HangUpPollInterval) + 1);
  EXPECT_EQ(Ui->ProcessMessagesCalls, static_cast<int>(HangUpWaitLimit / HangUpPollInterval));
  EXPECT_FALSE(Dialer.Busy());
  EXPECT_FALSE(Ui->LineTimer);

  // A null handle names no line: RAS is told, nothing is waited for.
  TFakeUi* Fresh = new TFakeUi;
  // A second dialer on the same RAS has never dialled, so its handle is still null.
  TDialUp Other(Ras, std::unique_ptr<IDialUpUi>(Fresh), Registry, 2);
  Fake.Calls.clear();
  Other.HangUp();
  EXPECT_EQ(Fake.Calls, (std::vector<std::string>{"RasHangUpA"}));
  EXPECT_EQ(Fresh->Clock, 0u);
}

// A notification still on its way when the line is hung up belongs to that
// line: it reaches no handler and starts no line watch.
TEST_F(DialUpTest, NotificationsArrivingDuringAHangUpAreDropped) {
  // Keeping the notifier lets the test call it at chosen moments on its own thread, with no RAS
  // thread involved.
  TRasDialFunc Notifier = nullptr;
  Fake.OnDial = [&](TRasDialFunc N) { Notifier = N; };
  ASSERT_EQ(Dialer.Dial(), 0u);
  ASSERT_NE(Notifier, nullptr);
  Events.clear();
  Notifier(WM_RASDIALEVENT, RASCS_Connected, 0);  // stored, not yet delivered
  Dialer.HangUp();
  EXPECT_TRUE(Events.empty());
  EXPECT_FALSE(Ui->LineTimer);
  EXPECT_FALSE(Dialer.LineWatched());
  // The slot is free again for the next dial.
  Notifier(WM_RASDIALEVENT, RASCS_OpenPort, 0);
  // Two notifications were sent, but the first wake-up was used up by the message pump during the
  // hang-up, without an event. Just the one for RASCS_OpenPort is left.
  EXPECT_EQ(Ui->RunWakes(), 1);
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0].State, RASCS_OpenPort);
}

TEST_F(DialUpTest, HangUpWithoutConnectionReturnsAtOnce) {
  Dialer.HangUp();
  EXPECT_EQ(Fake.Calls, (std::vector<std::string>{"RasHangUpA"}));
  EXPECT_EQ(Ui->ProcessMessagesCalls, 0);
  // A handle that was never dialled: the error from RAS comes back to the caller.
  EXPECT_EQ(Dialer.HangUpConnection(SecondLine), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The watch looks at all connections of the system, not just its own line, so another connection
// holds back OnDisConnect.
TEST_F(DialUpTest, LineWatchReportsOnlyWhenNoConnectionIsLeft) {
  PlayOnRasThread({{RASCS_Connected, 0}});
  ASSERT_EQ(Dialer.Dial(), 0u);
  Deliver(1);
  Fake.OtherConnections = 1;

  Ui->LineTick();
  // Emptying Live directly plays a line lost without a hang-up: no RasHangUpA and no countdown.
  Fake.Live.clear();  // our line drops; the other connection stays
  Ui->LineTick();
  EXPECT_EQ(Events.back().Name, "Async");
  EXPECT_TRUE(Ui->LineTimer);

  Fake.OtherConnections = 0;
  Ui->LineTick();
  EXPECT_EQ(Events.back().Name, "DisConnect");
  EXPECT_FALSE(Ui->LineTimer);
}

TEST_F(DialUpTest, IsConnectedAsksAgainWhenTenRecordsAreTooFew) {
  const DWORD record = sizeof(TRasConn);
  EXPECT_FALSE(Dialer.IsConnected());
  Fake.OtherConnections = 10;
  EXPECT_TRUE(Dialer.IsConnected());
  Fake.OtherConnections = 12;
  // Forgets the earlier queries, so the list below shows one question: a first try with room for
  // ten, then a second with the size RAS asked for.
  Fake.EnumBufferSizes.clear();
  EXPECT_TRUE(Dialer.IsConnected());
  EXPECT_EQ(Fake.EnumBufferSizes, (std::vector<DWORD>{10 * record, 12 * record}));

  // With the line up and twelve others, the line watch stays quiet.
  PlayOnRasThread({{RASCS_Connected, 0}});
  ASSERT_EQ(Dialer.Dial(), 0u);
  Deliver(1);
  Ui->LineTick();
  EXPECT_TRUE(Ui->LineTimer);
  EXPECT_EQ(Events.back().Name, "Async");
}

// Calling an empty std::function throws, so each handler has to be tested before its call. The
// line watch must still start and stop with nobody listening, and the empty event list shows that
// OnConnect, which is still set, is not called either.
TEST_F(DialUpTest, UnsetHandlersAreSkipped) {
  Dialer.OnDialing = nullptr;
  Dialer.OnAsyncEvent = nullptr;
  Dialer.OnDisConnect = nullptr;
  PlayOnRasThread({{RASCS_OpenPort, 0}, {RASCS_Connected, 0}});
  EXPECT_EQ(Dialer.Dial(), 0u);
  Deliver(2);
  Fake.Live.clear();
  Ui->LineTick();
  EXPECT_TRUE(Events.empty());
  EXPECT_FALSE(Ui->LineTimer);
}

}  // namespace
