/*
 * Turns window state, registry values and dial results into plain data and texts, without touching
 * a control itself. At start, ReadStartFields collects the settings and has RestorePassword
 * decipher a remembered password. The on-exit save functions compare a field's text with the
 * caller's TFieldsStored, write a difference and then update that record, so the same record has
 * to be passed from call to call. The other functions build messages and panel texts from their
 * arguments alone.
 */
#include "window/MainWindowLogic.h"

#include "dialup/RasTypes.h"
#include "settings/DES.h"
#include "settings/DialnestRegEdit.h"

TControlStates ControlStatesFor(TWindowState State, bool Busy) {
  // The four results fill TControlStates by position. Connected and busy gives {false, false,
  // false, true}: connect and disconnect are both withheld, but the traffic timer keeps running.
  bool Idle = State == TWindowState::Idle;
  return {Idle, Idle && !Busy, !Idle && !Busy, !Idle};
}

namespace {

std::string StoredTextOf(IRegistryApi& Registry, const char* Name) {
  TStoredValue Value;
  ReadStoredValue(Registry, Name, Value);
  return StoredText(Value).value_or("");
}

bool SwitchOn(IRegistryApi& Registry, const char* Name) {
  TStoredValue Value;
  return ReadStoredValue(Registry, Name, Value) && StoredSwitchOn(Value);
}

bool IsHexDigit(char C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f'); }

// Single bytes below 0x80 but the control characters, and two-byte
// characters of code page 936 (lead 0x81-0xFE, trail 0x40-0xFE but 0x7F).
bool IsPasswordText(const std::string& Text) {
  for (size_t I = 0; I < Text.size(); ++I) {
    unsigned char C = static_cast<unsigned char>(Text[I]);
    if (C < 0x20 || C == 0x7F) return false;
    if (C < 0x80) continue;
    // A lead byte at the very end has no trail, so a text cut in the middle of a character is
    // refused. The bytes 0x41 0x81 0x40 pass as one single and one double character; 0x41 0x81
    // fails here.
    if (C == 0x80 || C == 0xFF || I + 1 == Text.size()) return false;
    unsigned char Trail = static_cast<unsigned char>(Text[++I]);
    if (Trail < 0x40 || Trail == 0x7F || Trail == 0xFF) return false;
  }
  return true;
}

const size_t HexDigitsPerBlock = 16;

}  // namespace

bool RestorePassword(const TStoredValue& Stored, const std::string& Key, std::string& Password) {
  Password.clear();
  // A missing value counts as an empty password, not as an unreadable one, and so does the blank
  // text that SavePasswordOption stores when the box is cleared.
  if (!Stored.Present) return true;
  std::optional<std::string> Text = StoredText(Stored);
  if (!Text) return false;
  size_t First = Text->find_first_not_of(" \t\r\n");
  if (First == std::string::npos) return true;
  std::string Hex = Text->substr(First, Text->find_last_not_of(" \t\r\n") - First + 1);
  // Sixteen digits are the eight bytes of one DES block. A text of 32 digits goes on; one of 20
  // leaves a remainder of 4 and is refused before deciphering.
  if (Hex.size() % HexDigitsPerBlock != 0) return false;
  for (char C : Hex)
    if (!IsHexDigit(C)) return false;
  std::string Deciphered = DecryptFromHex(Hex, Key);
  if (!IsPasswordText(Deciphered)) return false;
  Password = Deciphered;
  return true;
}

TStartFields ReadStartFields(IRegistryApi& Registry, const std::string& Key) {
  TStartFields Fields;
  Fields.IP = StoredTextOf(Registry, "IP");
  Fields.UserName = StoredTextOf(Registry, "UserName");
  if (SwitchOn(Registry, "Flag")) {
    Fields.RememberPassword = true;
    TStoredValue Stored;
    ReadStoredValue(Registry, "Password", Stored);
    // Reached only with the flag on; otherwise the password stays empty and is not reported as
    // unreadable.
    Fields.PasswordUnreadable = !RestorePassword(Stored, Key, Fields.Password);
  }
  Fields.UseRouteTable = SwitchOn(Registry, RouteTableSetting);
  return Fields;
}

void SaveAddressOnExit(IRegistryApi& Registry, const std::string& Text, TFieldsStored& Stored) {
  if (Text.empty() || Text == Stored.IP) return;
  // The record changes only after the write, so if the write raises, the next exit still sees a
  // difference and tries again.
  WriteIP(Registry, Text);
  Stored.IP = Text;
}

void SaveUserNameOnExit(IRegistryApi& Registry, const std::string& Text, TFieldsStored& Stored) {
  if (Text.empty() || Text == Stored.UserName) return;
  WriteUserName(Registry, Text);
  Stored.UserName = Text;
}

void SavePasswordOnExit(IRegistryApi& Registry, bool Remember, const std::string& Password,
                        TFieldsStored& Stored, const std::string& Key) {
  // Unlike the address and account, an emptied password counts as a change and is written.
  if (Password == Stored.Password) return;
  WritePassword(Registry, Remember ? EncryptToHex(Password, Key) : std::string());
  Stored.Password = Password;
}

void SavePasswordOption(IRegistryApi& Registry, bool Checked, const std::string& Password,
                        TFieldsStored& Stored, const std::string& Key) {
  if (Checked) {
    WriteFlag(Registry, "1");
    WritePassword(Registry, EncryptToHex(Password, Key));
  } else {
    WriteFlag(Registry, "0");
    WritePassword(Registry, "");
  }
  // Set in both cases, so leaving the password field afterwards with the same text writes nothing
  // more.
  Stored.Password = Password;
}

void SaveRouteOption(IRegistryApi& Registry, bool Checked) {
  WriteSetting(Registry, RouteTableSetting, Checked ? "1" : "0");
}

std::string ResolvingText(const std::string& Address) { return "正在进行 [" + Address + "] 域名转换"; }

std::string KeyProtectionFailedMessage(LONG Code) {
  return "设置已保存，但无法禁止其他用户读取，错误号:" + std::to_string(Code);
}

std::string RouteOutcomeMessage(const TRouteOutcome& Outcome) {
  if (Outcome.ListUnreadable) return "无法读取路由表文件 RouteTable.tab，VPN 的默认路由保持不变。";
  if (Outcome.SkippedLines > 0)
    return "RouteTable.tab 中有 " + std::to_string(Outcome.SkippedLines) + " 行不是有效的路由，已跳过。";
  return std::string();
}

std::string DialErrorMessage(int Error) {
  switch (Error) {
    case 619: return "指定的端口没有连接";
    case 678: return "指定的服务器不存在或没有打开VPN服务";
    case 691: return "用户名或密码错误";
    case 769: return "服务器地址非法或域名不存在";
  }
  return "发生错误，错误号:" + std::to_string(Error);
}

TTrafficTexts TrafficTexts(bool Read, DWORD BytesRecv, DWORD BytesXmit) {
  if (!Read) return {"[IN]:ERROR", "[OUT]ERROR"};
  // Integer division rounds down: 2047 bytes show as 1 K, 1023 as 0 K.
  return {"[IN]:" + std::to_string(BytesRecv / 1024) + " K", "[OUT]" + std::to_string(BytesXmit / 1024) + " K"};
}

bool IsConnectedStateText(const std::string& MessageText, TStateTextLookup Lookup) {
  return MessageText == Lookup(StatusLanguage, RASCS_Connected);
}
