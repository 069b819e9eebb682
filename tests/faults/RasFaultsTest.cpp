// The dial-up component's failures: the binder's three messages at each of
// the nine RAS operations, and the RAS error codes of a connect (619, 678,
// 691, 769 and others) on each of the three roads an error comes back by.
// Each gives its own text and nothing more, and the component dials again
// afterwards.
#include "dialup/DialUp.h"
#include "dialup/VpnEntry.h"
#include "dialup/testing/FakeRas.h"
#include "base/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

void AnyExport() {}
FARPROC Export() { return reinterpret_cast<FARPROC>(&AnyExport); }
// A RAS that knows no connection.
DWORD WINAPI HangUpNothing(THRasConn) { return ERROR_INVALID_HANDLE; }

struct RasOperation {
  const char* name;  // the base name the operation binds
  std::function<DWORD(TRasLibrary&)> call;
};

const RasOperation kRasOperations[] = {
    {"RasDeleteEntry", [](TRasLibrary& r) { return r.RasDeleteEntry(nullptr, "Dialnest"); }},
    {"RasSetEntryProperties",
     [](TRasLibrary& r) { TRasEntry e{}; return r.RasSetEntryProperties(nullptr, "Dialnest", &e, sizeof e, nullptr, 0); }},
    {"RasDialA",
     [](TRasLibrary& r) { TRasDialParams p{}; THRasConn c = nullptr; return r.RasDialA(nullptr, nullptr, &p, 0, nullptr, &c); }},
    {"RasEnumConnectionsA",
     [](TRasLibrary& r) { TRasConn c{}; DWORD cb = sizeof c, n = 0; return r.RasEnumConnectionsA(&c, &cb, &n); }},
    {"RasGetConnectStatusA",
     [](TRasLibrary& r) { TRasConnStatus s{}; return r.RasGetConnectStatusA(nullptr, &s); }},
    {"RasGetErrorStringA", [](TRasLibrary& r) { char t[100]; return r.RasGetErrorStringA(691, t, sizeof t); }},
    {"RasHangUpA", [](TRasLibrary& r) { return r.RasHangUpA(nullptr); }},
    {"RasSetEntryDialParamsA",
     [](TRasLibrary& r) { TRasDialParams p{}; return r.RasSetEntryDialParamsA(nullptr, &p, FALSE); }},
    {"RasGetEntryDialParamsA",
     [](TRasLibrary& r) { TRasDialParams p{}; BOOL b; return r.RasGetEntryDialParamsA(nullptr, &p, &b); }},
};

// rasapi32.dll with every operation's export but the one left out, in both
// the plain and the "A" form.
std::map<std::string, FARPROC> ExportsWithout(const std::string& missing) {
  std::map<std::string, FARPROC> exports;
  for (const RasOperation& op : kRasOperations) {
    if (op.name == missing) continue;
    exports[op.name] = Export();
    exports[std::string(op.name) + "A"] = Export();
  }
  return exports;
}

std::string MessageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Exception& e) {
    return e.what();
  }
  return "(no exception)";
}

TEST(RasBinderFaults, EachOperationRaisesTheThreeMessagesAndNothingElse) {
  for (const RasOperation& op : kRasOperations) {
    SCOPED_TRACE(op.name);
    {
      TFakeLoader loader;
      TRasLibrary ras(loader);
      EXPECT_EQ(MessageOf([&] { op.call(ras); }), "Error opening rasapi.dll");
      EXPECT_FALSE(ras.RasLoaded());
      // Recoverable: once the library is there, the same call binds.
      loader.AddLibrary("rasapi32.dll", ExportsWithout(""));
      EXPECT_NO_THROW(ras.GetRasProc(op.name));
      EXPECT_TRUE(ras.RasLoaded());
    }
    {
      TFakeLoader loader;
      loader.AddLibrary("rasapi32.dll", ExportsWithout(op.name));
      TRasLibrary ras(loader);
      EXPECT_EQ(MessageOf([&] { op.call(ras); }), "Error opening rnaph.dll");
      EXPECT_FALSE(ras.RasLoaded());
      EXPECT_EQ(loader.Loads, (std::vector<std::string>{"rasapi32.dll", "rnaph.dll"}));
    }
    {
      TFakeLoader loader;
      loader.AddLibrary("rasapi32.dll", ExportsWithout(op.name));
      TRasLibrary ras(loader);
      const char* other = std::string(op.name) == "RasHangUpA" ? "RasDialA" : "RasHangUpA";
      ASSERT_NO_THROW(ras.GetRasProc(other));
      EXPECT_EQ(MessageOf([&] { op.call(ras); }), "Function " + std::string(op.name) + " not found!");
      EXPECT_TRUE(ras.RasLoaded());
      EXPECT_FALSE(ras.RasIsRnaph());
      EXPECT_NO_THROW(ras.GetRasProc(other));
    }
  }
}

// An event of the component as one line: name(state,error,"text").
std::string Line(const std::string& name, int state = 0, int error = 0, const std::string& text = "") {
  return name + "(" + std::to_string(state) + "," + std::to_string(error) + ",\"" + text + "\")";
}

class DialFaults : public ::testing::Test {
 protected:
  DialFaults() : Ras(Fake.Loader()), Ui(new TFakeUi), Dialer(Ras, std::unique_ptr<IDialUpUi>(Ui), Registry, 2) {
    // The phone book holds the entry with its dial parameters.
    Fake.EntryRecords["Dialnest"] = BuildVpnEntry("192.0.2.7", "Microsoft Windows XP");
    TRasDialParams& params = Fake.Entries["Dialnest"];
    params = TRasDialParams{};
    params.dwSize = sizeof params;
    Dialer.SetEntry("Dialnest");
    Dialer.SetLanguage(TLanguage::ChineseGB);
    auto record = [this](const char* name) { return [this, name](TDialUp*) { Events.push_back(Line(name)); }; };
    auto report = [this](const char* name) {
      return [this, name](TDialUp*, int code, const std::string& text) { Events.push_back(Line(name, 0, code, text)); };
    };
    Dialer.OnDialing = record("Dialing");
    Dialer.OnConnect = record("Connect");
    Dialer.OnDisConnect = record("DisConnect");
    Dialer.OnError = report("Error");
    Dialer.OnNotConnected = report("NotConnected");
    Dialer.OnAsyncEvent = [this](TDialUp*, int state, int error, const std::string& text) {
      Events.push_back(Line("Async", state, error, text));
    };
  }
  // Dials while RAS plays the notifications on a thread of its own, and runs
  // each one on this thread, the user-interface thread of the test.
  DWORD DialPlaying(const std::vector<std::pair<DWORD, DWORD>>& played) {
    std::thread ras;
    Fake.OnDial = [&ras, &played](TRasDialFunc notify) {
      ras = std::thread([notify, &played] {
        for (const auto& n : played) notify(WM_RASDIALEVENT, n.first, n.second);
      });
    };
    const DWORD result = Dialer.Dial();
    for (size_t i = 0; i < played.size() && ras.joinable(); ++i) EXPECT_TRUE(Ui->WaitAndRunOne());
    if (ras.joinable()) ras.join();
    Fake.OnDial = nullptr;
    return result;
  }
  // A good dial after the failure: every state arrives and the line is watched.
  void DialsAgain() {
    Events.clear();
    Fake.DialResult = 0;
    Dialer.SetDialMode(dmAsync);
    ASSERT_EQ(DialPlaying({{RASCS_OpenPort, 0}, {RASCS_Connected, 0}}), 0u);
    EXPECT_EQ(Events.back(), Line("Async", RASCS_Connected, 0, "连接完成"));
    EXPECT_TRUE(Ui->LineTimer);
  }

  TFakeRas Fake;
  TRasLibrary Ras;
  TEmptyRegistry Registry;
  TFakeUi* Ui;
  TDialUp Dialer;
  std::vector<std::string> Events;
};

// The codes the connect flow names, one it does not, and one RAS has no text
// for (the text is then empty).
struct RasError {
  DWORD code;
  const char* text;
};
const RasError kRasErrors[] = {
    {619, "无法连接到远程计算机的指定端口。"},
    {678, "远程计算机没有应答。"},
    {691, "用户名或密码无效，服务器拒绝了访问。"},
    {769, "无法连接到指定目标。"},
    {721, "远程计算机没有及时响应。"},
    {1, ""},
};

TEST_F(DialFaults, ErrorNotificationCarriesTheSystemTextAndTheComponentDialsAgain) {
  for (const RasError& e : kRasErrors) {
    SCOPED_TRACE(e.code);
    Fake.ErrorTexts.clear();
    if (*e.text) Fake.ErrorTexts[e.code] = e.text;
    Events.clear();
    ASSERT_EQ(DialPlaying({{RASCS_OpenPort, 0}, {RASCS_Authenticate, e.code}}), 0u);
    EXPECT_EQ(Events, (std::vector<std::string>{Line("Dialing"), Line("Async", RASCS_OpenPort, 0, "打开端口"),
                                                Line("Async", RASCS_Authenticate, static_cast<int>(e.code), e.text)}));
    EXPECT_FALSE(Ui->LineTimer);
    DialsAgain();
  }
}

TEST_F(DialFaults, DialRefusedAtOnceReportsTheCodeOnceAndDialsAgain) {
  for (TDialMode mode : {dmAsync, dmSync}) {
    for (const RasError& e : kRasErrors) {
      SCOPED_TRACE(std::to_string(e.code) + (mode == dmSync ? " sync" : " async"));
      Fake.ErrorTexts.clear();
      if (*e.text) Fake.ErrorTexts[e.code] = e.text;
      Fake.OnDial = nullptr;
      Fake.DialResult = e.code;
      Dialer.SetDialMode(mode);
      Events.clear();
      EXPECT_EQ(Dialer.Dial(), e.code);
      const char* report = mode == dmSync ? "NotConnected" : "Error";
      EXPECT_EQ(Events, (std::vector<std::string>{Line("Dialing"), Line(report, 0, static_cast<int>(e.code), e.text)}));
      EXPECT_FALSE(Ui->LineTimer);
      DialsAgain();
    }
  }
}

// Without RAS every operation the window calls raises the binder's message
// to the window, which reports it; no event is raised, and the component
// works once RAS is there.
TEST(DialUpWithoutRas, EveryOperationRaisesTheBinderMessageAndNoEvent) {
  TFakeLoader loader;
  TRasLibrary ras(loader);
  TEmptyRegistry registry;
  TFakeUi* ui = new TFakeUi;
  TDialUp dialer(ras, std::unique_ptr<IDialUpUi>(ui), registry, 2);
  dialer.SetEntry("Dialnest");
  int events = 0;
  dialer.OnDialing = [&](TDialUp*) { ++events; };
  dialer.OnError = [&](TDialUp*, int, const std::string&) { ++events; };
  dialer.OnNotConnected = [&](TDialUp*, int, const std::string&) { ++events; };
  dialer.OnDisConnect = [&](TDialUp*) { ++events; };
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"SetEntryUserName", [&] { dialer.SetEntryUserName("alice"); }},
      {"SetEntryPassword", [&] { dialer.SetEntryPassword("wonder"); }},
      {"DeleteEntry", [&] { dialer.DeleteEntry(); }},
      {"Dial", [&] { dialer.Dial(); }},
      {"HangUp", [&] { dialer.HangUp(); }},
      {"IsConnected", [&] { dialer.IsConnected(); }},
      {"GetStatusText", [&] { dialer.GetStatusText(0, 691); }},
  };
  for (TDialMode mode : {dmAsync, dmSync}) {
    dialer.SetDialMode(mode);
    for (const auto& op : operations) {
      SCOPED_TRACE(op.first);
      EXPECT_EQ(MessageOf(op.second), "Error opening rasapi.dll");
    }
  }
  EXPECT_EQ(events, 0);
  EXPECT_FALSE(ui->LineTimer);

  loader.AddLibrary("rasapi32.dll", {{"RasHangUpA", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&HangUpNothing))}});
  EXPECT_EQ(MessageOf([&] { dialer.HangUp(); }), "(no exception)");
  EXPECT_EQ(events, 0);
}

}  // namespace
