/*
 * Compares, byte by byte, the records handed to RAS: the phonebook entry built for a VPN
 * connection, and the dial parameters that hold the user name and password. The expected images
 * are written at numeric offsets into zeroed buffers, so a shifted field, a wrong size or a stray
 * byte fails. The DialParams fixture first stores an entry in the fake RAS, and the dialer then
 * reads and rewrites the parameters of that entry.
 */
#include "dialup/testing/FakeRas.h"

#include "dialup/DialUp.h"
#include "dialup/VpnEntry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Writes the lowest byte first, whatever the host's order: 1768 is 0x6E8 and becomes E8 06 00 00.
void Put32(std::vector<BYTE>& b, size_t offset, DWORD v) {
  for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<BYTE>(v >> (8 * i));
}

// Copies no closing null; the zeroed buffer supplies it. The caller must keep offset plus length
// inside the buffer.
void PutText(std::vector<BYTE>& b, size_t offset, const std::string& s) {
  std::memcpy(b.data() + offset, s.data(), s.size());
}

// Takes padding and unused fields along, so a record passes only if it was cleared before it was
// filled.
std::vector<BYTE> Bytes(const void* p, size_t n) {
  const BYTE* b = static_cast<const BYTE*>(p);
  return std::vector<BYTE>(b, b + n);
}

// The entry as its byte layout gives it, built from offsets alone.
std::vector<BYTE> ExpectedEntry(const std::string& server, const std::string& device) {
  std::vector<BYTE> b(1768, 0);
  Put32(b, 0, 1768);
  Put32(b, 4, 0x3E19);
  Put32(b, 8, 86);
  Put32(b, 12, 21);
  PutText(b, 27, server);
  Put32(b, 184, 7);
  Put32(b, 188, 1);
  PutText(b, 972, "vpn");
  PutText(b, 989, device);
  return b;
}

TEST(VpnEntry, RecordBytesFollowTheLayout) {
  TRasEntry entry = BuildVpnEntry("202.96.134.133", "Microsoft Windows XP");
  EXPECT_EQ(Bytes(&entry, sizeof entry), ExpectedEntry("202.96.134.133", "RAS VPN Line 0"));
}

// The name must match exactly: a trailing space after "Microsoft Windows XP" already gives the
// other adapter, as does an empty name.
TEST(VpnEntry, DeviceFollowsTheSystemName) {
  const struct {
    const char* OSName;
    const char* Device;
  } cases[] = {
      {"Microsoft Windows XP", "RAS VPN Line 0"},
      {"Microsoft Windows 2000", "RAS VPN Line 0"},
      {"Microsoft Windows Server 2003", "RAS VPN Line 0"},
      {"Microsoft Windows 98", "Microsoft VPN Adapter"},
      {"Microsoft Windows NT", "Microsoft VPN Adapter"},
      {"", "Microsoft VPN Adapter"},
      {"Microsoft Windows XP ", "Microsoft VPN Adapter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.OSName);
    TRasEntry entry = BuildVpnEntry("10.0.0.1", c.OSName);
    EXPECT_EQ(Bytes(&entry, sizeof entry), ExpectedEntry("10.0.0.1", c.Device));
  }
}

TEST(VpnEntry, LongServerAddressIsCutToItsField) {
  std::string server(300, '9');
  TRasEntry entry = BuildVpnEntry(server, "Microsoft Windows XP");
  // Of 300 characters 128 remain, at offsets 27 to 154, and the zero at 155 still ends the text.
  EXPECT_EQ(Bytes(&entry, sizeof entry), ExpectedEntry(server.substr(0, 128), "RAS VPN Line 0"));
}

TEST(VpnEntry, CreateWritesTheEntryAndReportsOnlyRasFailure) {
  TFakeRas fake;
  TRasLibrary ras(fake.Loader());
  std::vector<std::string> shown;
  TShowMessage show = [&](const std::string& text, const std::string& caption) {
    shown.push_back(text + "|" + caption);
  };

  EXPECT_TRUE(CreateVpnEntry(ras, "Dialnest", "10.1.2.3", "Microsoft Windows 2000", show));
  // Writing the same entry again succeeds as well, and neither call shows a message.
  EXPECT_TRUE(CreateVpnEntry(ras, "Dialnest", "10.1.2.3", "Microsoft Windows 2000", show));
  ASSERT_EQ(fake.EntryRecords.count("Dialnest"), 1u);
  const TRasEntry& stored = fake.EntryRecords["Dialnest"];
  EXPECT_EQ(Bytes(&stored, sizeof stored), ExpectedEntry("10.1.2.3", "RAS VPN Line 0"));
  EXPECT_TRUE(shown.empty());

  // Makes the fake refuse the entry; only then is the message shown, once, with its caption after
  // the bar.
  fake.SetEntryPropertiesResult = 621;
  EXPECT_FALSE(CreateVpnEntry(ras, "Dialnest", "10.1.2.3", "Microsoft Windows 2000", show));
  EXPECT_EQ(shown, (std::vector<std::string>{"建立VPN适配器出错|错误提示"}));
}

class DialParams : public ::testing::Test {
 protected:
  DialParams() : Ras(Fake.Loader()), Dialer(Ras, std::unique_ptr<IDialUpUi>(new TFakeUi), Registry, 2) {
    TRasEntry entry = BuildVpnEntry("10.0.0.1", "Microsoft Windows XP");
    Fake.EntryRecords.clear();
    // Without a stored entry the fake would refuse the dialer's reads of the dial parameters.
    Ras.RasSetEntryProperties(nullptr, "Dialnest", &entry, sizeof entry, nullptr, 0);
    Dialer.SetEntry("Dialnest");
  }
  std::vector<BYTE> Stored() { return Bytes(&Fake.Entries["Dialnest"], sizeof(TRasDialParams)); }

  // The order matters: the dialer is built from the library and the registry, so it is declared
  // last and destroyed first.
  TFakeRas Fake;
  TRasLibrary Ras;
  TEmptyRegistry Registry;
  TDialUp Dialer;
};

TEST_F(DialParams, UserNameAndPasswordLandInTheirFields) {
  EXPECT_EQ(Dialer.SetEntryUserName("alice"), 0u);
  EXPECT_EQ(Dialer.SetEntryPassword("s3cret"), 0u);
  std::vector<BYTE> expected(1052, 0);
  Put32(expected, 0, 1052);
  PutText(expected, 4, "Dialnest");
  PutText(expected, 519, "alice");
  PutText(expected, 776, "s3cret");
  EXPECT_EQ(Stored(), expected);

  // Each call keeps what RAS returned for the other field.
  EXPECT_EQ(Dialer.SetEntryUserName("bob"), 0u);
  // The two nulls wipe the "ce" left from "alice". The length 5 is given because a string made
  // from the bare literal would stop at the first null.
  PutText(expected, 519, std::string("bob\0\0", 5));
  EXPECT_EQ(Stored(), expected);
}

TEST_F(DialParams, LongTextsAreCutToTheirFields) {
  EXPECT_EQ(Dialer.SetEntryUserName(std::string(400, 'u')), 0u);
  EXPECT_EQ(Dialer.SetEntryPassword(std::string(400, 'p')), 0u);
  std::vector<BYTE> expected(1052, 0);
  Put32(expected, 0, 1052);
  PutText(expected, 4, "Dialnest");
  // 256 of the 400 characters are kept, so byte 775 stays zero and ends the name just before the
  // password field at 776.
  PutText(expected, 519, std::string(256, 'u'));
  PutText(expected, 776, std::string(256, 'p'));
  EXPECT_EQ(Stored(), expected);
}

TEST_F(DialParams, MissingEntryReturnsTheRasErrorAndStoresNothing) {
  Dialer.SetEntry("Nobody");
  Fake.Calls.clear();
  EXPECT_EQ(Dialer.SetEntryUserName("alice"), static_cast<DWORD>(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY));
  EXPECT_EQ(Dialer.SetEntryPassword("x"), static_cast<DWORD>(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY));
  // Both calls stop after the failed read, so no changed parameters are written.
  EXPECT_EQ(Fake.Calls, (std::vector<std::string>{"RasGetEntryDialParamsA", "RasGetEntryDialParamsA"}));
}

TEST_F(DialParams, DeleteEntryIsSilentWhenTheEntryIsGone) {
  Dialer.DeleteEntry();
  Dialer.DeleteEntry();
  // The second call still reaches RAS with the name; the error it gets there is not raised to the
  // caller.
  EXPECT_EQ(Fake.Deleted, (std::vector<std::string>{"Dialnest", "Dialnest"}));
  EXPECT_EQ(Fake.Entries.count("Dialnest"), 0u);
}

}  // namespace
