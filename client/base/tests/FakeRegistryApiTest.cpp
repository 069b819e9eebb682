// The fake registry is shared by the tests of every unit of the client, so
// the behaviours they lean on are pinned here.
#include "base/testing/FakeRegistryApi.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The buffer grows as a caller would grow it: 8192 and 9216 are below 9300 and get
// ERROR_MORE_DATA, 10240 fits. That makes three recorded queries, and the size that comes back is
// the block's 9300, not the buffer's.
TEST(FakeRegistryApiTest, PerformanceDataAnswersMoreDataUntilTheBufferFits) {
  FakeRegistryApi Registry;
  std::vector<BYTE> Block(9300, 0xAB);
  Registry.SetPerformanceData("906", Block);
  std::vector<BYTE> Buffer;
  DWORD Size = 8192;
  LONG Answer;
  while (true) {
    Buffer.assign(Size, 0);
    // The call may overwrite its size argument, so it gets a copy; comparing the copy with Size
    // shows that a refused query left it alone.
    DWORD Asked = Size;
    Answer = Registry.RegQueryValueExA(HKEY_PERFORMANCE_DATA, "906", nullptr, nullptr,
                                       Buffer.data(), &Asked);
    if (Answer != ERROR_MORE_DATA) {
      Size = Asked;
      break;
    }
    EXPECT_EQ(Asked, Size) << "the needed size is not reported";
    Size += 1024;
  }
  EXPECT_EQ(Answer, ERROR_SUCCESS);
  EXPECT_EQ(Size, 9300u);
  EXPECT_EQ(Registry.PerformanceQuerySizes(), (std::vector<DWORD>{8192, 9216, 10240}));
  EXPECT_EQ(std::memcmp(Buffer.data(), Block.data(), Block.size()), 0);
  EXPECT_EQ(Registry.RegCloseKey(HKEY_PERFORMANCE_DATA), ERROR_SUCCESS);
}

// A successful query drops the front block only while another one waits behind it. The first
// answer is {1}, the second {2, 2}, and the third repeats {2, 2}, hence the sizes 1, 2, 2.
TEST(FakeRegistryApiTest, QueuedPerformanceBlocksComeInTurnAndTheLastStays) {
  FakeRegistryApi Registry;
  Registry.QueuePerformanceData("906", {1});
  Registry.QueuePerformanceData("906", {2, 2});
  BYTE Buffer[8];
  std::vector<DWORD> Sizes;
  for (int i = 0; i < 3; ++i) {
    DWORD Size = sizeof(Buffer);
    ASSERT_EQ(Registry.RegQueryValueExA(HKEY_PERFORMANCE_DATA, "906", nullptr, nullptr, Buffer,
                                        &Size),
              ERROR_SUCCESS);
    Sizes.push_back(Size);
  }
  EXPECT_EQ(Sizes, (std::vector<DWORD>{1, 2, 2}));
  // Size is set afresh because the last query left 2 in it. No block was arranged for "238", so
  // the name counts as missing.
  DWORD Size = sizeof(Buffer);
  EXPECT_EQ(Registry.RegQueryValueExA(HKEY_PERFORMANCE_DATA, "238", nullptr, nullptr, Buffer, &Size),
            ERROR_FILE_NOT_FOUND);
}

TEST(FakeRegistryApiTest, DynDataKeysEnumerateAndAnswerBlobs) {
  FakeRegistryApi Registry;
  Registry.AddKey(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\PerfStats\\Enum\\Dial-Up");
  Registry.AddKey(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\PerfStats\\Enum\\Net");
  // The backslash here belongs to the value's name; only the path argument is split into keys.
  Registry.SetValue(HKEY_DYN_DATA, "PerfStats\\StatData", "Dial-Up\\TotalBytesRecvd", REG_BINARY,
                    {0x10, 0x27, 0, 0});
  HKEY Enum = nullptr;
  // The path is spelled in lower case to show that lookups ignore case.
  ASSERT_EQ(Registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                                   "system\\currentcontrolset\\control\\perfstats\\enum", 0,
                                   KEY_READ, &Enum),
            ERROR_SUCCESS);
  DWORD SubKeys = 0;
  ASSERT_EQ(Registry.RegQueryInfoKeyA(Enum, nullptr, nullptr, nullptr, &SubKeys, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(SubKeys, 2u);
  char Name[33];
  // Length goes in as the room including the NUL and comes back as the count without it: 33 in, 7
  // out for "Dial-Up".
  DWORD Length = sizeof(Name);
  ASSERT_EQ(Registry.RegEnumKeyExA(Enum, 0, Name, &Length, nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_STREQ(Name, "Dial-Up");
  EXPECT_EQ(Length, 7u);
  // "Net" needs four characters with its NUL, so room for three must be refused.
  Length = 3;
  EXPECT_EQ(Registry.RegEnumKeyExA(Enum, 1, Name, &Length, nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);
  // The two subkeys have indexes 0 and 1, so 2 is the first one past the end. Length has to be
  // restored, or the small room of the previous call would still apply.
  Length = sizeof(Name);
  EXPECT_EQ(Registry.RegEnumKeyExA(Enum, 2, Name, &Length, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(Registry.RegCloseKey(Enum), ERROR_SUCCESS);

  HKEY Stats = nullptr;
  ASSERT_EQ(Registry.RegOpenKeyExA(HKEY_DYN_DATA, "PerfStats\\StatData", 0, KEY_READ, &Stats),
            ERROR_SUCCESS);
  DWORD Size = 0, Type = 0;
  // A null buffer asks for type and size only and succeeds, unlike a performance query, which
  // answers ERROR_MORE_DATA.
  ASSERT_EQ(Registry.RegQueryValueExA(Stats, "Dial-Up\\TotalBytesRecvd", nullptr, &Type, nullptr,
                                      &Size),
            ERROR_SUCCESS);
  EXPECT_EQ(Size, 4u);
  BYTE Small[2];
  Size = sizeof(Small);
  EXPECT_EQ(Registry.RegQueryValueExA(Stats, "Dial-Up\\TotalBytesRecvd", nullptr, &Type, Small,
                                      &Size),
            ERROR_MORE_DATA);
  EXPECT_EQ(Size, 4u) << "ordinary values report the size they need";
  EXPECT_EQ(Registry.RegCloseKey(Stats), ERROR_SUCCESS);
  EXPECT_EQ(Registry.OpenHandleCount(), 0u);
}

// Each call here fails, so no handle is ever handed out and Key stays null.
TEST(FakeRegistryApiTest, OpenAndCreateRefusals) {
  FakeRegistryApi Registry;
  HKEY Key = nullptr;
  EXPECT_EQ(Registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Missing", 0, KEY_READ, &Key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Registry.RegCreateKeyExA(HKEY_LOCAL_MACHINE, "\\Absolute", 0, nullptr, 0,
                                     KEY_ALL_ACCESS, nullptr, &Key, nullptr),
            ERROR_BAD_PATHNAME);
  Registry.RefuseCreate(ERROR_ACCESS_DENIED);
  EXPECT_EQ(Registry.RegCreateKeyExA(HKEY_LOCAL_MACHINE, "A", 0, nullptr, 0, KEY_ALL_ACCESS,
                                     nullptr, &Key, nullptr),
            ERROR_ACCESS_DENIED);
  // The refusal is answered before any key is made, so nothing may be left behind.
  EXPECT_FALSE(Registry.HasKey(HKEY_LOCAL_MACHINE, "A"));
  EXPECT_EQ(Registry.RegCloseKey(reinterpret_cast<HKEY>(uintptr_t{0x4242})), ERROR_INVALID_HANDLE);
}

}  // namespace
