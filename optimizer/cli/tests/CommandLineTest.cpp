// The command line: its arguments by table, and each mode run against the
// in-memory service manager with the console collected.
#include "cli/CommandLine.h"

#include "framework/testing/FakeMessageBox.h"
#include "journal/testing/FakeJournalFiles.h"
#include "journal/testing/RecordedChange.h"
#include "service/testing/FakeServiceControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

TEST(CommandLineSplitTest, FollowsTheRuntimesRules) {
  const struct {
    const char* line;
    Args args;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"/export a.svc", {"/export", "a.svc"}},
      {"  /import\t\"C:\\Documents and Settings\\a b.svc\"  ", {"/import", "C:\\Documents and Settings\\a b.svc"}},
      {"C:\\dir\\ \"x\"", {"C:\\dir\\", "x"}},
      {"a\\\\\"b c\"", {"a\\b c"}},
      {"a\\\"b", {"a\"b"}},
      {"\"\"", {""}},
      {"\"a\"\"b\"", {"a\"b"}},
      {"配置\\服务.svc", {"配置\\服务.svc"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.args, SplitCommandLine(c.line)) << c.line;
}

// Checks ParseCommandLine on its own through three tables: valid requests, valid journal requests,
// and combinations that must be refused. Nothing is run here, so a row costs no setup. The first
// two tables also show that options may stand in either order and in either letter case.
TEST(CommandLineParseTest, EachRequestAndEveryBadCombination) {
  using M = CommandLineMode;
  const struct {
    Args args;
    M mode;
    std::string file;
    int profile;
    std::string report;
    std::string backup;
    bool dryRun;
  } good[] = {
      {{}, M::Window, "", 0, "", "", false},
      {{"/?"}, M::Usage, "", 0, "", "", false},
      {{"/export", "a.svc"}, M::Export, "a.svc", 0, "", "", false},
      {{"/EXPORT", "a.svc"}, M::Export, "a.svc", 0, "", "", false},
      {{"/import", "a.svc"}, M::Import, "a.svc", 0, "", "", false},
      {{"/import", "a.svc", "/report", "r.txt", "/dry-run"}, M::Import, "a.svc", 0, "r.txt", "", true},
      {{"/Dry-Run", "/report", "r.txt", "/import", "a.svc"}, M::Import, "a.svc", 0, "r.txt", "", true},
      {{"/profile", "5"}, M::Profile, "", 5, "", "", false},
      {{"/profile", "1", "/backup", "b.svc"}, M::Profile, "", 1, "", "b.svc", false},
      {{"/profile", "3", "/dry-run", "/report", "r.txt"}, M::Profile, "", 3, "r.txt", "", true},
  };
  // All six fields are compared for each row, so a value that ends up in the wrong field, such as
  // a backup name stored as the report, fails as clearly as a wrong mode.
  for (const auto& c : good) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CommandLineRequest request = ParseCommandLine(c.args);
    EXPECT_EQ(c.mode, request.mode) << request.error;
    EXPECT_EQ(c.file, request.file);
    EXPECT_EQ(c.profile, request.profile);
    EXPECT_EQ(c.report, request.report);
    EXPECT_EQ(c.backup, request.backup);
    EXPECT_EQ(c.dryRun, request.dryRun);
  }

  // Kept apart from the table above because these rows check the undo number in place of file,
  // profile and backup. An undo of 0 means that no number was given, which a run takes as the
  // newest set; that is why the next table has to refuse "/undo 0".
  const struct {
    Args args;
    M mode;
    int undo;
    bool dryRun;
    std::string report;
  } journal[] = {
      {{"/history"}, M::History, 0, false, ""},
      {{"/HISTORY"}, M::History, 0, false, ""},
      {{"/undo"}, M::Undo, 0, false, ""},
      {{"/undo", "3"}, M::Undo, 3, false, ""},
      {{"/undo", "/dry-run"}, M::Undo, 0, true, ""},
      {{"/Undo", "12", "/dry-run", "/report", "r.txt"}, M::Undo, 12, true, "r.txt"},
      {{"/report", "r.txt", "/undo"}, M::Undo, 0, false, "r.txt"},
  };
  for (const auto& c : journal) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CommandLineRequest request = ParseCommandLine(c.args);
    EXPECT_EQ(c.mode, request.mode) << request.error;
    EXPECT_EQ(c.undo, request.undo);
    EXPECT_EQ(c.dryRun, request.dryRun);
    EXPECT_EQ(c.report, request.report);
  }

  // The rows cover four kinds of mistake: a missing or empty value, a number out of range or not
  // written plainly (03, 05, 1x, -1), an option given twice or with a mode that does not take it,
  // and a word that is no option. An option is not accepted as a value either: "/import /REPORT
  // r.txt" must not import a file called /REPORT. One empty argument is refused, whereas no
  // arguments at all open the window.
  const Args bad[] = {
      {""},
      {"/history", "/dry-run"},
      {"/history", "/undo"},
      {"/history", "3"},
      {"/undo", "0"},
      {"/undo", "03"},
      {"/undo", "x"},
      {"/undo", ""},
      {"/undo", "1", "2"},
      {"/undo", "3", "/backup", "b.svc"},
      {"/undo", "/undo"},
      {"a.svc"},
      {"/export"},
      {"/export", "/dry-run"},
      {"/import", "/REPORT", "r.txt"},
      {"/export", ""},
      {"/export", "a.svc", "b.svc"},
      {"/export", "a.svc", "/export", "b.svc"},
      {"/export", "a.svc", "/import", "b.svc"},
      {"/export", "a.svc", "/report", "r.txt"},
      {"/export", "a.svc", "/dry-run"},
      {"/export", "a.svc", "/backup", "b.svc"},
      {"/import", "a.svc", "/backup", "b.svc"},
      {"/import", "a.svc", "/report"},
      {"/import", "a.svc", "/dry-run", "/dry-run"},
      {"/profile"},
      {"/profile", "0"},
      {"/profile", "6"},
      {"/profile", "05"},
      {"/profile", "1x"},
      {"/profile", "-1"},
      {"/profile", "2", "/import", "a.svc"},
      {"/dry-run"},
      {"/report", "r.txt"},
      {"/backup", "b.svc"},
      {"/?", "/export", "a.svc"},
      {"/?", "/?"},
      {"/help"},
      {"-export", "a.svc"},
  };
  for (const Args& args : bad) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const CommandLineRequest request = ParseCommandLine(args);
    EXPECT_EQ(M::BadArguments, request.mode);
    // Only the presence of a message is checked here; the exact wording of one of them is compared
    // in BadArgumentsAndUsageTouchNoService.
    EXPECT_FALSE(request.error.empty());
  }
}

FakeService Service(const std::string& name, DWORD startType) {
  FakeService service;
  service.name = name;
  service.startType = startType;
  return service;
}

// Reads in binary so that the \r\n line ends are compared byte for byte. A file that cannot be
// opened gives an empty string, so comparing with non-empty text also proves that the file exists.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held before. The stream is a temporary, closed at the end of the
// statement, so the bytes are on disk before a following Run opens the file. The folder has to
// exist already.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The summary line of a run, and of a dry run.
std::string Counts(int unchanged, int notInstalled, int unknownWord, int unreadable, int failed) {
  // The skipped total is worked out from the three kinds listed in the brackets. With 1 unchanged,
  // 1 not installed, 1 unknown word, 2 unreadable and 1 failed, the line says 跳过 4 个, from 1 + 1 +
  // 2.
  return "未改变 " + std::to_string(unchanged) + " 个, 跳过 " +
         std::to_string(notInstalled + unknownWord + unreadable) + " 个 (未安装 " +
         std::to_string(notInstalled) + " 个, 启动类型无法识别 " + std::to_string(unknownWord) +
         " 行, 无法读取 " + std::to_string(unreadable) + " 行), 失败 " + std::to_string(failed) +
         " 个";
}
// The tests pass six bare numbers, so their order matters: applied, unchanged, not installed,
// unknown word, unreadable, failed. Summary(2, 0, 1, 0, 0, 1) therefore means two services set,
// one not installed and one failed.
std::string Summary(int applied, int unchanged, int notInstalled, int unknownWord,
                    int unreadable, int failed) {
  return "已设置 " + std::to_string(applied) + " 个服务, " +
         Counts(unchanged, notInstalled, unknownWord, unreadable, failed) + "。";
}
std::string DrySummary(int applied, int unchanged, int notInstalled, int unknownWord,
                       int unreadable, int failed) {
  return "试运行: " + std::to_string(applied) + " 个服务将被设置, " +
         Counts(unchanged, notInstalled, unknownWord, unreadable, failed) +
         "; 没有更改任何服务。";
}

// ChangingCalls adds up the fake's call counts for these names. Locking and unlocking the database
// are among them, so a run that merely takes the lock is not counted as having left the services
// alone. A further changing function has to be added here, or the tests that expect zero would
// overlook it.
const char* const kChangingCalls[] = {"LockServiceDatabase", "ChangeServiceConfigA",
                                      "UnlockServiceDatabase", "StartServiceA",
                                      "ControlService", "DeleteService"};

// Runs whole command lines against a fake service manager and fake journal files, but with real
// input, report and backup files in a temporary folder. The tests then compare the exit code, the
// collected console lines, the files' bytes and the state of the fake services.
class CommandLineRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder is named after the test so that two tests do not share one. It is emptied first
    // because a run that was cut short may have left files behind, and several tests count the
    // entries in it to prove that no stray file remains.
    dir = fs::temp_directory_path() / ("kv-cli-" + std::string(test->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // One service for each of the three start types. Profile 5 and several of the input files ask
    // for a different type for each, which makes every change visible.
    scm.AddService(Service("Alerter", SERVICE_DEMAND_START));
    scm.AddService(Service("Messenger", SERVICE_AUTO_START));
    scm.AddService(Service("Themes", SERVICE_DISABLED));
  }
  void TearDown() override { fs::remove_all(dir); }

  // Every call in a test uses the same context, so the services, the journal and the console lines
  // carry over from one Run to the next. A test that compares the whole console clears it between
  // runs.
  int Run(const Args& args) {
    return RunCommandLine(ParseCommandLine(args), context);
  }
  std::string Path(const char* name) { return (dir / name).string(); }
  // Counts from the start of the test, not from the last Run, so one check at the end of a test
  // covers all its runs.
  int ChangingCalls() {
    int calls = 0;
    for (const char* call : kChangingCalls) calls += scm.CallCount(call);
    return calls;
  }

  fs::path dir;
  CFakeServiceControl scm;
  std::vector<std::string> console;
  CFakeJournalFiles files;
  // Declared last because it works on scm, files and console: members are constructed in order of
  // declaration and destroyed in reverse, so those three exist for as long as it does. The second
  // callback replaces the system's error texts with "text of 5" and the like, which keeps the
  // expected lines independent of the system's language.
  CommandLineContext context{
      scm, files, [this](const std::string& line) { console.push_back(line); },
      [](int code) { return "text of " + std::to_string(code); }};
};

TEST_F(CommandLineRunTest, BadArgumentsAndUsageTouchNoService) {
  // A refused request prints its reason and then the usage, while /? prints the usage alone and
  // counts as success. The empty call list at the end shows that the service manager is not even
  // opened for either.
  EXPECT_EQ(kExitBadArguments, Run({"/profile", "9"}));
  ASSERT_EQ(2u, console.size());
  EXPECT_EQ("配置编号应为 1 到 5: 9", console[0]);
  EXPECT_EQ(CommandLineUsage(), console[1]);
  console.clear();
  EXPECT_EQ(kExitAllApplied, Run({"/?"}));
  EXPECT_EQ((std::vector<std::string>{CommandLineUsage()}), console);
  EXPECT_NE(std::string(CommandLineUsage()).find("用法"), std::string::npos);
  EXPECT_TRUE(scm.Calls().empty());
}

TEST_F(CommandLineRunTest, NoServiceManagerEndsWithCodeThree) {
  scm.SetManagerAvailable(false);
  // Export and profile are both tried, since each needs the service manager. The single console
  // line shows that the run stops there, without a summary, and the check after the loop shows
  // that the export leaves no empty file behind.
  for (const Args& args : {Args{"/export", Path("a.svc")}, Args{"/profile", "5"}}) {
    console.clear();
    EXPECT_EQ(kExitNoServiceManager, Run(args));
    EXPECT_EQ((std::vector<std::string>{"无法打开服务控制管理器, 请以管理员身份运行。"}), console);
  }
  EXPECT_FALSE(fs::exists(dir / "a.svc"));
  EXPECT_EQ(0, scm.CallCount("OpenServiceA"));
}

TEST_F(CommandLineRunTest, ExportWritesTheFileOrSaysWhyItCouldNot) {
  EXPECT_EQ(kExitAllApplied, Run({"/export", Path("a.svc")}));
  EXPECT_EQ("Alerter&手动\r\nMessenger&自动\r\nThemes&已禁用\r\n", ReadBytes(dir / "a.svc"));
  EXPECT_EQ((std::vector<std::string>{"服务配置文件保存成功!"}), console);

  console.clear();
  // A service that cannot be read is left out and reported, but the file is still written with the
  // rest. The exit code is what tells the caller that the export is incomplete.
  scm.Find("Messenger")->deniesAccess = true;
  EXPECT_EQ(kExitSomeFailed, Run({"/export", Path("b.svc")}));
  EXPECT_EQ("Alerter&手动\r\nThemes&已禁用\r\n", ReadBytes(dir / "b.svc"));
  EXPECT_EQ((std::vector<std::string>{"失败 5 text of 5", "服务配置文件保存成功!"}), console);

  // The message names the file and the system's reason.
  console.clear();
  EXPECT_EQ(kExitBadArguments, Run({"/export", Path("missing/c.svc")}));
  ASSERT_EQ(1u, console.size());
  // Compared only as far as "text of ", because the error number for a missing folder can differ
  // between systems.
  EXPECT_EQ(0u, console[0].find("服务配置文件保存失败! " + Path("missing/c.svc") + ": text of "))
      << console[0];
}

// The second of three lines fails: the run goes on, the report names the
// failure, and the exit code says some services failed.
TEST_F(CommandLineRunTest, ImportWithAFailureInTheMiddle) {
  WriteBytes(dir / "in.svc",
             "Alerter&已禁用\r\nMessenger&手动\r\nNotInstalled&自动\r\nThemes&自动\r\n");
  // Marked for deletion after the services were read for the journal
  // (earlier, the closing of that read would have removed it).
  scm.BeforeNext("ChangeServiceConfigA", [this] { scm.Find("Messenger")->markedForDelete = true; });

  // The hook runs at the first ChangeServiceConfigA call, which is Alerter's. Messenger is
  // therefore marked by the time its own turn comes, and its change is refused with 1072,
  // ERROR_SERVICE_MARKED_FOR_DELETE.
  EXPECT_EQ(kExitSomeFailed, Run({"/import", Path("in.svc"), "/report", Path("report.txt")}));

  EXPECT_EQ(static_cast<DWORD>(SERVICE_DISABLED), scm.Find("Alerter")->startType);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), scm.Find("Themes")->startType);
  // NotInstalled has no line in the report; it shows only as the one skipped service in the
  // summary. Messenger's line keeps the type it had, 自动, followed by the error in place of a new
  // type.
  EXPECT_EQ("Alerter\t手动\t已禁用\r\n"
            "Messenger\t自动\t失败 1072 text of 1072\r\n"
            "Themes\t已禁用\t自动\r\n",
            ReadBytes(dir / "report.txt"));
  EXPECT_EQ((std::vector<std::string>{Summary(2, 0, 1, 0, 0, 1)}), console);
  // The failure in the middle must not cost the clean-up: the database lock is released and every
  // handle is closed.
  EXPECT_FALSE(scm.DatabaseLocked());
  EXPECT_EQ(0u, scm.OpenHandleCount());
}

TEST_F(CommandLineRunTest, ImportWithoutAReportFileWritesItToTheConsole) {
  WriteBytes(dir / "in.svc", "Alerter&自动\r\n");
  EXPECT_EQ(kExitAllApplied, Run({"/import", Path("in.svc")}));
  // Without /report the same lines go to the console, one entry each and without the \r\n,
  // followed by the summary. With /report the console holds the summary only.
  EXPECT_EQ((std::vector<std::string>{"Alerter\t手动\t自动", Summary(1, 0, 0, 0, 0, 0)}), console);
}

TEST_F(CommandLineRunTest, UnreadableFilesEndWithCodeTwoAndChangeNothing) {
  EXPECT_EQ(kExitBadArguments, Run({"/import", Path("absent.svc")}));
  EXPECT_EQ((std::vector<std::string>{"文件错误！请选择正确的配置文件！ " + Path("absent.svc") +
                                      ": text of 2"}),
            console);

  console.clear();
  // This input is good, so the refusal that follows can come only from the report, whose folder
  // does not exist.
  WriteBytes(dir / "in.svc", "Alerter&自动\r\n");
  EXPECT_EQ(kExitBadArguments,
            Run({"/import", Path("in.svc"), "/report", Path("missing/report.txt")}));
  ASSERT_EQ(1u, console.size());
  EXPECT_EQ(0u, console[0].find("报告文件无法写入: " + Path("missing/report.txt") + ": text of "))
      << console[0];

  console.clear();
  EXPECT_EQ(kExitBadArguments, Run({"/profile", "5", "/backup", Path("missing/b.svc")}));
  // Two lines are expected: why the backup could not be written, and that for this reason nothing
  // was changed.
  ASSERT_EQ(2u, console.size());
  EXPECT_EQ(0u, console[0].find("服务配置文件保存失败! " + Path("missing/b.svc") + ": text of "))
      << console[0];
  EXPECT_EQ("备份未能完成, 没有更改任何服务。", console[1]);
  EXPECT_EQ(0, ChangingCalls());
}

TEST_F(CommandLineRunTest, ProfileWithBackupExportsFirstThenApplies) {
  EXPECT_EQ(kExitAllApplied,
            Run({"/profile", "5", "/backup", Path("b.svc"), "/report", Path("r.txt")}));
  EXPECT_EQ("Alerter&手动\r\nMessenger&自动\r\nThemes&已禁用\r\n", ReadBytes(dir / "b.svc"));
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DISABLED), scm.Find("Alerter")->startType);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DISABLED), scm.Find("Messenger")->startType);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), scm.Find("Themes")->startType);
  EXPECT_EQ("Alerter\t手动\t已禁用\r\nMessenger\t自动\t已禁用\r\nThemes\t已禁用\t自动\r\n",
            ReadBytes(dir / "r.txt"));
  // The export ran to its end before the first change.
  const auto& calls = scm.Calls();
  // If the services were never listed, enumerated would be the end of the list and the comparison
  // would fail. A missing change would slip through here, but the start types checked above
  // already rule that out.
  const auto enumerated = std::find(calls.begin(), calls.end(), "EnumServicesStatusA");
  const auto changed = std::find(calls.begin(), calls.end(), "ChangeServiceConfigA");
  EXPECT_LT(enumerated, changed);
  // Profile 5 is counted as 93 entries here: the three services of the fixture and 90 that the
  // fake does not have. The 90 appears in other tests too and has to follow when the profile's
  // list changes in length.
  EXPECT_EQ((std::vector<std::string>{"服务配置文件保存成功!", Summary(3, 0, 90, 0, 0, 0)}),
            console);
}

// A backup that leaves services out is no backup: nothing is applied.
TEST_F(CommandLineRunTest, IncompleteBackupAppliesNothing) {
  // The export itself can still write a file without Themes, as the export test shows, so success
  // in writing is not enough. The run ends with the code for a partial failure, not with code 2,
  // which stands for a backup that could not be written at all.
  scm.Find("Themes")->deniesAccess = true;
  EXPECT_EQ(kExitSomeFailed, Run({"/profile", "5", "/backup", Path("b.svc")}));
  EXPECT_EQ(0, ChangingCalls());
  EXPECT_EQ("备份未能完成, 没有更改任何服务。", console.back());
}

TEST_F(CommandLineRunTest, DryRunReportsAndMakesNoChangingCall) {
  WriteBytes(dir / "in.svc", "Alerter&已禁用\r\nThemes&自动\r\n");
  EXPECT_EQ(kExitAllApplied,
            Run({"/import", Path("in.svc"), "/dry-run", "/report", Path("r.txt")}));
  // A dry run still writes its report file, with the same lines a real run would give. Only the
  // summary tells the two apart.
  EXPECT_EQ("Alerter\t手动\t已禁用\r\nThemes\t已禁用\t自动\r\n", ReadBytes(dir / "r.txt"));
  EXPECT_EQ((std::vector<std::string>{DrySummary(2, 0, 0, 0, 0, 0)}), console);

  console.clear();
  EXPECT_EQ(kExitAllApplied, Run({"/profile", "5", "/dry-run"}));
  EXPECT_EQ((std::vector<std::string>{"Alerter\t手动\t已禁用", "Messenger\t自动\t已禁用",
                                      "Themes\t已禁用\t自动", DrySummary(3, 0, 90, 0, 0, 0)}),
            console);
  EXPECT_EQ(0, ChangingCalls());
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DEMAND_START), scm.Find("Alerter")->startType);
}

// /report naming the input or the backup, however the path is written:
// refused before anything is opened, so no file is touched and the service
// manager is not asked anything.
TEST_F(CommandLineRunTest, OptionsNamingOneFileAreRefusedBeforeAnythingIsOpened) {
  const std::string input = "Alerter&已禁用\r\n", backup = "Alerter&手动\r\n";
  WriteBytes(dir / "in.svc", input);
  WriteBytes(dir / "b.svc", backup);
  const fs::path home = fs::current_path();
  // The rows with a bare in.svc or B.SVC need the test folder as current directory to name the
  // same files as the full paths. The old directory is put back after the loop, before TearDown
  // removes the folder, because Windows does not remove a directory that is in use as the current
  // one.
  fs::current_path(dir);
  // The rows differ in letter case, in a detour through "sub/..", in the kind of slash, and in
  // relative against full path. The folder sub does not exist and IN.Svc may not either, so the
  // comparison cannot depend on both paths leading to an existing file.
  const Args cases[] = {
      {"/import", Path("in.svc"), "/report", Path("in.svc")},
      {"/import", Path("in.svc"), "/report", Path("IN.Svc")},
      {"/import", Path("in.svc"), "/report", (dir / "sub" / ".." / "in.svc").string()},
      {"/import", Path("in.svc"), "/report", (dir / "in.svc").generic_string()},
      {"/import", "in.svc", "/dry-run", "/report", Path("in.svc")},
      {"/profile", "5", "/backup", Path("b.svc"), "/report", Path("b.svc")},
      {"/profile", "5", "/report", "B.SVC", "/backup", Path("b.svc")},
  };
  for (const Args& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    console.clear();
    EXPECT_EQ(kExitBadArguments, Run(args));
    ASSERT_EQ(1u, console.size());
    EXPECT_NE(std::string::npos, console[0].find("同一个文件")) << console[0];
  }
  fs::current_path(home);
  EXPECT_EQ(input, ReadBytes(dir / "in.svc"));
  EXPECT_EQ(backup, ReadBytes(dir / "b.svc"));
  EXPECT_TRUE(scm.Calls().empty());
  // Still just the two input files: no report, not even a partial one, was created.
  EXPECT_EQ(2, std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// An input that cannot be read or names no start type ends the run before
// the report, or anything else, is opened for writing.
TEST_F(CommandLineRunTest, NothingIsWrittenBeforeTheInputIsReadAndChecked) {
  const std::string earlier = "an earlier report\r\n";
  WriteBytes(dir / "old.txt", earlier);
  WriteBytes(dir / "empty.svc", "");
  WriteBytes(dir / "words.svc", "Alerter&auto\r\nThemes&已禁用 \r\n");
  // Neither line of words.svc names a start type: "auto" is not one of the words, and the trailing
  // space after 已禁用 makes that word different too, since it must match exactly. Such a file is
  // treated like an empty one, not as a run with two skipped lines.
  const struct {
    const char* input;
    std::string message;
  } cases[] = {
      {"absent.svc", "文件错误！请选择正确的配置文件！ " + Path("absent.svc") + ": text of 2"},
      {"empty.svc", "文件中没有指定启动类型的行, 没有更改任何服务: " + Path("empty.svc")},
      {"words.svc", "文件中没有指定启动类型的行, 没有更改任何服务: " + Path("words.svc")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    console.clear();
    EXPECT_EQ(kExitBadArguments, Run({"/import", Path(c.input), "/report", Path("old.txt")}));
    EXPECT_EQ((std::vector<std::string>{c.message}), console);
    EXPECT_EQ(earlier, ReadBytes(dir / "old.txt"));
    // The three entries are old.txt, empty.svc and words.svc, so no partial report remains and
    // absent.svc was not created.
    EXPECT_EQ(3, std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }
  EXPECT_EQ(0, ChangingCalls());
}

// The report goes to a new file beside its target, each line flushed as it
// is written; the target keeps the earlier report until the run is done, so
// a run killed part way loses neither.
TEST_F(CommandLineRunTest, TheReportIsWrittenBesideItsTargetAndPutInPlaceAtTheEnd) {
  const std::string earlier = "an earlier report\r\n";
  WriteBytes(dir / "r.txt", earlier);
  WriteBytes(dir / "in.svc", "Alerter&已禁用\r\nThemes&自动\r\n");
  std::string targetDuringRun, partialDuringRun;
  // Hooks for one function are used up in order. This empty one takes Alerter's change, so the
  // next one runs at Themes' change, when Alerter's report line must already be on disk.
  scm.BeforeNext("ChangeServiceConfigA", [] {});
  scm.BeforeNext("ChangeServiceConfigA", [&] {
    targetDuringRun = ReadBytes(dir / "r.txt");
    // The test does not rely on the name of the unfinished report: it takes whichever entry is
    // neither the target nor the input.
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name != "r.txt" && name != "in.svc") partialDuringRun = ReadBytes(entry.path());
    }
  });

  EXPECT_EQ(kExitAllApplied, Run({"/import", Path("in.svc"), "/report", Path("r.txt")}));

  EXPECT_EQ(earlier, targetDuringRun);
  // Holding Alerter's whole line at this point proves the flush, since the file is read through a
  // second stream while the run still has it open.
  EXPECT_EQ("Alerter\t手动\t已禁用\r\n", partialDuringRun);
  EXPECT_EQ("Alerter\t手动\t已禁用\r\nThemes\t已禁用\t自动\r\n", ReadBytes(dir / "r.txt"));
  EXPECT_EQ(2, std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

#ifndef _WIN32
// A report line that cannot be written (the disk is full) ends the run: no
// further service is changed, the exit code is 2, the message names the
// report and the summary says what was done; the earlier report stays.
TEST_F(CommandLineRunTest, AReportThatCannotBeWrittenEndsTheRunWithCodeTwo) {
  const std::string earlier = "an earlier report\r\n";
  WriteBytes(dir / "r.txt", earlier);
  WriteBytes(dir / "in.svc", "Alerter&已禁用\r\nMessenger&已禁用\r\nThemes&自动\r\n");

  // Past 30 bytes every write of this process fails: the first line fits,
  // the second does not.
  std::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write past the limit fails with an error the run can report, where the
  // signal would otherwise end the test process. At two bytes for a Chinese character the report
  // lines take 21 and 23 bytes: 21 fits into 30, 44 does not.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again without special rights.
  small.rlim_cur = 30;
  setrlimit(RLIMIT_FSIZE, &small);
  const int code = Run({"/import", Path("in.svc"), "/report", Path("r.txt")});
  // Restored before the first check, because the limit holds for the whole process and would also
  // hit output the test framework writes to a file.
  setrlimit(RLIMIT_FSIZE, &saved);

  EXPECT_EQ(kExitBadArguments, code);
  ASSERT_EQ(2u, console.size());
  EXPECT_EQ(0u, console[0].find("报告文件写入失败, 其余服务没有更改: " + Path("r.txt") + ": text of "))
      << console[0];
  // Two services count as set although only one line fitted: Messenger was changed first and its
  // report line failed afterwards. The run stops there, so Themes keeps its type and there are
  // just two change calls.
  EXPECT_EQ(Summary(2, 0, 0, 0, 0, 0), console[1]);
  EXPECT_EQ(earlier, ReadBytes(dir / "r.txt"));
  EXPECT_EQ(2, scm.CallCount("ChangeServiceConfigA"));
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DISABLED), scm.Find("Themes")->startType);
  EXPECT_EQ(2, std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}
#endif

// Only a service that is not installed (1060) is skipped; every other
// refusal is a failure with its code in the report.
TEST_F(CommandLineRunTest, OnlyAServiceThatIsNotInstalledIsSkipped) {
  // Each row arranges one kind of refusal for a file with a single line. The report shows 未知 as
  // the old type when the service could not be opened, but 自动 when it was read and only the change
  // was refused. The service that is not installed gets no line and leaves the exit code at
  // success.
  const struct {
    const char* what;
    const char* file;
    std::function<void(CFakeServiceControl&)> arrange;
    int exit;
    std::vector<std::string> console;
  } cases[] = {
      {"not installed", "Gone&手动\r\n", [](CFakeServiceControl&) {}, kExitAllApplied,
       {Summary(0, 0, 1, 0, 0, 0)}},
      {"open refused", "Messenger&手动\r\n",
       [](CFakeServiceControl& s) { s.Find("Messenger")->deniesAccess = true; }, kExitSomeFailed,
       {"Messenger\t未知\t失败 5 text of 5", Summary(0, 0, 0, 0, 0, 1)}},
      // The second open: the first reads the service for the journal.
      {"open fails otherwise", "Messenger&手动\r\n",
       [](CFakeServiceControl& s) {
         // This empty hook lets the journal's read pass. The second hook arms the failure from
         // inside the next open, so the error hits exactly that call.
         s.BeforeNext("OpenServiceA", [] {});
         s.BeforeNext("OpenServiceA", [&s] { s.FailNext("OpenServiceA", ERROR_INVALID_NAME); });
       },
       kExitSomeFailed, {"Messenger\t未知\t失败 123 text of 123", Summary(0, 0, 0, 0, 0, 1)}},
      {"change refused", "Messenger&手动\r\n",
       [](CFakeServiceControl& s) { s.FailNext("ChangeServiceConfigA", ERROR_ACCESS_DENIED); },
       kExitSomeFailed, {"Messenger\t自动\t失败 5 text of 5", Summary(0, 0, 0, 0, 0, 1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    console.clear();
    c.arrange(scm);
    WriteBytes(dir / "in.svc", c.file);
    EXPECT_EQ(c.exit, Run({"/import", Path("in.svc")}));
    EXPECT_EQ(c.console, console);
    EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), scm.Find("Messenger")->startType);
    // The denied access stays set on the fake until it is taken back, and would spoil the rows
    // after it. The failures armed with FailNext are used up by the call they hit.
    scm.Find("Messenger")->deniesAccess = false;
  }
}

// The summary counts every line: applied, unchanged, skipped by kind and
// failed; a file with no line that names a start type ends with code 2.
TEST_F(CommandLineRunTest, TheSummaryCountsEveryKindOfLine) {
  using namespace std::string_literals;
  scm.AddService(Service("RpcSs", SERVICE_AUTO_START)).deniesAccess = true;
  // Alerter&自动 and a line end as little-endian UTF-16. The s suffix makes it a std::string literal
  // that keeps the zero bytes; a plain literal would end at the first one, after the A.
  const std::string utf16("A\0l\0e\0r\0t\0e\0r\0&\0\xEA\x81\xA8\x52\r\0\n\0"s);
  const struct {
    const char* what;
    std::string bytes;
    int exit;
    std::vector<std::string> console;
  } cases[] = {
      {"empty", "", kExitBadArguments, {}},
      {"binary", "\x7F" "ELF\x01\x01\0\0&\xFF\xFE\r\n\x90\x90"s, kExitBadArguments, {}},
      {"UTF-16", "\xFF\xFE"s + utf16, kExitBadArguments, {}},
      {"CR only", "Alerter&已禁用\rThemes&自动\r", kExitBadArguments, {}},
      {"services not installed", "Gone&自动\r\nAlsoGone&已禁用\r\n", kExitAllApplied,
       {Summary(0, 0, 2, 0, 0, 0)}},
      {"every kind",
       "Alerter&已禁用\r\nMessenger&自动\r\nGone&自动\r\nThemes&开机\r\nno separator\r\n"
       "\0\r\n\r\nRpcSs&手动\r\n"s,
       kExitSomeFailed,
       {"Alerter\t手动\t已禁用", "Messenger\t自动\t未改变", "Themes\t\t跳过 第 4 行: 启动类型无法识别",
        "\t\t跳过 第 5 行: 无法读取", "\t\t跳过 第 6 行: 无法读取", "RpcSs\t未知\t失败 5 text of 5",
        Summary(1, 1, 1, 1, 2, 1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    console.clear();
    WriteBytes(dir / "in.svc", c.bytes);
    EXPECT_EQ(c.exit, Run({"/import", Path("in.svc")}));
    if (c.exit == kExitBadArguments) {
      EXPECT_EQ((std::vector<std::string>{"文件中没有指定启动类型的行, 没有更改任何服务: " +
                                          Path("in.svc")}),
                console);
    } else {
      EXPECT_EQ(c.console, console);
    }
  }
  // The one change of all six rows is Alerter's in the last one, so the rejected files changed
  // nothing.
  EXPECT_EQ(1, scm.CallCount("ChangeServiceConfigA"));
}

// A service already at the wanted start type is reported unchanged and not
// set again (a service marked for deletion would refuse it); a dry run
// counts only what would really change, the file's earlier lines included.
TEST_F(CommandLineRunTest, ServicesAlreadyAtTheirStartTypeAreNotSetAgain) {
  // Running and marked for deletion, as Wine's two driver hosts are.
  scm.Find("Messenger")->markedForDelete = true;
  // The running state keeps the marked service in place when the run closes its handles. A stopped
  // one would be removed at that point, and the file's line would then meet a service that is not
  // installed.
  scm.Find("Messenger")->state = SERVICE_RUNNING;
  // Themes is named twice, the second time in lower case, since service names ignore case. The
  // second line must find the type the first one asked for, so a dry run has to remember what it
  // would have set: one change and three unchanged, the same counts as the real run.
  WriteBytes(dir / "in.svc", "Alerter&手动\r\nMessenger&自动\r\nThemes&自动\r\nthemes&自动\r\n");

  EXPECT_EQ(kExitAllApplied, Run({"/import", Path("in.svc"), "/dry-run"}));
  EXPECT_EQ((std::vector<std::string>{"Alerter\t手动\t未改变", "Messenger\t自动\t未改变",
                                      "Themes\t已禁用\t自动", "themes\t自动\t未改变",
                                      DrySummary(1, 3, 0, 0, 0, 0)}),
            console);
  EXPECT_EQ(0, ChangingCalls());

  console.clear();
  EXPECT_EQ(kExitAllApplied, Run({"/import", Path("in.svc")}));
  EXPECT_EQ((std::vector<std::string>{"Alerter\t手动\t未改变", "Messenger\t自动\t未改变",
                                      "Themes\t已禁用\t自动", "themes\t自动\t未改变",
                                      Summary(1, 3, 0, 0, 0, 0)}),
            console);
  EXPECT_EQ(1, scm.CallCount("ChangeServiceConfigA"));
  EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), scm.Find("Themes")->startType);

  // An export imported back changes nothing and fails nowhere.
  console.clear();
  ASSERT_EQ(kExitAllApplied, Run({"/export", Path("base.svc")}));
  console.clear();
  EXPECT_EQ(kExitAllApplied, Run({"/import", Path("base.svc")}));
  EXPECT_EQ(Summary(0, 3, 0, 0, 0, 0), console.back());
  // Still the single change from the import of in.svc: importing the fresh export made no further
  // call.
  EXPECT_EQ(1, scm.CallCount("ChangeServiceConfigA"));
}

// Whatever is thrown during a run ends it with one line: code 2 when no
// service was changed yet, 1 when some were. The report is put in place
// only when the run ends normally, as the export's file is.
TEST_F(CommandLineRunTest, AnythingThrownEndsTheRunWithOneLine) {
  const std::string earlier = "an earlier report\r\n";
  WriteBytes(dir / "in.svc", "Alerter&已禁用\r\nThemes&自动\r\n");
  // The three throwers cover an exception with its own wording, one whose what() text is shown,
  // and a value that is no std::exception at all. In the second row, calls 1 and 2 read Alerter
  // and Themes for the journal and call 3 reads Alerter before its change. Call 4, for Themes,
  // throws, so one service has been set and the code is 1.
  const struct {
    const char* what;
    const char* call;
    int skip;  // calls of that function before the one that throws
    std::function<void()> thrower;
    int exit;
    std::string line;
  } cases[] = {
      {"out of memory", "OpenServiceA", 0, [] { throw std::bad_alloc(); }, kExitBadArguments,
       "操作中止 (内存不足), 已设置 0 个服务。"},
      // Two reads for the journal, then Alerter's before its change.
      {"a library's failure", "QueryServiceConfigA", 3,
       [] { throw std::length_error("vector::reserve"); }, kExitSomeFailed,
       "操作中止 (vector::reserve), 已设置 1 个服务。"},
      {"not an exception", "OpenServiceA", 0, [] { throw 42; }, kExitBadArguments,
       "操作中止 (未知错误), 已设置 0 个服务。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    console.clear();
    WriteBytes(dir / "r.txt", earlier);
    // The second row really disables Alerter. Without this reset the next row would start from a
    // service that is already at the wanted type.
    scm.Find("Alerter")->startType = SERVICE_DEMAND_START;
    for (int i = 0; i < c.skip; ++i) scm.BeforeNext(c.call, [] {});
    scm.BeforeNext(c.call, c.thrower);
    int code = -1;
    EXPECT_NO_THROW(code = Run({"/import", Path("in.svc"), "/report", Path("r.txt")}));
    EXPECT_EQ(c.exit, code);
    EXPECT_EQ((std::vector<std::string>{c.line}), console);
    EXPECT_EQ(earlier, ReadBytes(dir / "r.txt"));
    // Only in.svc and the earlier r.txt are left, so the unfinished report is removed even when
    // the run is cut off by an exception.
    EXPECT_EQ(2, std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }
}

// Sets each service to its type as one recorded change, as the window's
// start-type buttons do.
void RecordedChange(CFakeServiceControl& scm, CFakeJournalFiles& files, const std::string& source,
                    const StartTypeChanges& changes) {
  CFakeMessageBox boxes;
  // The manager and the journal are built for this one change, but on the test's own fakes, so a
  // later /history or /undo finds the set.
  CServiceManager manager(scm, boxes);
  CChangeJournal journal(files);
  // Calls the overload from journal/testing with the manager and the journal. A failed ASSERT in a
  // helper leaves only the helper, so the test that called it goes on with the failure recorded.
  ASSERT_NE(0, RecordedChange(manager, journal, source, changes));
}

TEST_F(CommandLineRunTest, HistoryListsTheSetsNewestFirst) {
  EXPECT_EQ(kExitAllApplied, Run({"/history"}));
  EXPECT_EQ((std::vector<std::string>{"没有更改记录。"}), console);

  RecordedChange(scm, files, "启动类型按钮: 已禁用", {{"Alerter", SERVICE_DISABLED}});
  // Alerter is disabled already: the second set holds the other two.
  scm.Find("Themes")->markedForDelete = true;
  RecordedChange(scm, files, "快速配置 5 发烧配置",
                 {{"Alerter", SERVICE_DISABLED}, {"Messenger", SERVICE_DISABLED}, {"Themes", SERVICE_AUTO_START}});
  // A third set whose file was edited afterwards.
  RecordedChange(scm, files, "优化向导", {{"Messenger", SERVICE_AUTO_START}});
  const std::string third = files.appDataFolder + "\\Kelvane\\000003.svc";
  std::string text = files.Contents(third);
  // The 8 counts bytes: four characters at two bytes each, replaced by four others. The file keeps
  // its length and its form, so only a check of the content itself can notice the edit.
  files.SetContents(third, text.replace(text.find("优化向导"), 8, "导入配置"));
  const std::size_t calls = scm.Calls().size();
  console.clear();
  // A set that is refused does not fail the listing: it keeps its number and its place, with the
  // reason in place of the details. The other times show the fake clock moving on by one second
  // for each set.
  EXPECT_EQ(kExitAllApplied, Run({"/history"}));
  EXPECT_EQ((std::vector<std::string>{
                "3\t更改记录 3 不是本程序写入的或已被改动, 已拒绝。",
                "2\t2024-05-01 09:30:01\t快速配置 5 发烧配置\t2 个服务, 已更改 1, 失败 1",
                "1\t2024-05-01 09:30:00\t启动类型按钮: 已禁用\t1 个服务, 已更改 1, 失败 0"}),
            console);
  // Listing calls no service function at all.
  EXPECT_EQ(calls, scm.Calls().size());
  // Even with no service manager to open, the history is listed in full, because it comes from the
  // journal files alone.
  scm.SetManagerAvailable(false);
  console.clear();
  EXPECT_EQ(kExitAllApplied, Run({"/history"}));
  EXPECT_EQ(3u, console.size());
}

TEST_F(CommandLineRunTest, UndoTakesBackTheNewestSetOrTheOneNamed) {
  // Numbers run on through this test: these two sets are 1 and 2, and each undo is recorded as a
  // set of its own, so undoing 2 gives 3, undoing 1 gives 4 and undoing 4 gives 5. The dry run
  // takes no number, or the first real undo would not be 3.
  RecordedChange(scm, files, "命令行 /profile 5", {{"Alerter", SERVICE_DISABLED}, {"Messenger", SERVICE_DISABLED}});
  RecordedChange(scm, files, "启动类型按钮: 自动", {{"Themes", SERVICE_AUTO_START}});

  // A dry run says what it would do and does nothing.
  const int changes = scm.CallCount("ChangeServiceConfigA");
  EXPECT_EQ(kExitAllApplied, Run({"/undo", "1", "/dry-run"}));
  EXPECT_EQ((std::vector<std::string>{"Alerter\t已禁用\t手动", "Messenger\t已禁用\t自动",
                                      "试运行: 2 个服务将被恢复, 没有更改任何服务。"}),
            console);
  EXPECT_EQ(changes, scm.CallCount("ChangeServiceConfigA"));

  // Without a number: the newest.
  console.clear();
  EXPECT_EQ(kExitAllApplied, Run({"/undo"}));
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DISABLED), scm.Find("Themes")->startType);
  EXPECT_EQ((std::vector<std::string>{"Themes\t自动\t已禁用",
                                      "已撤销更改 2: 1 个服务已恢复为更改前的启动类型 (更改记录 3)。"}),
            console);

  // Set 1 with Messenger changed again since: only Alerter comes back.
  scm.Find("Messenger")->startType = SERVICE_DEMAND_START;
  console.clear();
  EXPECT_EQ(kExitAllApplied, Run({"/undo", "1", "/report", Path("r.txt")}));
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DEMAND_START), scm.Find("Alerter")->startType);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DEMAND_START), scm.Find("Messenger")->startType);
  EXPECT_EQ("Alerter\t已禁用\t手动\r\n", ReadBytes(dir / "r.txt"));
  EXPECT_EQ((std::vector<std::string>{"已撤销更改 1: 1 个服务已恢复为更改前的启动类型 (更改记录 4)。",
                                      "已被再次更改, 未恢复: Messenger"}),
            console);

  // The undo of the undo.
  console.clear();
  EXPECT_EQ(kExitAllApplied, Run({"/undo", "4"}));
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DISABLED), scm.Find("Alerter")->startType);
  console.clear();
  EXPECT_EQ(kExitAllApplied, Run({"/history"}));
  // The fifth set is four seconds after the first on the fake clock, and its line also names the
  // set it took back.
  EXPECT_EQ("5\t2024-05-01 09:30:04\t命令行 撤销更改 4\t1 个服务, 已更改 1, 失败 0, 撤销了更改 4", console[0]);
}

// The set is in the journal before the first change call, with every
// service the run is about to set; /history lists it and /undo puts every
// start type back.
TEST_F(CommandLineRunTest, ProfileAndImportAreRecordedFirstAndUndoneWhole) {
  const std::map<std::string, DWORD> before = {{"Alerter", SERVICE_DEMAND_START},
                                               {"Messenger", SERVICE_AUTO_START},
                                               {"Themes", SERVICE_DISABLED}};
  // The profile and the import must leave the same three types, so one body serves for both. The
  // import's source text includes the path as it was given.
  for (const auto& [source, args] : {std::pair<std::string, Args>{"命令行 /profile 5", {"/profile", "5"}},
                                     {"命令行 /import " + Path("in.svc"), {"/import", Path("in.svc")}}}) {
    SCOPED_TRACE(source);
    // Themes appears twice, first as manual and then as automatic. The recorded set still has
    // three changes, one for each service, and the last line decides the final type.
    WriteBytes(dir / "in.svc", "Alerter&已禁用\r\nThemes&手动\r\nMessenger&已禁用\r\nThemes&自动\r\n");
    // A fresh journal gives both rounds set number 1. The new value is assigned to the same
    // object, so the context goes on using it.
    files = CFakeJournalFiles();
    int changesAtWrite = -1;
    std::string journalAtFirstChange;
    scm.BeforeNext("ChangeServiceConfigA", [&] {
      // The fake has already counted the call when the hook runs, so 1 is taken off. The result
      // equals the count from before the run only if this was its first change.
      changesAtWrite = scm.CallCount("ChangeServiceConfigA") - 1;
      journalAtFirstChange = files.Contents(files.appDataFolder + "\\Kelvane\\000001.svc");
    });
    const int changes = scm.CallCount("ChangeServiceConfigA");
    console.clear();
    EXPECT_EQ(kExitAllApplied, Run(args));
    EXPECT_EQ(changes, changesAtWrite);
    ChangeSet written;
    ASSERT_TRUE(ParseChangeSet(journalAtFirstChange, written));
    EXPECT_EQ(source, written.source);
    ASSERT_EQ(3u, written.changes.size());
    // At the first change the set already lists all three services but no results yet. The results
    // are added later, which is why /history below can say that three were changed.
    EXPECT_FALSE(written.OutcomesRecorded());
    for (const auto& [name, type] : before) EXPECT_NE(type, scm.Find(name)->startType) << name;

    console.clear();
    EXPECT_EQ(kExitAllApplied, Run({"/history"}));
    ASSERT_EQ(1u, console.size());
    EXPECT_EQ("1\t2024-05-01 09:30:00\t" + source + "\t3 个服务, 已更改 3, 失败 0", console[0]);
    // The undo also brings the services back to the types in before, which is the state the second
    // round starts from.
    EXPECT_EQ(kExitAllApplied, Run({"/undo"}));
    for (const auto& [name, type] : before) EXPECT_EQ(type, scm.Find(name)->startType) << name;
  }
}

TEST_F(CommandLineRunTest, NoRecordNoChange) {
  WriteBytes(dir / "in.svc", "Alerter&已禁用\r\n");
  // The two failures differ: first the journal's folder cannot be made, then the disk has no room,
  // which is error 112, ERROR_DISK_FULL. Both have to stop the run before the first change.
  files.FailNext("CreateDirectoryA", ERROR_ACCESS_DENIED);
  EXPECT_EQ(kExitBadArguments, Run({"/import", Path("in.svc"), "/report", Path("r.txt")}));
  EXPECT_EQ((std::vector<std::string>{"更改记录无法写入, 没有更改任何服务。",
                                      "更改记录文件夹 " + files.appDataFolder + "\\Kelvane 无法建立(错误 5)。"}),
            console);
  files.SetFreeSpace(0);
  console.clear();
  EXPECT_EQ(kExitBadArguments, Run({"/profile", "5"}));
  EXPECT_EQ("更改记录无法写入(错误 112)。", console.back());
  EXPECT_EQ(0, ChangingCalls());
  // A dry run changes nothing and needs no record.
  console.clear();
  // The free space is still zero here, so a dry run that tried to write a record would fail.
  EXPECT_EQ(kExitAllApplied, Run({"/profile", "5", "/dry-run"}));
  EXPECT_EQ(DrySummary(3, 0, 90, 0, 0, 0), console.back());
}

TEST_F(CommandLineRunTest, UndoThatCannotBeMadeEndsWithCodeTwo) {
  EXPECT_EQ(kExitBadArguments, Run({"/undo"}));
  EXPECT_EQ((std::vector<std::string>{"没有更改记录, 没有可以撤销的更改。"}), console);
  console.clear();
  EXPECT_EQ(kExitBadArguments, Run({"/undo", "7"}));
  EXPECT_EQ((std::vector<std::string>{"没有编号为 7 的更改记录。"}), console);

  RecordedChange(scm, files, "启动类型按钮: 自动", {{"Alerter", SERVICE_AUTO_START}});
  // Taken after the recorded change, which made a call of its own. The comparison at the end
  // therefore covers only the two refused undos.
  const int changes = scm.CallCount("ChangeServiceConfigA");
  // The journal cannot take the undo's own set: nothing is restored.
  files.SetFreeSpace(0);
  console.clear();
  EXPECT_EQ(kExitBadArguments, Run({"/undo"}));
  EXPECT_EQ((std::vector<std::string>{"更改记录无法写入(错误 112)。"}), console);
  // A set whose rights are not ours is never applied.
  files.SetFreeSpace(static_cast<std::size_t>(-1));
  const std::string first = files.appDataFolder + "\\Kelvane\\000001.svc";
  // The default descriptor lets S-1-1-0, the group Everyone, at the file. The content of the set
  // is untouched, so the refusal rests on the rights alone. The free space was raised to the
  // largest value first, so that a full disk cannot be the reason.
  files.SetDescriptor(first, files.DefaultDescriptor());
  console.clear();
  EXPECT_EQ(kExitBadArguments, Run({"/undo", "1"}));
  EXPECT_EQ((std::vector<std::string>{"更改记录 1 的权限不正确(S-1-1-0 可以访问), 已拒绝。"}), console);
  EXPECT_EQ(changes, scm.CallCount("ChangeServiceConfigA"));
  EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), scm.Find("Alerter")->startType);
}

}  // namespace
