// The wizard against the system's own: the version query, the answer file in
// the temporary folder with its lock, and a finished wizard applying its
// answers to services of the system's service control manager.
#include "knowledge/wizard/OptimizeWizard.h"
#include "knowledge/wizard/SystemVersion.h"

#include "knowledge/configfile/ConfigurationFile.h"
#include "service/SystemServiceControl.h"
#include "framework/testing/FakeMessageBox.h"
#include "knowledge/testing/KnownNameServices.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The system's file operations with a chosen tick count, so that the first
// name the wizard tries is known.
class FixedTickFiles : public IAnswerFileApi {
 public:
  DWORD GetTempPathA(DWORD n, LPSTR buffer) override { return m_system.GetTempPathA(n, buffer); }
  DWORD GetCurrentProcessId() override { return m_system.GetCurrentProcessId(); }
  // Shows up in the answer file's name as 00007000, which lets a test occupy that name beforehand.
  DWORD GetTickCount() override { return 0x7000; }
  HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                     DWORD disposition, DWORD flags, HANDLE model) override {
    return m_system.CreateFileA(name, access, share, security, disposition, flags, model);
  }
  BOOL WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                 LPOVERLAPPED overlapped) override {
    return m_system.WriteFile(file, data, size, written, overlapped);
  }
  BOOL CloseHandle(HANDLE handle) override { return m_system.CloseHandle(handle); }
  BOOL DeleteFileA(LPCSTR name) override { return m_system.DeleteFileA(name); }
  DWORD GetLastError() override { return m_system.GetLastError(); }

 private:
  CSystemAnswerFileApi m_system;
};

bool FileExists(const std::string& path) {
  // Any failure to read the attributes counts as "not there", not only a missing file.
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string TempFolder() {
  char folder[MAX_PATH + 1];
  // The returned length leaves out the terminating null, and the path ends in a backslash, so a
  // file name can be appended directly.
  DWORD length = GetTempPathA(sizeof folder, folder);
  return std::string(folder, length);
}

// The main window's side of the finish: the answer file applied as mode 4
// does, by its name, while the wizard still holds it.
class ApplyingHost : public IConfigurationHost {
 public:
  void ExportConfiguration() override { ++exports; }
  void ApplyProfile(int) override {}
  void ApplyConfigurationFile(const std::string& strPath) override {
    // Nobody can write, replace or delete the file now.
    HANDLE writer = ::CreateFileA(strPath.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The open above offers every kind of sharing, so a refusal comes from the share mode of the
    // handle the wizard holds. The error is read at once, before another call can replace it; 0
    // means the open went through.
    writeRefusedWith = writer == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
    if (writer != INVALID_HANDLE_VALUE) ::CloseHandle(writer);
    // DeleteFileA fails as long as a handle without FILE_SHARE_DELETE is open on the file.
    deleteRefused = !::DeleteFileA(strPath.c_str());

    // This is the real service control manager, so the start types of installed services do
    // change. Only the message box is a fake, which keeps the test from waiting for a click.
    CSystemServiceControl system;
    CFakeMessageBox messages;
    CServiceManager manager(system, messages);
    applied = configfile::ApplyConfigurationFile(manager, strPath, messages);
    appliedPath = strPath;
  }

  int exports = 0;
  bool applied = false;
  bool deleteRefused = false;
  DWORD writeRefusedWith = 0;
  std::string appliedPath;
};

TEST(WizardSystem, MarkerComesFromTheSystemsMinorVersion) {
  OSVERSIONINFOA info = {};
  // GetVersionExA looks at this size to tell which record it was given and fails if it is not set.
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExA(&info));
  CSystemVersionQuery version;
  // Both sides come from the running system, so the test holds on whatever version it is run.
  EXPECT_EQ(QuerySystemMarker(version), SystemMarkerFromMinorVersion(info.dwMinorVersion));
}

TEST(WizardSystem, AnswerFileIsNewLockedAndRemovedInTheTemporaryFolder) {
  FixedTickFiles files;
  // The name takes 30 characters and the null: "kvwizard-", eight hex digits, a dash, eight more
  // and ".svc".
  char first[64];
  wsprintfA(first, "kvwizard-%08X-%08X.svc", static_cast<unsigned>(GetCurrentProcessId()), 0x7000u);
  // Exactly the name the wizard will try first, built from this process's id and the fixed tick
  // count.
  const std::string planted = TempFolder() + first;
  HANDLE plant = ::CreateFileA(planted.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(plant, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(plant, "planted", 7, &written, nullptr);
  ::CloseHandle(plant);

  CFakeMessageBox messages;
  std::string path;
  {
    // The block ends the object's life before the file is looked for again; its destructor is what
    // removes the file.
    CAnswerFile answers(files);
    ASSERT_TRUE(answers.Create());
    path = answers.Path();
    // The first name was taken, so the wizard must have moved on to another.
    EXPECT_NE(path, planted);
    EXPECT_EQ(path.rfind(TempFolder(), 0), 0u) << path;
    EXPECT_TRUE(answers.Append("Alerter&自动\r\n"));
    HANDLE writer = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    // A sharing violation shows that the open handle keeps the writer out, not missing rights to
    // the folder.
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(::DeleteFileA(path.c_str()));
    EXPECT_TRUE(FileExists(path));
  }
  EXPECT_FALSE(FileExists(path));
  // The file that was there before is left as it was.
  HANDLE check = ::CreateFileA(planted.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(check, INVALID_HANDLE_VALUE);
  // Zeroed, and read with one byte to spare, so the content is terminated for the string
  // comparison.
  char content[16] = {};
  DWORD read = 0;
  ::ReadFile(check, content, sizeof content - 1, &read, nullptr);
  ::CloseHandle(check);
  EXPECT_STREQ(content, "planted");
  ::DeleteFileA(planted.c_str());
}

TEST(WizardSystem, FinishedWizardSetsTheAnsweredServicesUnderEachMarker) {
  // Alerter is asked about by no question, UPS by every system's, Fax only
  // on the "@" system (and where the version is not recognised).
  const std::vector<std::string> names = {"Alerter", "UPS", "Fax"};
  KnownNameServices services;
  // Stops the test when a service cannot be created. Going on would set start types on a service
  // that was there before.
  for (const std::string& name : names) ASSERT_TRUE(services.Create(name)) << name << " exists";

  // "是" on every question makes the asked services automatic. The others keep profile 4's code,
  // which is disabled for Alerter and for Fax. Minor version 3 gives no marker and so asks about
  // Fax, as 0 does.
  const struct {
    DWORD minor;
    std::map<std::string, DWORD> after;
  } cases[] = {
      {0, {{"Alerter", SERVICE_DISABLED}, {"UPS", SERVICE_AUTO_START}, {"Fax", SERVICE_AUTO_START}}},
      {1, {{"Alerter", SERVICE_DISABLED}, {"UPS", SERVICE_AUTO_START}, {"Fax", SERVICE_DISABLED}}},
      {2, {{"Alerter", SERVICE_DISABLED}, {"UPS", SERVICE_AUTO_START}, {"Fax", SERVICE_DISABLED}}},
      {3, {{"Alerter", SERVICE_DISABLED}, {"UPS", SERVICE_AUTO_START}, {"Fax", SERVICE_AUTO_START}}},
  };
  for (const auto& c : cases) {
    // Manual is expected in none of the rows, so a service the wizard failed to set would be
    // noticed. It also wipes out the result of the previous row.
    for (const std::string& name : names) services.SetStartType(name, SERVICE_DEMAND_START);
    struct : IVersionQuery {
      DWORD minor;
      // Answers the first query right away, so the marker depends on the row's minor version
      // alone.
      BOOL GetVersionExA(VersionRecord* info) override {
        info->dwMajorVersion = 5;
        info->dwMinorVersion = minor;
        return TRUE;
      }
    } version;
    version.minor = c.minor;
    CSystemAnswerFileApi files;
    CFakeMessageBox messages;
    // Declines the backup, which is why no export is expected below.
    messages.answer = IDNO;
    ApplyingHost host;
    COptimizeWizard wizard(files, QuerySystemMarker(version));
    ASSERT_TRUE(wizard.Begin(messages));
    // Taken before Finish, which deletes the file.
    const std::string path = wizard.AnswerPath();
    // Each Next records the answer and moves on. On the last question it still records but returns
    // false, so the loop leaves a complete answer file.
    while (wizard.Next(kWizardChoiceYes)) {
    }
    // The host is called in here, while the file is still locked; the results of its probes are
    // checked afterwards.
    wizard.Finish(host, messages);

    EXPECT_TRUE(host.applied) << c.minor;
    EXPECT_EQ(host.appliedPath, path);
    EXPECT_EQ(host.writeRefusedWith, static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << c.minor;
    EXPECT_TRUE(host.deleteRefused) << c.minor;
    EXPECT_EQ(host.exports, 0);
    EXPECT_FALSE(FileExists(path)) << c.minor;
    for (const auto& expected : c.after) {
      EXPECT_EQ(services.StartType(expected.first), expected.second)
          << expected.first << " on minor version " << c.minor;
    }
  }
}

}  // namespace
