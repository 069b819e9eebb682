// The export and import commands around their file dialogs.
#include "knowledge/configfile/ConfigFileDialogs.h"

#include "knowledge/testing/RecordingHost.h"
#include "framework/testing/FakeMessageBox.h"
#include "service/testing/FakeServiceControl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The user picks path, or cancels when it is empty.
class ScriptedDialogs : public IFileDialogs {
 public:
  // The request is recorded before the cancel check, so a cancelled dialog still counts as asked.
  // On cancel strPath stays as the caller passed it.
  bool Choose(const FileDialogRequest& request, std::string& strPath) override {
    requests.push_back(request);
    if (path.empty()) return false;
    strPath = path;
    return true;
  }
  std::string path;
  std::vector<FileDialogRequest> requests;
};

TEST(ConfigFileDialogs, BothDialogsAskForOneSvcFilterUnderTheirOwnTitle) {
  // The filter contains NUL bytes, so its length is given outright; without it the string would
  // end after the label. sizeof counts the label with its NUL, and 7 adds the five characters of
  // "*.svc" and the two closing NULs.
  const std::string filter("服务配置文件(*.svc)\0*.svc\0\0", sizeof "服务配置文件(*.svc)" + 7);
  EXPECT_EQ(CommonDialogFilter(kSvcFilter), filter);
  const struct {
    FileDialogRequest request;
    bool save;
    const char* title;
  } cases[] = {{ExportDialogRequest(), true, "保存当前服务配置到文件"},
               {ImportDialogRequest(), false, "请选择正确的服务配置文件"}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.request.bSave, c.save);
    EXPECT_EQ(c.request.strTitle, c.title);
    EXPECT_EQ(c.request.strFilter, filter);
    EXPECT_EQ(c.request.strDefaultExt, "svc");
    EXPECT_EQ(c.request.strFileName, "config.svc");
    EXPECT_EQ(c.request.dwFlags, static_cast<DWORD>(OFN_HIDEREADONLY));
  }
}

TEST(ConfigFileDialogs, ExportWritesTheChosenFileAndSaysWhetherItWorked) {
  const fs::path dir = fs::temp_directory_path() / "kv-configfile-dialogs";
  fs::remove_all(dir);
  fs::create_directories(dir);
  CFakeServiceControl scm;
  FakeService service;
  service.name = "Alerter";
  service.startType = SERVICE_DISABLED;
  scm.AddService(service);
  CFakeMessageBox messages;
  CServiceManager manager(scm, messages);
  std::vector<int> reported;
  auto report = [&reported](int code) { reported.push_back(code); };

  // The cases share one folder and run in order: the cancel shows nothing, the second writes
  // config.svc, and the third fails because its folder does not exist. The second one's file is
  // read back after the loop, so a case added later must not overwrite it.
  const struct {
    std::string chosen;
    std::vector<std::string> shown;
  } cases[] = {
      {"", {}},
      {(dir / "config.svc").string(), {"服务配置文件保存成功!"}},
      // The failure names the file and the system's reason after it.
      {(dir / "missing" / "config.svc").string(),
       {"服务配置文件保存失败! " + (dir / "missing" / "config.svc").string() + ": "}},
  };
  for (const auto& c : cases) {
    ScriptedDialogs dialogs;
    dialogs.path = c.chosen;
    messages.shown.clear();
    configfile::ExportConfiguration(dialogs, manager, report, messages);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_TRUE(dialogs.requests[0].bSave);
    std::vector<std::string> shown;
    for (const ShownMessage& message : messages.shown) {
      // The system's reason varies, so each message is cut to the expected length and compared as
      // a prefix. A message shown after a cancel would be cut to an empty string, yet still add an
      // element and fail the comparison.
      shown.push_back(message.text.substr(0, c.shown.empty() ? 0 : c.shown[0].size()));
    }
    EXPECT_EQ(shown, c.shown) << c.chosen;
    if (!messages.shown.empty() && messages.shown[0].text != c.shown[0]) {
      EXPECT_GT(messages.shown[0].text.size(), c.shown[0].size()) << "a reason";
    }
  }
  {
    // Binary mode keeps the CR LF as it was written; text mode on Windows would hide it.
    std::ifstream in(dir / "config.svc", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Alerter&已禁用\r\n");
  }
  EXPECT_TRUE(reported.empty());
  fs::remove_all(dir);
}

TEST(ConfigFileDialogs, ImportHandsTheChosenFileToTheMainWindow) {
  for (const std::string chosen : {"", "D:\\backup\\config.svc"}) {
    ScriptedDialogs dialogs;
    dialogs.path = chosen;
    CRecordingHost host;
    configfile::ImportConfiguration(dialogs, host);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_FALSE(dialogs.requests[0].bSave);
    // A cancelled dialog must leave the host without a single call, not with an empty path.
    EXPECT_EQ(host.calls, chosen.empty() ? std::vector<std::string>{}
                                         : std::vector<std::string>{"file " + chosen});
  }
}

}  // namespace
