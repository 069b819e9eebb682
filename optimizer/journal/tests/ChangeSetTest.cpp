// The file of a change set: what it holds, that the import applies it as a
// backup of the start types before the change, and that anything but what
// the journal writes reads as not ours.
#include "journal/ChangeSet.h"

#include "framework/testing/FakeMessageBox.h"
#include "knowledge/configfile/ConfigurationFile.h"
#include "service/testing/FakeServiceControl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// The source holds a & and a %, which the file has to escape, and machine stays empty. The three
// changes cover the outcomes Changed, Unchanged and Failed, the last with a code. Each change
// gives name, old start type, new start type, outcome and code.
ChangeSet SampleSet() {
  ChangeSet set;
  set.number = 17;
  set.time = "2024-05-01 09:30:00";
  set.source = "命令行 /import C:\\配置\\a&b 100%.svc";
  set.undoes = 12;
  set.changes = {{"Alerter", 2, 4, ChangeOutcome::Changed, 0},
                 {"Print Spooler", 3, 3, ChangeOutcome::Unchanged, 0},
                 {"Themes", 4, 2, ChangeOutcome::Failed, 1072}};
  return set;
}

// The file as the journal writes it, checksum and all.
const char kSampleFile[] =
    "\\Kelvane 更改记录 1\r\n"
    "\\编号\t17\r\n"
    "\\时间\t2024-05-01 09:30:00\r\n"
    "\\来源\t命令行 /import C:\\配置\\a%26b 100%25.svc\r\n"
    "\\计算机\t\r\n"
    "\\撤销\t12\r\n"
    "Alerter&自动\r\n"
    "\\服务\tAlerter\t2\t4\r\n"
    "Print Spooler&手动\r\n"
    "\\服务\tPrint Spooler\t3\t3\r\n"
    "Themes&已禁用\r\n"
    "\\服务\tThemes\t4\t2\r\n"
    "\\结果\tAlerter\t已更改\t0\r\n"
    "\\结果\tPrint Spooler\t未变\t0\r\n"
    "\\结果\tThemes\t失败\t1072\r\n";

// Adds the checksum line the way the journal does: the CRC-32 of all bytes before that line, as
// eight capital hex digits. In UTF-8 the line takes 18 bytes and its closing null, so the 32 are
// enough.
std::string Sealed(const std::string& body) {
  char checksum[32];
  std::snprintf(checksum, sizeof checksum, "\\校验\t%08lX\r\n",
                static_cast<unsigned long>(Crc32(body.data(), body.size())));
  return body + checksum;
}

// The body of a file without its checksum line.
std::string Body(const std::string& file) {
  // Searches from the end, because the checksum line is the last one.
  return file.substr(0, file.rfind("\\校验"));
}

TEST(ChangeSetTest, FileHoldsEverySetFieldAndReadsBack) {
  const ChangeSet set = SampleSet();
  const std::string file = FormatChangeSet(set);
  // Compares the whole file byte for byte, so any change to the format shows here, even one that
  // would still read back correctly.
  EXPECT_EQ(Sealed(kSampleFile), file);
  ChangeSet read;
  ASSERT_TRUE(ParseChangeSet(file, read));
  EXPECT_EQ(set.number, read.number);
  EXPECT_EQ(set.time, read.time);
  EXPECT_EQ(set.source, read.source);
  EXPECT_EQ("", read.machine);
  EXPECT_EQ(12, read.undoes);
  ASSERT_EQ(3u, read.changes.size());
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(set.changes[i].serviceName, read.changes[i].serviceName);
    EXPECT_EQ(set.changes[i].oldStartType, read.changes[i].oldStartType);
    EXPECT_EQ(set.changes[i].newStartType, read.changes[i].newStartType);
    EXPECT_EQ(set.changes[i].outcome, read.changes[i].outcome);
    EXPECT_EQ(set.changes[i].code, read.changes[i].code);
  }
  // The file has an outcome line for every change, which is what makes the outcomes count as
  // recorded; the set in the next test is written without outcomes.
  EXPECT_TRUE(read.OutcomesRecorded());
}

TEST(ChangeSetTest, BeforeTheChangeAndDeletionsWithTheirConfiguration) {
  ChangeSet set;
  set.number = 3;
  set.time = "2024-05-01 09:30:00";
  set.source = "删除服务";
  set.machine = "\\\\SERVER7";
  set.deletions = {{"Old\tSvc", 2, "旧服务", "C:\\WINDOWS\\old.exe -k \"x\"", "", "LocalSystem", "RpcSs"}};
  std::string file = FormatChangeSet(set);
  // A deletion has no ".svc" line: the import does nothing with it.
  EXPECT_EQ(std::string::npos, file.find('&'));
  // The tab within the name becomes %09, since a raw one would split the name into two fields. The
  // empty fifth value keeps its place as two tabs in a row.
  EXPECT_NE(std::string::npos, file.find("\\删除\tOld%09Svc\t2\t旧服务\tC:\\WINDOWS\\old.exe -k \"x\"\t\tLocalSystem\tRpcSs\r\n"));
  ChangeSet read;
  ASSERT_TRUE(ParseChangeSet(file, read));
  EXPECT_FALSE(read.OutcomesRecorded());
  EXPECT_EQ("\\\\SERVER7", read.machine);
  // 0 in memory means that the set undoes no other; a file that says 0 itself is refused, as a
  // case further down shows.
  EXPECT_EQ(0, read.undoes);
  ASSERT_EQ(1u, read.deletions.size());
  EXPECT_EQ("Old\tSvc", read.deletions[0].serviceName);
  EXPECT_EQ("C:\\WINDOWS\\old.exe -k \"x\"", read.deletions[0].binaryPath);
  EXPECT_EQ("RpcSs", read.deletions[0].dependency);

  set.deletions[0].outcome = ChangeOutcome::Deleted;
  ASSERT_TRUE(ParseChangeSet(FormatChangeSet(set), read));
  EXPECT_EQ(ChangeOutcome::Deleted, read.deletions[0].outcome);
}

// Imported, a set puts back the start types the services had before it.
TEST(ChangeSetTest, TheImportAppliesASetAsTheStartTypesBefore) {
  namespace fs = std::filesystem;
  const fs::path path = fs::temp_directory_path() / "kv-journal-import.svc";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the import opens it. Binary mode keeps the line ends as they were formatted.
  std::ofstream(path, std::ios::binary) << FormatChangeSet(SampleSet());
  CFakeServiceControl scm;
  // All three start as automatic, so the import must move Print Spooler to 3 and Themes to 4,
  // their old types in the sample. Alerter's old type is automatic already; it would end as
  // disabled if the import took the new type instead.
  for (const char* name : {"Alerter", "Print Spooler", "Themes"}) {
    FakeService service;
    service.name = name;
    service.startType = SERVICE_AUTO_START;
    scm.AddService(service);
  }
  CFakeMessageBox boxes;
  CServiceManager manager(scm, boxes);
  ASSERT_TRUE(configfile::ApplyConfigurationFile(manager, path.string(), boxes));
  fs::remove(path);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), scm.Find("Alerter")->startType);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DEMAND_START), scm.Find("Print Spooler")->startType);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DISABLED), scm.Find("Themes")->startType);
  // The other lines named no service to open.
  EXPECT_EQ(3, scm.CallCount("OpenServiceA"));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST(ChangeSetTest, AnythingElseIsNotOurs) {
  const std::string body = Body(Sealed(kSampleFile));
  // Changes the first match and seals the result with a fresh checksum, so a refusal must come
  // from the content itself. If the text to replace is not found, the EXPECT reports it and
  // replace then throws std::out_of_range.
  auto replaced = [&body](const std::string& from, const std::string& to) {
    std::string changed = body;
    const std::size_t at = changed.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    return Sealed(changed.replace(at, from.size(), to));
  };
  // The first case works the other way round from replaced: it turns 2 into 3 and puts the old
  // checksum line back, so the checksum has to catch it. The escape cases hold the format to one
  // spelling: capital hex digits, and no escape for a byte that can stand as it is, such as %41
  // for A.
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"a start type edited, checksum as before",
       body.substr(0, body.find("\t2\t4")) + "\t3\t4" + body.substr(body.find("\t2\t4") + 4) +
           Sealed(kSampleFile).substr(body.size())},
      {"no checksum", body},
      {"a line after the checksum", Sealed(kSampleFile) + "Alerter&自动\r\n"},
      {"line feeds only", [&] {
         std::string lf = body;
         // Drops the carriage return of each pair until none is left. Sealed still ends its own
         // line with both characters, so it is the body that is refused.
         for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
         return Sealed(lf);
       }()},
      {"another first line", replaced("更改记录 1", "更改记录 2")},
      {"the .svc line disagrees", replaced("Alerter&自动", "Alerter&手动")},
      {"a .svc line without its own line", replaced("\\服务\tAlerter\t2\t4\r\n", "")},
      {"start type 5", replaced("\tAlerter\t2\t4", "\tAlerter\t2\t5")},
      {"a number with a leading zero", replaced("编号\t17", "编号\t017")},
      {"undoes set 0", replaced("撤销\t12", "撤销\t0")},
      {"a raw & in a field", replaced("a%26b", "a&b")},
      {"an escape in small letters", replaced("a%26b", "a%2fb")},
      {"an escape of a byte that needs none", replaced("100%25", "100%41")},
      {"a cut escape", replaced("100%25.svc", "100%2")},
      {"an outcome for another service", replaced("结果\tThemes", "结果\tAlerter")},
      {"an outcome missing", replaced("\\结果\tThemes\t失败\t1072\r\n", "")},
      {"an unknown outcome", replaced("失败\t1072", "不知道\t1072")},
      {"fields missing", replaced("\\计算机\t\r\n", "\\计算机\r\n")},
      {"no services at all", Sealed(body.substr(0, body.find("Alerter&")))},
      {"a .svc file", Sealed("Alerter&自动\r\n")},
  };
  for (const auto& c : cases) {
    ChangeSet set;
    EXPECT_FALSE(ParseChangeSet(c.file, set)) << c.what;
  }
  ChangeSet set;
  EXPECT_FALSE(ParseChangeSet("", set));
  // The unchanged sample has to parse; otherwise the cases above could be failing for some reason
  // other than their one change.
  EXPECT_TRUE(ParseChangeSet(Sealed(kSampleFile), set));
}

TEST(ChangeSetTest, ANameWithALineBreakCannotStandInTheFile) {
  ChangeSet set = SampleSet();
  set.changes[0].serviceName = "Bad\r\nName";
  ChangeSet read;
  // A tab in a name survives as an escape, but a line break does not. FormatChangeSet still
  // returns text for such a set, so the problem shows when that text is parsed.
  EXPECT_FALSE(ParseChangeSet(FormatChangeSet(set), read));
}

}  // namespace
