// Connecting, the connected session and disconnecting, with the main window
// in this process: the RAS notifications of a dial are played by the test
// through the notifier the window's dial handed to RAS, and arrive through
// the real message queue as they do in the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/testing/DialogDriver.h"
#include "dialup/StatusText.h"
#include "dialup/stats/testing/PerfBlockBuilder.h"
#include "forms/Application.h"
#include "window/DialnestSession.h"
#include "net/IPFunctions.h"
#include "settings/DialnestRegEdit.h"
#include "window/DialnestMain.h"
#include "window/WindowIds.h"
#include "window/testing/WindowTestPlatform.h"

namespace {

const char SecretHex[] = "71FE9F6BCA81F9D6";  // "secret" under the default key

std::string FieldText(const char* Field, size_t Size) { return std::string(Field, strnlen(Field, Size)); }

// The directory the tests run in, as a Windows path.
std::string WorkingDirectory() {
  char Path[MAX_PATH] = "";
  GetCurrentDirectoryA(MAX_PATH, Path);
  return Path;
}

// The states of a dial before the connected one.
const DWORD DialStates[] = {RASCS_OpenPort,      RASCS_PortOpened,   RASCS_ConnectDevice, RASCS_DeviceConnected,
                            RASCS_Authenticate, RASCS_Authenticated, RASCS_Projected};

class ConnectTest : public ::testing::Test {
protected:
  TTestPlatform System;
  RecordingPresenter Messages;
  std::unique_ptr<TFrm_Main> Frm;
  TRasDialFunc Notifier = nullptr;

  static void SetUpTestSuite() {
    forms::Application.Initialize();
    forms::Application.SetTitle("Dialnest");
  }
  void SetUp() override {
    forms::TSkinMessage::SetPresenter(&Messages);
    System.Ras.OnDial = [this](TRasDialFunc N) { Notifier = N; };
    System.Ras.ErrorTexts = {{691, "系统: 拒绝访问 691"}, {678, "系统: 无应答 678"}, {734, "系统: 链路终止 734"}};
    ActiveNetInfo = TNetInfo();
  }
  void TearDown() override {
    // No lookup thread may outlive the fake resolver.
    EXPECT_TRUE(PumpUntil([this] { return System.Sockets.Idle(); }));
    Frm.reset();
    forms::TSkinMessage::SetPresenter(nullptr);
  }

  void Open(const TMainWindowPlatform& Platform) {
    // One window at a time: the settings store reports to the last one made.
    Frm.reset();
    Frm = std::make_unique<TFrm_Main>(Platform);
    ASSERT_NE(Frm->Handle(), nullptr);
    Frm->Show();
    forms::Application.ProcessMessages();
  }
  void Open() { Open(System.Platform()); }
  void Fill(const std::string& Address, const std::string& User = "alice", const std::string& Password = "secret") {
    Frm->bsSkinEdit_IP.SetText(Address);
    Frm->bsSkinEdit_UserName.SetText(User);
    Frm->bsSkinPasswordEdit_Password.SetText(Password);
  }
  void Connect() { SendMessageA(Frm->bsSkinXFormButton_Conn.Handle(), BM_CLICK, 0, 0); }
  std::string Status() const { return TextOf(Frm->bsSkinStatusPanel_Statr.Handle()); }
  bool Idle() const {
    return Frm->bsSkinXFormButton_Conn.Enabled() && !Frm->bsSkinXFormButton_DisConn.Enabled() &&
           !Frm->TimerMain.Enabled() && Frm->bsSkinEdit_IP.Enabled();
  }
  bool Connected() const {
    return !Frm->bsSkinXFormButton_Conn.Enabled() && Frm->bsSkinXFormButton_DisConn.Enabled() &&
           Frm->TimerMain.Enabled() && !Frm->bsSkinEdit_IP.Enabled();
  }
  // RAS reports one state of the dial; the window has handled it on return.
  void Notify(DWORD State, DWORD Error = 0) {
    ASSERT_NE(Notifier, nullptr) << "no dial is running";
    Notifier(WM_RASDIALEVENT, State, Error);
    forms::Application.ProcessMessages();
  }
  // The whole dial, each state's text checked in the status bar.
  void DialToTheEnd() {
    for (DWORD State : DialStates) {
      Notify(State);
      EXPECT_EQ(Status(), StateText(TLanguage::ChineseGB, State));
    }
    Notify(RASCS_Connected);
  }
  template <class F>
  bool PumpUntil(F Done, DWORD Milliseconds = 5000) {
    DWORD Start = GetTickCount();
    while (!Done()) {
      if (GetTickCount() - Start > Milliseconds) return false;
      forms::Application.ProcessMessages();
      Sleep(10);
    }
    return true;
  }
  size_t CallIndex(const std::string& Name, size_t From = 0) const {
    const std::vector<std::string>& Calls = System.Ras.Calls;
    for (size_t I = From; I < Calls.size(); ++I)
      if (Calls[I] == Name) return I;
    return Calls.size();
  }
};

TEST_F(ConnectTest, AnAddressIsDialledAndTheConnectedStateHidesTheWindow) {
  System.Registry.SetString(HKEY_LOCAL_MACHINE, SettingsKeyPath + 1, "Flag", "1");
  Open();
  Frm->bSCheckRadioBox_Password.SetChecked(true);
  Fill("10.0.0.1 ", "alice", "secret");
  Connect();
  // No name lookup: the text, blank included, is the entry's phone number.
  EXPECT_TRUE(System.Sockets.LookedUp.empty());
  EXPECT_EQ(ServerAddress, "10.0.0.1 ");
  ASSERT_EQ(System.Ras.EntryRecords.count("Dialnest"), 1u);
  const TRasEntry& Entry = System.Ras.EntryRecords["Dialnest"];
  EXPECT_EQ(FieldText(Entry.szLocalPhoneNumber, sizeof Entry.szLocalPhoneNumber), "10.0.0.1 ");
  EXPECT_EQ(FieldText(Entry.szDeviceName, sizeof Entry.szDeviceName), "RAS VPN Line 0");
  ASSERT_EQ(System.Ras.Dials.size(), 1u);
  EXPECT_STREQ(System.Ras.Dials[0].szUserName, "alice");
  EXPECT_STREQ(System.Ras.Dials[0].szPassword, "secret");
  // The remembered password was stored at once.
  EXPECT_EQ(System.Registry.GetString(HKEY_LOCAL_MACHINE, SettingsKeyPath + 1, "Password").value_or(""), SecretHex);
  // The window stays idle while the dial runs.
  EXPECT_TRUE(Idle());

  DialToTheEnd();
  EXPECT_EQ(Status(), "连接完成");
  EXPECT_FALSE(IsWindowVisible(Frm->Handle()));
  ASSERT_EQ(System.Shell.Icons.size(), 1u);
  EXPECT_EQ(System.Shell.Icons[0].first, static_cast<DWORD>(NIM_ADD));
  EXPECT_TRUE(Connected());
  // The route option is off: no adapter scan, no route change.
  EXPECT_EQ(System.IpHelper.AdaptersCalls, 0);
  EXPECT_TRUE(Messages.Shown.empty());

  // A tick of the traffic timer; this RAS keeps no line counters.
  Frm->TimerMainTimer();
  EXPECT_EQ(TextOf(Frm->bsSkinStatusPanel_In.Handle()), "[IN]:ERROR");
  EXPECT_EQ(TextOf(Frm->bsSkinStatusPanel_out.Handle()), "[OUT]ERROR");
}

TEST_F(ConnectTest, NamesAreResolvedBeforeTheDial) {
  System.Sockets.Hosts["vpn.example.net"] = {"10.1.2.3", "10.9.9.9"};
  Open();
  std::string StatusAtLookup;
  System.Sockets.OnLookup = [&] { StatusAtLookup = Status(); };
  Fill("vpn.example.net");
  Connect();
  ASSERT_TRUE(PumpUntil([this] { return System.Ras.Dials.size() == 1; }));
  EXPECT_EQ(StatusAtLookup, "正在进行 [vpn.example.net] 域名转换");
  EXPECT_EQ(Status(), "域名解析完成");
  EXPECT_EQ(System.Sockets.StartupVersion, 0x0101);
  EXPECT_EQ(System.Sockets.Startups.load(), 1);
  EXPECT_EQ(System.Sockets.Cleanups.load(), 1);
  const TRasEntry& Entry = System.Ras.EntryRecords["Dialnest"];
  EXPECT_EQ(FieldText(Entry.szLocalPhoneNumber, sizeof Entry.szLocalPhoneNumber), "10.1.2.3");
  EXPECT_EQ(ServerAddress, "10.1.2.3");
  EXPECT_EQ(System.Ras.Dials.size(), 1u);
}

TEST_F(ConnectTest, UnknownNamesAndResolverFailuresEndTheAttemptBeforeAnyRasCall) {
  struct Case {
    std::string Address;
    bool Raise;
    const char* Status;
  } Cases[] = {
      {"vpn.nowhere.test", false, "无此域名-您是否输错了"},
      {" 10.0.0.1", false, "无此域名-您是否输错了"},  // a leading blank makes it a name
      {"vpn.example.net", true, "解析域名发生错误"},
  };
  Open();
  for (const Case& C : Cases) {
    System.Sockets.LookedUp.clear();
    System.Sockets.Raise = C.Raise;
    std::string StatusAtLookup;
    System.Sockets.OnLookup = [&] { StatusAtLookup = Status(); };
    int CleanupsBefore = System.Sockets.Cleanups.load();
    Fill(C.Address);
    Connect();
    EXPECT_TRUE(PumpUntil([&] { return Status() == C.Status; })) << C.Address;
    EXPECT_EQ(StatusAtLookup, "正在进行 [" + C.Address + "] 域名转换");
    ASSERT_EQ(System.Sockets.LookedUp.size(), 1u) << C.Address;
    EXPECT_EQ(System.Sockets.LookedUp[0], C.Address);
    EXPECT_EQ(Status(), C.Status) << C.Address;
    EXPECT_EQ(System.Sockets.Cleanups.load(), CleanupsBefore + 1) << "released on every path";
    EXPECT_TRUE(System.Ras.Calls.empty()) << C.Address;
    EXPECT_TRUE(Idle());
  }
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(ConnectTest, DialErrorsShowTheSystemTextThenTheirMessageAndTheWindowIsIdle) {
  struct Case {
    DWORD Error;
    const char* System;
    const char* Message;
  } Cases[] = {
      {691, "系统: 拒绝访问 691", "用户名或密码错误"},
      {678, "系统: 无应答 678", "指定的服务器不存在或没有打开VPN服务"},
      {619, "", "指定的端口没有连接"},
      {769, "", "服务器地址非法或域名不存在"},
      {734, "系统: 链路终止 734", "发生错误，错误号:734"},
  };
  Open();
  std::string StatusAtBox;
  Messages.WhileShown = [&] { StatusAtBox = Status(); };
  for (const Case& C : Cases) {
    Messages.Shown.clear();
    Fill("10.0.0.1");
    Connect();
    Notify(RASCS_OpenPort);
    Notify(RASCS_AuthNotify, C.Error);
    ASSERT_EQ(Messages.Shown.size(), 1u) << C.Error;
    EXPECT_EQ(Messages.Shown[0].Text, C.Message);
    EXPECT_EQ(Messages.Shown[0].Caption, "错误提示");
    EXPECT_EQ(StatusAtBox, C.System) << C.Error;
    EXPECT_TRUE(Idle());
    EXPECT_TRUE(IsWindowVisible(Frm->Handle()));
  }
}

TEST_F(ConnectTest, ConnectPressedAgainDuringADialHangsTheFirstUpBeforeTheSecond) {
  Open();
  Fill("10.0.0.1");
  Connect();
  Notify(RASCS_OpenPort);
  Notify(RASCS_ConnectDevice);
  size_t FirstDial = CallIndex("RasDialA");
  Connect();
  size_t HangUp = CallIndex("RasHangUpA", FirstDial);
  size_t SecondDial = CallIndex("RasDialA", FirstDial + 1);
  ASSERT_LT(SecondDial, System.Ras.Calls.size());
  EXPECT_LT(HangUp, SecondDial);
  // The hang-up was waited for: the status was asked until the line was gone.
  EXPECT_LT(CallIndex("RasGetConnectStatusA", HangUp), SecondDial);
  EXPECT_EQ(System.Ras.HungUp.size(), 1u);
  DialToTheEnd();
  EXPECT_TRUE(Connected());
}

// Connect, disconnect and close used inside the wait of a dial or hang-up
// (the hang-up waits run the program's messages): whatever the user does
// there, no line is lost. After the case and a last disconnect (while the
// window is still open) every line the window dialled has been hung up, and
// none is left up.
TEST_F(ConnectTest, ConnectAndCloseInsideAHangUpWaitLeaveNoLineUp) {
  enum TFirst { ConnectAgain, Disconnect, CloseIt };
  struct Case {
    const char* Name;
    TFirst First;                    // pressed during the first, connected dial
    std::vector<unsigned> DuringWait;  // commands posted when that hang-up starts
    size_t Dials;
    bool Closed;
  } Cases[] = {
      {"close, then connect in the close's wait", CloseIt, {CmdFileConn}, 1, true},
      {"connect again, then connect in that hang-up's wait", ConnectAgain, {CmdFileConn}, 2, false},
      {"connect again, then close in that hang-up's wait", ConnectAgain, {CmdFileExit}, 2, true},
      {"connect again, then disconnect and close in its wait", ConnectAgain, {CmdFileDisconn, CmdFileExit}, 2, true},
      {"disconnect, then connect in its wait", Disconnect, {CmdFileConn}, 1, false},
      {"disconnect, then close in its wait", Disconnect, {CmdFileExit}, 1, true},
  };
  TFakeRas& Ras = System.Ras;
  Ras.NewHandlePerDial = true;
  Ras.StatusCallsAfterHangUp = 10;  // a slow hang-up
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Ras.Dials.clear();
    Ras.HungUp.clear();
    Open();
    Fill("10.0.0.1");
    Connect();
    Notify(RASCS_OpenPort);  // a slow dial, still under way
    bool Posted = false;
    Ras.OnHangUp = [&](THRasConn) {
      if (Posted) return;
      Posted = true;
      for (unsigned Command : C.DuringWait) PostMessageA(Frm->Handle(), WM_COMMAND, Command, 0);
    };
    if (C.First == ConnectAgain)
      SendMessageA(Frm->Handle(), WM_COMMAND, CmdFileConn, 0);
    else if (C.First == CloseIt)
      SendMessageA(Frm->Handle(), WM_COMMAND, CmdFileExit, 0);
    else
      Frm->Men_File_DisconnClick();  // the command is offered only when connected
    ASSERT_TRUE(Posted);
    // A close asked for in a wait follows when the wait's work is done.
    EXPECT_TRUE(PumpUntil([&] {
      return C.Closed ? !IsWindowVisible(Frm->Handle()) : Frm->bsSkinXFormButton_Conn.Enabled();
    }));
    Ras.OnHangUp = nullptr;
    EXPECT_EQ(Ras.Dials.size(), C.Dials);
    EXPECT_EQ(!IsWindowVisible(Frm->Handle()), C.Closed);
    if (!C.Closed) {
      EXPECT_TRUE(Frm->bsSkinXFormButton_Conn.Enabled()) << "the window is idle again";
      SendMessageA(Frm->Handle(), WM_COMMAND, CmdFileDisconn, 0);
      EXPECT_EQ(Status(), "断开完成");
    }
    std::vector<THRasConn> Dialled;
    for (size_t I = 1; I <= Ras.Dials.size(); ++I) Dialled.push_back(reinterpret_cast<THRasConn>(0x100 * I));
    EXPECT_EQ(Ras.HungUp, Dialled);
    EXPECT_TRUE(Ras.Live.empty());
    EXPECT_TRUE(Messages.Shown.empty());
    Frm.reset();
  }
}

// A name server that does not answer: the window goes on answering, connect
// is not taken again meanwhile, and the dial follows the answer; closing
// meanwhile dials nothing.
TEST_F(ConnectTest, NamesAreLookedUpOffTheWindowsThread) {
  System.Sockets.Hosts["vpn.example.net"] = {"10.1.2.3"};
  HANDLE Answer = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  System.Sockets.OnLookup = [Answer] { WaitForSingleObject(Answer, 30000); };
  for (bool CloseMeanwhile : {false, true}) {
    SCOPED_TRACE(CloseMeanwhile ? "closed meanwhile" : "left alone");
    ResetEvent(Answer);
    System.Ras.Dials.clear();
    Open();
    Fill("vpn.example.net");
    Connect();
    // Back in the message loop at once, with the lookup still under way.
    EXPECT_EQ(Status(), "正在进行 [vpn.example.net] 域名转换");
    EXPECT_FALSE(Frm->bsSkinXFormButton_Conn.Enabled());
    SendMessageA(Frm->Handle(), WM_COMMAND, CmdFileConn, 0);
    if (CloseMeanwhile) SendMessageA(Frm->Handle(), WM_COMMAND, CmdFileExit, 0);
    SetEvent(Answer);
    // The answer arrives as the window's message; it is taken here, and
    // nothing else runs before it.
    MSG Msg;
    DWORD Start = GetTickCount();
    while (!PeekMessageA(&Msg, Frm->Handle(), WM_HOSTLOOKUP, WM_HOSTLOOKUP, PM_REMOVE)) {
      ASSERT_LT(GetTickCount() - Start, 10000u) << "no answer";
      Sleep(10);
    }
    DispatchMessageA(&Msg);
    EXPECT_EQ(System.Sockets.Startups.load(), CloseMeanwhile ? 2 : 1) << "one lookup a round";
    EXPECT_EQ(System.Ras.Dials.size(), CloseMeanwhile ? 0u : 1u);
    if (!CloseMeanwhile) {
      EXPECT_EQ(Status(), "域名解析完成");
      EXPECT_EQ(ServerAddress, "10.1.2.3");
    }
    EXPECT_TRUE(Messages.Shown.empty());
  }
  CloseHandle(Answer);
}

TEST_F(ConnectTest, DisconnectHangsUpAndDeletesTheEntry) {
  Open();
  Fill("10.0.0.1");
  Connect();
  DialToTheEnd();
  ASSERT_TRUE(Connected());
  Frm->bsSkinStatusPanel_In.SetText("[IN]:12 K");
  SendMessageA(Frm->Handle(), WM_COMMAND, CmdFileDisconn, 0);
  EXPECT_EQ(Status(), "断开完成");
  ASSERT_EQ(System.Ras.HungUp.size(), 1u);
  EXPECT_EQ(System.Ras.Live.size(), 0u);
  EXPECT_EQ(System.Ras.Entries.count("Dialnest"), 0u);
  EXPECT_LT(CallIndex("RasHangUpA"), CallIndex("RasDeleteEntryA"));
  EXPECT_TRUE(Idle());
  EXPECT_EQ(TextOf(Frm->bsSkinStatusPanel_In.Handle()), "[IN]:12 K");
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(ConnectTest, ClosingWhileConnectedHangsUpAndDeletesTheEntryWithoutAQuestion) {
  Open();
  Fill("10.0.0.1");
  Connect();
  DialToTheEnd();
  SendMessageA(Frm->Handle(), WM_COMMAND, CmdFileExit, 0);
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_EQ(System.Ras.HungUp.size(), 1u);
  EXPECT_EQ(System.Ras.Live.size(), 0u);
  ASSERT_EQ(System.Ras.Deleted.size(), 1u);
  EXPECT_EQ(System.Ras.Deleted[0], "Dialnest");
  EXPECT_FALSE(IsWindowVisible(Frm->Handle()));
}

TEST_F(ConnectTest, ADroppedLineBringsTheWindowBack) {
  Open();
  Fill("10.0.0.1");
  Connect();
  DialToTheEnd();
  ASSERT_FALSE(IsWindowVisible(Frm->Handle()));
  System.Ras.Live.clear();
  ASSERT_TRUE(PumpUntil([&] { return !Messages.Shown.empty(); })) << "the line watch did not report the drop";
  EXPECT_EQ(Messages.Shown[0].Text, "连接已经断线");
  EXPECT_EQ(Messages.Shown[0].Caption, "错误提示");
  EXPECT_TRUE(IsWindowVisible(Frm->Handle()));
  EXPECT_EQ(Status(), "已经断线");
  EXPECT_TRUE(Idle());
  // The icon stays until it is double-clicked; the entry is kept.
  EXPECT_EQ(System.Shell.Icons.size(), 1u);
  EXPECT_EQ(System.Ras.Entries.count("Dialnest"), 1u);
}

class RouteOptionTest : public ConnectTest {
protected:
  void SetUp() override {
    ConnectTest::SetUp();
    System.Registry.SetString(HKEY_LOCAL_MACHINE, SettingsKeyPath + 1, "UserRouteTable", "1");
    // RouteTable.tab of the fixtures lies beside this "program".
    System.ProgramFile = WorkingDirectory() + "\\tests\\fixtures\\Dialnest.exe";
    FakeIpHelperApi::Adapter Ppp;
    Ppp.AdapterName = "{PPP}";
    Ppp.Index = 5;
    Ppp.Type = MIB_IF_TYPE_PPP;
    Ppp.Addresses = {{"10.8.0.6", "255.255.255.255"}};
    Ppp.Gateways = {"10.8.0.1"};
    System.IpHelper.Adapters = {Ppp};
    System.IpHelper.Routes = {FakeIpHelperApi::Row("0.0.0.0", "0.0.0.0", "10.8.0.1", 5, 4, 3, 1)};
  }
};

TEST_F(RouteOptionTest, OnlyTheListedRoutesGoThroughTheTunnel) {
  Open();
  ASSERT_TRUE(Frm->bSCheckRadioBox_UserRouteTable.Checked());
  Fill("10.0.0.1");
  Connect();
  DialToTheEnd();
  EXPECT_EQ(ActiveNetInfo.Gateway, "10.8.0.1");
  ASSERT_EQ(System.IpHelper.DeleteCalls.size(), 1u);
  ASSERT_EQ(System.IpHelper.CreateCalls.size(), 5u);
  EXPECT_EQ(System.IpHelper.CreateCalls[0].dwForwardDest, IpTextToDWord("10.0.0.0"));
  EXPECT_EQ(System.IpHelper.CreateCalls[0].dwForwardNextHop, IpTextToDWord("10.8.0.1"));
  EXPECT_EQ(System.IpHelper.CreateCalls[0].dwForwardIfIndex, 5u);
  EXPECT_EQ(System.IpHelper.CreateCalls[4].dwForwardDest, IpTextToDWord("100.64.0.0"));
  // The list's line without a mask is told of, in one box.
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Text, "RouteTable.tab 中有 1 行不是有效的路由，已跳过。");
  EXPECT_FALSE(IsWindowVisible(Frm->Handle()));
  EXPECT_TRUE(Connected());
}

TEST_F(RouteOptionTest, ARefusedRoutingChangeIsShownAndTheSessionStillStarts) {
  struct Case {
    DWORD AdaptersResult, DeleteResult;
    std::string Message;
  } Cases[] = {
      {ERROR_NOT_SUPPORTED, 0, "Function GetAdaptersInfo is not supported by the operating system."},
      {0, ERROR_INVALID_PARAMETER, "Function DeleteIpForwardEntry. Invalid parameter"},
      // Its own code, whatever an earlier call left as the thread's last error.
      {0, ERROR_ACCESS_DENIED, "System Error.  Code: 5.\r\n" + SysErrorMessage(ERROR_ACCESS_DENIED)},
  };
  for (const Case& C : Cases) {
    SetLastError(ERROR_ALREADY_EXISTS);
    Messages.Shown.clear();
    System.Shell.Icons.clear();
    System.IpHelper.AdaptersResult = C.AdaptersResult;
    System.IpHelper.DeleteResult = C.DeleteResult;
    Open();
    Fill("10.0.0.1");
    Connect();
    DialToTheEnd();
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].Text, C.Message);
    EXPECT_EQ(Messages.Shown[0].Caption, "错误提示");
    EXPECT_TRUE(System.IpHelper.CreateCalls.empty());
    // Hidden, connected and counting: the line can be hung up.
    EXPECT_FALSE(IsWindowVisible(Frm->Handle()));
    ASSERT_EQ(System.Shell.Icons.size(), 1u);
    EXPECT_TRUE(Connected());
    SendMessageA(Frm->Handle(), WM_COMMAND, CmdFileDisconn, 0);
    EXPECT_EQ(Status(), "断开完成");
    Frm.reset();
  }
}

// A folder where the list should be: the user is told, and the tunnel keeps
// its default route.
TEST_F(RouteOptionTest, AListThatCannotBeReadIsToldOfAndTheDefaultRouteStays) {
  char Temp[MAX_PATH] = "";
  GetTempPathA(MAX_PATH, Temp);
  std::string Directory = std::string(Temp) + "dn_route_folder_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(Directory.c_str(), nullptr);
  CreateDirectoryA((Directory + "\\RouteTable.tab").c_str(), nullptr);
  System.ProgramFile = Directory + "\\Dialnest.exe";
  Open();
  Fill("10.0.0.1");
  Connect();
  DialToTheEnd();
  RemoveDirectoryA((Directory + "\\RouteTable.tab").c_str());
  RemoveDirectoryA(Directory.c_str());
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Text, "无法读取路由表文件 RouteTable.tab，VPN 的默认路由保持不变。");
  EXPECT_TRUE(System.IpHelper.DeleteCalls.empty());
  EXPECT_TRUE(System.IpHelper.CreateCalls.empty());
  EXPECT_TRUE(Connected());
}

TEST_F(ConnectTest, AnEntryThatCannotBeWrittenIsReportedAndNothingIsDialled) {
  System.Ras.SetEntryPropertiesResult = ERROR_ACCESS_DENIED;
  Open();
  Fill("10.0.0.1");
  Connect();
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Text, "建立VPN适配器出错");
  EXPECT_TRUE(System.Ras.Dials.empty());
  EXPECT_TRUE(Idle());
}

TEST_F(ConnectTest, WithoutRasClosingReportsTheBindingFailureOnceAndCloses) {
  for (bool Dialled : {false, true}) {
    TFakeLoader NoLibraries;
    TRasLibrary NoRas(NoLibraries);
    TMainWindowPlatform Platform = System.Platform();
    Messages.Shown.clear();
    Open({Platform.Registry, Platform.Shell, Platform.Sockets, Platform.IpHelper, NoRas, Platform.Version,
          Platform.ProgramFile});
    if (Dialled) {
      Fill("10.0.0.1");
      Connect();
      // A connect without RAS returns to idle quietly.
      EXPECT_TRUE(Messages.Shown.empty());
      EXPECT_TRUE(Idle());
    }
    SendMessageA(Frm->Handle(), WM_COMMAND, CmdFileExit, 0);
    ASSERT_EQ(Messages.Shown.size(), 1u) << Dialled;
    EXPECT_EQ(Messages.Shown[0].Text, "Error opening rasapi.dll");
    EXPECT_FALSE(IsWindowVisible(Frm->Handle())) << "the window closed";
    Frm.reset();
  }
}

TEST_F(ConnectTest, AnEmptyAddressIsNoNameAndDialsNothing) {
  Open();
  Fill("");
  Connect();
  EXPECT_EQ(Status(), "无此域名-您是否输错了");
  // The system's resolver would have answered with this machine's address.
  EXPECT_TRUE(System.Sockets.LookedUp.empty());
  EXPECT_TRUE(System.Ras.Calls.empty());
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(ConnectTest, EndOfTheWindowsSessionHangsUpAndDeletesTheEntryWithoutAQuestion) {
  Open();
  Fill("10.0.0.1");
  Connect();
  DialToTheEnd();
  ASSERT_TRUE(Connected());
  EXPECT_EQ(SendMessageA(Frm->Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  EXPECT_TRUE(System.Ras.HungUp.empty()) << "nothing ends before the session does";
  SendMessageA(Frm->Handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_EQ(System.Ras.HungUp.size(), 1u);
  EXPECT_EQ(System.Ras.Live.size(), 0u);
  ASSERT_EQ(System.Ras.Deleted.size(), 1u);
  EXPECT_EQ(System.Ras.Deleted[0], "Dialnest");

  // Without RAS the session still ends, and no box waits for an answer.
  TFakeLoader NoLibraries;
  TRasLibrary NoRas(NoLibraries);
  TMainWindowPlatform Platform = System.Platform();
  Open({Platform.Registry, Platform.Shell, Platform.Sockets, Platform.IpHelper, NoRas, Platform.Version,
        Platform.ProgramFile});
  EXPECT_EQ(SendMessageA(Frm->Handle(), WM_QUERYENDSESSION, 0, 0), TRUE);
  SendMessageA(Frm->Handle(), WM_ENDSESSION, TRUE, 0);
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(ConnectTest, EnterInAFieldConnectsAndDoesNothingWhileConnected) {
  Open();
  Fill("10.0.0.1");
  Frm->bsSkinEdit_UserName.SetFocus();
  PostMessageA(Frm->bsSkinEdit_UserName.Handle(), WM_KEYDOWN, VK_RETURN, 0);
  forms::Application.ProcessMessages();
  ASSERT_EQ(System.Ras.Dials.size(), 1u);
  DialToTheEnd();
  ASSERT_TRUE(Connected());
  Frm->bSCheckRadioBox_Password.SetFocus();
  PostMessageA(Frm->bSCheckRadioBox_Password.Handle(), WM_KEYDOWN, VK_RETURN, 0);
  forms::Application.ProcessMessages();
  EXPECT_EQ(System.Ras.Dials.size(), 1u);
  EXPECT_TRUE(System.Ras.HungUp.empty());
  EXPECT_TRUE(Connected());
}

TEST_F(ConnectTest, ADisconnectWhoseRasCallRaisesIsReportedAndGoesNoFurther) {
  Open();
  Fill("10.0.0.1");
  Connect();
  DialToTheEnd();
  System.Ras.Loader().RemoveExport("rasapi32.dll", "RasHangUpA");
  SendMessageA(Frm->Handle(), WM_COMMAND, CmdFileDisconn, 0);
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Text, "Function RasHangUpA not found!");
  EXPECT_EQ(Status(), "连接完成");
  EXPECT_TRUE(System.Ras.Deleted.empty());
  EXPECT_TRUE(Frm->bsSkinXFormButton_DisConn.Enabled());
}

// Each case runs while the box of a refused routing change is open, or while
// the statistics walk the performance data and run the program's messages.
// After it the connected steps go on only for the same dial, still up.
TEST_F(RouteOptionTest, AfterMessagesRunInsideTheConnectedStepsOnlyTheSameLineStillUpGoesOn) {
  enum TWhen { InTheBox, InTheStatisticsRead };
  struct Case {
    const char* Name;
    TWhen When;
    std::function<void()> Meanwhile;
    bool GoesOn;
  };
  auto DropLine = [this] {
    System.Ras.Live.clear();
    ASSERT_TRUE(PumpUntil([&] { return Messages.Shown.size() >= 1 && Messages.Shown.back().Text == "连接已经断线"; }));
  };
  auto LineWatchTick = [this] { Frm->DialUpMain.LineWatchTimerTick(); };
  auto ConnectAgain = [this] { PostMessageA(Frm->bsSkinXFormButton_Conn.Handle(), BM_CLICK, 0, 0); };
  const Case Cases[] = {
      {"drop in the box", InTheBox, DropLine, false},
      {"line watch in the box", InTheBox, LineWatchTick, true},
      {"connect in the box", InTheBox, [&] { ConnectAgain(); forms::Application.ProcessMessages(); }, false},
      {"drop in the statistics", InTheStatisticsRead, DropLine, false},
      {"line watch in the statistics", InTheStatisticsRead, LineWatchTick, true},
      {"connect in the statistics", InTheStatisticsRead, ConnectAgain, false},
  };
  TFixtureObject RasPort;
  RasPort.CounterIndexes = {RasBytesXmitCounterIndex, RasBytesRecvCounterIndex};
  RasPort.Instances = {{100, 200}};
  System.Registry.SetPerformanceData("906", BuildPerfBlock({RasPort}).Bytes);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Messages.Shown.clear();
    System.Shell.Icons.clear();
    System.Ras.Dials.clear();
    System.IpHelper.AdaptersResult = C.When == InTheBox ? ERROR_NOT_SUPPORTED : 0;
    bool Done = false;
    auto Once = [&] {
      if (Done) return;
      Done = true;
      C.Meanwhile();
    };
    Messages.WhileShown = C.When == InTheBox ? std::function<void()>(Once) : nullptr;
    System.Registry.OnPerformanceQuery = C.When == InTheStatisticsRead ? std::function<void()>(Once) : nullptr;
    Open();
    Fill("10.0.0.1");
    Connect();
    DialToTheEnd();
    forms::Application.ProcessMessages();
    ASSERT_TRUE(Done);
    if (C.GoesOn) {
      EXPECT_TRUE(Connected());
      EXPECT_FALSE(IsWindowVisible(Frm->Handle()));
      EXPECT_EQ(System.Shell.Icons.size(), 1u);
    } else {
      EXPECT_TRUE(Idle());
      EXPECT_TRUE(IsWindowVisible(Frm->Handle()));
      EXPECT_TRUE(System.Shell.Icons.empty()) << "the window did not hide";
    }
    Messages.WhileShown = nullptr;
    System.Registry.OnPerformanceQuery = nullptr;
    if (System.Ras.Dials.size() == 2) {
      // The new dial is the one that runs on.
      DialToTheEnd();
      EXPECT_TRUE(Connected());
    }
    Frm.reset();
    System.Ras.Live.clear();
  }
}

TEST_F(RouteOptionTest, RouteTableEditedBetweenTwoConnectionsTakesEffectOnTheSecond) {
  char Temp[MAX_PATH] = "";
  GetTempPathA(MAX_PATH, Temp);
  std::string Directory = std::string(Temp) + "dn_route_edit_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(Directory.c_str(), nullptr);
  std::string File = Directory + "\\RouteTable.tab";
  auto Write = [&](const std::string& Text) { std::ofstream(File, std::ios::binary) << Text; };
  System.ProgramFile = Directory + "\\Dialnest.exe";
  Write("10.0.0.0,255.0.0.0\r\n");
  Open();
  Fill("10.0.0.1");
  Connect();
  DialToTheEnd();
  ASSERT_EQ(System.IpHelper.CreateCalls.size(), 1u);
  SendMessageA(Frm->Handle(), WM_COMMAND, CmdFileDisconn, 0);
  Write("172.16.0.0,255.240.0.0\r\n192.168.0.0,255.255.0.0\r\n");
  Connect();
  DialToTheEnd();
  DeleteFileA(File.c_str());
  RemoveDirectoryA(Directory.c_str());
  ASSERT_EQ(System.IpHelper.CreateCalls.size(), 3u);
  EXPECT_EQ(System.IpHelper.CreateCalls[1].dwForwardDest, IpTextToDWord("172.16.0.0"));
  EXPECT_EQ(System.IpHelper.CreateCalls[2].dwForwardMask, IpTextToDWord("255.255.0.0"));
  EXPECT_TRUE(Connected());
}

}  // namespace
