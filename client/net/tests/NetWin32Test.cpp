// The network and version helpers against the system's own IP Helper,
// version query and registry.
#include <windows.h>

#include <gtest/gtest.h>

#include "net/GetOSVersion.h"
#include "net/IPFunctions.h"
#include "net/IpFunctionsEx.h"

namespace {

// Reads the machine's actual adapters, so it checks only what holds on any machine: the links stay
// inside the block and each adapter has a name.
TEST(NetWin32Test, ReadsTheRealAdapterList) {
  // Declared outside the try so that the list can still be read after it.
  TIpHlpBlock Block;
  try {
    Block = ReadAdaptersInfo(SystemIpHelper());
  } catch (const EIpHlpError& E) {
    // A machine without adapters answers with the no-data message.
    EXPECT_STREQ(E.what(),
                 "Function GetAdaptersInfo. No adapter information exists for the local computer.");
    return;
  }
  ASSERT_FALSE(Block.Empty());
  int Count = 0;
  for (const TIpAdapterInfo* A = Block.Adapters(); A; A = A->Next) {
    // A link leading past the end of the block stops the test before the node is read.
    ASSERT_LT(reinterpret_cast<const BYTE*>(A), Block.Data() + Block.Size());
    EXPECT_NE(A->AdapterName[0], '\0');
    ++Count;
  }
  EXPECT_GT(Count, 0);
}

TEST(NetWin32Test, ReadsTheRealRoutingTable) {
  TIpHlpBlock Block = ReadIpForwardTable(SystemIpHelper(), true);
  ASSERT_FALSE(Block.Empty());
  const TMibIpForwardTable* Table = Block.ForwardTable();
  // The block may be larger than the table needs, but the count must not promise rows beyond its
  // end.
  ASSERT_LE(4 + Table->dwNumEntries * sizeof(TMibIpForwardRow), Block.Size());

  // Every adapter with a gateway has a default route through it, whose next
  // hop reads back in the form IpTextToDWord gives the gateway's text.
  TIpHlpBlock Adapters = ReadAdaptersInfo(SystemIpHelper());
  for (const TIpAdapterInfo* A = Adapters.Adapters(); A; A = A->Next) {
    std::string Gateway = A->GatewayList.IpAddress;
    if (Gateway.empty() || Gateway == "0.0.0.0") continue;
    bool Found = false;
    for (DWORD i = 0; i < Table->dwNumEntries; ++i) {
      const TMibIpForwardRow& Row = Table->table[i];
      // The comparisons bind before |=, so Found becomes true once a single row matches in all
      // four fields, including the adapter's interface index.
      Found |= Row.dwForwardDest == IpTextToDWord("0.0.0.0") && Row.dwForwardMask == 0 &&
               Row.dwForwardNextHop == IpTextToDWord(Gateway) && Row.dwForwardIfIndex == A->Index;
    }
    EXPECT_TRUE(Found) << "no default route through " << Gateway;
  }
}

TEST(NetWin32Test, SystemErrorTextComesFromTheSystem) {
  EXPECT_FALSE(SysErrorMessage(ERROR_ACCESS_DENIED).empty());
  std::string Text = SysErrorMessage(ERROR_ACCESS_DENIED);
  // System messages usually end in a period and a line break; the helper's text must have both
  // removed.
  EXPECT_NE(Text.back(), '.');
  EXPECT_NE(Text.back(), '\n');
}

// Builds the expected texts from the system's own basic version record, so the test fits whichever
// Windows it runs on.
TEST(NetWin32Test, NamesTheRunningSystem) {
  OSVERSIONINFOA Basic = {};
  Basic.dwOSVersionInfoSize = sizeof(Basic);
  ASSERT_TRUE(::GetVersionExA(&Basic));
  TOSVersion Version = ReadOSVersion();
  // Stays empty when the platform is not NT.
  std::string Expected;
  if (Basic.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    if (Basic.dwMajorVersion == 5 && Basic.dwMinorVersion == 1)
      Expected = "Microsoft Windows XP";
    else if (Basic.dwMajorVersion == 5 && Basic.dwMinorVersion == 2)
      Expected = "Microsoft Windows Server 2003";
    else if (Basic.dwMajorVersion == 5 && Basic.dwMinorVersion == 0)
      Expected = "Microsoft Windows 2000";
    else
      Expected = "Microsoft Windows NT";
  }
  EXPECT_EQ(Version.OSName, Expected);
  // Masks the build to its low 16 bits, as the service pack text does.
  std::string Build = "(Build " + std::to_string(Basic.dwBuildNumber & 0xFFFF) + ")";
  EXPECT_EQ(Version.ServicePack, std::string(Basic.szCSDVersion) + Build);
  std::printf("running system: %s / %s / %s\n", Version.OSName.c_str(), Version.Edition.c_str(),
              Version.ServicePack.c_str());
}

}  // namespace
