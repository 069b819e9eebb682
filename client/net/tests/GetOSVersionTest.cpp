/*
 * Checks how a version record becomes the system name, edition and service pack texts. Each test
 * loads a fake version query with a record and runs it through ReadOSVersion or FetchVersionInfo,
 * with a fake registry standing in for the hotfix lookup. Tables cover the mapping rules, and the
 * later tests cover the fallback from the extended to the basic record, a query without any answer
 * and a text without terminator.
 */
#include "net/GetOSVersion.h"

#include <gtest/gtest.h>

#include "base/testing/FakeRegistryApi.h"
#include "common/testing/FakeVersionQuery.h"

namespace {

const char HotfixKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009";

// On platform 1 the letter counts only after a leading blank: " B" gives OSR2 while "B" stays
// plain Windows 95. On platform 2 the versions outside 5.0 to 5.2 share the name Windows NT, and
// an unlisted pair such as 1 with 4.3 gives an empty name.
TEST(ReadOSVersionTest, NameTable) {
  const struct {
    DWORD Platform, Major, Minor;
    const char* CSD;
    const char* Name;
  } Cases[] = {
      {0, 3, 10, "", "Microsoft Win32s"},
      {1, 4, 0, "", "Microsoft Windows 95"},
      {1, 4, 0, " B", "Microsoft Windows 95 OSR2"},
      {1, 4, 0, " C", "Microsoft Windows 95 OSR2"},
      {1, 4, 0, "B", "Microsoft Windows 95"},
      {1, 4, 10, "", "Microsoft Windows 98"},
      {1, 4, 10, " A ", "Microsoft Windows 98 SE"},
      {1, 4, 90, " ", "Microsoft Windows Millennium Edition"},
      {1, 4, 3, "", ""},
      {2, 5, 2, "", "Microsoft Windows Server 2003"},
      {2, 5, 1, "", "Microsoft Windows XP"},
      {2, 5, 0, "", "Microsoft Windows 2000"},
      {2, 4, 0, "", "Microsoft Windows NT"},
      {2, 6, 1, "", "Microsoft Windows NT"},
      {2, 10, 0, "", "Microsoft Windows NT"},
      {3, 5, 1, "", ""},
  };
  FakeRegistryApi Registry;
  for (const auto& C : Cases) {
    CFakeVersionQuery Version = CFakeVersionQuery::Make(C.Platform, C.Major, C.Minor, 1, C.CSD);
    TOSVersion Result = ReadOSVersion(Version, Registry);
    std::string Case = std::to_string(C.Platform) + " " + std::to_string(C.Major) + "." +
                       std::to_string(C.Minor) + " '" + C.CSD + "'";
    EXPECT_EQ(Result.OSName, C.Name) << Case;
    // Platform 2 is left out because its service pack text holds at least the build number.
    if (C.Platform != 2) {
      EXPECT_EQ(Result.Edition, "") << Case;
      EXPECT_EQ(Result.ServicePack, "") << Case;
    }
  }
}

// The suite value is read as bits with an order of precedence. For 5.2 servers 0x0082 holds both
// 0x0080 and 0x0002 and gives Datacenter, and 0x0402 gives Enterprise although 0x0400 is set. Web
// Edition needs 0x0400 alone, since 0x0410 falls back to Standard. Bit 0x0200 means Home Edition
// on 5.1 but changes nothing on 4.0.
TEST(ReadOSVersionTest, EditionTable) {
  const struct {
    BYTE Product;
    DWORD Major, Minor;
    WORD Suite;
    const char* Edition;
  } Cases[] = {
      {1, 4, 0, 0x0200, "Workstation 4.0"},
      {1, 5, 1, 0x0200, "Home Edition"},
      {1, 5, 1, 0x0300, "Home Edition"},
      {1, 5, 1, 0x0000, "Professional"},
      {1, 5, 0, 0x0100, "Professional"},
      {3, 5, 2, 0x0082, "Datacenter Edition"},
      {3, 5, 2, 0x0002, "Enterprise Edition"},
      {3, 5, 2, 0x0402, "Enterprise Edition"},
      {3, 5, 2, 0x0400, "Web Edition"},
      {3, 5, 2, 0x0410, "Standard Edition"},
      {3, 5, 2, 0x0000, "Standard Edition"},
      {3, 5, 0, 0x0080, "Datacenter Server"},
      {3, 5, 0, 0x0002, "Advanced Server"},
      {3, 5, 0, 0x0400, "Server"},
      {3, 4, 0, 0x0000, "Server 4.0"},
      {3, 6, 1, 0x0002, "Server 6.1, Enterprise Edition"},
      {3, 5, 1, 0x0000, "Server 5.1"},
      {2, 5, 2, 0x0002, ""},
      {0, 5, 1, 0x0000, ""},
  };
  FakeRegistryApi Registry;
  for (const auto& C : Cases) {
    CFakeVersionQuery Version = CFakeVersionQuery::Make(2, C.Major, C.Minor, 1, "", C.Product, C.Suite);
    EXPECT_EQ(ReadOSVersion(Version, Registry).Edition, C.Edition)
        << int(C.Product) << " " << C.Major << "." << C.Minor << " suite " << std::hex << C.Suite;
  }
}

TEST(ReadOSVersionTest, ServicePackAndBuild) {
  FakeRegistryApi Registry;
  // Only the low 16 bits of the build number are shown: 0x0A280A28 & 0xFFFF = 0x0A28 = 2600.
  CFakeVersionQuery Xp = CFakeVersionQuery::Make(2, 5, 1, 0x0A280A28, "Service Pack 3");
  EXPECT_EQ(ReadOSVersion(Xp, Registry).ServicePack, "Service Pack 3(Build 2600)");
  CFakeVersionQuery NoPack = CFakeVersionQuery::Make(2, 5, 0, 2195, "");
  EXPECT_EQ(ReadOSVersion(NoPack, Registry).ServicePack, "(Build 2195)");
}

// The "6a" text needs all three conditions at once: major version 4, the pack text "Service Pack
// 6" in any case, and the hotfix key. The rows after the first two break one condition each.
TEST(ReadOSVersionTest, NT4ServicePack6aNeedsTheHotfixKey) {
  const struct {
    const char* Name;
    DWORD Major;
    const char* CSD;
    bool KeyPresent;
    const char* ServicePack;
  } Cases[] = {
      {"key present", 4, "Service Pack 6", true, "Service Pack 6a(Build 1381)"},
      {"case ignored", 4, "SERVICE PACK 6", true, "Service Pack 6a(Build 1381)"},
      {"key missing", 4, "Service Pack 6", false, "Service Pack 6(Build 1381)"},
      {"other pack", 4, "Service Pack 5", true, "Service Pack 5(Build 1381)"},
      {"not NT 4.0", 5, "Service Pack 6", true, "Service Pack 6(Build 1381)"},
  };
  for (const auto& C : Cases) {
    // A fresh registry per case keeps a key added for one row from reaching the next.
    FakeRegistryApi Registry;
    if (C.KeyPresent) Registry.AddKey(HKEY_LOCAL_MACHINE, HotfixKey);
    CFakeVersionQuery Version = CFakeVersionQuery::Make(2, C.Major, 0, 1381, C.CSD);
    EXPECT_EQ(ReadOSVersion(Version, Registry).ServicePack, C.ServicePack) << C.Name;
    // A key opened for the lookup must be closed again, whichever way the case goes.
    EXPECT_EQ(Registry.OpenHandleCount(), 0u) << C.Name;
  }
}

TEST(FetchVersionInfoTest, FallsBackToTheBasicRecord) {
  FakeRegistryApi Registry;
  CFakeVersionQuery Version = CFakeVersionQuery::Make(2, 5, 1, 2600, "Service Pack 1", 1, 0x0200);
  Version.answersExtended = false;
  VersionRecord Info;
  ASSERT_TRUE(FetchVersionInfo(Version, Info));
  EXPECT_EQ(Info.dwOSVersionInfoSize, kBasicVersionRecordSize);
  // One refused extended query plus one basic query. This is checked before ReadOSVersion, which
  // queries the same object again.
  EXPECT_EQ(Version.calls, 2);
  TOSVersion Result = ReadOSVersion(Version, Registry);
  EXPECT_EQ(Result.OSName, "Microsoft Windows XP");
  // The basic record has no product type or suite mask, so the edition stays empty although the
  // fake was given values for Home Edition.
  EXPECT_EQ(Result.Edition, "");
  EXPECT_EQ(Result.ServicePack, "Service Pack 1(Build 2600)");
}

TEST(FetchVersionInfoTest, NoAnswerGivesEmptyTexts) {
  FakeRegistryApi Registry;
  CFakeVersionQuery Version = CFakeVersionQuery::Make(2, 5, 1, 2600, "Service Pack 1");
  Version.answersExtended = Version.answersBasic = false;
  VersionRecord Info;
  EXPECT_FALSE(FetchVersionInfo(Version, Info));
  // After a failed fetch the size field is 0, which tells an unanswered record from the basic and
  // extended ones.
  EXPECT_EQ(Info.dwOSVersionInfoSize, 0u);
  TOSVersion Result = ReadOSVersion(Version, Registry);
  EXPECT_EQ(Result.OSName, "");
  EXPECT_EQ(Result.Edition, "");
  EXPECT_EQ(Result.ServicePack, "");
}

TEST(FetchVersionInfoTest, UnterminatedServicePackTextStaysInsideItsField) {
  FakeRegistryApi Registry;
  CFakeVersionQuery Version = CFakeVersionQuery::Make(2, 5, 1, 2600, "");
  // Fills the field to its last byte, so no terminator is left. Reading must stop after 128
  // characters by the field's size and not run on into the fields behind it.
  std::memset(Version.Info.szCSDVersion, 'S', sizeof(Version.Info.szCSDVersion));
  EXPECT_EQ(ReadOSVersion(Version, Registry).ServicePack, std::string(128, 'S') + "(Build 2600)");
}

}  // namespace
