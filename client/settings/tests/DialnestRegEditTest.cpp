/*
 * Runs the settings functions against a registry held in a fake, and checks both the text that
 * comes back and the type, bytes and access list that are left behind. The first fixture covers
 * values and failures; the second derives from it and adds the key's rights, collecting the codes
 * of the protection failure report. KeyRightsAction is also tested directly, on descriptors the
 * fake builds from lists. After every fixture test the count of open handles must be zero, so a
 * path that forgets to close the key fails even when its values are right.
 */
#include "settings/DialnestRegEdit.h"
#include "settings/KeyRights.h"

#include <gtest/gtest.h>

#include "base/testing/FakeRegistryApi.h"

namespace {

// Has no leading backslash, as the registry calls receive it: the code under test skips the first
// character of SettingsKeyPath.
const char KeyPath[] = "SOFTWARE\\Mirvok\\Dialnest";

std::vector<BYTE> Bytes(const std::string& Text) { return std::vector<BYTE>(Text.begin(), Text.end()); }

// Pairs a value name with its read and write functions, so one loop can put every setting through
// the same checks.
struct Setting {
  const char* ValueName;
  std::string (*Read)(IRegistryApi&);
  bool (*Write)(IRegistryApi&, const std::string&);
};

// UserRouteTable has no functions of its own, so two lambdas bind its name to ReadSetting and
// WriteSetting. They capture nothing, which lets them convert to the plain function pointers of
// Setting.
const Setting Settings[] = {
    {"IP", ReadIP, WriteIP},
    {"UserName", ReadUserName, WriteUserName},
    {"Password", ReadPassword, WritePassword},
    {"Flag", ReadFlag, WriteFlag},
    {"UserRouteTable", [](IRegistryApi& R) { return ReadSetting(R, "UserRouteTable"); },
     [](IRegistryApi& R, const std::string& T) { return WriteSetting(R, "UserRouteTable", T); }},
};

class DialnestRegEditTest : public ::testing::Test {
protected:
  // Runs after each test, so tests that end in a refused call need no handle check of their own. A
  // fixture that overrides this must call it.
  void TearDown() override { EXPECT_EQ(Registry.OpenHandleCount(), 0u) << "a key was left open"; }
  FakeRegistryApi Registry;
};

TEST_F(DialnestRegEditTest, FirstReadCreatesTheKeyAndEveryValueStartsEmpty) {
  ASSERT_FALSE(Registry.HasKey(HKEY_LOCAL_MACHINE, KeyPath));
  EXPECT_EQ(ReadIP(Registry), "");
  EXPECT_TRUE(Registry.HasKey(HKEY_LOCAL_MACHINE, KeyPath));
  // Flag reads "" here and not "0": its default applies when the key is out of reach or the value
  // is no text, not when the value is merely missing.
  for (const Setting& S : Settings) EXPECT_EQ(S.Read(Registry), "") << S.ValueName;
  EXPECT_EQ(Registry.ValueCount(HKEY_LOCAL_MACHINE, KeyPath), 0u);
}

TEST_F(DialnestRegEditTest, EachValueIsAStringWithItsNulCounted) {
  for (const Setting& S : Settings) {
    std::string Text = std::string("值 of ") + S.ValueName;
    ASSERT_TRUE(S.Write(Registry, Text)) << S.ValueName;
    auto Stored = Registry.GetValue(HKEY_LOCAL_MACHINE, KeyPath, S.ValueName);
    ASSERT_TRUE(Stored) << S.ValueName;
    EXPECT_EQ(Stored->Type, static_cast<DWORD>(REG_SZ));
    std::vector<BYTE> Expected = Bytes(Text);
    // The data size counts the terminating NUL, so the stored bytes are one longer than the text.
    Expected.push_back(0);
    EXPECT_EQ(Stored->Data, Expected) << S.ValueName;
    EXPECT_EQ(S.Read(Registry), Text) << S.ValueName;
  }
  EXPECT_EQ(Registry.ValueCount(HKEY_LOCAL_MACHINE, KeyPath), 5u);
}

// The longer text is written first to show that the empty one replaces it. Its size plus one gives
// a single byte of data, so the value stays present but holds no text.
TEST_F(DialnestRegEditTest, EmptyTextStoresOneNulAndReadsEmpty) {
  ASSERT_TRUE(WritePassword(Registry, "18340825BFE0A3EC"));
  ASSERT_TRUE(WritePassword(Registry, ""));
  EXPECT_EQ(Registry.GetValue(HKEY_LOCAL_MACHINE, KeyPath, "Password")->Data, std::vector<BYTE>{0});
  EXPECT_EQ(ReadPassword(Registry), "");
}

TEST_F(DialnestRegEditTest, WritingAgainReplacesAndLeavesOtherValuesAlone) {
  Registry.SetString(HKEY_LOCAL_MACHINE, KeyPath, "Other", "kept");
  ASSERT_TRUE(WriteIP(Registry, "10.0.0.1"));
  ASSERT_TRUE(WriteIP(Registry, "vpn.example"));
  EXPECT_EQ(ReadIP(Registry), "vpn.example");
  EXPECT_EQ(Registry.GetString(HKEY_LOCAL_MACHINE, KeyPath, "Other"), std::string("kept"));
  EXPECT_EQ(Registry.ValueCount(HKEY_LOCAL_MACHINE, KeyPath), 2u);
}

// The stored Flag is "1", so reading "0" proves that the default was given and not the value. When
// only the open is refused, the create has already succeeded, and the handle count shows that its
// handle was closed.
TEST_F(DialnestRegEditTest, KeyOutOfReachGivesDefaultsAndFalse) {
  const struct {
    const char* Name;
    void (*Arrange)(FakeRegistryApi&);
  } Cases[] = {
      {"create refused", [](FakeRegistryApi& R) { R.RefuseCreate(ERROR_ACCESS_DENIED); }},
      {"open refused",
       [](FakeRegistryApi& R) { R.RefuseOpenOf(HKEY_LOCAL_MACHINE, KeyPath, ERROR_ACCESS_DENIED); }},
  };
  for (const auto& C : Cases) {
    // Hides the fixture's registry, so each case starts fresh and has to check its own handles.
    FakeRegistryApi Registry;
    Registry.SetString(HKEY_LOCAL_MACHINE, KeyPath, "Flag", "1");
    Registry.SetString(HKEY_LOCAL_MACHINE, KeyPath, "IP", "10.0.0.1");
    C.Arrange(Registry);
    EXPECT_EQ(ReadFlag(Registry), "0") << C.Name;
    EXPECT_EQ(ReadIP(Registry), "") << C.Name;
    EXPECT_EQ(ReadSetting(Registry, "UserRouteTable"), "") << C.Name;
    for (const Setting& S : Settings) EXPECT_FALSE(S.Write(Registry, "x")) << C.Name;
    EXPECT_EQ(Registry.SetCount(), 0) << C.Name;
    EXPECT_EQ(Registry.OpenHandleCount(), 0u) << C.Name;
  }
}

// The refusal comes after the key was opened; the closing is checked by TearDown.
TEST_F(DialnestRegEditTest, RefusedWriteIsFalseAndClosesTheKey) {
  Registry.RefuseSet(ERROR_ACCESS_DENIED);
  EXPECT_FALSE(WriteUserName(Registry, "user"));
}

// Flag and an ordinary setting read the same data because only their defaults differ. That shows
// in the number case: ReadSetting gives "" and ReadFlag gives "0". A zero-size string is "" for
// both, since empty data is answered before the default is considered.
TEST_F(DialnestRegEditTest, StoredDataTheReadsMeet) {
  const struct {
    const char* Name;
    DWORD Type;
    std::string Data;
    std::string Read;      // by ReadSetting
    std::string ReadFlag;  // the same data under "Flag"
  } Cases[] = {
      {"missing value", REG_NONE, "", "", ""},
      {"zero-size string", REG_SZ, "", "", ""},
      {"text with its NUL", REG_SZ, std::string("1\0", 2), "1", "1"},
      {"text without a NUL is taken whole", REG_SZ, "abc", "abc", "abc"},
      {"a NUL inside ends the text", REG_SZ, std::string("ab\0cd\0", 6), "ab", "ab"},
      {"expandable text is read as it is", REG_EXPAND_SZ, std::string("%TEMP%\0", 7), "%TEMP%",
       "%TEMP%"},
      {"number: not a text, default kept", REG_DWORD, std::string("\1\0\0\0", 4), "", "0"},
      {"binary holding a text", REG_BINARY, "1", "1", "1"},
      {"first string of a multi-string", REG_MULTI_SZ, std::string("ab\0cd\0\0", 7), "ab", "ab"},
  };
  for (const auto& C : Cases) {
    FakeRegistryApi Registry;
    // REG_NONE in the table marks the case where nothing is stored.
    if (C.Type != REG_NONE) {
      Registry.SetValue(HKEY_LOCAL_MACHINE, KeyPath, "Value", C.Type, Bytes(C.Data));
      Registry.SetValue(HKEY_LOCAL_MACHINE, KeyPath, "Flag", C.Type, Bytes(C.Data));
    }
    EXPECT_EQ(ReadSetting(Registry, "Value"), C.Read) << C.Name;
    EXPECT_EQ(ReadFlag(Registry), C.ReadFlag) << C.Name;
    EXPECT_EQ(Registry.OpenHandleCount(), 0u) << C.Name;
  }
}

// Writing counts the whole string, 5 bytes and the final NUL, which makes 6. Reading stops at the
// first NUL, so such a text does not survive the round trip.
TEST_F(DialnestRegEditTest, TextWithInnerNulIsStoredWholeAndReadToTheNul) {
  std::string Text("ab\0cd", 5);
  ASSERT_TRUE(WriteSetting(Registry, "UserRouteTable", Text));
  EXPECT_EQ(Registry.GetValue(HKEY_LOCAL_MACHINE, KeyPath, "UserRouteTable")->Data,
            Bytes(std::string("ab\0cd\0", 6)));
  EXPECT_EQ(ReadSetting(Registry, "UserRouteTable"), "ab");
}

}  // namespace

// Who may open the settings key: only SYSTEM and the Administrators group,
// with nothing inherited from HKEY_LOCAL_MACHINE\SOFTWARE.
class SettingsKeyRightsTest : public DialnestRegEditTest {
protected:
  // The report is kept in a static of the settings code and outlives the test. As the lambda holds
  // this fixture's address, TearDown has to clear it before the fixture is destroyed.
  void SetUp() override { SetProtectionFailureReport([this](LONG Code) { Failures.push_back(Code); }); }
  void TearDown() override {
    SetProtectionFailureReport(nullptr);
    DialnestRegEditTest::TearDown();
  }
  // The fake's own record of the list. Without one the result has no entries, which AdminsOnly
  // does not accept.
  FakeRegistryApi::AccessList Rights() const {
    return Registry.GetAccessList(HKEY_LOCAL_MACHINE, KeyPath).value_or(FakeRegistryApi::AccessList{});
  }
  // What RegGetKeySecurity answers, read back as a list.
  FakeRegistryApi::AccessList RightsAsAsked() {
    // Asks twice, as the code under test does: the call without a buffer must answer
    // ERROR_INSUFFICIENT_BUFFER and give the size, and the second fills a buffer of that size. The
    // key is opened for reading only and closed again, or the handle check in TearDown would fail.
    HKEY Key = nullptr;
    EXPECT_EQ(Registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, KeyPath, 0, KEY_READ, &Key), ERROR_SUCCESS);
    DWORD Size = 0;
    EXPECT_EQ(Registry.RegGetKeySecurity(Key, DACL_SECURITY_INFORMATION, nullptr, &Size), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> Descriptor(Size);
    EXPECT_EQ(Registry.RegGetKeySecurity(Key, DACL_SECURITY_INFORMATION, Descriptor.data(), &Size), ERROR_SUCCESS);
    Registry.RegCloseKey(Key);
    FakeRegistryApi::AccessList List;
    EXPECT_TRUE(FakeRegistryApi::ParseDescriptor(Descriptor.data(), Descriptor.size(), List));
    return List;
  }
  // S-1-5-18 is SYSTEM and S-1-5-32-544 the Administrators group. Any further entry, another order
  // or a list that is not protected gives false.
  static bool AdminsOnly(const FakeRegistryApi::AccessList& List) {
    const std::vector<FakeRegistryApi::AccessEntry> Wanted = {{"S-1-5-18", 0, 0, KEY_ALL_ACCESS},
                                                              {"S-1-5-32-544", 0, 0, KEY_ALL_ACCESS}};
    return List.Protected && List.Entries == Wanted;
  }
  std::vector<LONG> Failures;
};

// A read is enough to protect the key, because protection follows from its creation. The later
// write finds that list, which counts as Keep, and leaves it in place.
TEST_F(SettingsKeyRightsTest, ANewKeyIsProtectedWhenTheFirstReadCreatesIt) {
  EXPECT_EQ(ReadFlag(Registry), "");
  EXPECT_TRUE(AdminsOnly(Rights()));
  EXPECT_TRUE(AdminsOnly(RightsAsAsked()));
  ASSERT_TRUE(WritePassword(Registry, "71B94AB1BEF3EC41"));
  EXPECT_TRUE(AdminsOnly(Rights()));
  EXPECT_TRUE(Failures.empty());
}

// The key exists before the first call, so it is not protected as a new one. A read never looks at
// the list of an existing key; the first write finds the inherited rights and replaces them
// without touching the values.
TEST_F(SettingsKeyRightsTest, AnOldKeyWithDefaultRightsIsProtectedAtItsFirstWriteAndKeepsItsValues) {
  Registry.SetString(HKEY_LOCAL_MACHINE, KeyPath, "IP", "10.0.0.1");
  Registry.SetString(HKEY_LOCAL_MACHINE, KeyPath, "Password", "71B94AB1BEF3EC41");
  ASSERT_FALSE(AdminsOnly(Rights()));
  // Users may read it: reading alone changes nothing.
  EXPECT_EQ(ReadIP(Registry), "10.0.0.1");
  EXPECT_EQ(Rights().Entries, FakeRegistryApi::DefaultAccessList().Entries);
  ASSERT_TRUE(WriteFlag(Registry, "1"));
  EXPECT_TRUE(AdminsOnly(RightsAsAsked()));
  EXPECT_EQ(ReadIP(Registry), "10.0.0.1");
  EXPECT_EQ(ReadPassword(Registry), "71B94AB1BEF3EC41");
  EXPECT_EQ(ReadFlag(Registry), "1");
  EXPECT_TRUE(Failures.empty());
}

// Protecting is attempted twice: when the first read creates the key, and at the write, which
// still finds the default rights. The second read opens an existing key and attempts nothing,
// hence two codes and not three.
TEST_F(SettingsKeyRightsTest, ARefusedChangeOfRightsIsReportedAndTheValueStillWritten) {
  Registry.RefuseSetSecurity(ERROR_NOT_SUPPORTED);
  EXPECT_EQ(ReadIP(Registry), "");
  ASSERT_TRUE(WriteIP(Registry, "10.0.0.1"));
  EXPECT_EQ(ReadIP(Registry), "10.0.0.1");
  EXPECT_EQ(Rights().Entries, FakeRegistryApi::DefaultAccessList().Entries);
  // The new key's creation and the write each met the refusal.
  EXPECT_EQ(Failures, (std::vector<LONG>{ERROR_NOT_SUPPORTED, ERROR_NOT_SUPPORTED}));
}

// Which lists of the key are replaced: the inherited default rights, and a
// list of the key's own only when it lets ordinary users read.
TEST(KeyRightsActionTest, ByTheListTheKeyHasNow) {
  using E = FakeRegistryApi::AccessEntry;
  const E System{"S-1-5-18", 0, 0, KEY_ALL_ACCESS};
  const E Admins{"S-1-5-32-544", 0, 0, KEY_ALL_ACCESS};
  // The bit 0x08 makes an entry apply to subkeys only, which is what KeyRightsAction tests; 0x02
  // lets subkeys inherit it.
  const BYTE InheritOnly = 0x08 | 0x02;
  struct Case {
    const char* Name;
    FakeRegistryApi::AccessList List;
    TKeyRightsAction Action;
  } Cases[] = {
      {"inherited defaults", FakeRegistryApi::DefaultAccessList(), TKeyRightsAction::Replace},
      {"our own list", {true, {System, Admins}}, TKeyRightsAction::Keep},
      {"an administrator's grant to a group",
       {true, {System, Admins, {"S-1-5-21-1004336348-1177238915-682003330-1105", 0, 0, KEY_READ}}},
       TKeyRightsAction::Keep},
      {"Users may read", {true, {System, Admins, {"S-1-5-32-545", 0, 0, KEY_READ}}}, TKeyRightsAction::ReplaceAndReport},
      {"Authenticated Users by the generic right",
       {true, {Admins, {"S-1-5-11", 0, 0, 0x80000000}}},
       TKeyRightsAction::ReplaceAndReport},
      {"Interactive may query values", {true, {{"S-1-5-4", 0, 0, KEY_QUERY_VALUE}}}, TKeyRightsAction::ReplaceAndReport},
      {"Everyone may change the list", {true, {Admins, {"S-1-1-0", 0, 0, 0x00040000}}},
       TKeyRightsAction::ReplaceAndReport},
      {"Users may only write", {true, {Admins, {"S-1-5-32-545", 0, 0, KEY_SET_VALUE}}}, TKeyRightsAction::Keep},
      {"Users may read the subkeys only", {true, {Admins, {"S-1-5-32-545", 0, InheritOnly, KEY_READ}}},
       TKeyRightsAction::Keep},
      {"Users are denied", {true, {{"S-1-5-32-545", 1, 0, KEY_READ}, Admins}}, TKeyRightsAction::Keep},
      {"an own list that also inherits", {false, {System, Admins}}, TKeyRightsAction::Replace},
      {"an empty protected list", {true, {}}, TKeyRightsAction::Keep},
  };
  // The fields of an entry are SID, type, flags and mask. The denied case has type 1, so its read
  // mask is never weighed. The list that is not protected is replaced although its entries equal
  // our own, since the parent could still add readers.
  for (const Case& C : Cases) {
    std::vector<BYTE> Descriptor = FakeRegistryApi::DescriptorOf(C.List);
    EXPECT_EQ(KeyRightsAction(Descriptor.data(), Descriptor.size()), C.Action) << C.Name;
  }

  std::vector<BYTE> NoList = FakeRegistryApi::DescriptorOf({true, {Admins}});
  // The control word starts at byte 2 with its low byte, so this clears the bit 0x0004 that says
  // an access list is present.
  NoList[2] &= ~0x04;  // no access list: everyone may do everything
  EXPECT_EQ(KeyRightsAction(NoList.data(), NoList.size()), TKeyRightsAction::ReplaceAndReport);
  // With four bytes gone, the list claims more room than the descriptor has left. It counts as
  // unreadable, which means replacing without telling the user.
  std::vector<BYTE> Cut = FakeRegistryApi::DescriptorOf({true, {Admins}});
  EXPECT_EQ(KeyRightsAction(Cut.data(), Cut.size() - 4), TKeyRightsAction::Replace);
  EXPECT_EQ(KeyRightsAction(nullptr, 0), TKeyRightsAction::Replace);
}

// Goes through three states of one key. A list that lets in just one further group survives two
// writes. A list that lets Everyone read is replaced at the next write and reported once. The
// write after that meets the client's own list and reports nothing more.
TEST_F(SettingsKeyRightsTest, AProtectedListOfTheKeysOwnIsKeptUnlessOrdinaryUsersMayRead) {
  const FakeRegistryApi::AccessEntry Admins{"S-1-5-32-544", 0, 0, KEY_ALL_ACCESS};
  // The group's SID is none of the four that count as ordinary users, so its KEY_READ does not
  // cause a replacement.
  const FakeRegistryApi::AccessList Granted{
      true, {Admins, {"S-1-5-21-1004336348-1177238915-682003330-1105", 0, 0, KEY_READ}}};
  int Removed = 0;
  SetReadersRemovedReport([&] { ++Removed; });
  Registry.SetAccessList(HKEY_LOCAL_MACHINE, KeyPath, Granted);
  ASSERT_TRUE(WriteIP(Registry, "10.0.0.1"));
  ASSERT_TRUE(WriteFlag(Registry, "1"));
  EXPECT_EQ(Rights().Entries, Granted.Entries);
  EXPECT_TRUE(Rights().Protected);
  EXPECT_EQ(Removed, 0);

  Registry.SetAccessList(HKEY_LOCAL_MACHINE, KeyPath, {true, {Admins, {"S-1-1-0", 0, 0, KEY_READ}}});
  ASSERT_TRUE(WriteIP(Registry, "10.0.0.2"));
  EXPECT_TRUE(AdminsOnly(RightsAsAsked()));
  EXPECT_EQ(Removed, 1);
  ASSERT_TRUE(WriteIP(Registry, "10.0.0.3"));
  EXPECT_EQ(Removed, 1) << "our own list is kept from then on";
  EXPECT_EQ(ReadIP(Registry), "10.0.0.3");
  EXPECT_TRUE(Failures.empty());
  // The lambda refers to the local counter Removed, and the fixture clears only the failure
  // report, so this one is cleared before the counter goes out of scope.
  SetReadersRemovedReport(nullptr);
}
