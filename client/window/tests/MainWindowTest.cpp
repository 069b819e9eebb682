// The main window in this process, on the real window system, with the
// stand-ins of WindowTestPlatform.h. Controls are driven with the messages a
// user's actions produce.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/testing/DialogDriver.h"
#include "forms/Application.h"
#include "forms/SkinMessage.h"
#include "settings/DialnestRegEdit.h"
#include "base/BuildSettings.h"
#include "base/Exception.h"
#include "window/DialnestMain.h"
#include "window/WindowIds.h"
#include "window/testing/WindowTestPlatform.h"

namespace {

// The test hands the window no key, so these two match only while the window's own key is the one
// they were made with.
const char SecretHex[] = "71B94AB1BEF3EC41";   // "secret" under the default key
const char ChineseHex[] = "784C636633A273BE";  // "vpn密码"

// Font starts zeroed, so a window that reports no font gives an empty name here instead of stray
// memory.
std::string FontFaceOf(HWND Window) {
  LOGFONTA Font = {};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(Window, WM_GETFONT, 0, 0)), sizeof Font, &Font);
  return Font.lfFaceName;
}

// Turns the screen rectangle into the client coordinates of the direct parent; the 2 treats the
// RECT as its two corner points. A control on a panel is therefore measured from that panel and
// not from the main window.
RECT RectInParent(HWND Window) {
  RECT Area;
  GetWindowRect(Window, &Area);
  MapWindowPoints(nullptr, GetParent(Window), reinterpret_cast<POINT*>(&Area), 2);
  return Area;
}

class MainWindowTest : public ::testing::Test {
protected:
  const std::string Path = SettingsKeyPath + 1;
  TTestPlatform System;
  // Registry and Shell refer into System, so System has to stay declared before them.
  FakeRegistryApi& Registry = System.Registry;
  RecordingShell& Shell = System.Shell;
  RecordingPresenter Messages;
  std::unique_ptr<TFrm_Main> Frm;

  // The application object is shared by the whole process, so it is set up once for the suite and
  // not before each test.
  static void SetUpTestSuite() {
    forms::Application.Initialize();
    forms::Application.SetTitle("Dialnest");
  }
  // From here on message boxes are recorded in Messages.Shown, where the tests count them and read
  // their texts.
  void SetUp() override { forms::TSkinMessage::SetPresenter(&Messages); }
  void TearDown() override {
    // The window goes first, so that anything it reports while closing still reaches Messages. The
    // presenter is then cleared because the pointer outlives this fixture, and Messages does not.
    Frm.reset();
    forms::TSkinMessage::SetPresenter(nullptr);
  }

  void Store(const std::string& Name, const std::string& Text) {
    Registry.SetString(HKEY_LOCAL_MACHINE, Path, Name, Text);
  }
  // The placeholder keeps an absent value apart from an empty one, so a test expecting "" also
  // proves that something was written.
  std::string Stored(const std::string& Name) const {
    return Registry.GetString(HKEY_LOCAL_MACHINE, Path, Name).value_or("<missing>");
  }
  void Open() {
    // One window at a time: the settings store reports to the last one made.
    Frm.reset();
    Frm = std::make_unique<TFrm_Main>(System.Platform());
    // A failure here returns from Open only; the calling test carries on.
    ASSERT_NE(Frm->Handle(), nullptr);
    Frm->Show();
    // Handles what was posted while the window was created and shown, so a test sees the window
    // after its start has finished.
    forms::Application.ProcessMessages();
  }
  // Focus moves from one control to another, as a click or Tab does.
  void MoveFocus(forms::TControl& From, forms::TControl& To) {
    // A control must have the focus before it can lose it. Without the check below, a refused
    // focus would mean that the exit handler never ran, and a test expecting no write would pass
    // for the wrong reason.
    From.SetFocus();
    ASSERT_EQ(GetFocus(), From.Handle());
    To.SetFocus();
  }
};

TEST_F(MainWindowTest, OpensWithTheStoredSettingsAndWritesNothing) {
  Store("IP", "vpn.example.net");
  Store("UserName", "张三");
  Store("Flag", "1");
  Store("Password", ChineseHex);
  Store("UserRouteTable", "1");
  // Taken after the settings are seeded, so the difference further down counts only what the
  // window itself writes.
  int WritesBefore = Registry.SetCount();
  Open();
  EXPECT_EQ(TextOf(Frm->bsSkinEdit_IP.Handle()), "vpn.example.net");
  EXPECT_EQ(TextOf(Frm->bsSkinEdit_UserName.Handle()), "张三");
  EXPECT_EQ(TextOf(Frm->bsSkinPasswordEdit_Password.Handle()), "vpn密码");
  EXPECT_TRUE(Frm->bSCheckRadioBox_Password.Checked());
  EXPECT_TRUE(Frm->bSCheckRadioBox_UserRouteTable.Checked());
  // The boxes show what was read; nothing is written back.
  EXPECT_EQ(Registry.SetCount() - WritesBefore, 0);
  EXPECT_EQ(Stored("Flag"), "1");
  EXPECT_EQ(Stored("Password"), ChineseHex);
  EXPECT_EQ(Stored("UserRouteTable"), "1");
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(MainWindowTest, FirstRunOpensEmptyAndIdle) {
  Open();
  EXPECT_EQ(TextOf(Frm->bsSkinEdit_IP.Handle()), "");
  EXPECT_EQ(TextOf(Frm->bsSkinPasswordEdit_Password.Handle()), "");
  EXPECT_FALSE(Frm->bSCheckRadioBox_Password.Checked());
  EXPECT_FALSE(Frm->bSCheckRadioBox_UserRouteTable.Checked());
  // Missing settings are not filled in with defaults; values appear only once the user changes
  // something.
  EXPECT_EQ(Registry.SetCount(), 0);
  EXPECT_TRUE(Frm->Men_File_conn.Enabled());
  EXPECT_FALSE(Frm->Men_File_Disconn.Enabled());
}

// The route option is read independently of Flag. With Flag at 0 the password field stays empty,
// but the ciphertext left in the registry is not erased by the start.
TEST_F(MainWindowTest, RouteOptionAloneIsCheckedAndKept) {
  Store("Flag", "0");
  Store("Password", SecretHex);
  Store("UserRouteTable", "1");
  Open();
  EXPECT_FALSE(Frm->bSCheckRadioBox_Password.Checked());
  EXPECT_EQ(TextOf(Frm->bsSkinPasswordEdit_Password.Handle()), "");
  EXPECT_TRUE(Frm->bSCheckRadioBox_UserRouteTable.Checked());
  EXPECT_EQ(Stored("UserRouteTable"), "1");
  EXPECT_EQ(Stored("Password"), SecretHex);
}

// Said once, in Chinese, when the window is up; the stored value survives
// the start and every change of focus.
TEST_F(MainWindowTest, HandEditedPasswordIsReportedOnceAndKept) {
  Store("IP", "10.0.0.1");
  Store("Flag", "1");
  Store("Password", "not hex at all");
  Store("UserRouteTable", "1");
  bool WindowUpAtTheBox = false;
  // Runs while the box is up, because a look after Open would show only the final state. It uses
  // Frm, so the box has to come from Show or the message loop, after the constructor has returned
  // and Frm is set.
  Messages.WhileShown = [&] { WindowUpAtTheBox = IsWindowVisible(Frm->Handle()) != FALSE; };
  Open();
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Text, "保存的密码无法读取，请重新输入密码。注册表中的原值未作改动。");
  EXPECT_EQ(Messages.Shown[0].Caption, "错误提示");
  // The box belongs to the main window, so it stays in front of it.
  EXPECT_EQ(Messages.Shown[0].Owner, Frm->Handle());
  EXPECT_TRUE(WindowUpAtTheBox);
  EXPECT_EQ(TextOf(Frm->bsSkinPasswordEdit_Password.Handle()), "");
  EXPECT_EQ(TextOf(Frm->bsSkinEdit_IP.Handle()), "10.0.0.1");
  // The rest of the start ran: both options, and the idle state.
  EXPECT_TRUE(Frm->bSCheckRadioBox_Password.Checked());
  EXPECT_TRUE(Frm->bSCheckRadioBox_UserRouteTable.Checked());
  EXPECT_TRUE(Frm->bsSkinXFormButton_Conn.Enabled());
  EXPECT_FALSE(Frm->bsSkinXFormButton_DisConn.Enabled());
  // These three moves make each field lose the focus once with the text that start gave it, and
  // none of them may write or report again.
  MoveFocus(Frm->bsSkinPasswordEdit_Password, Frm->bsSkinEdit_IP);
  MoveFocus(Frm->bsSkinEdit_IP, Frm->bsSkinEdit_UserName);
  MoveFocus(Frm->bsSkinEdit_UserName, Frm->bsSkinPasswordEdit_Password);
  EXPECT_EQ(Stored("Flag"), "1");
  EXPECT_EQ(Stored("Password"), "not hex at all");
  EXPECT_EQ(Messages.Shown.size(), 1u);
  // A password the user types replaces it.
  Frm->bsSkinPasswordEdit_Password.SetText("secret");
  MoveFocus(Frm->bsSkinPasswordEdit_Password, Frm->bsSkinEdit_IP);
  // The typed text differs from the empty one that start put there and the box is ticked, so the
  // exit enciphers and stores it over the damaged value.
  EXPECT_EQ(Stored("Password"), SecretHex);
}

TEST_F(MainWindowTest, WindowLayoutTextsAndFonts) {
  Open();
  HWND Window = Frm->Handle();
  RECT Client, Frame;
  GetClientRect(Window, &Client);
  GetWindowRect(Window, &Frame);
  EXPECT_EQ(Client.right, 372);
  EXPECT_EQ(Client.bottom, 170);
  // The window opens at a fixed place on the screen, so these two are screen coordinates while the
  // client size above is not.
  EXPECT_EQ(Frame.left, 338);
  EXPECT_EQ(Frame.top, 147);
  EXPECT_EQ(TextOf(Window), "    Dialnest(单用户测试版)    ");
  LONG_PTR Style = GetWindowLongPtrA(Window, GWL_STYLE);
  // The window can be minimised, which is its way to the tray, but neither maximised nor resized.
  EXPECT_TRUE(Style & WS_MINIMIZEBOX);
  EXPECT_FALSE(Style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(Style & WS_THICKFRAME);
  EXPECT_TRUE(GetWindowLongPtrA(Window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // Close is greyed in the system menu, which also disables the button in the title bar; the way
  // out is the File menu's own command.
  EXPECT_TRUE(GetMenuState(GetSystemMenu(Window, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);

  // At is relative to the control's parent. bsSkinPanel, for example, is 372 by 127, and
  // bsSkinPanel_User at {1, 1, 371, 126} leaves one pixel free on each side of it. The three
  // status panels start again at 0 because they lie in the status bar, 21 high from 149 to 170.
  // Text is the raw window text, so the doubled ampersand that a label draws as one appears here
  // as two.
  struct Control {
    forms::TControl* Ctl;
    RECT At;
    const char* Text;
  } Controls[] = {
      {&Frm->bsSkinMainMenuBar, {0, 0, 372, 22}, ""},
      {&Frm->bsSkinPanel, {0, 22, 372, 149}, ""},
      {&Frm->bsSkinPanel_User, {1, 1, 371, 126}, ""},
      {&Frm->bsSkinStdLabel1, {8, 16, 57, 29}, "IP&&域名:"},
      {&Frm->bsSkinStdLabel2, {8, 40, 49, 53}, "帐号:"},
      {&Frm->bsSkinStdLabel3, {8, 64, 41, 77}, "密码:"},
      {&Frm->bsSkinEdit_IP, {64, 12, 233, 30}, ""},
      {&Frm->bsSkinEdit_UserName, {64, 36, 233, 54}, ""},
      {&Frm->bsSkinPasswordEdit_Password, {64, 59, 233, 80}, ""},
      {&Frm->bsSkinXFormButton_Conn, {264, 16, 361, 41}, "连  接"},
      {&Frm->bsSkinXFormButton_DisConn, {264, 48, 361, 73}, "断  开"},
      {&Frm->bSCheckRadioBox_Password, {20, 91, 133, 116}, "记住密码"},
      {&Frm->bSCheckRadioBox_UserRouteTable, {110, 91, 361, 116}, "只有指定的路由充许通过VPN服务器"},
      {&Frm->bsSkinStatusBar, {0, 149, 372, 170}, ""},
      {&Frm->bsSkinStatusPanel_Statr, {0, 0, 161, 21}, ""},
      {&Frm->bsSkinStatusPanel_In, {161, 0, 257, 21}, ""},
      {&Frm->bsSkinStatusPanel_out, {257, 0, 353, 21}, ""},
  };
  for (const Control& C : Controls) {
    RECT At = RectInParent(C.Ctl->Handle());
    // Many of the controls have no text, so the id is what tells them apart in a failure; separate
    // checks show which edge is off.
    EXPECT_EQ(At.left, C.At.left) << C.Text << " id " << C.Ctl->Id();
    EXPECT_EQ(At.top, C.At.top) << C.Text << " id " << C.Ctl->Id();
    EXPECT_EQ(At.right, C.At.right) << C.Text << " id " << C.Ctl->Id();
    EXPECT_EQ(At.bottom, C.At.bottom) << C.Text << " id " << C.Ctl->Id();
    EXPECT_EQ(TextOf(C.Ctl->Handle()), C.Text) << " id " << C.Ctl->Id();
  }
  EXPECT_EQ(FontFaceOf(Frm->bsSkinEdit_IP.Handle()), "宋体");
  EXPECT_EQ(FontFaceOf(Frm->bSCheckRadioBox_UserRouteTable.Handle()), "宋体");
  EXPECT_EQ(FontFaceOf(Frm->bsSkinStdLabel1.Handle()), "MS Sans Serif");
  EXPECT_EQ(FontFaceOf(Frm->bsSkinStdLabel3.Handle()), "MS Sans Serif");
  EXPECT_TRUE(GetWindowLongPtrA(Frm->bsSkinPasswordEdit_Password.Handle(), GWL_STYLE) & ES_PASSWORD);
  // The default button is the one Enter presses, so Enter in a field starts a connection.
  EXPECT_EQ(Frm->DefaultButton(), &Frm->bsSkinXFormButton_Conn);
}

TEST_F(MainWindowTest, MenusCarryTheirItemsAndTheEditMenuIsHidden) {
  Open();
  // Position counts separators too: the closing item of the File menu is at 3 because the
  // separator checked below takes 2.
  struct Item {
    HMENU Menu;
    UINT Position;
    const char* Text;
  } Items[] = {
      {Frm->Men_File.Handle(), 0, "连接(&C)"},   {Frm->Men_File.Handle(), 1, "断开(&D)"},
      {Frm->Men_File.Handle(), 3, "关闭(&X)"},   {Frm->Men_Edit.Handle(), 0, "设定"},
      {Frm->Men_Help.Handle(), 0, "意见或建议"}, {Frm->Men_Help.Handle(), 1, "关于本作者"},
  };
  for (const Item& I : Items) {
    char Text[64] = "";
    GetMenuStringA(I.Menu, I.Position, Text, sizeof Text, MF_BYPOSITION);
    EXPECT_STREQ(Text, I.Text);
  }
  EXPECT_TRUE(GetMenuState(Frm->Men_File.Handle(), 2, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(Frm->Men_File.Caption(), "文件(&F)");
  EXPECT_EQ(Frm->Men_Help.Caption(), "帮助(&H)");
  EXPECT_EQ(Frm->Men_Edit.Caption(), "编辑(&E)");
  EXPECT_TRUE(Frm->Men_File.Visible());
  // The Edit menu is hidden and not removed; its handle and its item could still be read above.
  EXPECT_FALSE(Frm->Men_Edit.Visible());
}

TEST_F(MainWindowTest, IdleAndConnectedStatesSetEveryControl) {
  Open();
  // The second round shows that going back to idle leaves nothing behind that would spoil the next
  // connection.
  for (int Round = 0; Round < 2; ++Round) {
    Frm->SetConnectedState();
    EXPECT_FALSE(Frm->bsSkinEdit_IP.Enabled());
    EXPECT_FALSE(Frm->bsSkinEdit_UserName.Enabled());
    EXPECT_FALSE(Frm->bsSkinPasswordEdit_Password.Enabled());
    EXPECT_FALSE(Frm->Men_File_conn.Enabled());
    EXPECT_FALSE(Frm->bsSkinXFormButton_Conn.Enabled());
    EXPECT_TRUE(Frm->Men_File_Disconn.Enabled());
    EXPECT_TRUE(Frm->bsSkinXFormButton_DisConn.Enabled());
    EXPECT_TRUE(Frm->TimerMain.Enabled());
    // The two option boxes stay usable during a connection, unlike the text fields, so a click on
    // them can still store a setting.
    EXPECT_TRUE(Frm->bSCheckRadioBox_Password.Enabled());
    EXPECT_TRUE(Frm->bSCheckRadioBox_UserRouteTable.Enabled());
    Frm->SetIdleState();
    EXPECT_TRUE(Frm->bsSkinEdit_IP.Enabled());
    EXPECT_TRUE(Frm->bsSkinEdit_UserName.Enabled());
    EXPECT_TRUE(Frm->bsSkinPasswordEdit_Password.Enabled());
    EXPECT_TRUE(Frm->Men_File_conn.Enabled());
    EXPECT_TRUE(Frm->bsSkinXFormButton_Conn.Enabled());
    EXPECT_FALSE(Frm->Men_File_Disconn.Enabled());
    EXPECT_FALSE(Frm->bsSkinXFormButton_DisConn.Enabled());
    EXPECT_FALSE(Frm->TimerMain.Enabled());
    EXPECT_TRUE(Frm->bSCheckRadioBox_Password.Enabled());
  }
  // In milliseconds, so the timer ticks once a second while it runs.
  EXPECT_EQ(Frm->TimerMain.Interval(), 1000u);
}

TEST_F(MainWindowTest, LeavingTheFieldsStoresTheirTexts) {
  Store("IP", "10.0.0.1");
  Store("UserName", "张三");
  Open();
  // An emptied address or account field stores nothing.
  Frm->bsSkinEdit_IP.SetText("");
  MoveFocus(Frm->bsSkinEdit_IP, Frm->bsSkinEdit_UserName);
  Frm->bsSkinEdit_UserName.SetText("");
  MoveFocus(Frm->bsSkinEdit_UserName, Frm->bsSkinEdit_IP);
  EXPECT_EQ(Stored("IP"), "10.0.0.1");
  EXPECT_EQ(Stored("UserName"), "张三");

  // Skipping the emptied texts must not stop later ones: new text in the same fields is stored as
  // usual.
  Frm->bsSkinEdit_IP.SetText("vpn.example.net");
  MoveFocus(Frm->bsSkinEdit_IP, Frm->bsSkinEdit_UserName);
  Frm->bsSkinEdit_UserName.SetText("李四");
  MoveFocus(Frm->bsSkinEdit_UserName, Frm->bsSkinPasswordEdit_Password);
  EXPECT_EQ(Stored("IP"), "vpn.example.net");
  EXPECT_EQ(Stored("UserName"), "李四");
}

TEST_F(MainWindowTest, RememberPasswordBoxStoresAndForgets) {
  Open();
  Frm->bsSkinPasswordEdit_Password.SetText("secret");
  // Leaving the field while the box is clear stores the empty password.
  MoveFocus(Frm->bsSkinPasswordEdit_Password, Frm->bsSkinEdit_IP);
  // On this first run the key had no password, so "" rather than "<missing>" proves that the exit
  // wrote one. The typed text itself is withheld because the box is clear.
  EXPECT_EQ(Stored("Password"), "");

  // BM_CLICK takes the button through a press and a release, so the box toggles and its click
  // handler runs as for a real click. The handler stores the flag and the field's current text
  // together, without waiting for the field to be left.
  SendMessageA(Frm->bSCheckRadioBox_Password.Handle(), BM_CLICK, 0, 0);
  ASSERT_TRUE(Frm->bSCheckRadioBox_Password.Checked());
  EXPECT_EQ(Stored("Flag"), "1");
  EXPECT_EQ(Stored("Password"), SecretHex);

  Frm->bsSkinPasswordEdit_Password.SetText("vpn密码");
  MoveFocus(Frm->bsSkinPasswordEdit_Password, Frm->bsSkinEdit_IP);
  // With the box ticked, leaving the field is enough to store a changed password.
  EXPECT_EQ(Stored("Password"), ChineseHex);

  SendMessageA(Frm->bSCheckRadioBox_Password.Handle(), BM_CLICK, 0, 0);
  ASSERT_FALSE(Frm->bSCheckRadioBox_Password.Checked());
  EXPECT_EQ(Stored("Flag"), "0");
  EXPECT_EQ(Stored("Password"), "");
  // Leaving the unchanged field writes nothing.
  Store("Password", "left over");
  MoveFocus(Frm->bsSkinPasswordEdit_Password, Frm->bsSkinEdit_IP);
  // The value was altered in the registry only. The field is compared with the text the window
  // remembers, so the alteration stays.
  EXPECT_EQ(Stored("Password"), "left over");

  SendMessageA(Frm->bSCheckRadioBox_UserRouteTable.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(Stored("UserRouteTable"), "1");
  SendMessageA(Frm->bSCheckRadioBox_UserRouteTable.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(Stored("UserRouteTable"), "0");
}

TEST_F(MainWindowTest, MinimiseHidesToTheTrayAndBothWaysBack) {
  Open();
  HWND Window = Frm->Handle();
  // The same message the minimise button produces. The window is hidden rather than iconised,
  // which leaves the tray icon and the hot key as ways back.
  SendMessageA(Window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_FALSE(IsWindowVisible(Window));
  ASSERT_EQ(Shell.Icons.size(), 1u);
  EXPECT_EQ(Shell.Icons[0].first, static_cast<DWORD>(NIM_ADD));
  // Refers to an entry of Shell.Icons, so its last use comes before the next minimise adds
  // another.
  const TTrayIconData& Icon = Shell.Icons[0].second;
  EXPECT_EQ(Icon.cbSize, TrayIconDataSize);
  EXPECT_EQ(Icon.hWnd, Window);
  // The shell knows an icon by its window and this id together, so the later removal has to name
  // the same pair.
  EXPECT_EQ(Icon.uID, 128u);
  // The sum of NIF_MESSAGE (1), NIF_ICON (2) and NIF_TIP (4), which makes the shell use the
  // callback message, the icon and the tip checked below.
  EXPECT_EQ(Icon.uFlags, 7u);
  // Equals WM_USER (0x0400) plus 200, in the range Windows leaves for a window's private messages.
  EXPECT_EQ(Icon.uCallbackMessage, 0x04C8u);
  EXPECT_EQ(Icon.hIcon, forms::Application.Icon());
  EXPECT_STREQ(Icon.szTip, "Dialnest");

  // Ctrl+Q: back, and the icon stays.
  EXPECT_EQ(SendMessageA(Window, WM_HOTKEY, HotKeyAtom, MAKELPARAM(MOD_CONTROL, 'Q')), 1);
  EXPECT_TRUE(IsWindowVisible(Window));
  EXPECT_FALSE(IsIconic(Window));
  EXPECT_EQ(Shell.Icons.size(), 1u);

  SendMessageA(Window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_FALSE(IsWindowVisible(Window));
  ASSERT_EQ(Shell.Icons.size(), 2u);
  // The hot key removed nothing, so this addition follows the first one with no NIM_DELETE between
  // them.
  EXPECT_EQ(Shell.Icons[1].first, static_cast<DWORD>(NIM_ADD));

  // Other mouse messages of the icon do nothing; a double-click restores
  // and removes the icon.
  for (UINT Mouse : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP, WM_MOUSEMOVE})
    SendMessageA(Window, WM_TRAYNOTIFY, 128, Mouse);
  EXPECT_FALSE(IsWindowVisible(Window));
  EXPECT_EQ(Shell.Icons.size(), 2u);
  // The icon's messages carry its id in wParam and the mouse message in lParam; only the
  // double-click is acted on.
  SendMessageA(Window, WM_TRAYNOTIFY, 128, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(IsWindowVisible(Window));
  EXPECT_FALSE(IsIconic(Window));
  ASSERT_EQ(Shell.Icons.size(), 3u);
  EXPECT_EQ(Shell.Icons[2].first, static_cast<DWORD>(NIM_DELETE));
  EXPECT_EQ(Shell.Icons[2].second.hWnd, Window);
  EXPECT_EQ(Shell.Icons[2].second.uID, 128u);
}

TEST_F(MainWindowTest, HelpMenuOpensTheTwoPages) {
  Open();
  // A zero high word in wParam marks the command as coming from a menu, so this takes the same
  // path as choosing the item.
  SendMessageA(Frm->Handle(), WM_COMMAND, CmdHelpAbout, 0);
  SendMessageA(Frm->Handle(), WM_COMMAND, CmdHelpBug, 0);
  ASSERT_EQ(Shell.Opened.size(), 2u);
  // Follows the order of the two commands above: the About item opens the home page and the other
  // one the feedback page.
  const char* Pages[] = {DialnestHomePage, DialnestFeedbackPage};
  for (size_t I = 0; I < 2; ++I) {
    EXPECT_EQ(Shell.Opened[I].Operation, "open");
    EXPECT_EQ(Shell.Opened[I].File, Pages[I]);
    EXPECT_TRUE(Shell.Opened[I].NoParameters);
    EXPECT_TRUE(Shell.Opened[I].NoDirectory);
    EXPECT_EQ(Shell.Opened[I].Show, SW_SHOW);
    EXPECT_EQ(Shell.Opened[I].Window, Frm->Handle());
  }
}

TEST_F(MainWindowTest, HotKeyIsHeldUntilTheWindowCloses) {
  Open();
  ASSERT_NE(HotKeyAtom, 0);
  // The atom is also found by name in the global table, so it was added there and is not merely a
  // nonzero number.
  EXPECT_NE(GlobalFindAtomA(DialnestHotKeyAtom), 0);
  // A second instance starts without the hot key and says nothing.
  RecordingShell OtherShell;
  // The second window shares everything with the first except the shell, so its shell calls do not
  // mix with the first one's.
  TMainWindowPlatform Other = System.Platform();
  TFrm_Main Second({Other.Registry, OtherShell, Other.Sockets, Other.IpHelper, Other.Ras, Other.Version,
                    Other.ProgramFile});
  EXPECT_NE(Second.Handle(), nullptr);
  // Windows grants a key combination to one window at a time, so the second registration of Ctrl+Q
  // fails; that must not bring up a box.
  EXPECT_TRUE(Messages.Shown.empty());
  // Closing the second window must not release the key the first one holds, which the failed
  // registration below confirms.
  Second.Men_File_ExitClick();

  // A bare window that is never shown, needed only as an owner for trial registrations of the same
  // combination.
  HWND Probe = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(RegisterHotKey(Probe, 1, MOD_CONTROL, 'Q'));
  SendMessageA(Frm->Handle(), WM_COMMAND, CmdFileExit, 0);
  EXPECT_FALSE(IsWindowVisible(Frm->Handle()));
  // Succeeds only if the main window gave the hot key up on closing, since the same call failed
  // just before.
  EXPECT_TRUE(RegisterHotKey(Probe, 1, MOD_CONTROL, 'Q'));
  // The combination is held system-wide, so it is given back for the tests that open a window
  // later.
  UnregisterHotKey(Probe, 1);
  DestroyWindow(Probe);
}

TEST_F(MainWindowTest, HandlerFailuresGoToTheWindowsMessageBox) {
  Open();
  // Guard has to catch the exception and turn it into a message box. If it let it through, the
  // test would end here instead of reaching the checks.
  forms::Application.Guard([] { throw Exception("Error: the last char is NULL char."); });
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Text, "Error: the last char is NULL char.");
  EXPECT_EQ(Messages.Shown[0].Caption, "错误提示");
}

TEST_F(MainWindowTest, AListOfTheKeysOwnThatLetUsersReadIsReplacedAndToldOfOnce) {
  // The entries are the well-known groups Administrators (S-1-5-32-544), with full access, and
  // Users (S-1-5-32-545), with read access. The leading true marks the list as protected, that is,
  // cut off from inheritance.
  Registry.SetAccessList(HKEY_LOCAL_MACHINE, Path,
                         {true, {{"S-1-5-32-544", 0, 0, KEY_ALL_ACCESS}, {"S-1-5-32-545", 0, 0, KEY_READ}}});
  Open();
  Frm->bsSkinEdit_IP.SetText("10.0.0.2");
  MoveFocus(Frm->bsSkinEdit_IP, Frm->bsSkinEdit_UserName);
  // Puts a second readable list in place, this time for Everyone (S-1-1-0). It must be replaced
  // like the first, but without a second box.
  Registry.SetAccessList(HKEY_LOCAL_MACHINE, Path, {true, {{"S-1-1-0", 0, 0, KEY_READ}}});
  Frm->bsSkinEdit_IP.SetText("10.0.0.3");
  MoveFocus(Frm->bsSkinEdit_IP, Frm->bsSkinEdit_UserName);
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Text, "设置的注册表项原先允许普通用户读取，现已改为只允许管理员和系统访问。");
  EXPECT_EQ(Stored("IP"), "10.0.0.3");
  FakeRegistryApi::AccessList Now = *Registry.GetAccessList(HKEY_LOCAL_MACHINE, Path);
  EXPECT_TRUE(Now.Protected);
  // Two entries remain, and the first is the local system account, S-1-5-18; the read access given
  // to Everyone is gone.
  ASSERT_EQ(Now.Entries.size(), 2u);
  EXPECT_EQ(Now.Entries[0].Sid, "S-1-5-18");
}

TEST_F(MainWindowTest, ASettingsKeyThatCannotBeProtectedIsReportedOnceAndStillWritten) {
  // ERROR_NOT_SUPPORTED is 50, the number expected at the end of the message below.
  Registry.RefuseSetSecurity(ERROR_NOT_SUPPORTED);
  Store("IP", "10.0.0.1");
  Open();
  Frm->bsSkinEdit_IP.SetText("10.0.0.2");
  MoveFocus(Frm->bsSkinEdit_IP, Frm->bsSkinEdit_UserName);
  Frm->bsSkinPasswordEdit_Password.SetText("secret");
  // Ticking the box from code stores the option as a click does. The password was never left with
  // the focus, so it is this step that saves it.
  Frm->bSCheckRadioBox_Password.SetChecked(true);
  // The address, the flag and the password are all written under a key that refuses protection,
  // yet the user is told only once.
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Text, "设置已保存，但无法禁止其他用户读取，错误号:50");
  EXPECT_EQ(Messages.Shown[0].Caption, "错误提示");
  EXPECT_EQ(Stored("IP"), "10.0.0.2");
  EXPECT_EQ(Stored("Flag"), "1");
  EXPECT_EQ(Stored("Password"), SecretHex);
}

}  // namespace
