// The main window's decisions against an in-memory registry: the two control
// states, the fields at start, and what leaving a field or clicking an option
// stores. Stored passwords are fixture ciphertexts made with another DES
// implementation under the default key.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/DialnestRegEdit.h"
#include "common/testing/FakeRegistryApi.h"
#include "window/MainWindowLogic.h"

namespace {

const std::string Key = "4829173605";
const char SecretHex[] = "71FE9F6BCA81F9D6";        // "secret"
const char ChineseHex[] = "784C636633A273BE";       // "vpn密码"

class MainWindowLogicTest : public ::testing::Test {
protected:
  const std::string Path = SettingsKeyPath + 1;
  FakeRegistryApi Registry;

  void Store(const std::string& Name, const std::string& Text) {
    Registry.SetString(HKEY_LOCAL_MACHINE, Path, Name, Text);
  }
  std::optional<std::string> Stored(const std::string& Name) const {
    return Registry.GetString(HKEY_LOCAL_MACHINE, Path, Name);
  }
};

TEST(ControlStatesTest, IdleAndConnectedAreOpposites) {
  TControlStates Idle = ControlStatesFor(TWindowState::Idle);
  EXPECT_TRUE(Idle.InputsEnabled);
  EXPECT_TRUE(Idle.ConnectEnabled);
  EXPECT_FALSE(Idle.DisconnectEnabled);
  EXPECT_FALSE(Idle.TimerRunning);
  TControlStates Connected = ControlStatesFor(TWindowState::Connected);
  EXPECT_FALSE(Connected.InputsEnabled);
  EXPECT_FALSE(Connected.ConnectEnabled);
  EXPECT_TRUE(Connected.DisconnectEnabled);
  EXPECT_TRUE(Connected.TimerRunning);
}

TEST_F(MainWindowLogicTest, FirstRunStartsEmptyAndCreatesTheKey) {
  TStartFields Fields = ReadStartFields(Registry, Key);
  EXPECT_EQ(Fields.IP, "");
  EXPECT_EQ(Fields.UserName, "");
  EXPECT_EQ(Fields.Password, "");
  EXPECT_FALSE(Fields.RememberPassword);
  EXPECT_FALSE(Fields.UseRouteTable);
  EXPECT_EQ(Fields.PasswordError, "");
  EXPECT_TRUE(Registry.HasKey(HKEY_LOCAL_MACHINE, Path));
}

TEST_F(MainWindowLogicTest, StoredSettingsFillTheFields) {
  Store("IP", "vpn.example.net");
  Store("UserName", "张三");
  Store("Flag", "1");
  Store("Password", ChineseHex);
  Store("UserRouteTable", "1");
  TStartFields Fields = ReadStartFields(Registry, Key);
  EXPECT_EQ(Fields.IP, "vpn.example.net");
  EXPECT_EQ(Fields.UserName, "张三");
  EXPECT_TRUE(Fields.RememberPassword);
  EXPECT_EQ(Fields.Password, "vpn密码");
  EXPECT_TRUE(Fields.UseRouteTable);
  EXPECT_EQ(Fields.PasswordError, "");
}

TEST_F(MainWindowLogicTest, PasswordIsReadOnlyWhenTheFlagIsOne) {
  struct Case {
    const char* Flag;
    bool Remember;
  } Cases[] = {{"1", true}, {"0", false}, {"", false}, {"yes", false}, {"1 ", false}};
  for (const Case& C : Cases) {
    Store("Flag", C.Flag);
    Store("Password", SecretHex);
    TStartFields Fields = ReadStartFields(Registry, Key);
    EXPECT_EQ(Fields.RememberPassword, C.Remember) << "Flag=" << C.Flag;
    EXPECT_EQ(Fields.Password, C.Remember ? "secret" : "") << "Flag=" << C.Flag;
  }
}

TEST_F(MainWindowLogicTest, RouteOptionOnlyForOne) {
  for (const char* Text : {"0", "", "true", "11"}) {
    Store("UserRouteTable", Text);
    EXPECT_FALSE(ReadStartFields(Registry, Key).UseRouteTable) << Text;
  }
  Store("UserRouteTable", "1");
  EXPECT_TRUE(ReadStartFields(Registry, Key).UseRouteTable);
}

TEST_F(MainWindowLogicTest, HandEditedPasswordGivesItsErrorAndAnEmptyField) {
  Store("IP", "10.0.0.1");
  Store("Flag", "1");
  Store("Password", "71FE9F6BCA81F9ZZ");
  Store("UserRouteTable", "1");
  TStartFields Fields = ReadStartFields(Registry, Key);
  EXPECT_EQ(Fields.PasswordError, "Error: not a Hex String");
  EXPECT_EQ(Fields.Password, "");
  EXPECT_TRUE(Fields.RememberPassword);
  // The rest of the start is not cut short.
  EXPECT_EQ(Fields.IP, "10.0.0.1");
  EXPECT_TRUE(Fields.UseRouteTable);
}

TEST_F(MainWindowLogicTest, LeavingAnEmptiedFieldKeepsTheStoredText) {
  Store("IP", "10.0.0.1");
  Store("UserName", "张三");
  SaveAddressOnExit(Registry, "");
  SaveUserNameOnExit(Registry, "");
  EXPECT_EQ(Stored("IP"), "10.0.0.1");
  EXPECT_EQ(Stored("UserName"), "张三");
  SaveAddressOnExit(Registry, "vpn.example.net ");
  SaveUserNameOnExit(Registry, "李四");
  EXPECT_EQ(Stored("IP"), "vpn.example.net ");
  EXPECT_EQ(Stored("UserName"), "李四");
}

TEST_F(MainWindowLogicTest, PasswordWritesFollowTheRememberBox) {
  struct Case {
    const char* Name;
    void (*Act)(IRegistryApi&, const std::string&);
    std::optional<std::string> Flag;
    std::string Password;
  } Cases[] = {
      {"exit while remembered", [](IRegistryApi& R, const std::string& K) { SavePasswordOnExit(R, true, "secret", K); },
       std::nullopt, SecretHex},
      {"exit while not remembered", [](IRegistryApi& R, const std::string& K) { SavePasswordOnExit(R, false, "secret", K); },
       std::nullopt, ""},
      {"box ticked", [](IRegistryApi& R, const std::string& K) { SavePasswordOption(R, true, "vpn密码", K); },
       "1", ChineseHex},
      {"box ticked with no password", [](IRegistryApi& R, const std::string& K) { SavePasswordOption(R, true, "", K); },
       "1", ""},
      {"box unticked", [](IRegistryApi& R, const std::string& K) { SavePasswordOption(R, false, "secret", K); },
       "0", ""},
  };
  for (const Case& C : Cases) {
    FakeRegistryApi Fresh;
    C.Act(Fresh, Key);
    EXPECT_EQ(Fresh.GetString(HKEY_LOCAL_MACHINE, Path, "Flag"), C.Flag) << C.Name;
    EXPECT_EQ(Fresh.GetString(HKEY_LOCAL_MACHINE, Path, "Password"), C.Password) << C.Name;
    EXPECT_EQ(Fresh.OpenHandleCount(), 0u) << C.Name;
  }
}

TEST_F(MainWindowLogicTest, RouteOptionStoresOneOrZero) {
  SaveRouteOption(Registry, true);
  EXPECT_EQ(Stored("UserRouteTable"), "1");
  SaveRouteOption(Registry, false);
  EXPECT_EQ(Stored("UserRouteTable"), "0");
}

TEST_F(MainWindowLogicTest, StartWithRememberedPasswordWritesTheSameMeaningBack) {
  // What the window does at start: read, then the ticked box stores again.
  Store("Flag", "1");
  Store("Password", SecretHex);
  TStartFields Fields = ReadStartFields(Registry, Key);
  SavePasswordOption(Registry, Fields.RememberPassword, Fields.Password, Key);
  EXPECT_EQ(Stored("Flag"), "1");
  EXPECT_EQ(Stored("Password"), SecretHex);
}

TEST_F(MainWindowLogicTest, UnreachableKeyStartsEmptyAndUnchecked) {
  Registry.RefuseCreate(ERROR_ACCESS_DENIED);
  TStartFields Fields = ReadStartFields(Registry, Key);
  EXPECT_FALSE(Fields.RememberPassword);
  EXPECT_FALSE(Fields.UseRouteTable);
  EXPECT_EQ(Fields.IP, "");
  // Writes fail silently.
  SavePasswordOption(Registry, true, "secret", Key);
  SaveRouteOption(Registry, true);
}

}  // namespace
