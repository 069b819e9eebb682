#include "window/MainWindowLogic.h"

#include "dialup/RasTypes.h"
#include "settings/DES.h"
#include "settings/DialnestRegEdit.h"

TControlStates ControlStatesFor(TWindowState State) {
  bool Idle = State == TWindowState::Idle;
  return {Idle, Idle, !Idle, !Idle};
}

TStartFields ReadStartFields(IRegistryApi& Registry, const std::string& Key) {
  TStartFields Fields;
  Fields.IP = ReadIP(Registry);
  Fields.UserName = ReadUserName(Registry);
  if (ReadFlag(Registry) == "1") {
    Fields.RememberPassword = true;
    try {
      Fields.Password = DecryptFromHex(ReadPassword(Registry), Key);
    } catch (const Exception& Failure) {
      Fields.PasswordError = Failure.Message();
    }
  }
  Fields.UseRouteTable = ReadSetting(Registry, RouteTableSetting) == "1";
  return Fields;
}

void SaveAddressOnExit(IRegistryApi& Registry, const std::string& Text) {
  if (!Text.empty()) WriteIP(Registry, Text);
}

void SaveUserNameOnExit(IRegistryApi& Registry, const std::string& Text) {
  if (!Text.empty()) WriteUserName(Registry, Text);
}

void SavePasswordOnExit(IRegistryApi& Registry, bool Remember, const std::string& Password,
                        const std::string& Key) {
  WritePassword(Registry, Remember ? EncryptToHex(Password, Key) : std::string());
}

void SavePasswordOption(IRegistryApi& Registry, bool Checked, const std::string& Password,
                        const std::string& Key) {
  if (Checked) {
    WriteFlag(Registry, "1");
    WritePassword(Registry, EncryptToHex(Password, Key));
  } else {
    WriteFlag(Registry, "0");
    WritePassword(Registry, "");
  }
}

void SaveRouteOption(IRegistryApi& Registry, bool Checked) {
  WriteSetting(Registry, RouteTableSetting, Checked ? "1" : "0");
}

std::string ResolvingText(const std::string& Address) { return "正在进行 [" + Address + "] 域名转换"; }

std::string KeyProtectionFailedMessage(LONG Code) {
  return "设置已保存，但无法禁止其他用户读取，错误号:" + std::to_string(Code);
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
  return {"[IN]:" + std::to_string(BytesRecv / 1024) + " K", "[OUT]" + std::to_string(BytesXmit / 1024) + " K"};
}

bool IsConnectedStateText(const std::string& MessageText, TStateTextLookup Lookup) {
  return MessageText == Lookup(StatusLanguage, RASCS_Connected);
}
