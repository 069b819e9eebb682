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
#include <iterator>
#include <map>
#include <string>
#include <vector>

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
    EXPECT_FALSE(request.error.empty());
  }
}

FakeService Service(const std::string& name, DWORD startType) {
  FakeService service;
  service.name = name;
  service.startType = startType;
  return service;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

const char* const kChangingCalls[] = {"LockServiceDatabase", "ChangeServiceConfigA",
                                      "UnlockServiceDatabase", "StartServiceA",
                                      "ControlService", "DeleteService"};

class CommandLineRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("kv-cli-" + std::string(test->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    scm.AddService(Service("Alerter", SERVICE_DEMAND_START));
    scm.AddService(Service("Messenger", SERVICE_AUTO_START));
    scm.AddService(Service("Themes", SERVICE_DISABLED));
  }
  void TearDown() override { fs::remove_all(dir); }

  int Run(const Args& args) {
    return RunCommandLine(ParseCommandLine(args), context);
  }
  std::string Path(const char* name) { return (dir / name).string(); }
  int ChangingCalls() {
    int calls = 0;
    for (const char* call : kChangingCalls) calls += scm.CallCount(call);
    return calls;
  }

  fs::path dir;
  CFakeServiceControl scm;
  std::vector<std::string> console;
  CFakeJournalFiles files;
  CommandLineContext context{
      scm, files, [this](const std::string& line) { console.push_back(line); },
      [](int code) { return "text of " + std::to_string(code); }};
};

TEST_F(CommandLineRunTest, BadArgumentsAndUsageTouchNoService) {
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
  for (const Args& args : {Args{"/export", Path("a.svc")}, Args{"/profile", "5"}}) {
    console.clear();
    EXPECT_EQ(kExitNoServiceManager, Run(args));
    EXPECT_EQ((std::vector<std::string>{"无法打开服务控制管理器, 请以管理员身份运行。"}), console);
  }
  EXPECT_FALSE(fs::exists(dir / "a.svc"));
  EXPECT_EQ(0, scm.CallCount("OpenServiceA"));
}

TEST_F(CommandLineRunTest, ExportWritesTheFileOrSaysItCouldNot) {
  EXPECT_EQ(kExitAllApplied, Run({"/export", Path("a.svc")}));
  EXPECT_EQ("Alerter&手动\r\nMessenger&自动\r\nThemes&已禁用\r\n", ReadBytes(dir / "a.svc"));
  EXPECT_EQ((std::vector<std::string>{"服务配置文件保存成功!"}), console);

  console.clear();
  scm.Find("Messenger")->deniesAccess = true;
  EXPECT_EQ(kExitSomeFailed, Run({"/export", Path("b.svc")}));
  EXPECT_EQ("Alerter&手动\r\nThemes&已禁用\r\n", ReadBytes(dir / "b.svc"));
  EXPECT_EQ((std::vector<std::string>{"失败 5 text of 5", "服务配置文件保存成功!"}), console);

  console.clear();
  EXPECT_EQ(kExitBadArguments, Run({"/export", Path("missing/c.svc")}));
  EXPECT_EQ((std::vector<std::string>{"服务配置文件保存失败!"}), console);
}

// The second of three lines fails: the run goes on, the report names the
// failure, and the exit code says some services failed.
TEST_F(CommandLineRunTest, ImportWithAFailureInTheMiddle) {
  WriteBytes(dir / "in.svc",
             "Alerter&已禁用\r\nMessenger&手动\r\nNotInstalled&自动\r\nThemes&自动\r\n");
  // Marked for deletion after the services were read for the journal
  // (earlier, the closing of that read would have removed it).
  scm.BeforeNext("ChangeServiceConfigA", [this] { scm.Find("Messenger")->markedForDelete = true; });

  EXPECT_EQ(kExitSomeFailed, Run({"/import", Path("in.svc"), "/report", Path("report.txt")}));

  EXPECT_EQ(static_cast<DWORD>(SERVICE_DISABLED), scm.Find("Alerter")->startType);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), scm.Find("Themes")->startType);
  EXPECT_EQ("Alerter\t手动\t已禁用\r\n"
            "Messenger\t自动\t失败 1072 text of 1072\r\n"
            "Themes\t已禁用\t自动\r\n",
            ReadBytes(dir / "report.txt"));
  EXPECT_EQ((std::vector<std::string>{"已设置 2 个服务, 失败 1 个。"}), console);
  EXPECT_FALSE(scm.DatabaseLocked());
  EXPECT_EQ(0u, scm.OpenHandleCount());
}

TEST_F(CommandLineRunTest, ImportWithoutAReportFileWritesItToTheConsole) {
  WriteBytes(dir / "in.svc", "Alerter&自动\r\n");
  EXPECT_EQ(kExitAllApplied, Run({"/import", Path("in.svc")}));
  EXPECT_EQ((std::vector<std::string>{"Alerter\t手动\t自动", "已设置 1 个服务, 失败 0 个。"}),
            console);
}

TEST_F(CommandLineRunTest, UnreadableFilesEndWithCodeTwoAndChangeNothing) {
  EXPECT_EQ(kExitBadArguments, Run({"/import", Path("absent.svc")}));
  EXPECT_EQ((std::vector<std::string>{"文件错误！请选择正确的配置文件！"}), console);

  console.clear();
  WriteBytes(dir / "in.svc", "Alerter&自动\r\n");
  EXPECT_EQ(kExitBadArguments,
            Run({"/import", Path("in.svc"), "/report", Path("missing/report.txt")}));
  EXPECT_EQ(1u, console.size());

  console.clear();
  EXPECT_EQ(kExitBadArguments, Run({"/profile", "5", "/backup", Path("missing/b.svc")}));
  EXPECT_EQ((std::vector<std::string>{"服务配置文件保存失败!", "备份未能完成, 没有更改任何服务。"}),
            console);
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
  const auto enumerated = std::find(calls.begin(), calls.end(), "EnumServicesStatusA");
  const auto changed = std::find(calls.begin(), calls.end(), "ChangeServiceConfigA");
  EXPECT_LT(enumerated, changed);
  EXPECT_EQ((std::vector<std::string>{"服务配置文件保存成功!", "已设置 3 个服务, 失败 0 个。"}),
            console);
}

// A backup that leaves services out is no backup: nothing is applied.
TEST_F(CommandLineRunTest, IncompleteBackupAppliesNothing) {
  scm.Find("Themes")->deniesAccess = true;
  EXPECT_EQ(kExitSomeFailed, Run({"/profile", "5", "/backup", Path("b.svc")}));
  EXPECT_EQ(0, ChangingCalls());
  EXPECT_EQ("备份未能完成, 没有更改任何服务。", console.back());
}

TEST_F(CommandLineRunTest, DryRunReportsAndMakesNoChangingCall) {
  WriteBytes(dir / "in.svc", "Alerter&已禁用\r\nThemes&自动\r\n");
  EXPECT_EQ(kExitAllApplied,
            Run({"/import", Path("in.svc"), "/dry-run", "/report", Path("r.txt")}));
  EXPECT_EQ("Alerter\t手动\t已禁用\r\nThemes\t已禁用\t自动\r\n", ReadBytes(dir / "r.txt"));
  EXPECT_EQ((std::vector<std::string>{"试运行: 2 个服务将被设置, 没有更改任何服务。"}), console);

  console.clear();
  EXPECT_EQ(kExitAllApplied, Run({"/profile", "5", "/dry-run"}));
  EXPECT_EQ((std::vector<std::string>{"Alerter\t手动\t已禁用", "Messenger\t自动\t已禁用",
                                      "Themes\t已禁用\t自动",
                                      "试运行: 3 个服务将被设置, 没有更改任何服务。"}),
            console);
  EXPECT_EQ(0, ChangingCalls());
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DEMAND_START), scm.Find("Alerter")->startType);
}

// Sets each service to its type as one recorded change, as the window's
// start-type buttons do.
void RecordedChange(CFakeServiceControl& scm, CFakeJournalFiles& files, const std::string& source,
                    const StartTypeChanges& changes) {
  CFakeMessageBox boxes;
  CServiceManager manager(scm, boxes);
  CChangeJournal journal(files);
  ASSERT_NE(0, RecordedChange(manager, journal, source, changes));
}

TEST_F(CommandLineRunTest, HistoryListsTheSetsNewestFirst) {
  EXPECT_EQ(kExitAllApplied, Run({"/history"}));
  EXPECT_EQ((std::vector<std::string>{"没有更改记录。"}), console);

  RecordedChange(scm, files, "启动类型按钮: 已禁用", {{"Alerter", SERVICE_DISABLED}});
  scm.Find("Themes")->markedForDelete = true;
  RecordedChange(scm, files, "快速配置 5 发烧配置",
                 {{"Alerter", SERVICE_DISABLED}, {"Messenger", SERVICE_DISABLED}, {"Themes", SERVICE_AUTO_START}});
  // A third set whose file was edited afterwards.
  RecordedChange(scm, files, "优化向导", {{"Messenger", SERVICE_AUTO_START}});
  const std::string third = files.appDataFolder + "\\Kelvane\\000003.svc";
  std::string text = files.Contents(third);
  files.SetContents(third, text.replace(text.find("优化向导"), 8, "导入配置"));
  const std::size_t calls = scm.Calls().size();
  console.clear();
  EXPECT_EQ(kExitAllApplied, Run({"/history"}));
  EXPECT_EQ((std::vector<std::string>{
                "3\t更改记录 3 不是本程序写入的或已被改动, 已拒绝。",
                "2\t2024-05-01 09:30:01\t快速配置 5 发烧配置\t3 个服务, 已更改 1, 失败 1",
                "1\t2024-05-01 09:30:00\t启动类型按钮: 已禁用\t1 个服务, 已更改 1, 失败 0"}),
            console);
  // Listing calls no service function at all.
  EXPECT_EQ(calls, scm.Calls().size());
  scm.SetManagerAvailable(false);
  console.clear();
  EXPECT_EQ(kExitAllApplied, Run({"/history"}));
  EXPECT_EQ(3u, console.size());
}

TEST_F(CommandLineRunTest, UndoTakesBackTheNewestSetOrTheOneNamed) {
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
  EXPECT_EQ("5\t2024-05-01 09:30:04\t命令行 撤销更改 4\t1 个服务, 已更改 1, 失败 0, 撤销了更改 4", console[0]);
}

// The set is in the journal before the first change call, with every
// service the run is about to set; /history lists it and /undo puts every
// start type back.
TEST_F(CommandLineRunTest, ProfileAndImportAreRecordedFirstAndUndoneWhole) {
  const std::map<std::string, DWORD> before = {{"Alerter", SERVICE_DEMAND_START},
                                               {"Messenger", SERVICE_AUTO_START},
                                               {"Themes", SERVICE_DISABLED}};
  for (const auto& [source, args] : {std::pair<std::string, Args>{"命令行 /profile 5", {"/profile", "5"}},
                                     {"命令行 /import " + Path("in.svc"), {"/import", Path("in.svc")}}}) {
    SCOPED_TRACE(source);
    WriteBytes(dir / "in.svc", "Alerter&已禁用\r\nThemes&手动\r\nMessenger&已禁用\r\nThemes&自动\r\n");
    files = CFakeJournalFiles();
    int changesAtWrite = -1;
    std::string journalAtFirstChange;
    scm.BeforeNext("ChangeServiceConfigA", [&] {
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
    EXPECT_FALSE(written.OutcomesRecorded());
    for (const auto& [name, type] : before) EXPECT_NE(type, scm.Find(name)->startType) << name;

    console.clear();
    EXPECT_EQ(kExitAllApplied, Run({"/history"}));
    ASSERT_EQ(1u, console.size());
    EXPECT_EQ("1\t2024-05-01 09:30:00\t" + source + "\t3 个服务, 已更改 3, 失败 0", console[0]);
    EXPECT_EQ(kExitAllApplied, Run({"/undo"}));
    for (const auto& [name, type] : before) EXPECT_EQ(type, scm.Find(name)->startType) << name;
  }
}

TEST_F(CommandLineRunTest, NoRecordNoChange) {
  WriteBytes(dir / "in.svc", "Alerter&已禁用\r\n");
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
  EXPECT_EQ(kExitAllApplied, Run({"/profile", "5", "/dry-run"}));
  EXPECT_EQ("试运行: 3 个服务将被设置, 没有更改任何服务。", console.back());
}

TEST_F(CommandLineRunTest, UndoThatCannotBeMadeEndsWithCodeTwo) {
  EXPECT_EQ(kExitBadArguments, Run({"/undo"}));
  EXPECT_EQ((std::vector<std::string>{"没有更改记录, 没有可以撤销的更改。"}), console);
  console.clear();
  EXPECT_EQ(kExitBadArguments, Run({"/undo", "7"}));
  EXPECT_EQ((std::vector<std::string>{"没有编号为 7 的更改记录。"}), console);

  RecordedChange(scm, files, "启动类型按钮: 自动", {{"Alerter", SERVICE_AUTO_START}});
  const int changes = scm.CallCount("ChangeServiceConfigA");
  // The journal cannot take the undo's own set: nothing is restored.
  files.SetFreeSpace(0);
  console.clear();
  EXPECT_EQ(kExitBadArguments, Run({"/undo"}));
  EXPECT_EQ((std::vector<std::string>{"更改记录无法写入(错误 112)。"}), console);
  // A set whose rights are not ours is never applied.
  files.SetFreeSpace(static_cast<std::size_t>(-1));
  const std::string first = files.appDataFolder + "\\Kelvane\\000001.svc";
  files.SetDescriptor(first, files.DefaultDescriptor());
  console.clear();
  EXPECT_EQ(kExitBadArguments, Run({"/undo", "1"}));
  EXPECT_EQ((std::vector<std::string>{"更改记录 1 的权限不正确(S-1-1-0 可以访问), 已拒绝。"}), console);
  EXPECT_EQ(changes, scm.CallCount("ChangeServiceConfigA"));
  EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), scm.Find("Alerter")->startType);
}

}  // namespace
