// The reader of self-relative security descriptors, over the bytes a system
// hands back, descriptors made from texts and broken ones; in the Windows
// builds also the protected descriptor as the system builds it.
#include "common/SecurityDescriptor.h"

#include "common/testing/DescriptorBytes.h"

#include <gtest/gtest.h>

namespace {

// GetFileSecurityA of C:\ProgramData in a Wine prefix: owner the prefix's
// user; SYSTEM and that user full control, everyone reading, all inherited
// by folders and files.
const BYTE kProgramDataDescriptor[] = {
    0x01, 0x00, 0x04, 0x80, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x30, 0x00, 0x00, 0x00, 0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x15, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00,
    0x02, 0x00, 0x54, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x03, 0x14, 0x00, 0xFF, 0x01, 0x1F, 0x00,
    0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x12, 0x00, 0x00, 0x00, 0x00, 0x03, 0x24, 0x00,
    0xFF, 0x01, 0x1F, 0x00, 0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x15, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00,
    0x00, 0x03, 0x14, 0x00, 0xA9, 0x00, 0x12, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
    0x00, 0x00, 0x00, 0x00,
};

// In these bytes the owner's offset is 0x14 and the list's 0x30: the 20-byte header is followed by
// a 28-byte SID, then by a list of 0x54 bytes that ends exactly at the 132nd byte.
TEST(SecurityDescriptorTest, ReadsWhatTheSystemHandsBack) {
  SecurityDescriptorInfo info;
  ASSERT_TRUE(ReadSecurityDescriptor(kProgramDataDescriptor, sizeof kProgramDataDescriptor, info));
  EXPECT_EQ("S-1-5-21-0-0-0-1000", info.owner);
  EXPECT_TRUE(info.daclPresent);
  // The control word is 0x8004, self-relative with a list present, and lacks the protected bit
  // 0x1000.
  EXPECT_FALSE(info.daclProtected);
  // Asserted rather than expected, because the loop below indexes three entries.
  ASSERT_EQ(3u, info.entries.size());
  const struct {
    const char* sid;
    DWORD mask;
  } expected[] = {{"S-1-5-18", 0x1F01FF}, {"S-1-5-21-0-0-0-1000", 0x1F01FF}, {"S-1-1-0", 0x1200A9}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(expected[i].sid, info.entries[i].sid);
    EXPECT_EQ(expected[i].mask, info.entries[i].mask);
    EXPECT_EQ(kAccessAllowedEntry, info.entries[i].type);
    EXPECT_EQ(kObjectInheritEntry | kContainerInheritEntry, info.entries[i].flags);
  }
}

TEST(SecurityDescriptorTest, SidTexts) {
  // The last SID has an authority too large for 32 bits, whose text form is hexadecimal; the
  // others stay decimal.
  const char* const sids[] = {"S-1-5-18", "S-1-5-32-544", "S-1-1-0", "S-1-5-21-1004336348-1177238915-682003330-500",
                              "S-1-0x123456789ABC-7"};
  for (const char* sid : sids) {
    const std::vector<BYTE> bytes = SidBytes(sid);
    EXPECT_EQ(sid, SidText(bytes.data(), bytes.size()));
    // One byte short, the SID no longer holds all the numbers its count byte promises, so it must
    // give no text at all rather than a shortened one.
    EXPECT_EQ("", SidText(bytes.data(), bytes.size() - 1)) << sid;
  }
  // The bytes of S-1-5-18 except for the revision, so that alone must cause the refusal.
  const BYTE revision2[] = {2, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
  EXPECT_EQ("", SidText(revision2, sizeof revision2));
}

TEST(SecurityDescriptorTest, OwnerListAndFlagsAsMade) {
  // The list is protected and yet holds an entry marked inherited: the reader must report both
  // flags as it finds them.
  const std::vector<BYTE> bytes =
      DescriptorBytes(kAdministratorsSid, {{kAccessAllowedEntry, kInheritedEntry, 0x1F01FF, kSystemSid},
                                           {kAccessDeniedEntry, 0, 0x10000, "S-1-5-32-545"}});
  SecurityDescriptorInfo info;
  ASSERT_TRUE(ReadSecurityDescriptor(bytes.data(), bytes.size(), info));
  EXPECT_EQ(kAdministratorsSid, info.owner);
  EXPECT_TRUE(info.daclProtected);
  ASSERT_EQ(2u, info.entries.size());
  EXPECT_EQ(kInheritedEntry, info.entries[0].flags);
  EXPECT_EQ(kAccessDeniedEntry, info.entries[1].type);
  EXPECT_EQ("S-1-5-32-545", info.entries[1].sid);

  // Just the 20-byte header, with both offsets 0. Since info still holds the previous result, the
  // empty owner also shows that a read clears what was there.
  const std::vector<BYTE> noList = DescriptorBytes("", {}, false);
  ASSERT_TRUE(ReadSecurityDescriptor(noList.data(), noList.size(), info));
  EXPECT_EQ("", info.owner);
  EXPECT_FALSE(info.daclPresent);
  // Present, at offset 0: the null list.
  std::vector<BYTE> nullList = noList;
  // Sets the present bit in the low byte of the control word while the list offset stays 0. It
  // must read like a missing list, since both let everyone do everything.
  nullList[2] |= 0x04;
  ASSERT_TRUE(ReadSecurityDescriptor(nullList.data(), nullList.size(), info));
  EXPECT_FALSE(info.daclPresent);
}

TEST(SecurityDescriptorTest, BrokenBytesAreNoDescriptor) {
  const std::vector<BYTE> good =
      DescriptorBytes(kSystemSid, {{kAccessAllowedEntry, 0, 0x1F01FF, kAdministratorsSid}});
  // The low byte of the list offset is enough here: a 20-byte header and the 12-byte SYSTEM SID
  // put the list at 32. Its one entry then starts at listAt + 8, with its size at listAt + 10 and
  // its SID at listAt + 16, and the whole is 64 bytes long.
  const std::size_t listAt = good[16];
  // Each case damages one place in the good bytes. 0xF0 is 240, far past the 64 bytes, and an
  // entry size of 0x60 is 96 in a list of 32.
  struct Case {
    const char* what;
    std::size_t at;  // byte changed, or the size the bytes are cut to
    int value;       // -1: cut
  } cases[] = {
      {"cut in the header", 19, -1},
      {"cut in the list", good.size() - 1, -1},
      {"revision 2", 0, 2},
      {"absolute form", 3, 0x00},
      {"owner outside", 4, 0xF0},
      {"owner inside the header", 4, 0x08},
      {"list outside", 16, 0xF0},
      {"list revision 3", listAt, 3},
      {"list longer than the bytes", listAt + 2, 0xF0},
      {"one entry more than it holds", listAt + 4, 2},
      {"entry shorter than its header", listAt + 10, 2},
      {"entry longer than the list", listAt + 10, 0x60},
      {"entry SID revision 0", listAt + 16, 0},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> bytes = good;
    // With a negative value, at is the new length and not a position.
    if (c.value < 0) {
      bytes.resize(c.at);
    } else {
      bytes[c.at] = static_cast<BYTE>(c.value);
    }
    SecurityDescriptorInfo info;
    EXPECT_FALSE(ReadSecurityDescriptor(bytes.data(), bytes.size(), info)) << c.what;
  }
}

#ifdef _WIN32
TEST(SecurityDescriptorTest, TheProtectedDescriptorAsTheSystemBuildsIt) {
  // Both forms must carry the same list; only the owner differs, and it reads as empty when none
  // was asked for.
  for (bool owned : {false, true}) {
    std::vector<BYTE> bytes;
    ASSERT_EQ(ERROR_SUCCESS,
              BuildProtectedSecurity(FILE_ALL_ACCESS, kObjectInheritEntry | kContainerInheritEntry, owned, bytes));
    SecurityDescriptorInfo info;
    ASSERT_TRUE(ReadSecurityDescriptor(bytes.data(), bytes.size(), info));
    EXPECT_EQ(owned ? kAdministratorsSid : "", info.owner);
    EXPECT_TRUE(info.daclPresent);
    EXPECT_TRUE(info.daclProtected);
    // Exactly two entries, which is what shows that nobody besides SYSTEM and the Administrators
    // group is given anything.
    ASSERT_EQ(2u, info.entries.size());
    EXPECT_EQ(kSystemSid, info.entries[0].sid);
    EXPECT_EQ(kAdministratorsSid, info.entries[1].sid);
    for (const SecurityEntry& entry : info.entries) {
      EXPECT_EQ(kAccessAllowedEntry, entry.type);
      EXPECT_EQ(kObjectInheritEntry | kContainerInheritEntry, entry.flags);
      EXPECT_EQ(static_cast<DWORD>(FILE_ALL_ACCESS), entry.mask);
    }
  }
}
#endif

}  // namespace
