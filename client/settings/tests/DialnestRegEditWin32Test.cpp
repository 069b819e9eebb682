// The settings store against the system's own registry.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/testing/KeyAccessList.h"
#include "settings/DialnestRegEdit.h"

namespace {

const char KeyPath[] = "SOFTWARE\\Mirvok\\Dialnest";

class DialnestRegEditWin32Test : public ::testing::Test {
protected:
  // Clears what an aborted earlier run may have left, so a test can count on starting without the
  // key.
  void SetUp() override { RemoveKey(); }
  void TearDown() override { RemoveKey(); }
  // The result is ignored because the key is often absent here. RegDeleteKeyA refuses a key that
  // has subkeys, and changing this hive normally takes administrator rights.
  static void RemoveKey() { ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, KeyPath); }

  static bool KeyExists() {
    HKEY Key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, KeyPath, 0, KEY_READ, &Key) != ERROR_SUCCESS)
      return false;
    ::RegCloseKey(Key);
    return true;
  }

  // Type and raw bytes of a value, read straight from the registry.
  static bool RawValue(const char* Name, DWORD& Type, std::string& Data) {
    HKEY Key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, KeyPath, 0, KEY_READ, &Key) != ERROR_SUCCESS)
      return false;
    char Buffer[256];
    // Goes in as the buffer's capacity and comes back as the number of bytes stored, including a
    // stored NUL. A value over 256 bytes makes the query fail, so the helper returns false.
    DWORD Size = sizeof(Buffer);
    LONG Answer = ::RegQueryValueExA(Key, Name, nullptr, &Type,
                                     reinterpret_cast<BYTE*>(Buffer), &Size);
    ::RegCloseKey(Key);
    if (Answer != ERROR_SUCCESS) return false;
    Data.assign(Buffer, Size);
    return true;
  }

  IRegistryApi& Registry = SystemRegistry();
};

TEST_F(DialnestRegEditWin32Test, FirstReadCreatesTheKey) {
  ASSERT_FALSE(KeyExists());
  // The key is absent here, yet the read gives an empty string instead of failing and leaves the
  // key behind.
  EXPECT_EQ(ReadFlag(Registry), "");
  EXPECT_TRUE(KeyExists());
  EXPECT_EQ(ReadIP(Registry), "");
}

TEST_F(DialnestRegEditWin32Test, ValuesAreStringsWithTheirNulCounted) {
  ASSERT_TRUE(WriteIP(Registry, "10.0.0.1"));
  ASSERT_TRUE(WriteUserName(Registry, "用户"));
  ASSERT_TRUE(WritePassword(Registry, ""));
  ASSERT_TRUE(WriteFlag(Registry, "1"));
  ASSERT_TRUE(WriteSetting(Registry, "UserRouteTable", "0"));

  EXPECT_EQ(ReadIP(Registry), "10.0.0.1");
  EXPECT_EQ(ReadUserName(Registry), "用户");
  EXPECT_EQ(ReadPassword(Registry), "");
  EXPECT_EQ(ReadFlag(Registry), "1");
  EXPECT_EQ(ReadSetting(Registry, "UserRouteTable"), "0");

  DWORD Type = 0;
  std::string Data;
  ASSERT_TRUE(RawValue("UserName", Type, Data));
  EXPECT_EQ(Type, static_cast<DWORD>(REG_SZ));
  // Two characters of two bytes each plus the NUL make five bytes. The explicit length is needed
  // because a string built from the pointer alone would stop before the NUL.
  EXPECT_EQ(Data, std::string("\xD3\xC3\xBB\xA7", 5));
  ASSERT_TRUE(RawValue("Password", Type, Data));
  // An empty password is still stored as a value of one byte, the NUL, not as a missing or
  // zero-length one.
  EXPECT_EQ(Data, std::string(1, '\0'));
}

TEST_F(DialnestRegEditWin32Test, TheKeyLetsOnlySystemAndAdministratorsIn) {
  // An older key, with the rights it inherits.
  HKEY Key;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, KeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &Key, nullptr),
            ERROR_SUCCESS);
  ::RegSetValueExA(Key, "IP", 0, REG_SZ, reinterpret_cast<const BYTE*>("10.0.0.1"), 9);
  ::RegCloseKey(Key);
  // One write to an existing key is enough to replace its inherited rights, which the checks below
  // read back.
  ASSERT_TRUE(WriteFlag(Registry, "1"));
  TKeyAccessList List;
  ASSERT_EQ(ReadKeyAccessList(HKEY_LOCAL_MACHINE, KeyPath, List), ERROR_SUCCESS);
  EXPECT_TRUE(List.Protected);
  ASSERT_EQ(List.Entries.size(), 2u);
  // The well-known SID of the local system account; the next is that of the built-in
  // Administrators group. The order is checked too.
  EXPECT_EQ(List.Entries[0].Sid, "S-1-5-18");
  EXPECT_EQ(List.Entries[1].Sid, "S-1-5-32-544");
  for (const TKeyAccessEntry& Entry : List.Entries) {
    EXPECT_TRUE(Entry.Allowed);
    EXPECT_EQ(Entry.Flags, 0);
    EXPECT_EQ(Entry.Mask, static_cast<DWORD>(KEY_ALL_ACCESS));
  }
  // Written before the rights changed, so this shows that the key was kept and not recreated
  // empty.
  EXPECT_EQ(ReadIP(Registry), "10.0.0.1");
  EXPECT_EQ(ReadFlag(Registry), "1");
}

TEST_F(DialnestRegEditWin32Test, MissingAndNonTextValues) {
  // Creates the key, since RegOpenKeyExA below opens only an existing one.
  ASSERT_TRUE(WriteIP(Registry, "x"));
  HKEY Key;
  ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, KeyPath, 0, KEY_SET_VALUE, &Key), ERROR_SUCCESS);
  DWORD Number = 1;
  ::RegSetValueExA(Key, "Flag", 0, REG_DWORD, reinterpret_cast<BYTE*>(&Number), sizeof(Number));
  ::RegCloseKey(Key);
  // A value that is not text reads as "0" even though the number stored is 1, while a missing
  // value reads as "".
  EXPECT_EQ(ReadFlag(Registry), "0");
  EXPECT_EQ(ReadSetting(Registry, "Nothing"), "");
}

}  // namespace
