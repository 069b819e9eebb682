#include "window/DialnestMain.h"

#include "base/BuildSettings.h"
#include "forms/Application.h"
#include "forms/Look.h"
#include "dialup/VpnEntry.h"
#include "settings/DialnestRegEdit.h"
#include "window/AddressCheck.h"
#include "window/DialUpUiWin32.h"
#include "window/DialnestSession.h"
#include "window/RouteSession.h"
#include "window/RouteTable.h"
#include "window/WindowIds.h"

using forms::Application;

ATOM HotKeyAtom = 0;
TTrayIconData TrayIconData = {};

// A dial or hang-up of the window. Connect and disconnect are not offered
// meanwhile; a close asked for meanwhile follows once the last one has ended,
// so that the line it dialled is hung up before the program ends.
class TLineWork {
public:
  explicit TLineWork(TFrm_Main& Form) : FForm(Form) {
    ++FForm.FLineWork;
    FForm.ApplyControlStates();
  }
  ~TLineWork() {
    --FForm.FLineWork;
    FForm.ApplyControlStates();
    if (FForm.FLineWork == 0 && FForm.FCloseWanted) {
      FForm.FCloseWanted = false;
      PostMessageA(FForm.Handle(), WM_CLOSE, 0, 0);
    }
  }
  TLineWork(const TLineWork&) = delete;
  TLineWork& operator=(const TLineWork&) = delete;

private:
  TFrm_Main& FForm;
};

namespace {

// The report of what start could not read, shown once the window is up.
const UINT WM_STARTREPORT = WM_APP + 0x21;

const char MessageCaption[] = "错误提示";
const char SkinFontFace[] = "宋体";
// Height 14 as the character height: SimSun has no internal leading, so on
// the target this is also its cell height, and a face standing in for it
// keeps glyphs of the same size.
constexpr int SkinFontHeight = -14;
const char LabelFontFace[] = "MS Sans Serif";
constexpr int LabelFontHeight = -11;  // 8 points on a 96-dpi screen

std::string ProgramFileName() {
  char Name[MAX_PATH + 1] = "";
  DWORD Length = GetModuleFileNameA(nullptr, Name, MAX_PATH);
  return std::string(Name, Length);
}
}  // namespace

TMainWindowPlatform SystemPlatform() {
  return {SystemRegistry(), SystemShell(), SystemWinSock(), SystemIpHelper(), DefaultRasLibrary(),
          SystemVersionApi(), ProgramFileName()};
}

TFrm_Main::TFrm_Main(const TMainWindowPlatform& Platform)
    // The statistics read their counters by the Windows family.
    : DialUpMain(Platform.Ras, CreateApplicationDialUpUi(), Platform.Registry, PlatformIdOf(Platform.Version)),
      FRegistry(Platform.Registry),
      FShell(Platform.Shell),
      FSockets(Platform.Sockets),
      FIpHelper(Platform.IpHelper),
      FRas(Platform.Ras),
      FVersion(Platform.Version),
      FProgramFile(Platform.ProgramFile) {
  DialUpMain.SetDialMode(dmAsync);
  DialUpMain.SetLanguage(StatusLanguage);
  DialUpMain.OnAsyncEvent = [this](TDialUp* Sender, int State, int Error, const std::string& MessageText) {
    DialUpMainAsyncEvent(Sender, State, Error, MessageText);
  };
  DialUpMain.OnDisConnect = [this](TDialUp* Sender) { DialUpMainDisConnect(Sender); };
  CreateControls();
  FLookup.reset(new THostLookup(FSockets, Handle(), WM_HOSTLOOKUP));
  SetProtectionFailureReport([this](LONG Code) { SettingsKeyNotProtected(Code); });
  SetReadersRemovedReport([this] { SettingsKeyReadersRemoved(); });
  Application.Guard([this] { FormCreate(); });
}

TFrm_Main::~TFrm_Main() {
  SetProtectionFailureReport(nullptr);
  SetReadersRemovedReport(nullptr);
  DialUpMain.OnAsyncEvent = nullptr;
  DialUpMain.OnDisConnect = nullptr;
  Application.SetErrorMessage(nullptr);
  Application.OnMinimize = nullptr;
  DestroyHandle();
  DeleteObject(FSkinFont);
  DeleteObject(FLabelFont);
}

void TFrm_Main::CreateControls() {
  forms::TFormStyle Style;
  Style.Caption = MainWindowCaption;
  Style.Left = 338;
  Style.Top = 147;
  Style.ClientWidth = 372;
  Style.ClientHeight = 170;
  Style.MinimizeBox = true;
  Style.StayOnTop = true;
  CreateWnd(Style);
  FSkinFont = forms::CreateFaceFont(SkinFontFace, SkinFontHeight);
  FLabelFont = forms::CreateFaceFont(LabelFontFace, LabelFontHeight);
  SetFont(FSkinFont);
  HWND Form = Handle();

  bsSkinMainMenuBar.Create(Form, IdMenuBar, {0, 0, 372, 22});
  Men_File.Create("文件(&F)");
  Men_File_conn.Create(Men_File, CmdFileConn, "连接(&C)");
  Men_File_Disconn.Create(Men_File, CmdFileDisconn, "断开(&D)");
  Men_File_T1.CreateSeparator(Men_File);
  Men_File_Exit.Create(Men_File, CmdFileExit, "关闭(&X)");
  Men_Edit.Create("编辑(&E)");
  Men_Edit.SetVisible(false);
  Men_Edit_SetInfo.Create(Men_Edit, CmdEditSetInfo, "设定");
  Men_Help.Create("帮助(&H)");
  Men_Help_Bug.Create(Men_Help, CmdHelpBug, "意见或建议");
  Men_Help_About.Create(Men_Help, CmdHelpAbout, "关于本作者");
  bsSkinMainMenuBar.AddMenu(Men_File);
  bsSkinMainMenuBar.AddMenu(Men_Edit);
  bsSkinMainMenuBar.AddMenu(Men_Help);
  SetMenuBar(&bsSkinMainMenuBar);

  bsSkinPanel.Create(Form, IdPanel, {0, 22, 372, 127}, false);
  bsSkinPanel_User.Create(bsSkinPanel.Handle(), IdPanelUser, {1, 1, 370, 125}, true);
  HWND User = bsSkinPanel_User.Handle();
  bsSkinStdLabel1.Create(User, IdLabel1, {8, 16, 49, 13}, "IP&&域名:");
  bsSkinStdLabel2.Create(User, IdLabel2, {8, 40, 41, 13}, "帐号:");
  bsSkinStdLabel3.Create(User, IdLabel3, {8, 64, 33, 13}, "密码:");
  bsSkinStdLabel1.SetFont(FLabelFont);
  bsSkinStdLabel2.SetFont(FLabelFont);
  bsSkinStdLabel3.SetFont(FLabelFont);
  bsSkinEdit_IP.Create(User, IdEditIP, {64, 12, 169, 18});
  bsSkinEdit_IP.SetHint("输入VPN服务器的IP或域名");
  bsSkinEdit_UserName.Create(User, IdEditUserName, {64, 36, 169, 18});
  bsSkinEdit_UserName.SetHint("VPN登陆帐号");
  bsSkinPasswordEdit_Password.Create(User, IdEditPassword, {64, 59, 169, 21});
  bsSkinPasswordEdit_Password.SetHint("VPN登陆密码");
  bsSkinXFormButton_Conn.Create(User, IdButtonConn, {264, 16, 97, 25}, "连  接");
  bsSkinXFormButton_DisConn.Create(User, IdButtonDisConn, {264, 48, 97, 25}, "断  开");
  bSCheckRadioBox_Password.Create(User, IdCheckPassword, {20, 91, 113, 25}, "记住密码");
  bSCheckRadioBox_UserRouteTable.Create(User, IdCheckUserRouteTable, {110, 91, 251, 25},
                                        "只有指定的路由充许通过VPN服务器");
  SetDefaultButton(&bsSkinXFormButton_Conn);

  bsSkinStatusBar.Create(Form, IdStatusBar, {0, 149, 372, 21});
  bsSkinStatusBar.AddPanel(bsSkinStatusPanel_Statr, IdStatusStatr, 161);
  bsSkinStatusBar.AddPanel(bsSkinStatusPanel_In, IdStatusIn, 96);
  bsSkinStatusBar.AddPanel(bsSkinStatusPanel_out, IdStatusOut, 96);

  bsSkinMessage_Main.Caption = MessageCaption;
  bsSkinMessage_Main.Owner = Form;
  Application.SetErrorMessage(&bsSkinMessage_Main);

  bsSkinEdit_IP.OnExit = [this] { bsSkinEdit_IPExit(); };
  bsSkinEdit_UserName.OnExit = [this] { bsSkinEdit_UserNameExit(); };
  bsSkinPasswordEdit_Password.OnExit = [this] { bsSkinPasswordEdit_PasswordExit(); };
  bsSkinXFormButton_Conn.OnClick = [this] { Men_File_connClick(); };
  bsSkinXFormButton_DisConn.OnClick = [this] { Men_File_DisconnClick(); };
  bSCheckRadioBox_Password.OnClick = [this] { bSCheckRadioBox_PasswordClick(); };
  bSCheckRadioBox_UserRouteTable.OnClick = [this] { bSCheckRadioBox_UserRouteTableClick(); };
  BindCommand(CmdFileConn, [this] { Men_File_connClick(); });
  BindCommand(CmdFileDisconn, [this] { Men_File_DisconnClick(); });
  BindCommand(CmdFileExit, [this] { Men_File_ExitClick(); });
  BindCommand(CmdHelpBug, [this] { Men_Help_BugClick(); });
  BindCommand(CmdHelpAbout, [this] { Men_Help_AboutClick(); });
  TimerMain.OnTimer = [this] { TimerMainTimer(); };
}

void TFrm_Main::FormCreate() {
  Application.OnMinimize = [this] { AppMinimize(); };
  EnableMenuItem(GetSystemMenu(Handle(), FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  // A second instance cannot have the hot key; it runs without it.
  HotKeyAtom = GlobalAddAtomA(DialnestHotKeyAtom);
  RegisterHotKey(Handle(), HotKeyAtom, MOD_CONTROL, 'Q');

  // The boxes show what was read; their click handlers would write it back.
  TStartFields Fields = ReadStartFields(FRegistry, CipherKey);
  bsSkinEdit_IP.SetText(Fields.IP);
  bsSkinEdit_UserName.SetText(Fields.UserName);
  if (Fields.RememberPassword) {
    bsSkinPasswordEdit_Password.SetText(Fields.Password);
    bSCheckRadioBox_Password.SetCheckedWithoutClick(true);
  }
  if (Fields.UseRouteTable) bSCheckRadioBox_UserRouteTable.SetCheckedWithoutClick(true);
  FStored = {Fields.IP, Fields.UserName, Fields.Password};
  // A stored password that cannot be read is said once, when the window is
  // up: a box before the window would stand alone on the screen.
  if (Fields.PasswordUnreadable) PostMessageA(Handle(), WM_STARTREPORT, 0, 0);
  SetIdleState();
}

void TFrm_Main::bsSkinEdit_IPExit() { SaveAddressOnExit(FRegistry, bsSkinEdit_IP.Text(), FStored); }

void TFrm_Main::bsSkinEdit_UserNameExit() {
  SaveUserNameOnExit(FRegistry, bsSkinEdit_UserName.Text(), FStored);
}

void TFrm_Main::bsSkinPasswordEdit_PasswordExit() {
  SavePasswordOnExit(FRegistry, bSCheckRadioBox_Password.Checked(), bsSkinPasswordEdit_Password.Text(), FStored,
                     CipherKey);
}

void TFrm_Main::bSCheckRadioBox_PasswordClick() {
  SavePasswordOption(FRegistry, bSCheckRadioBox_Password.Checked(), bsSkinPasswordEdit_Password.Text(), FStored,
                     CipherKey);
}

void TFrm_Main::bSCheckRadioBox_UserRouteTableClick() {
  SaveRouteOption(FRegistry, bSCheckRadioBox_UserRouteTable.Checked());
}

void TFrm_Main::SettingsKeyNotProtected(LONG Code) {
  if (FProtectionFailureShown) return;
  FProtectionFailureShown = true;
  bsSkinMessage_Main.MessageDlg(KeyProtectionFailedMessage(Code));
}

void TFrm_Main::SettingsKeyReadersRemoved() {
  if (FReadersRemovedShown) return;
  FReadersRemovedShown = true;
  bsSkinMessage_Main.MessageDlg(KeyReadersRemovedMessage);
}

void TFrm_Main::SetStatusText(const std::string& Text) { bsSkinStatusPanel_Statr.SetText(Text); }

bool TFrm_Main::Busy() const { return FLineWork > 0 || FLookup->Running(); }

void TFrm_Main::Men_File_connClick() {
  // Pressed inside the wait of a dial or hang-up, or while a name is looked
  // up: not taken.
  if (Busy()) return;
  ServerAddress = bsSkinEdit_IP.Text();
  AccountName = bsSkinEdit_UserName.Text();
  AccountPassword = bsSkinPasswordEdit_Password.Text();
  if (bSCheckRadioBox_Password.Checked())
    SavePasswordOnExit(FRegistry, true, AccountPassword, FStored, CipherKey);

  if (!IsIPAddress(bsSkinEdit_IP.Text())) {
    // The system's resolver answers the empty name with this machine's own
    // address: an empty field would dial the machine itself.
    if (ServerAddress.empty()) {
      SetStatusText(NoSuchNameText);
      return;
    }
    // The window answers while the name server does; the dial follows the
    // answer (HostLookupAnswered).
    SetStatusText(ResolvingText(ServerAddress));
    if (!FLookup->Start(ServerAddress)) SetStatusText(ResolveFailedText);
    ApplyControlStates();
    return;
  }
  DialServer();
}

void TFrm_Main::HostLookupAnswered(WPARAM Number) {
  std::string Address;
  bool Failed = false;
  if (!FLookup->TakeAnswer(Number, Address, Failed)) return;
  ApplyControlStates();
  if (Failed) {
    SetStatusText(ResolveFailedText);
    return;
  }
  if (Address.empty()) {
    SetStatusText(NoSuchNameText);
    return;
  }
  ServerAddress = Address;
  SetStatusText(ResolvedText);
  DialServer();
}

void TFrm_Main::DialServer() {
  TLineWork Work(*this);
  // The window stays idle while the dial runs: connecting again hangs the
  // first dial up and starts anew.
  try {
    auto Show = [this](const std::string& Text, const std::string&) { bsSkinMessage_Main.MessageDlg(Text); };
    if (!CreateVpnEntry(FRas, EntryName, ServerAddress, GetOSName(FVersion, FRegistry), Show)) return;
    DialUpMain.SetEntry(EntryName);
    DialUpMain.SetEntryUserName(AccountName);
    DialUpMain.SetEntryPassword(AccountPassword);
    DialUpMain.Dial();
  } catch (...) {
    SetIdleState();
  }
}

void TFrm_Main::DialUpMainAsyncEvent(TDialUp*, int, int Error, const std::string& MessageText) {
  unsigned Dial = DialUpMain.DialNumber();
  SetStatusText(MessageText);
  Application.ProcessMessages();
  if (IsConnectedStateText(MessageText) && SameLineUp(Dial)) ConnectedSteps(Dial);
  if (Error != 0) {
    bsSkinMessage_Main.MessageDlg(DialErrorMessage(Error));
    SetIdleState();
  }
}

bool TFrm_Main::SameLineUp(unsigned Dial) {
  return DialUpMain.DialNumber() == Dial && DialUpMain.LineWatched() && DialUpMain.IsConnected();
}

// Boxes and the statistics read run the program's messages: the line may
// drop, be hung up or be replaced by a new dial meanwhile, and each of those
// has left the window as it should be. The steps go on only for the same
// line, still up.
void TFrm_Main::ConnectedSteps(unsigned Dial) {
  if (bSCheckRadioBox_UserRouteTable.Checked()) {
    // A refused routing change is reported, and the session goes on: the
    // line is up, and only the connected state offers to hang it up.
    TRouteOutcome Outcome;
    Application.Guard([this, &Outcome] {
      auto InetAddr = [this](const char* Text) { return static_cast<DWORD>(FSockets.inet_addr(Text)); };
      Outcome = RouteThroughTunnel(FIpHelper, InetAddr, ActiveNetInfo, RouteTablePath(FProgramFile));
    });
    std::string Message = RouteOutcomeMessage(Outcome);
    if (!Message.empty()) bsSkinMessage_Main.MessageDlg(Message);
    if (!SameLineUp(Dial)) return;
  }
  DialUpMain.ToggleStatistics(true, true);
  if (!SameLineUp(Dial)) return;
  SendMessageA(Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  SetConnectedState();
}

void TFrm_Main::TimerMainTimer() {
  bool Read = DialUpMain.GetStatistics();
  if (!Read) MessageBeep(MB_OK);  // the default sound
  TTrafficTexts Texts = TrafficTexts(Read, DialUpMain.BytesRecv(), DialUpMain.BytesXmit());
  bsSkinStatusPanel_In.SetText(Texts.In);
  bsSkinStatusPanel_out.SetText(Texts.Out);
}

void TFrm_Main::HangUpAndDeleteEntry(bool ShowSteps) {
  TLineWork Work(*this);
  Application.ProcessMessages();
  DialUpMain.HangUp();
  if (ShowSteps) SetStatusText(HungUpText);
  Application.ProcessMessages();
  DialUpMain.SetEntry(EntryName);
  Application.ProcessMessages();
  DialUpMain.DeleteEntry();
  if (ShowSteps) SetStatusText(EntryDeletedText);
  Application.ProcessMessages();
  SetIdleState();
}

void TFrm_Main::Men_File_DisconnClick() {
  if (Busy()) return;
  HangUpAndDeleteEntry(true);
  SetStatusText(DisconnectedText);
}

// Closing is always possible; asked inside the wait of a dial or hang-up, it
// follows when that ends (TLineWork). A failure of the hang-up (on a system
// without RAS, binding it fails) is reported once and the window closes all
// the same; at the end of the Windows session nobody would answer the box.
bool TFrm_Main::FormCloseQuery() {
  if (FLineWork > 0) {
    FCloseWanted = true;
    return false;
  }
  // A name still looked up dials nothing any more.
  FLookup->Cancel();
  if (FSessionEnding) {
    try {
      HangUpAndDeleteEntry(false);
    } catch (...) {
    }
  } else {
    Application.Guard([this] { HangUpAndDeleteEntry(false); });
  }
  SetIdleState();
  return true;
}

void TFrm_Main::DialUpMainDisConnect(TDialUp*) {
  TimerMain.SetEnabled(false);
  RestoreWindow();
  SetStatusText(LineDroppedText);
  SetIdleState();
  bsSkinMessage_Main.MessageDlg(LineDroppedMessage);
}

void TFrm_Main::Men_File_ExitClick() { Close(); }

void TFrm_Main::FormClose() {
  UnregisterHotKey(Handle(), HotKeyAtom);
  GlobalDeleteAtom(HotKeyAtom);
}

void TFrm_Main::Men_Help_AboutClick() {
  FShell.ShellExecuteA(Handle(), "open", DialnestHomePage, nullptr, nullptr, SW_SHOW);
}

void TFrm_Main::Men_Help_BugClick() {
  FShell.ShellExecuteA(Handle(), "open", DialnestFeedbackPage, nullptr, nullptr, SW_SHOW);
}

void TFrm_Main::ApplyControlStates() {
  TControlStates States = ControlStatesFor(FState, Busy());
  bsSkinEdit_IP.SetEnabled(States.InputsEnabled);
  bsSkinEdit_UserName.SetEnabled(States.InputsEnabled);
  bsSkinPasswordEdit_Password.SetEnabled(States.InputsEnabled);
  Men_File_conn.SetEnabled(States.ConnectEnabled);
  bsSkinXFormButton_Conn.SetEnabled(States.ConnectEnabled);
  Men_File_Disconn.SetEnabled(States.DisconnectEnabled);
  bsSkinXFormButton_DisConn.SetEnabled(States.DisconnectEnabled);
  TimerMain.SetEnabled(States.TimerRunning);
}

void TFrm_Main::SetIdleState() {
  FState = TWindowState::Idle;
  ApplyControlStates();
}

void TFrm_Main::SetConnectedState() {
  FState = TWindowState::Connected;
  ApplyControlStates();
}

void TFrm_Main::RestoreWindow() {
  Show();
  Application.Restore();
  Application.BringToFront();
}

void TFrm_Main::AppMinimize() {
  Hide();
  FillTrayIconData(TrayIconData, Handle(), Application.Icon(), Application.Title());
  FShell.Shell_NotifyIconA(NIM_ADD, AsNotifyIconData(TrayIconData));
}

void TFrm_Main::WMTrayNotify(LPARAM LParam) {
  if (LParam != WM_LBUTTONDBLCLK) return;
  FShell.Shell_NotifyIconA(NIM_DELETE, AsNotifyIconData(TrayIconData));
  RestoreWindow();
}

LRESULT TFrm_Main::WMHotKey() {
  // The notification icon stays until it is double-clicked.
  RestoreWindow();
  return 1;
}

bool TFrm_Main::Dispatch(UINT Message, WPARAM WParam, LPARAM LParam, LRESULT& Result) {
  switch (Message) {
    case WM_TRAYNOTIFY:
      WMTrayNotify(LParam);
      Result = 0;
      return true;
    case WM_HOTKEY:
      Result = WMHotKey();
      return true;
    case WM_HOSTLOOKUP:
      HostLookupAnswered(WParam);
      Result = 0;
      return true;
    case WM_STARTREPORT:
      bsSkinMessage_Main.MessageDlg(PasswordUnreadableMessage);
      Result = 0;
      return true;
    case WM_QUERYENDSESSION:
      Result = TRUE;
      return true;
    case WM_ENDSESSION:
      // Logoff or shutdown ends the connection as closing does.
      if (WParam) {
        FSessionEnding = true;
        Close();
      }
      Result = 0;
      return true;
  }
  return false;
}
