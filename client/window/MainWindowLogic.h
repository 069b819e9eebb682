// The decisions of the main window that need no screen: which controls each
// state enables, what the settings give the fields at start, and what the
// window stores when a field is left or an option is clicked.
#pragma once

#include <string>

#include "dialup/StatusText.h"
#include "common/WinTypes.h"
#include "base/RegistryApi.h"
#include "settings/DialnestRegEdit.h"
#include "window/RouteSession.h"

enum class TWindowState { Idle, Connected };

struct TControlStates {
  bool InputsEnabled;      // address, account and password fields
  bool ConnectEnabled;     // menu item and button
  bool DisconnectEnabled;  // menu item and button
  bool TimerRunning;       // traffic timer
};

// Busy: a name is being resolved, a dial started or a line hung up. Connect
// and disconnect are then not offered: the window's messages run inside those
// waits, and a second dial or hang-up started there would lose a line.
TControlStates ControlStatesFor(TWindowState State, bool Busy = false);

// Name of the setting behind the route option.
inline const char RouteTableSetting[] = "UserRouteTable";

// What the window shows when it opens. Reading writes nothing.
struct TStartFields {
  std::string IP;
  std::string UserName;
  std::string Password;
  bool RememberPassword = false;
  bool UseRouteTable = false;
  // The password is remembered but its stored value is no stored form of a
  // password (edited by hand, of another type, or deciphering to bytes no
  // password field holds): the field starts empty and the stored value stays
  // as it is.
  bool PasswordUnreadable = false;
};

TStartFields ReadStartFields(IRegistryApi& Registry, const std::string& Key);

// Said once, when the window has opened, for PasswordUnreadable.
inline const char PasswordUnreadableMessage[] = "保存的密码无法读取，请重新输入密码。注册表中的原值未作改动。";

// The password of a stored value: its text, blanks and line ends around it
// ignored, must be hexadecimal digits of whole cipher blocks (or empty) that
// decipher to a text a password field can hold (code page 936, no control
// characters). False, with Password empty, for anything else.
bool RestorePassword(const TStoredValue& Stored, const std::string& Key, std::string& Password);

// The texts the three fields held when they were last filled from the store
// or written to it. Leaving a field writes only a text the user changed
// since, so nothing that start or a mere change of focus met is written
// back, and a stored value the window could not read survives until the
// user types over it.
struct TFieldsStored {
  std::string IP;
  std::string UserName;
  std::string Password;
};

// The address and account fields store a changed, non-empty text only, so
// leaving an emptied field keeps what was stored.
void SaveAddressOnExit(IRegistryApi& Registry, const std::string& Text, TFieldsStored& Stored);
void SaveUserNameOnExit(IRegistryApi& Registry, const std::string& Text, TFieldsStored& Stored);
// A changed password: its enciphered form while the password is remembered,
// the empty text otherwise. Also run by connect while it is remembered.
void SavePasswordOnExit(IRegistryApi& Registry, bool Remember, const std::string& Password,
                        TFieldsStored& Stored, const std::string& Key);
// The remember-password box, clicked by the user, after taking its new
// state: the flag and the password are written whatever they were.
void SavePasswordOption(IRegistryApi& Registry, bool Checked, const std::string& Password,
                        TFieldsStored& Stored, const std::string& Key);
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
// The box shown once when the key's own list, which let ordinary users read
// the stored password, was replaced.
inline const char KeyReadersRemovedMessage[] =
    "设置的注册表项原先允许普通用户读取，现已改为只允许管理员和系统访问。";

// What a routing rewrite tells the user in one box; "" for nothing.
std::string RouteOutcomeMessage(const TRouteOutcome& Outcome);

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
