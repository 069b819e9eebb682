// The main window's decisions against an in-memory registry: the two control
// states, the fields at start, and what leaving a field or clicking an option
// stores. Stored passwords are fixture ciphertexts made with another DES
// implementation under the default key.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/DES.h"
#include "settings/DialnestRegEdit.h"
#include "base/testing/FakeRegistryApi.h"
#include "window/MainWindowLogic.h"

namespace {

// Passed to each read and write of a password below. The two ciphertexts that follow hold only for
// this key, so changing it means computing both again.
const std::string Key = "4829173605";
// Sixteen hex digits are eight bytes, one DES block; the six letters are padded to fill it.
const char SecretHex[] = "71B94AB1BEF3EC41";        // "secret"
const char ChineseHex[] = "784C636633A273BE";       // "vpn密码"

class MainWindowLogicTest : public ::testing::Test {
protected:
  // The fake registry is addressed without the first character of SettingsKeyPath.
  // FirstRunStartsEmptyAndCreatesTheKey shows that the code under test arrives at this same key.
  const std::string Path = SettingsKeyPath + 1;
  FakeRegistryApi Registry;

  // Seeds the fake directly. Such writes are left out of SetCount, so a test can store its
  // settings first and still expect a count of 0 afterwards.
  void Store(const std::string& Name, const std::string& Text) {
    Registry.SetString(HKEY_LOCAL_MACHINE, Path, Name, Text);
  }
  // A value that does not exist comes back as nullopt, which keeps it apart from a stored empty
  // string.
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
  // Being busy blocks both connecting and disconnecting in either state, while the inputs and the
  // timer go on following the state. Calm leaves the argument out and so covers the default, which
  // is not busy.
  for (TWindowState State : {TWindowState::Idle, TWindowState::Connected}) {
    TControlStates Busy = ControlStatesFor(State, true);
    TControlStates Calm = ControlStatesFor(State);
    EXPECT_FALSE(Busy.ConnectEnabled);
    EXPECT_FALSE(Busy.DisconnectEnabled);
    EXPECT_EQ(Busy.InputsEnabled, Calm.InputsEnabled);
    EXPECT_EQ(Busy.TimerRunning, Calm.TimerRunning);
  }
}

// Reading alone creates the key. Missing values give empty texts and clear boxes, and a missing
// password does not count as an unreadable one.
TEST_F(MainWindowLogicTest, FirstRunStartsEmptyAndCreatesTheKey) {
  TStartFields Fields = ReadStartFields(Registry, Key);
  EXPECT_EQ(Fields.IP, "");
  EXPECT_EQ(Fields.UserName, "");
  EXPECT_EQ(Fields.Password, "");
  EXPECT_FALSE(Fields.RememberPassword);
  EXPECT_FALSE(Fields.UseRouteTable);
  EXPECT_FALSE(Fields.PasswordUnreadable);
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
  EXPECT_FALSE(Fields.PasswordUnreadable);
}

// A value as a hand edit, an import or another program may leave it.
struct TValue {
  DWORD Type;
  std::string Data;
};
// The terminating NUL is part of the data of a REG_SZ value. It is built as a string of one
// character because appending the literal "\0" would add nothing.
TValue Sz(const std::string& Text) { return {REG_SZ, Text + std::string(1, '\0')}; }
// Copies the number's four bytes in memory order, so 0x1234 becomes 34 12 00 00.
TValue Dword(DWORD Number) { return {REG_DWORD, std::string(reinterpret_cast<const char*>(&Number), 4)}; }

// Start, then every field left without a change: what the window shows for
// each stored Flag and Password, and every stored value byte for byte as it
// was, with nothing written at all.
TEST_F(MainWindowLogicTest, StoredValuesGiveTheFieldsAndStayAsTheyWere) {
  // Marks a value that is absent from the key, unlike Sz(""), which is present and empty.
  const std::optional<TValue> None;
  const TValue Secret = Sz(SecretHex);
  // Flag, Password and Route are what the registry holds; Field, Box, Unreadable and RouteBox are
  // what start must make of them. Flag counts as set only if it comes to 1 once blanks and line
  // ends are dropped, so " 1 " sets it and "11" does not. With Flag not set the password is not
  // judged at all: "not hex" then gives an empty field and no complaint.
  struct Case {
    const char* Name;
    std::optional<TValue> Flag, Password, Route;
    const char* Field;
    bool Box, Unreadable, RouteBox;
  } Cases[] = {
      {"stored form", Sz("1"), Secret, None, "secret", true, false, false},
      {"CR LF after it", Sz("1"), Sz(std::string(SecretHex) + "\r\n"), None, "secret", true, false, false},
      {"blanks around it", Sz("1"), Sz(std::string("  ") + SecretHex + " \t"), None, "secret", true, false, false},
      {"lower-case digits", Sz("1"), Sz("71d180d387ed06f3"), None, "secret", true, false, false},
      {"Chinese password", Sz("1"), Sz(ChineseHex), None, "vpn密码", true, false, false},
      {"forgotten password", Sz("1"), Sz(""), None, "", true, false, false},
      {"no password value", Sz("1"), None, None, "", true, false, false},
      {"binary value holding the text", Sz("1"), TValue{REG_BINARY, SecretHex}, None, "secret", true, false, false},
      {"multi-string holding the text", Sz("1"), TValue{REG_MULTI_SZ, std::string(SecretHex) + std::string(2, '\0')},
       None, "secret", true, false, false},
      {"not hexadecimal", Sz("1"), Sz("not hex at all"), None, "", true, true, false},
      {"a digit that is no digit", Sz("1"), Sz("71FE9F6BCA81F9ZZ"), None, "", true, true, false},
      {"cut short", Sz("1"), Sz("71FE9F6BCA81F9"), None, "", true, true, false},
      {"one digit too many", Sz("1"), Sz(std::string(SecretHex) + "0"), None, "", true, true, false},
      {"a number", Sz("1"), Dword(0x1234), None, "", true, true, false},
      {"deciphers to a byte outside code page 936", Sz("1"), Sz(EncryptToHex("ab\x80", Key)), None, "", true, true,
       false},
      {"deciphers to a lone lead byte", Sz("1"), Sz(EncryptToHex("ab\xB0", Key)), None, "", true, true, false},
      {"deciphers to a control character", Sz("1"), Sz(EncryptToHex("a\x01z", Key)), None, "", true, true, false},
      {"Flag as the number 1", Dword(1), Secret, Dword(1), "secret", true, false, true},
      {"Flag with CR LF", Sz("1\r\n"), Secret, Sz("1\r\n"), "secret", true, false, true},
      {"Flag with blanks", Sz(" 1 "), Secret, Sz(" 1"), "secret", true, false, true},
      {"Flag as binary text", TValue{REG_BINARY, "1"}, Secret, None, "secret", true, false, false},
      {"Flag as a 64-bit number", TValue{REG_QWORD, std::string("\1\0\0\0\0\0\0\0", 8)}, Secret, None, "secret",
       true, false, false},
      {"Flag 0", Sz("0"), Secret, Sz("0"), "", false, false, false},
      {"Flag as the number 0", Dword(0), Secret, Dword(0), "", false, false, false},
      {"Flag as the number 2", Dword(2), Secret, Dword(2), "", false, false, false},
      {"Flag empty", Sz(""), Secret, Sz(""), "", false, false, false},
      {"Flag yes", Sz("yes"), Secret, Sz("true"), "", false, false, false},
      {"Flag 11", Sz("11"), Secret, Sz("11"), "", false, false, false},
      {"Flag missing, unreadable password", None, Sz("not hex"), None, "", false, false, false},
  };
  // Before is filled in this order, so one index names the same value in both lists.
  const char* const Names[] = {"IP", "UserName", "Flag", "Password", "UserRouteTable"};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A registry of its own for each case keeps the write count and the open handles from adding
    // up across cases.
    FakeRegistryApi Fresh;
    Fresh.SetString(HKEY_LOCAL_MACHINE, Path, "IP", "10.0.0.1");
    // Stored as an expandable string, so each case also shows that another text type is read and
    // is not turned into REG_SZ.
    Fresh.SetValue(HKEY_LOCAL_MACHINE, Path, "UserName", REG_EXPAND_SZ, {'u', 's', 'e', 'r', 0});
    auto Put = [&](const char* Name, const std::optional<TValue>& V) {
      if (V) Fresh.SetValue(HKEY_LOCAL_MACHINE, Path, Name, V->Type, std::vector<BYTE>(V->Data.begin(), V->Data.end()));
    };
    Put("Flag", C.Flag);
    Put("Password", C.Password);
    Put("UserRouteTable", C.Route);
    std::vector<std::optional<FakeRegistryApi::Value>> Before;
    for (const char* Name : Names) Before.push_back(Fresh.GetValue(HKEY_LOCAL_MACHINE, Path, Name));
    // Compares type and raw bytes rather than text, so a value rewritten in a tidier form would
    // show. The write count also catches a rewrite with identical bytes.
    auto Unchanged = [&](const char* When) {
      for (size_t I = 0; I < Before.size(); ++I) {
        std::optional<FakeRegistryApi::Value> Now = Fresh.GetValue(HKEY_LOCAL_MACHINE, Path, Names[I]);
        // A failed assertion leaves only this lambda, not the test. Past it, Before[I] holds a
        // value whenever Now does, which the comparisons below need.
        ASSERT_EQ(Now.has_value(), Before[I].has_value()) << Names[I] << " " << When;
        if (Now) {
          EXPECT_EQ(Now->Type, Before[I]->Type) << Names[I] << " " << When;
          EXPECT_EQ(Now->Data, Before[I]->Data) << Names[I] << " " << When;
        }
      }
      EXPECT_EQ(Fresh.SetCount(), 0) << When;
    };

    TStartFields Fields = ReadStartFields(Fresh, Key);
    EXPECT_EQ(Fields.Password, C.Field);
    EXPECT_EQ(Fields.RememberPassword, C.Box);
    EXPECT_EQ(Fields.PasswordUnreadable, C.Unreadable);
    EXPECT_EQ(Fields.UseRouteTable, C.RouteBox);
    EXPECT_EQ(Fields.IP, "10.0.0.1");
    EXPECT_EQ(Fields.UserName, "user");
    Unchanged("after start");

    // The window's fields as start filled them, each left unchanged, and a
    // connect.
    TFieldsStored Stored{Fields.IP, Fields.UserName, Fields.Password};
    // Stored carries the texts last known to be saved, and a field equal to its entry is not
    // written. An unreadable password gives an empty field and an empty entry, so the two match
    // and the damaged value survives.
    SaveAddressOnExit(Fresh, Fields.IP, Stored);
    SaveUserNameOnExit(Fresh, Fields.UserName, Stored);
    SavePasswordOnExit(Fresh, Fields.RememberPassword, Fields.Password, Stored, Key);
    // A connect saves the password once more, but only with the box ticked; the text is still
    // unchanged, so this must not write either.
    if (Fields.RememberPassword) SavePasswordOnExit(Fresh, true, Fields.Password, Stored, Key);
    Unchanged("after the fields were left");
    EXPECT_EQ(Fresh.OpenHandleCount(), 0u);
  }
}

// An unreadable stored password is replaced only by what the user does: a
// new password typed, or the box clicked.
TEST_F(MainWindowLogicTest, TheStoredPasswordChangesOnlyWhenTheUserChangesThePasswordOrTheBox) {
  Store("Flag", "1");
  Store("Password", "not hex");
  TStartFields Fields = ReadStartFields(Registry, Key);
  ASSERT_TRUE(Fields.PasswordUnreadable);
  TFieldsStored Saved{Fields.IP, Fields.UserName, Fields.Password};
  // The field is empty, as start left it, so nothing counts as changed even though the registry
  // holds other text.
  SavePasswordOnExit(Registry, true, "", Saved, Key);
  EXPECT_EQ(Stored("Password"), "not hex");
  SavePasswordOnExit(Registry, true, "secret", Saved, Key);
  EXPECT_EQ(Stored("Password"), SecretHex);
  // A write also updates Saved, which makes the next exit with the same text a no-op.
  EXPECT_EQ(Saved.Password, "secret");
  // Changes the registry without touching Saved, to show that the field is compared with Saved and
  // not with the registry.
  Store("Password", "edited again");
  SavePasswordOnExit(Registry, true, "secret", Saved, Key);
  EXPECT_EQ(Stored("Password"), "edited again") << "unchanged since it was written";

  // Unticking the box forgets it, whatever the field holds.
  SavePasswordOption(Registry, false, "secret", Saved, Key);
  EXPECT_EQ(Stored("Flag"), "0");
  // The value is emptied, not deleted; a deleted one would read as nullopt and fail here.
  EXPECT_EQ(Stored("Password"), "");
}

TEST_F(MainWindowLogicTest, LeavingAnEmptiedOrUnchangedFieldKeepsTheStoredText) {
  Store("IP", "10.0.0.1");
  Store("UserName", "张三");
  TFieldsStored Saved{"10.0.0.1", "张三", ""};
  // An empty address differs from Saved and is still not written, unlike an empty password, which
  // is a legitimate thing to store.
  SaveAddressOnExit(Registry, "", Saved);
  SaveUserNameOnExit(Registry, "", Saved);
  SaveAddressOnExit(Registry, "10.0.0.1", Saved);
  EXPECT_EQ(Registry.SetCount(), 0);
  // The trailing blank must survive: the address is stored as typed, without trimming.
  SaveAddressOnExit(Registry, "vpn.example.net ", Saved);
  SaveUserNameOnExit(Registry, "李四", Saved);
  EXPECT_EQ(Stored("IP"), "vpn.example.net ");
  EXPECT_EQ(Stored("UserName"), "李四");
  EXPECT_EQ(Saved.IP, "vpn.example.net ");
  // One write for each of the two changed fields, and none from the three calls before them.
  EXPECT_EQ(Registry.SetCount(), 2);
}

TEST_F(MainWindowLogicTest, PasswordWritesFollowTheRememberBox) {
  using TAct = void (*)(IRegistryApi&, TFieldsStored&, const std::string&);
  struct Case {
    const char* Name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // registry, the saved texts and the key as arguments.
    TAct Act;
    // Leaving the password field must not create Flag, hence nullopt in the two exit cases; only
    // clicking the box writes it.
    std::optional<std::string> Flag;
    std::string Password;
  } Cases[] = {
      {"exit while remembered",
       [](IRegistryApi& R, TFieldsStored& S, const std::string& K) { SavePasswordOnExit(R, true, "secret", S, K); },
       std::nullopt, SecretHex},
      {"exit while not remembered",
       [](IRegistryApi& R, TFieldsStored& S, const std::string& K) { SavePasswordOnExit(R, false, "secret", S, K); },
       std::nullopt, ""},
      {"box ticked",
       [](IRegistryApi& R, TFieldsStored& S, const std::string& K) { SavePasswordOption(R, true, "vpn密码", S, K); },
       "1", ChineseHex},
      {"box ticked with no password",
       [](IRegistryApi& R, TFieldsStored& S, const std::string& K) { SavePasswordOption(R, true, "", S, K); }, "1",
       ""},
      {"box unticked",
       [](IRegistryApi& R, TFieldsStored& S, const std::string& K) { SavePasswordOption(R, false, "secret", S, K); },
       "0", ""},
  };
  for (const Case& C : Cases) {
    FakeRegistryApi Fresh;
    // Starts with empty texts, so "secret" counts as a change even in the case that ends up
    // storing an empty password.
    TFieldsStored Saved;
    C.Act(Fresh, Saved, Key);
    EXPECT_EQ(Fresh.GetString(HKEY_LOCAL_MACHINE, Path, "Flag"), C.Flag) << C.Name;
    // An expected "" asks for a value that exists and is empty, since a missing one would compare
    // unequal.
    EXPECT_EQ(Fresh.GetString(HKEY_LOCAL_MACHINE, Path, "Password"), C.Password) << C.Name;
    EXPECT_EQ(Fresh.OpenHandleCount(), 0u) << C.Name;
  }
}

TEST(RouteOutcomeMessageTest, OneBoxForAnUnreadableListOrSkippedLines) {
  // A default outcome, with the list readable and no line skipped, gives no text.
  EXPECT_EQ(RouteOutcomeMessage({}), "");
  EXPECT_EQ(RouteOutcomeMessage({true, 0}), "无法读取路由表文件 RouteTable.tab，VPN 的默认路由保持不变。");
  EXPECT_EQ(RouteOutcomeMessage({false, 3}), "RouteTable.tab 中有 3 行不是有效的路由，已跳过。");
}

TEST_F(MainWindowLogicTest, RouteOptionStoresOneOrZero) {
  SaveRouteOption(Registry, true);
  // The option is written as text, although start also accepts the number 1 for it.
  EXPECT_EQ(Stored("UserRouteTable"), "1");
  SaveRouteOption(Registry, false);
  EXPECT_EQ(Stored("UserRouteTable"), "0");
}

TEST_F(MainWindowLogicTest, UnreachableKeyStartsEmptyAndUnchecked) {
  // With the key out of reach, start must fall back to the same empty fields as a first run
  // instead of failing.
  Registry.RefuseCreate(ERROR_ACCESS_DENIED);
  TStartFields Fields = ReadStartFields(Registry, Key);
  EXPECT_FALSE(Fields.RememberPassword);
  EXPECT_FALSE(Fields.UseRouteTable);
  EXPECT_EQ(Fields.IP, "");
  // Writes fail silently.
  TFieldsStored Stored;
  // Nothing is checked after these calls; the test passes as long as neither of them throws.
  SavePasswordOption(Registry, true, "secret", Stored, Key);
  SaveRouteOption(Registry, true);
}

}  // namespace
