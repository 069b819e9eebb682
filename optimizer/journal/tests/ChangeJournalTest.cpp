// The journal over the in-memory folder: where sets go and with which
// rights, the newest 100 kept, a set that cannot be written leaving the
// journal as it was, and every folder or file that is not ours refused.
#include "journal/ChangeJournal.h"

#include "common/testing/DescriptorBytes.h"
#include "journal/testing/FakeJournalFiles.h"

#include <gtest/gtest.h>

namespace {

constexpr DWORD kFull = 0x1F01FF;
constexpr char kUsers[] = "S-1-5-32-545";
constexpr char kEveryone[] = "S-1-1-0";

// Number and time are left unset because Write fills them in; the first test reads them back from
// the same set. The single change takes Alerter from start type 3 to 4.
ChangeSet OneChange(const std::string& source = "启动类型按钮: 已禁用") {
  ChangeSet set;
  set.source = source;
  set.changes = {{"Alerter", 3, 4}};
  return set;
}

// GoogleTest builds a new fixture for each test, so a test starts with no journal folder and with
// numbers beginning at 1. Tests act through journal and then look at files to see what really
// reached the disk.
class ChangeJournalTest : public ::testing::Test {
 protected:
  std::string Folder() const { return files.appDataFolder + "\\Kelvane"; }
  std::string FileOf(int number) const { return Folder() + "\\" + ChangeSetFileName(number); }
  // Reports with EXPECT rather than ASSERT, since a gtest ASSERT needs a function returning void.
  // After a descriptor that cannot be read, the caller's own checks go on with whatever info
  // holds.
  SecurityDescriptorInfo RightsOf(const std::string& path) const {
    SecurityDescriptorInfo info;
    const std::vector<BYTE>& bytes = files.Descriptor(path);
    EXPECT_TRUE(ReadSecurityDescriptor(bytes.data(), bytes.size(), info)) << path;
    return info;
  }
  // Returns the number the journal gave the set, so that a test can check the numbering and the
  // success of the write in one comparison.
  int Write(const std::string& source = "启动类型按钮: 已禁用") {
    ChangeSet set = OneChange(source);
    EXPECT_TRUE(journal.Write(set)) << journal.Error();
    return set.number;
  }

  // Must stay declared before journal: members are initialised in declaration order, and journal
  // is constructed from this object.
  CFakeJournalFiles files;
  CChangeJournal journal{files};
};

TEST_F(ChangeJournalTest, TheFirstSetMakesTheFolderWithItsRights) {
  std::vector<JournalEntry> entries;
  // Listing before anything was written succeeds with no entries and does not make the folder; the
  // first Write does that.
  ASSERT_TRUE(journal.List(entries));
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(files.Exists(Folder()));

  ChangeSet set = OneChange();
  ASSERT_TRUE(journal.Write(set)) << journal.Error();
  EXPECT_EQ(1, set.number);
  EXPECT_EQ("2024-05-01 09:30:00", set.time);
  EXPECT_EQ((std::vector<std::string>{"000001.svc"}), files.FileNames(Folder()));

  // Folder and file must carry the same protected list: owned by Administrators, with SYSTEM first
  // and Administrators second. The inheritance flags are the one difference between them.
  for (const std::string& path : {Folder(), FileOf(1)}) {
    const SecurityDescriptorInfo rights = RightsOf(path);
    EXPECT_EQ(kAdministratorsSid, rights.owner) << path;
    EXPECT_TRUE(rights.daclProtected) << path;
    ASSERT_EQ(2u, rights.entries.size()) << path;
    EXPECT_EQ(kSystemSid, rights.entries[0].sid);
    EXPECT_EQ(kAdministratorsSid, rights.entries[1].sid);
    // What is made in the folder takes its entries.
    const BYTE inherit = path == Folder() ? kObjectInheritEntry | kContainerInheritEntry : 0;
    EXPECT_EQ(inherit, rights.entries[0].flags) << path;
  }
  EXPECT_EQ(FormatChangeSet(set), files.Contents(FileOf(1)));
  // Searches and open files share the fake's handle table, so zero here means that both kinds were
  // closed.
  EXPECT_EQ(0u, files.OpenHandleCount());

  // This write meets a folder that already exists and has to accept the rights the first write
  // gave it. The list that follows runs from the newest set to the oldest.
  EXPECT_EQ(2, Write("快速配置 5 发烧配置"));
  ASSERT_TRUE(journal.List(entries));
  ASSERT_EQ(2u, entries.size());
  EXPECT_EQ(2, entries[0].number);
  EXPECT_EQ("快速配置 5 发烧配置", entries[0].set.source);
  EXPECT_EQ(1, entries[1].number);
  EXPECT_TRUE(entries[1].trusted);
}

TEST_F(ChangeJournalTest, TheNewestHundredAreKept) {
  // Five sets more than are kept: writing 101 to 105 pushes out 1 to 5, which leaves 6 to 105,
  // exactly 100 files. The zeros in front of the numbers make name order the same as number order.
  for (int i = 1; i <= 105; ++i) ASSERT_EQ(i, Write());
  const std::vector<std::string> names = files.FileNames(Folder());
  ASSERT_EQ(100u, names.size());
  EXPECT_EQ("000006.svc", names.front());
  EXPECT_EQ("000105.svc", names.back());
  std::vector<JournalEntry> entries;
  ASSERT_TRUE(journal.List(entries));
  ASSERT_EQ(100u, entries.size());
  EXPECT_EQ(105, entries.front().number);
  EXPECT_EQ(6, entries.back().number);
  ChangeSet set;
  // A set that was pushed out reads like one that does not exist, with a message naming the
  // number, not as a file error.
  EXPECT_FALSE(journal.Read(5, set));
  EXPECT_EQ("没有编号为 5 的更改记录。", journal.Error());
  // Numbers go on from the newest: set 17 stays set 17.
  EXPECT_EQ(106, Write());
}

TEST_F(ChangeJournalTest, ASetThatCannotBeWrittenLeavesTheJournalAsItWas) {
  ASSERT_EQ(1, Write());
  const std::string before = files.Contents(FileOf(1));
  // The number in each message is the Windows error code passed on: ERROR_DISK_FULL is 112,
  // ERROR_ACCESS_DENIED 5 and ERROR_NOT_ENOUGH_MEMORY 8. A missing application data folder has a
  // message without a code. The ten bytes of the first case are fewer than a set's file needs, so
  // the write itself runs out of room.
  const struct {
    const char* what;
    std::function<void()> arrange;
    const char* error;
  } cases[] = {
      {"disk full", [&] { files.SetFreeSpace(10); }, "更改记录无法写入(错误 112)。"},
      {"file refused", [&] { files.FailNext("CreateFileA", ERROR_ACCESS_DENIED); }, "更改记录无法写入(错误 5)。"},
      {"flush failing", [&] { files.FailNext("FlushFileBuffers", ERROR_DISK_FULL); }, "更改记录无法写入(错误 112)。"},
      {"no rights to build", [&] { files.FailNext("BuildJournalSecurity", ERROR_NOT_ENOUGH_MEMORY); },
       "更改记录的权限无法设置(错误 8)。"},
      {"no application data folder", [&] { files.FailNext("SHGetFolderPathA", 0); },
       "找不到所有用户的应用程序数据文件夹。"},
  };
  // The cases run one after another on the same journal, so each relies on the one before having
  // left set 1 and nothing else.
  for (const auto& c : cases) {
    c.arrange();
    ChangeSet set = OneChange();
    EXPECT_FALSE(journal.Write(set)) << c.what;
    EXPECT_EQ(c.error, journal.Error()) << c.what;
    // A half-written file must be gone again, or it would be listed as a set and take up a number.
    EXPECT_EQ((std::vector<std::string>{"000001.svc"}), files.FileNames(Folder())) << c.what;
    EXPECT_EQ(before, files.Contents(FileOf(1)));
    EXPECT_EQ(0u, files.OpenHandleCount());
    // FailNext is used up by one call, but the free space stays as set; without this the later
    // cases would end with error 112 instead of their own.
    files.SetFreeSpace(static_cast<std::size_t>(-1));
  }
}

TEST_F(ChangeJournalTest, AFolderThatCannotBeMadeStopsTheWrite) {
  // The folder does not exist yet, so the write has to make it first. When that fails, the message
  // names the folder's whole path along with the code.
  files.FailNext("CreateDirectoryA", ERROR_ACCESS_DENIED);
  ChangeSet set = OneChange();
  EXPECT_FALSE(journal.Write(set));
  EXPECT_EQ("更改记录文件夹 " + Folder() + " 无法建立(错误 5)。", journal.Error());
  EXPECT_FALSE(files.Exists(Folder()));
}

TEST_F(ChangeJournalTest, ANumberTakenMeanwhileGoesToTheNext) {
  ASSERT_EQ(1, Write());
  // Stands for another program instance creating 000002.svc between the choice of number and the
  // creation of the file. The one failure is used up on number 2, so the next try, 3, succeeds and
  // 2 stays unused.
  files.FailNext("CreateFileA", ERROR_FILE_EXISTS);
  EXPECT_EQ(3, Write());
}

TEST_F(ChangeJournalTest, OutcomesReplaceTheSetWhole) {
  ChangeSet set = OneChange();
  ASSERT_TRUE(journal.Write(set));
  set.changes[0].outcome = ChangeOutcome::Changed;
  // Rewrite finds the file by the number that Write stored in the set, so it has to be given a set
  // that was written before.
  ASSERT_TRUE(journal.Rewrite(set)) << journal.Error();
  EXPECT_EQ(FormatChangeSet(set), files.Contents(FileOf(1)));
  EXPECT_EQ((std::vector<std::string>{"000001.svc"}), files.FileNames(Folder()));
  // The file that takes the old one's place is a new one, so it needs the journal's rights too;
  // otherwise the next Read would refuse it.
  EXPECT_EQ(kAdministratorsSid, RightsOf(FileOf(1)).owner);

  // The new file cannot take the old one's place: the old one stays.
  const std::string recorded = files.Contents(FileOf(1));
  set.changes[0].outcome = ChangeOutcome::Failed;
  // The move is the step that puts the finished new file in the old one's place. When it fails,
  // the recorded outcomes must still read Changed, and the new file must not be left in the
  // folder.
  files.FailNext("MoveFileExA", ERROR_ACCESS_DENIED);
  EXPECT_FALSE(journal.Rewrite(set));
  EXPECT_EQ(recorded, files.Contents(FileOf(1)));
  EXPECT_EQ((std::vector<std::string>{"000001.svc"}), files.FileNames(Folder()));
}

// Rights read back that are ours: what the journal gives them, and what a
// system that keeps no access lists of its own reads back for the user who
// made them (Wine); a denying entry takes nothing away.
TEST_F(ChangeJournalTest, RightsOfSystemAdministratorsAndThisUserAreOurs) {
  const std::string user = files.userSid;
  // An entry is written as type, flags, access mask and SID, with type 0 granting and 1 denying.
  // The last case shows that a mask of 0 gives nothing away, even to a group that is not ours, and
  // that no entry for SYSTEM or Administrators is required.
  const struct {
    const char* what;
    std::vector<BYTE> descriptor;
  } cases[] = {
      {"as made", DescriptorBytes(kAdministratorsSid, {{0, 0, kFull, kSystemSid}, {0, 0, kFull, kAdministratorsSid}})},
      {"owned by SYSTEM", DescriptorBytes(kSystemSid, {{0, 0, kFull, kSystemSid}})},
      {"owner and entry this user", DescriptorBytes(user, {{0, 0, kFull, kSystemSid}, {0, 0, kFull, user}}, true, false)},
      {"everyone denied", DescriptorBytes(kAdministratorsSid, {{1, 0, kFull, kEveryone}, {0, 0, kFull, kAdministratorsSid}})},
      {"users granted nothing", DescriptorBytes(kAdministratorsSid, {{0, 0, 0, kUsers}})},
  };
  ASSERT_EQ(1, Write());
  for (const auto& c : cases) {
    // Both get the descriptor because Read checks the folder as well as the file.
    files.SetDescriptor(FileOf(1), c.descriptor);
    files.SetDescriptor(Folder(), c.descriptor);
    ChangeSet set;
    EXPECT_TRUE(journal.Read(1, set)) << c.what << ": " << journal.Error();
  }
}

// A file whose rights or contents are not ours is refused and named with
// the reason; the other sets are listed as usual.
TEST_F(ChangeJournalTest, FilesNotOursAreRefused) {
  // Differs from the fake's own user in the last part alone, 1010 against 1003, so the whole SID
  // has to be compared.
  const std::string other = "S-1-5-21-1004336348-1177238915-682003330-1010";
  // Wrong rights are refused with what is wrong with them, wrong contents with one common message.
  // Set 1's file under number 2 has a matching checksum, so it is the number inside that gives it
  // away. The last case is one byte over kMaxChangeSetSize.
  const struct {
    const char* what;
    std::function<void(const std::string& path)> spoil;
    std::string reason;
  } cases[] = {
      {"owned by another user",
       [&](const std::string& path) { files.SetDescriptor(path, DescriptorBytes(other, {{0, 0, kFull, kSystemSid}})); },
       " 的权限不正确(所有者为 " + other + "), 已拒绝。"},
      {"users may write",
       [&](const std::string& path) {
         // Owner and first entry are as they should be; one further entry that grants something to
         // another group is enough for refusal, and the message names its SID.
         files.SetDescriptor(path, DescriptorBytes(kAdministratorsSid, {{0, 0, kFull, kAdministratorsSid}, {0, 0, 0x116, kUsers}}));
       },
       " 的权限不正确(S-1-5-32-545 可以访问), 已拒绝。"},
      {"everyone may read",
       [&](const std::string& path) { files.SetDescriptor(path, DescriptorBytes(kAdministratorsSid, {{0, 0x10, 0x1200A9, kEveryone}})); },
       " 的权限不正确(S-1-1-0 可以访问), 已拒绝。"},
      {"no access list",
       [&](const std::string& path) { files.SetDescriptor(path, DescriptorBytes(kAdministratorsSid, {}, false)); },
       " 的权限不正确(任何人都可以访问), 已拒绝。"},
      {"an entry of a kind not known",
       [&](const std::string& path) { files.SetDescriptor(path, DescriptorBytes(kAdministratorsSid, {{9, 0, kFull, kUsers}})); },
       " 的权限不正确(有无法识别的访问控制项), 已拒绝。"},
      {"rights that are no descriptor",
       [&](const std::string& path) { files.SetDescriptor(path, std::vector<BYTE>(20, 0)); },
       " 的权限不正确(权限信息无法识别), 已拒绝。"},
      {"contents edited",
       [&](const std::string& path) {
         std::string text = files.Contents(path);
         // Same length, and the checksum line is left as it was, so it no longer fits the text.
         text.replace(text.find("\t3\t4"), 4, "\t2\t4");
         files.SetContents(path, text);
       },
       " 不是本程序写入的或已被改动, 已拒绝。"},
      {"another set's file under its number",
       [&](const std::string& path) { files.SetContents(path, files.Contents(FileOf(1))); },
       " 不是本程序写入的或已被改动, 已拒绝。"},
      {"a configuration file", [&](const std::string& path) { files.SetContents(path, "Alerter&自动\r\n"); },
       " 不是本程序写入的或已被改动, 已拒绝。"},
      {"larger than any set", [&](const std::string& path) { files.SetContents(path, std::string(kMaxChangeSetSize + 1, 'x')); },
       " 不是本程序写入的或已被改动, 已拒绝。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Assigned in place, so journal and the lambdas above go on using the same object. That
    // numbering starts at 1 again shows that the journal takes its numbers from the folder and
    // keeps no count of its own.
    files = CFakeJournalFiles();
    ASSERT_EQ(1, Write());
    ASSERT_EQ(2, Write());
    ASSERT_EQ(3, Write());
    // The middle set is spoiled so that there is a good one on either side; with the newest first,
    // it is entries[1].
    c.spoil(FileOf(2));
    ChangeSet set;
    EXPECT_FALSE(journal.Read(2, set));
    EXPECT_EQ("更改记录 2" + c.reason, journal.Error());
    std::vector<JournalEntry> entries;
    ASSERT_TRUE(journal.List(entries));
    ASSERT_EQ(3u, entries.size());
    EXPECT_TRUE(entries[0].trusted);
    EXPECT_FALSE(entries[1].trusted);
    EXPECT_EQ(2, entries[1].number);
    EXPECT_EQ("更改记录 2" + c.reason, entries[1].refusal);
    // Nothing from a refused file is passed on: the entry has its number and the reason, but no
    // changes.
    EXPECT_TRUE(entries[1].set.changes.empty());
    EXPECT_TRUE(entries[2].trusted);
  }
}

// A folder made by someone else before Kelvane first wrote: nothing is read
// from it and nothing written into it.
TEST_F(ChangeJournalTest, AFolderNotOursIsNeitherReadNorWritten) {
  const std::string other = "S-1-5-21-1004336348-1177238915-682003330-1010";
  ASSERT_EQ(1, Write());
  // The file of set 1 keeps its good rights, so the refusals below come from the folder alone.
  files.SetDescriptor(Folder(), DescriptorBytes(other, {{0, 3, kFull, kSystemSid}, {0, 3, kFull, other}}));
  const std::string expected = "更改记录文件夹 " + Folder() + " 的权限不正确(所有者为 " + other + "), 不能使用。";
  std::vector<JournalEntry> entries;
  // Unlike one bad file, which is listed as refused while List succeeds, a bad folder makes List
  // itself fail.
  EXPECT_FALSE(journal.List(entries));
  EXPECT_EQ(expected, journal.Error());
  ChangeSet set;
  EXPECT_FALSE(journal.Read(1, set));
  EXPECT_EQ(expected, journal.Error());
  set = OneChange();
  EXPECT_FALSE(journal.Write(set));
  EXPECT_EQ(expected, journal.Error());
  EXPECT_EQ((std::vector<std::string>{"000001.svc"}), files.FileNames(Folder()));
}

TEST_F(ChangeJournalTest, OnlyFilesNamedLikeSetsAreSets) {
  ASSERT_EQ(1, Write());
  files.SetContents(Folder() + "\\notes.svc", "x");
  files.SetContents(Folder() + "\\000009.txt", "x");
  files.SetContents(Folder() + "\\000002.new", "x");
  // Here the name fits and just the kind is wrong: a folder is not a set.
  files.AddFolder(Folder() + "\\000004.svc", files.DefaultDescriptor());
  std::vector<JournalEntry> entries;
  ASSERT_TRUE(journal.List(entries));
  ASSERT_EQ(1u, entries.size());
  // None of the four moves the numbering on: neither the 9 nor the 4 counts, and 000002.new does
  // not keep 2 from being used.
  EXPECT_EQ(2, Write());
}

}  // namespace
