// The dial-up component against the project's simulated RAS (rasapi32.dll
// beside this program, taken with WINEDLLOVERRIDES=rasapi32=n,b), with the
// program's message window, timers and registry.
#include "dialup/DialUp.h"
#include "dialup/VpnEntry.h"
#include "base/RegistryApi.h"
#include "forms/SkinMessage.h"
#include "net/GetOSVersion.h"
#include "window/DialUpUiWin32.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Tests steer the simulated RAS by writing values under this key in the current user's registry.
const char SimKey[] = "Software\\DialnestSim";
const char AccountsKey[] = "Software\\DialnestSim\\Accounts";

// Creates the key when it is absent, so a first run needs no preparation. A failed ASSERT_EQ
// returns from this helper only: the caller goes on to its next line with the failure recorded.
void SetDword(const char* name, DWORD value) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, SimKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

void SetString(const char* path, const char* name, const std::string& value) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
  // The stored length counts the closing null, as REG_SZ data should: "right-pass" has 10
  // characters and is written as 11 bytes.
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

// Runs this thread's messages until Done or the time limit.
bool PumpUntil(const std::function<bool()>& Done, DWORD limitMs = 10000) {
  // Unsigned subtraction keeps the elapsed time right when the tick count wraps: from 0xFFFFFFF0
  // to 0x10 it gives 32.
  DWORD start = GetTickCount();
  while (!Done()) {
    if (GetTickCount() - start > limitMs) return false;
    // Wakes on input or after 10 ms, so a Done that depends on time alone is tested again even
    // when no message arrives.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    // Empties the queue before Done is asked again, so several events may have been added between
    // two tests of it.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return true;
}

// Failures the application would report in its box.
class TReports : public forms::IMessagePresenter {
 public:
  std::vector<std::string> Texts;
  void Present(HWND, const std::string& Text, const std::string&) override { Texts.push_back(Text); }
};

// One callback of the dialer. State and Error are 0 where the callback carries none, which Ended
// relies on to tell a step from an outcome.
struct TEvent {
  std::string Name;
  int State;
  int Error;
  std::string Text;
};

class DialUpWine : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every setting is written again for each test because registry values outlive it: the
    // DropAfter of 200 that one test sets would otherwise cut the lines of the next.
    SetDword("StepDelay", 5);
    SetDword("DropAfter", 0);
    SetDword("HangUpDelay", 150);
    SetDword("OtherConnections", 0);
    SetDword("DialError", 0);
    SetDword("NotifyError", 0);
    SetDword("SetEntryError", 0);
    SetString(SimKey, "Servers", "127.0.0.1");
    SetString(AccountsKey, "tester", "right-pass");
    forms::TSkinMessage::SetPresenter(&Reported);

    Dialer.reset(new TDialUp(DefaultRasLibrary(), CreateApplicationDialUpUi(), SystemRegistry(),
                             PlatformIdOf(SystemVersionApi())));
    Dialer->SetLanguage(TLanguage::ChineseGB);
    Dialer->OnDialing = [this](TDialUp*) { Events.push_back({"Dialing", 0, 0, ""}); };
    Dialer->OnError = [this](TDialUp*, int code, const std::string& text) { Events.push_back({"Error", 0, code, text}); };
    Dialer->OnAsyncEvent = [this](TDialUp*, int state, int error, const std::string& text) {
      Events.push_back({"Async", state, error, text});
    };
    Dialer->OnDisConnect = [this](TDialUp*) { Events.push_back({"DisConnect", 0, 0, ""}); };
  }
  void TearDown() override {
    // The entry is named again because a test may have stopped before Prepare did so. The
    // presenter is taken away only after the dialer is destroyed, and the check comes last, so a
    // report raised during the clean-up counts too.
    Dialer->HangUp();
    Dialer->SetEntry("Dialnest");
    Dialer->DeleteEntry();
    Dialer.reset();
    forms::TSkinMessage::SetPresenter(nullptr);
    EXPECT_TRUE(Reported.Texts.empty());
  }

  // The entry has to exist before the user name and password are set, because RAS keeps them with
  // the entry and refuses them for an unknown name.
  void Prepare(const std::string& server, const std::string& user, const std::string& password) {
    std::vector<std::string> shown;
    ASSERT_TRUE(CreateVpnEntry(DefaultRasLibrary(), "Dialnest", server, GetOSName(),
                               [&](const std::string& text, const std::string&) { shown.push_back(text); }));
    Dialer->SetEntry("Dialnest");
    ASSERT_EQ(Dialer->SetEntryUserName(user), 0u);
    ASSERT_EQ(Dialer->SetEntryPassword(password), 0u);
  }

  // Judges by the last event alone: a dial is over once it reports RASCS_Connected or a nonzero
  // error. The "Dialing" event carries 0 and 0, so it does not end the wait.
  bool Ended() const {
    return !Events.empty() && (Events.back().State == RASCS_Connected || Events.back().Error != 0);
  }
  bool Connect() {
    Prepare("127.0.0.1", "tester", "right-pass");
    if (Dialer->Dial() != 0) return false;
    // The wait also ends on an error, so the state is tested once more: a dial refused with 691
    // makes this false.
    return PumpUntil([this] { return Ended(); }) && Events.back().State == RASCS_Connected;
  }

  std::unique_ptr<TDialUp> Dialer;
  std::vector<TEvent> Events;
  TReports Reported;
};

TEST_F(DialUpWine, AsyncDialRaisesEveryStateEndingConnected) {
  ASSERT_TRUE(Connect()) << "is the simulated rasapi32.dll beside the program and overridden?";
  // The states the simulated service plays, in its order.
  const int played[] = {RASCS_OpenPort,     RASCS_PortOpened,   RASCS_ConnectDevice, RASCS_DeviceConnected,
                        RASCS_AllDevicesConnected, RASCS_Authenticate, RASCS_AuthNotify, RASCS_Authenticated,
                        RASCS_AuthProject,  RASCS_Projected,    RASCS_Connected};
  // One "Dialing" event comes before the 11 states, 12 in all, which is why Events[i] is compared
  // with played[i - 1].
  ASSERT_EQ(Events.size(), 1 + sizeof played / sizeof played[0]);
  EXPECT_EQ(Events.front().Name, "Dialing");
  for (size_t i = 1; i < Events.size(); ++i) {
    const TEvent& e = Events[i];
    EXPECT_EQ(e.Name, "Async");
    EXPECT_EQ(e.State, played[i - 1]);
    EXPECT_EQ(e.Error, 0);
    EXPECT_EQ(e.Text, StateText(TLanguage::ChineseGB, e.State));
  }
  // Spelled out here so that the last text does not rest on StateText alone, which the loop uses
  // for its expected values.
  EXPECT_EQ(Events.back().Text, "连接完成");
  EXPECT_TRUE(Dialer->IsConnected());
}

TEST_F(DialUpWine, RefusedDialsCarryTheErrorAndItsText) {
  const struct {
    const char* Server;
    const char* Password;
    int Error;
    const char* Text;
  } cases[] = {
      {"127.0.0.1", "wrong-pass", 691, "用户名或密码无效，服务器拒绝了访问。"},
      {"10.255.1.1", "right-pass", 678, "远程计算机没有应答。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Error);
    // Without this the 691 left by the first case would satisfy Ended at once in the second.
    Events.clear();
    Prepare(c.Server, "tester", c.Password);
    // Dial returns 0 even for a dial that will be refused: the refusal arrives later, as an event.
    ASSERT_EQ(Dialer->Dial(), 0u);
    ASSERT_TRUE(PumpUntil([this] { return Ended(); }));
    EXPECT_EQ(Events.back().Error, c.Error);
    EXPECT_EQ(Events.back().Text, c.Text);
    // Ends the failed attempt, so the next case does not start with a hang-up inside Dial.
    Dialer->HangUp();
  }
}

TEST_F(DialUpWine, LineWatchReportsTheDropOnlyWhenNoConnectionIsLeft) {
  SetDword("DropAfter", 200);
  SetDword("OtherConnections", 1);
  ASSERT_TRUE(Connect());
  // Our line drops; the system's other connection keeps the watch quiet
  // through a few 500 ms ticks.
  DWORD start = GetTickCount();
  // The result is ignored because the condition is only elapsed time. With the drop 200 ms after
  // connecting, 1800 ms leaves room for three ticks of the watch.
  PumpUntil([&] { return GetTickCount() - start > 1800; }, 5000);
  EXPECT_NE(Events.back().Name, "DisConnect");

  // With the other connection gone, a following tick finds no line left and the event comes.
  SetDword("OtherConnections", 0);
  EXPECT_TRUE(PumpUntil([this] { return Events.back().Name == "DisConnect"; }));
  EXPECT_FALSE(Dialer->IsConnected());
}

TEST_F(DialUpWine, DialWhileConnectedHangsUpAndWaitsFirst) {
  // A longer hang-up makes the wait visible: a Dial that went ahead at once would find the first
  // line still closing.
  SetDword("HangUpDelay", 400);
  ASSERT_TRUE(Connect());
  THRasConn first = Dialer->ConnHandle();
  DWORD statusAtSecondDial = 0;
  // Replaces the logging handler, so no "Dialing" event is recorded here. It asks for the old
  // line's state at the moment the new dial begins; an invalid handle then proves that the old
  // line was fully closed.
  Dialer->OnDialing = [&](TDialUp*) {
    TRasConnStatus status = {};
    status.dwSize = sizeof status;
    statusAtSecondDial = DefaultRasLibrary().RasGetConnectStatusA(first, &status);
  };
  // Drops the RASCS_Connected of the first dial, which Ended would otherwise take for the outcome
  // of the second.
  Events.clear();
  ASSERT_EQ(Dialer->Dial(), 0u);
  EXPECT_EQ(statusAtSecondDial, static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_NE(Dialer->ConnHandle(), first);
  EXPECT_TRUE(PumpUntil([this] { return Ended(); }));
  EXPECT_EQ(Events.back().State, static_cast<int>(RASCS_Connected));
}

TEST_F(DialUpWine, LineCountersGrowWhileConnected) {
  ASSERT_TRUE(Connect());
  TRasStats first = {};
  // RAS reads the size field to know which form of the record it is given, so it is set before the
  // call.
  first.dwSize = sizeof first;
  ASSERT_EQ(DefaultRasLibrary().RasGetConnectionStatistics(Dialer->ConnHandle(), &first), 0u);
  DWORD start = GetTickCount();
  // Lets 300 ms pass with messages still running, so the line has time to count more bytes in both
  // directions.
  PumpUntil([&] { return GetTickCount() - start > 300; });
  TRasStats later = {};
  later.dwSize = sizeof later;
  ASSERT_EQ(DefaultRasLibrary().RasGetConnectionStatistics(Dialer->ConnHandle(), &later), 0u);
  EXPECT_GT(later.dwBytesRcved, first.dwBytesRcved);
  EXPECT_GT(later.dwBytesXmited, first.dwBytesXmited);
}

}  // namespace
