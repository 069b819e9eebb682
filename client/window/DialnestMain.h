// The main window of the client: the address, account and password fields,
// the two options, the connect and disconnect commands, the menus and the
// status bar; hiding to the notification area and the Ctrl+Q hot key; the
// dial of a connect, the connected session with its routes and traffic, and
// the hang-up of a disconnect or close.
#pragma once

#include "window/WinSockApi.h"

#include <windows.h>

#include <memory>
#include <string>

#include "dialup/DialUp.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "forms/Menus.h"
#include "forms/SkinMessage.h"
#include "forms/Timer.h"
#include "net/GetOSVersion.h"
#include "net/IpFunctionsEx.h"
#include "base/RegistryApi.h"
#include "window/HostLookup.h"
#include "window/MainWindowLogic.h"
#include "window/ShellApi.h"
#include "window/TrayIconData.h"

// Atom of the hot key, also its identifier; 0 when adding it failed.
extern ATOM HotKeyAtom;
// The record of the notification icon, filled when the window hides.
extern TTrayIconData TrayIconData;

// What the window reaches the system through. Everything must outlive the
// window.
struct TMainWindowPlatform {
  IRegistryApi& Registry;  // the settings, and the statistics' performance data
  IShellApi& Shell;
  IWinSockApi& Sockets;
  IIpHelperApi& IpHelper;
  TRasLibrary& Ras;
  IVersionQuery& Version;
  // The program's executable file: RouteTable.tab lies beside it.
  std::string ProgramFile;
};

// The running system's, for the program.
TMainWindowPlatform SystemPlatform();

class TFrm_Main : public forms::TForm {
public:
  // Creates the window and its controls and runs FormCreate.
  explicit TFrm_Main(const TMainWindowPlatform& Platform);
  ~TFrm_Main() override;

  // Declared first: the handlers below may use it from the start.
  TDialUp DialUpMain;

  forms::TStatusBar bsSkinStatusBar;
  forms::TStatusPanel bsSkinStatusPanel_Statr;
  forms::TStatusPanel bsSkinStatusPanel_In;
  forms::TStatusPanel bsSkinStatusPanel_out;
  forms::TMenuBar bsSkinMainMenuBar;
  forms::TMenu Men_File;
  forms::TMenuItem Men_File_conn;
  forms::TMenuItem Men_File_Disconn;
  forms::TMenuItem Men_File_Exit;
  forms::TTimer TimerMain;
  forms::TMenuItem Men_File_T1;
  forms::TPanel bsSkinPanel;
  forms::TPanel bsSkinPanel_User;
  forms::TLabel bsSkinStdLabel1;
  forms::TLabel bsSkinStdLabel2;
  forms::TLabel bsSkinStdLabel3;
  forms::TEdit bsSkinEdit_IP;
  forms::TEdit bsSkinEdit_UserName;
  forms::TPasswordEdit bsSkinPasswordEdit_Password;
  forms::TMenu Men_Help;
  forms::TMenuItem Men_Help_Bug;
  forms::TMenuItem Men_Help_About;
  forms::TButton bsSkinXFormButton_Conn;
  forms::TButton bsSkinXFormButton_DisConn;
  forms::TSkinMessage bsSkinMessage_Main;
  forms::TCheckBox bSCheckRadioBox_Password;
  forms::TMenu Men_Edit;
  forms::TMenuItem Men_Edit_SetInfo;
  forms::TCheckBox bSCheckRadioBox_UserRouteTable;

  void FormCreate();
  void bsSkinEdit_IPExit();
  void bsSkinEdit_UserNameExit();
  void bsSkinPasswordEdit_PasswordExit();
  void bSCheckRadioBox_PasswordClick();
  void bSCheckRadioBox_UserRouteTableClick();
  void Men_File_connClick();
  void Men_File_DisconnClick();
  void Men_File_ExitClick();
  void Men_Help_AboutClick();
  void Men_Help_BugClick();
  void TimerMainTimer();
  void AppMinimize();
  void DialUpMainAsyncEvent(TDialUp* Sender, int State, int Error, const std::string& MessageText);
  void DialUpMainDisConnect(TDialUp* Sender);

  void SetIdleState();
  void SetConnectedState();
  // Show the window, restore the application, bring it to the front.
  void RestoreWindow();

protected:
  bool FormCloseQuery() override;
  void FormClose() override;
  bool Dispatch(UINT Message, WPARAM WParam, LPARAM LParam, LRESULT& Result) override;

private:
  friend class TLineWork;
  // A name is looked up, or a dial or hang-up runs (with the window's
  // messages inside its wait).
  bool Busy() const;
  // The dial of a connect, once the address is known.
  void DialServer();
  // The name lookup of a connect has answered.
  void HostLookupAnswered(WPARAM Number);
  // Run when dial number Dial reports the connected state.
  void ConnectedSteps(unsigned Dial);
  // Dial number Dial is still the last one and its line is up.
  bool SameLineUp(unsigned Dial);
  // Disconnect and close: hang up, wait until the line is gone, delete the
  // entry and go idle; ShowSteps: with the status texts of a disconnect.
  void HangUpAndDeleteEntry(bool ShowSteps);
  void SetStatusText(const std::string& Text);
  // The settings were written but their key could not be protected: said
  // once a run.
  void SettingsKeyNotProtected(LONG Code);
  // A list of the key's own that let ordinary users read was replaced: said
  // once a run.
  void SettingsKeyReadersRemoved();
  void WMTrayNotify(LPARAM LParam);
  LRESULT WMHotKey();
  void CreateControls();
  void ApplyControlStates();

  IRegistryApi& FRegistry;
  IShellApi& FShell;
  IWinSockApi& FSockets;
  IIpHelperApi& FIpHelper;
  TRasLibrary& FRas;
  IVersionQuery& FVersion;
  std::string FProgramFile;
  HFONT FSkinFont = nullptr;
  HFONT FLabelFont = nullptr;
  // The Windows session ends: the window closes without a box.
  bool FSessionEnding = false;
  bool FProtectionFailureShown = false;
  bool FReadersRemovedShown = false;
  TWindowState FState = TWindowState::Idle;
  // Dials and hang-ups under way (TLineWork).
  int FLineWork = 0;
  // Close was asked while a dial or hang-up ran: it follows when they end.
  bool FCloseWanted = false;
  TFieldsStored FStored;
  std::unique_ptr<THostLookup> FLookup;
};
