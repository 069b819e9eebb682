// The decisions of the main window that need no screen: which controls each
// state enables, what the settings give the fields at start, and what the
// window stores when a field is left or an option is clicked.
#pragma once

#include <string>

#include "dialup/StatusText.h"
#include "common/WinTypes.h"
#include "common/RegistryApi.h"

enum class TWindowState { Idle, Connected };

struct TControlStates {
  bool InputsEnabled;      // address, account and password fields
  bool ConnectEnabled;     // menu item and button
  bool DisconnectEnabled;  // menu item and button
  bool TimerRunning;       // traffic timer
};

TControlStates ControlStatesFor(TWindowState State);

// Name of the setting behind the route option.
inline const char RouteTableSetting[] = "UserRouteTable";

// What the window shows when it opens.
struct TStartFields {
  std::string IP;
  std::string UserName;
  std::string Password;
  bool RememberPassword = false;
  bool UseRouteTable = false;
  // The stored password could not be deciphered (edited by hand): its error
  // text; the password field then starts empty.
  std::string PasswordError;
};

TStartFields ReadStartFields(IRegistryApi& Registry, const std::string& Key);

// The address and account fields store a non-empty text only, so leaving an
// emptied field keeps what was stored.
void SaveAddressOnExit(IRegistryApi& Registry, const std::string& Text);
void SaveUserNameOnExit(IRegistryApi& Registry, const std::string& Text);
// Leaving the password field stores its enciphered form while the password
// is remembered, and the empty text otherwise.
void SavePasswordOnExit(IRegistryApi& Registry, bool Remember, const std::string& Password,
                        const std::string& Key);
// The remember-password box, after taking its new state.
void SavePasswordOption(IRegistryApi& Registry, bool Checked, const std::string& Password,
                        const std::string& Key);
// The route box, after taking its new state.
void SaveRouteOption(IRegistryApi& Registry, bool Checked);

// Texts of the status bar during a connect and a disconnect.
inline const char ResolvedText[] = "域名解析完成";
inline const char NoSuchNameText[] = "无此域名-您是否输错了";
inline const char ResolveFailedText[] = "解析域名发生错误";
inline const char HungUpText[] = "断开网络";
inline const char EntryDeletedText[] = "删除连接";
inline const char DisconnectedText[] = "断开完成";
inline const char LineDroppedText[] = "已经断线";

// The language the window asks of the dial-up component's status texts.
inline constexpr TLanguage StatusLanguage = TLanguage::ChineseGB;
// Whether a status text of the dial-up component is the one of the connected
// state: the window runs its connected steps on it. It is compared with the
// component's own table, so that a new text there cannot stop the steps;
// Lookup is that table, a parameter only for the tests.
using TStateTextLookup = const char* (*)(TLanguage, DWORD);
bool IsConnectedStateText(const std::string& MessageText, TStateTextLookup Lookup = StateText);

// The box shown when the line drops.
inline const char LineDroppedMessage[] = "连接已经断线";

// The box shown once when the settings key could not be protected.
std::string KeyProtectionFailedMessage(LONG Code);

// "正在进行 [" + the address + "] 域名转换".
std::string ResolvingText(const std::string& Address);

// The message box text for a RAS error of a dial (Error not 0).
std::string DialErrorMessage(int Error);

// The two traffic panels: kilobytes received and sent, rounded down, or the
// ERROR texts when the statistics could not be read.
struct TTrafficTexts {
  std::string In;
  std::string Out;
};
TTrafficTexts TrafficTexts(bool Read, DWORD BytesRecv, DWORD BytesXmit);
