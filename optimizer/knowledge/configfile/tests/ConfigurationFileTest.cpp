// ".svc" files written from and applied to the in-memory service manager.
#include "knowledge/configfile/ConfigurationFile.h"

#include "framework/testing/FakeMessageBox.h"
#include "service/testing/FakeServiceControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#else
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;

// Reads without translating line ends, so the tests can compare CR LF exactly. A file that cannot
// be opened gives an empty string.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The stream is a temporary, so the file is flushed and closed
// when the statement ends and the code under test can open it at once.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

FakeService Service(const std::string& name, DWORD startType, DWORD state = SERVICE_STOPPED) {
  FakeService service;
  service.name = name;
  service.startType = startType;
  service.state = state;
  return service;
}

// Gives each test an empty folder named after it, an in-memory service manager and a recorder of
// message boxes. Tests build their own CServiceManager over these, mostly after adding services.
class ConfigurationFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("kv-configfile-" + std::string(test->name()));
    // What an aborted earlier run left behind would otherwise show up in the checks of folder
    // contents.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The name must have been added to scm before, since the result of Find is used without a check.
  DWORD StartTypeOf(const char* name) { return scm.Find(name)->startType; }

  // The reporter captures the fixture, so the codes pile up in reported, in the order they arrive,
  // over all calls of one test.
  ServiceErrorReporter Collect() {
    return [this](int code) { reported.push_back(code); };
  }

  fs::path dir;
  CFakeServiceControl scm;
  CFakeMessageBox boxes;
  std::vector<int> reported;
};

// Start types are the system's numbers: 2 automatic, 3 manual, 4 disabled. A row with equal
// numbers expects its service to stay as it was, while Alerter, for example, goes from 3 to 4.
TEST_F(ConfigurationFileTest, ApplyTakesExactWordsInFileOrderAndSkipsTheRestSilently) {
  struct {
    const char* name;
    DWORD before;
    DWORD after;
  } services[] = {
      {"Alerter", 3, 4},  {"Messenger", 3, 2}, {"BootOne", 3, 3}, {"SysOne", 3, 3},
      {"Unknown", 3, 3},  {"Blank", 2, 2},     {"Spaced", 3, 3},  {"Twice", 3, 4},
      {"Amp", 2, 2},      {"Browser", 3, 2},   {"Last", 3, 4},    {"Untouched", 2, 2},
  };
  for (const auto& s : services) scm.AddService(Service(s.name, s.before));
  CServiceManager manager(scm, boxes);

  // The path is relative, so the test has to run in the folder that holds testdata.
  EXPECT_TRUE(configfile::ApplyConfigurationFile(manager, "testdata/mixed.svc", boxes));

  for (const auto& s : services) EXPECT_EQ(s.after, StartTypeOf(s.name)) << s.name;
  // Alerter, Messenger, Twice twice, browser and the last line without a line end.
  EXPECT_EQ(6, scm.CallCount("ChangeServiceConfigA"));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_FALSE(scm.DatabaseLocked());
  // The manager is still alive here and one open handle is expected; a service handle left open by
  // the apply would raise the count.
  EXPECT_EQ(1u, scm.OpenHandleCount());
}

TEST_F(ConfigurationFileTest, ApplyGoesOnAfterAFailedChange) {
  scm.AddService(Service("Alerter", 3));
  scm.AddService(Service("Messenger", 3));
  CServiceManager manager(scm, boxes);
  // Only the next change fails, which is Alerter's. It keeps 3 while Messenger still goes to 2,
  // and the result stays true without a message: a refused change does not end the run.
  scm.FailNext("ChangeServiceConfigA", ERROR_ACCESS_DENIED);

  EXPECT_TRUE(configfile::ApplyConfigurationFile(manager, "testdata/mixed.svc", boxes));

  EXPECT_EQ(3u, StartTypeOf("Alerter"));
  EXPECT_EQ(2u, StartTypeOf("Messenger"));
  EXPECT_TRUE(boxes.shown.empty());
}

// A file that opens but has no usable line still counts as applied. The result is true, no box
// appears and no change is even tried.
TEST_F(ConfigurationFileTest, FilesInOtherEncodingsApplyNothing) {
  scm.AddService(Service("Alerter", 3));
  scm.AddService(Service("Messenger", 3));
  CServiceManager manager(scm, boxes);
  for (const char* path : {"testdata/utf8.svc", "testdata/utf16.svc"}) {
    EXPECT_TRUE(configfile::ApplyConfigurationFile(manager, path, boxes)) << path;
  }
  EXPECT_EQ(3u, StartTypeOf("Alerter"));
  EXPECT_EQ(3u, StartTypeOf("Messenger"));
  EXPECT_EQ(0, scm.CallCount("ChangeServiceConfigA"));
  EXPECT_TRUE(boxes.shown.empty());
}

// The file is read as text: a line ends at its line feed, a NUL byte makes
// the line no text at all, and the first Ctrl-Z (0x1A) ends the file.
TEST_F(ConfigurationFileTest, ApplyReadsTheFileAsText) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL bytes inside the texts; a plain literal would end at the first one.
  // "Mess\x1A" is split from "enger" because the e would be read as another hex digit. In the lone
  // CR case one CR goes with the line feed, so the CR in the name and the second CR after the word
  // remain, neither line matches, and both services stay at 3.
  const struct {
    const char* what;
    std::string bytes;
    DWORD alerter;
    DWORD messenger;
  } cases[] = {
      {"empty file", "", 3, 3},
      {"NUL before the separator", "Alerter\0junk&已禁用\r\nMessenger&已禁用\r\n"s, 3, 4},
      {"NUL in the word", "Alerter&已禁用\0\r\nMessenger&自动\r\n"s, 3, 2},
      {"NUL alone", "\0\r\nMessenger&已禁用"s, 3, 4},
      {"Ctrl-Z after a line's word", "Alerter&已禁用\x1A\r\nMessenger&已禁用"s, 4, 3},
      {"Ctrl-Z at a line's start", "Alerter&自动\r\n\x1AMessenger&已禁用\r\n"s, 2, 3},
      {"Ctrl-Z inside a name", "Alerter&自动\r\nMess\x1A" "enger&已禁用\r\n"s, 2, 3},
      {"lone CR inside a line", "Alerter\r&已禁用\r\nMessenger&已禁用\r\r\n"s, 3, 3},
      {"line feeds only", "Alerter&已禁用\nMessenger&自动"s, 4, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // This one hides the fixture's scm, so each case starts with both services at 3 and with fresh
    // handle and lock states.
    CFakeServiceControl scm;
    scm.AddService(Service("Alerter", 3));
    scm.AddService(Service("Messenger", 3));
    CServiceManager manager(scm, boxes);
    const fs::path path = dir / "case.svc";
    WriteBytes(path, c.bytes);

    EXPECT_TRUE(configfile::ApplyConfigurationFile(manager, path.string(), boxes));

    EXPECT_EQ(c.alerter, scm.Find("Alerter")->startType);
    EXPECT_EQ(c.messenger, scm.Find("Messenger")->startType);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(scm.DatabaseLocked());
    EXPECT_EQ(1u, scm.OpenHandleCount());
  }
}

TEST_F(ConfigurationFileTest, MissingFileGivesTheFileErrorAndChangesNothing) {
  scm.AddService(Service("Alerter", 3));
  CServiceManager manager(scm, boxes);
  // Taken after the manager is built, so that its own start-up calls are not counted. The check at
  // the end then shows that a missing file causes no service call at all.
  const std::size_t calls = scm.Calls().size();

  EXPECT_FALSE(configfile::ApplyConfigurationFile(manager, (dir / "absent.svc").string(), boxes));

  ASSERT_EQ(1u, boxes.shown.size());
  EXPECT_EQ("文件错误！请选择正确的配置文件！", boxes.shown[0].text);
  EXPECT_EQ("提示", boxes.shown[0].caption);
  EXPECT_EQ(MB_OK | MB_ICONEXCLAMATION, boxes.shown[0].type);
  EXPECT_EQ(calls, scm.Calls().size());
}

// Of six services three are written. Disk is a driver and is left out without a report, while
// Vanishing and Guarded cannot be read and are reported instead. The lines keep the order in which
// the services were added.
TEST_F(ConfigurationFileTest, ExportWritesEveryWin32ServiceWithItsWordAndCrLf) {
  scm.AddService(Service("Vanishing", SERVICE_AUTO_START, SERVICE_RUNNING));
  scm.AddService(Service("Zeta", SERVICE_AUTO_START, SERVICE_RUNNING));
  FakeService driver = Service("Disk", SERVICE_BOOT_START, SERVICE_RUNNING);
  driver.serviceType = SERVICE_KERNEL_DRIVER;
  scm.AddService(driver);
  scm.AddService(Service("Guarded", SERVICE_AUTO_START)).deniesAccess = true;
  scm.AddService(Service("Alpha", SERVICE_DISABLED));
  FakeService shared = Service("Paused", SERVICE_DEMAND_START, SERVICE_PAUSED);
  shared.serviceType = SERVICE_WIN32_SHARE_PROCESS;
  scm.AddService(shared);
  CServiceManager manager(scm, boxes);
  const fs::path path = dir / "config.svc";
  // The old content is longer than the new, so any of it left behind the new lines would show in
  // the comparison.
  WriteBytes(path, std::string(500, 'o'));
  // The first service's configuration cannot be read.
  scm.FailNext("QueryServiceConfigA", ERROR_SERVICE_DOES_NOT_EXIST);

  ExportConfigurationFile(manager, path.string(), Collect(), boxes);

  EXPECT_EQ("Zeta&自动\r\nAlpha&已禁用\r\nPaused&手动\r\n", ReadBytes(path));
  // One code for each unreadable service, in the order met: Vanishing first, then Guarded. Neither
  // stops the export, which still ends with the success message.
  EXPECT_EQ((std::vector<int>{ERROR_SERVICE_DOES_NOT_EXIST, ERROR_ACCESS_DENIED}), reported);
  ASSERT_EQ(1u, boxes.shown.size());
  EXPECT_EQ("服务配置文件保存成功!", boxes.shown[0].text);
  EXPECT_EQ("提示", boxes.shown[0].caption);
  EXPECT_FALSE(fs::exists(dir / "config.svc.part"));
  EXPECT_EQ(1u, scm.OpenHandleCount());
}

TEST_F(ConfigurationFileTest, ExportThenApplyRestoresEveryStartType) {
  const DWORD types[] = {SERVICE_AUTO_START, SERVICE_DEMAND_START, SERVICE_DISABLED,
                         SERVICE_DEMAND_START};
  const char* names[] = {"Alerter", "Messenger", "RemoteRegistry", "Schedule"};
  for (int i = 0; i < 4; ++i) scm.AddService(Service(names[i], types[i]));
  CServiceManager manager(scm, boxes);
  const std::string path = (dir / "config.svc").string();
  // An assertion, because without the file the rest of the test would say nothing.
  ASSERT_TRUE(WriteConfigurationFile(manager, path, Collect()));

  for (const char* name : names) scm.Find(name)->startType = SERVICE_DISABLED;
  // RemoteRegistry was exported as disabled, so disabling it would change nothing. With automatic
  // here, no service holds its exported type when the apply starts.
  scm.Find("RemoteRegistry")->startType = SERVICE_AUTO_START;
  EXPECT_TRUE(configfile::ApplyConfigurationFile(manager, path, boxes));

  for (int i = 0; i < 4; ++i) EXPECT_EQ(types[i], StartTypeOf(names[i])) << names[i];
  EXPECT_TRUE(reported.empty());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ConfigurationFileTest, ExportThatCannotCreateItsFileWritesAndEnumeratesNothing) {
  scm.AddService(Service("Alerter", SERVICE_AUTO_START));
  CServiceManager manager(scm, boxes);
  const fs::path path = dir / "missing-folder" / "config.svc";

  ExportConfigurationFile(manager, path.string(), Collect(), boxes);

  EXPECT_FALSE(fs::exists(path));
  // The new file is made before the services are listed, so a failure to make it costs no
  // enumeration.
  EXPECT_EQ(0, scm.CallCount("EnumServicesStatusA"));
  ASSERT_EQ(1u, boxes.shown.size());
  // The message names the file and the system's reason.
  const std::string named = "服务配置文件保存失败! " + path.string() + ": ";
  EXPECT_EQ(named, boxes.shown[0].text.substr(0, named.size()));
  // The text after the prefix depends on the system, so only its presence is checked.
  EXPECT_GT(boxes.shown[0].text.size(), named.size()) << boxes.shown[0].text;
}

// A target that cannot be written is found before anything is asked of the
// service manager, and the file beside it that a fixed temporary name would
// take is left alone.
TEST_F(ConfigurationFileTest, ExportChecksItsTargetFirstAndTakesAnUnusedTemporaryName) {
  scm.AddService(Service("Alerter", SERVICE_AUTO_START));
  CServiceManager manager(scm, boxes);

  // A folder where the file should be.
  const fs::path folder = dir / "config.svc";
  // The inner folder shows afterwards that the target was neither replaced nor emptied.
  fs::create_directories(folder / "inside");
  EXPECT_FALSE(WriteConfigurationFile(manager, folder.string(), Collect()));
  EXPECT_EQ(0, scm.CallCount("EnumServicesStatusA"));
  EXPECT_TRUE(fs::is_directory(folder / "inside"));
  // The same name serves as the target file further down, so the folder has to go first.
  fs::remove_all(folder);

#ifdef _WIN32
  // A read-only file, and one another program holds open without sharing.
  const fs::path readOnly = dir / "readonly.svc";
  WriteBytes(readOnly, "Old&自动\r\n");
  SetFileAttributesA(readOnly.string().c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(WriteConfigurationFile(manager, readOnly.string(), Collect()));
  SetFileAttributesA(readOnly.string().c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ("Old&自动\r\n", ReadBytes(readOnly));
  const fs::path locked = dir / "locked.svc";
  WriteBytes(locked, "Old&自动\r\n");
  // A share mode of 0 makes every other attempt to open the file fail for as long as the handle is
  // held.
  HANDLE held = CreateFileA(locked.string().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  EXPECT_FALSE(WriteConfigurationFile(manager, locked.string(), Collect()));
  // Has to come before the file is read back, since ReadBytes could not open it either.
  CloseHandle(held);
  EXPECT_EQ("Old&自动\r\n", ReadBytes(locked));
  EXPECT_EQ(0, scm.CallCount("EnumServicesStatusA"));
  // Both files are removed so that the folder listing at the end holds just the target and the
  // three files named below.
  fs::remove(readOnly);
  fs::remove(locked);
#endif

  // Files whose names a temporary file beside the target might have.
  const fs::path path = dir / "config.svc";
  const std::string mine = "not the optimizer's\r\n";
  for (const char* name : {"config.svc.part", "config.svc.tmp", "config.svc~"}) {
    WriteBytes(dir / name, mine);
  }
  ASSERT_TRUE(WriteConfigurationFile(manager, path.string(), Collect()));
  EXPECT_EQ("Alerter&自动\r\n", ReadBytes(path));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) {
    left.push_back(entry.path().filename().string());
    if (entry.path() != path) {
      EXPECT_EQ(mine, ReadBytes(entry.path())) << left.back();
    }
  }
  // A directory iterator gives its entries in no fixed order, so they are sorted before the
  // comparison. A leftover temporary file of any name would appear as a fifth entry.
  std::sort(left.begin(), left.end());
  EXPECT_EQ((std::vector<std::string>{"config.svc", "config.svc.part", "config.svc.tmp",
                                      "config.svc~"}),
            left);
  EXPECT_TRUE(reported.empty());
}

// A failure after the first bytes are written leaves the old file whole.
TEST_F(ConfigurationFileTest, ExportFailingPartWayKeepsTheOldFile) {
  // Names, separators and line ends alone come to 470 bytes, far past the limit of 64 set below,
  // so the export cannot fit.
  for (int i = 0; i < 40; ++i) {
    scm.AddService(Service("Service" + std::to_string(i), SERVICE_AUTO_START));
  }
  CServiceManager manager(scm, boxes);
  const fs::path path = dir / "config.svc";
  const std::string old = "Alerter&已禁用\r\nMessenger&手动\r\n";
  // Written before the limit is lowered, so that the old file itself is complete.
  WriteBytes(path, old);

#ifndef _WIN32
  // Past 64 bytes every write of this process fails, as on a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again without special rights.
  small.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool written = WriteConfigurationFile(manager, path.string(), Collect());
  // The limit holds for the whole process, so it is lifted before the checks below, which may
  // print, and before later tests write files.
  setrlimit(RLIMIT_FSIZE, &saved);
#else
  // The old file is held open without sharing, so it cannot be replaced.
  HANDLE held = CreateFileA(path.string().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  const bool written = WriteConfigurationFile(manager, path.string(), Collect());
  // The handle shares nothing, so it is closed before the old file is read back for the
  // comparison.
  CloseHandle(held);
#endif

  EXPECT_FALSE(written);
  EXPECT_EQ(old, ReadBytes(path));
  EXPECT_FALSE(fs::exists(dir / "config.svc.part"));
  EXPECT_EQ(1u, scm.OpenHandleCount());
}

}  // namespace
