// The journal over the system's own folders and security calls: the folder
// made in the all-users application data folder, the rights it is given
// and what the system reads back, sets written, replaced, listed and read,
// and a file made there with other rights refused.
#include "journal/ChangeJournal.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// Empties and removes the journal folder, so that the test starts with none.
void RemoveFolder(const std::string& folder) {
  WIN32_FIND_DATAA found = {};
  HANDLE hFind = ::FindFirstFileA((folder + "\\*").c_str(), &found);
  if (hFind != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ::DeleteFileA((folder + "\\" + found.cFileName).c_str());
    } while (::FindNextFileA(hFind, &found));
    ::FindClose(hFind);
  }
  ::RemoveDirectoryA(folder.c_str());
}

SecurityDescriptorInfo RightsOf(const std::string& path) {
  DWORD needed = 0;
  ::GetFileSecurityA(path.c_str(), OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
  std::vector<BYTE> bytes(needed ? needed : 1);
  SecurityDescriptorInfo info;
  EXPECT_TRUE(::GetFileSecurityA(path.c_str(), OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, bytes.data(),
                                 needed, &needed));
  EXPECT_TRUE(ReadSecurityDescriptor(bytes.data(), bytes.size(), info));
  return info;
}

class SystemJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = journal.Folder();
    ASSERT_FALSE(folder.empty());
    RemoveFolder(folder);
    std::vector<BYTE> sid;
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), files.GetCurrentUserSid(sid));
    user = SidText(sid.data(), sid.size());
  }
  void TearDown() override { RemoveFolder(folder); }

  CSystemJournalFiles files;
  CChangeJournal journal{files};
  std::string folder;
  std::string user;
};

TEST_F(SystemJournalTest, TheFolderIsMadeWithRightsForSystemAndAdministratorsOnly) {
  std::vector<BYTE> made;
  ASSERT_EQ(ERROR_SUCCESS, files.BuildJournalSecurity(true, made));
  SecurityDescriptorInfo given;
  ASSERT_TRUE(ReadSecurityDescriptor(made.data(), made.size(), given));
  EXPECT_EQ(kAdministratorsSid, given.owner);
  EXPECT_TRUE(given.daclProtected);
  ASSERT_EQ(2u, given.entries.size());
  EXPECT_EQ(kSystemSid, given.entries[0].sid);
  EXPECT_EQ(kAdministratorsSid, given.entries[1].sid);

  ChangeSet set;
  set.source = "测试";
  set.changes = {{"Alerter", 3, 4}};
  ASSERT_TRUE(journal.Write(set)) << journal.Error();
  EXPECT_EQ(folder.substr(folder.size() - 8), "\\Kelvane");
  // What the system reads back: nobody but SYSTEM, the Administrators
  // group and the administrator who made it (a system that keeps no access
  // lists of its own, as Wine, gives the maker's entry in place of the
  // group's).
  for (const std::string& path : {folder, folder + "\\000001.svc"}) {
    const SecurityDescriptorInfo read = RightsOf(path);
    EXPECT_EQ("", JournalRightsProblem(read, user)) << path;
    for (const SecurityEntry& entry : read.entries) {
      std::printf("%s: %s %s mask 0x%08lX flags 0x%02X\n", path.c_str(), entry.type ? "deny" : "allow",
                  entry.sid.c_str(), static_cast<unsigned long>(entry.mask), entry.flags);
      EXPECT_TRUE(entry.sid == kSystemSid || entry.sid == kAdministratorsSid || entry.sid == user) << entry.sid;
    }
  }
}

TEST_F(SystemJournalTest, SetsAreWrittenReplacedListedAndReadBack) {
  ChangeSet first;
  first.source = "命令行 /profile 5";
  first.changes = {{"Alerter", 3, 4}, {"Themes", 4, 2}};
  ASSERT_TRUE(journal.Write(first)) << journal.Error();
  first.changes[0].outcome = ChangeOutcome::Changed;
  first.changes[1].outcome = ChangeOutcome::Failed;
  first.changes[1].code = 5;
  ASSERT_TRUE(journal.Rewrite(first)) << journal.Error();
  ChangeSet second;
  second.source = "撤销更改 1";
  second.undoes = 1;
  second.changes = {{"Alerter", 4, 3}};
  ASSERT_TRUE(journal.Write(second)) << journal.Error();
  EXPECT_EQ(2, second.number);

  std::vector<JournalEntry> entries;
  ASSERT_TRUE(journal.List(entries)) << journal.Error();
  ASSERT_EQ(2u, entries.size());
  EXPECT_EQ(2, entries[0].number);
  EXPECT_EQ(1, entries[0].set.undoes);
  ASSERT_TRUE(entries[1].trusted) << entries[1].refusal;
  EXPECT_EQ(ChangeOutcome::Failed, entries[1].set.changes[1].outcome);
  EXPECT_EQ(5, entries[1].set.changes[1].code);
  EXPECT_EQ(first.time, entries[1].set.time);
  // Nothing half written is left beside the sets.
  WIN32_FIND_DATAA found = {};
  HANDLE hFind = ::FindFirstFileA((folder + "\\*.new").c_str(), &found);
  EXPECT_EQ(INVALID_HANDLE_VALUE, hFind);
  if (hFind != INVALID_HANDLE_VALUE) ::FindClose(hFind);
}

// A file put into the folder with the rights of what is made without any:
// everyone may read it, so it is refused and never applied.
TEST_F(SystemJournalTest, AFileWithOtherRightsIsRefused) {
  ChangeSet set;
  set.source = "测试";
  set.changes = {{"Alerter", 3, 4}};
  ASSERT_TRUE(journal.Write(set)) << journal.Error();
  ChangeSet copy = set;
  copy.number = 2;
  const std::string copyText = FormatChangeSet(copy);
  HANDLE hFile = ::CreateFileA((folder + "\\000002.svc").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
  DWORD written = 0;
  ::WriteFile(hFile, copyText.data(), static_cast<DWORD>(copyText.size()), &written, nullptr);
  ::CloseHandle(hFile);
  // Made without a descriptor, the file takes the folder's inherited
  // entries; then everyone is let in to read it.
  SECURITY_DESCRIPTOR open;
  ::InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION);
  ::SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE);
  ASSERT_TRUE(::SetFileSecurityA((folder + "\\000002.svc").c_str(), DACL_SECURITY_INFORMATION, &open));

  ChangeSet read;
  EXPECT_FALSE(journal.Read(2, read));
  EXPECT_NE(std::string::npos, journal.Error().find("已拒绝")) << journal.Error();
  std::vector<JournalEntry> entries;
  ASSERT_TRUE(journal.List(entries));
  ASSERT_EQ(2u, entries.size());
  EXPECT_FALSE(entries[0].trusted);
  EXPECT_TRUE(entries[1].trusted);
}

}  // namespace
