// The optimization wizard over an in-memory temporary folder and service
// control manager: questions per system, the answer file's lines, its
// creation, lock and removal, and what a finished wizard applies.
#include "knowledge/wizard/OptimizeWizard.h"
#include "knowledge/wizard/SystemVersion.h"

#include "knowledge/configfile/ConfigurationFile.h"
#include "knowledge/testing/FakeAnswerFileApi.h"
#include "common/testing/FakeVersionQuery.h"
#include "knowledge/testing/RecordingHost.h"
#include "framework/testing/FakeMessageBox.h"
#include "service/testing/FakeServiceControl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Ids = std::vector<UINT>;

// Splits at CRLF, and a closing CRLF adds no empty line: "a\r\nb\r\n" gives "a" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    // A last line without its CRLF is kept as it is. The start then lands two past the end of the
    // text, which ends the loop.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The main window as the wizard sees it. The apply writes what the wizard
// handed over (read from the in-memory folder while still open) to a real
// file and applies it to the in-memory manager, as mode 4 does.
class ApplyingHost : public CRecordingHost {
 public:
  ApplyingHost(CFakeAnswerFileApi& files, CFakeServiceControl& scm) : m_files(files), m_scm(scm) {}

  void ApplyConfigurationFile(const std::string& strPath) override {
    // The recording host notes the call as "file " and the path, which the tests compare in
    // host.calls.
    CRecordingHost::ApplyConfigurationFile(strPath);
    appliedPath = strPath;
    const CFakeAnswerFileApi::OpenFile* open = m_files.HandleOn(strPath);
    heldOpenWhileApplied = open != nullptr;
    // Both bits must be missing. FILE_SHARE_WRITE would let others change the content,
    // FILE_SHARE_DELETE would let them remove or rename the file.
    lockedAgainstWriters = open && !(open->share & FILE_SHARE_WRITE) &&
                           !(open->share & FILE_SHARE_DELETE);
    // Someone else trying to write it now is refused.
    HANDLE other = m_files.CreateFileA(strPath.c_str(), GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    // Checked before any further call on the fake can change its last error.
    otherWriterRefused = other == INVALID_HANDLE_VALUE &&
                         m_files.GetLastError() == ERROR_SHARING_VIOLATION;
    // Should the open have been granted, its handle is given back so that it does not disturb the
    // handle counts of the tests.
    if (other != INVALID_HANDLE_VALUE) m_files.CloseHandle(other);
    // What the file holds at the moment of the apply, before the wizard deletes it.
    appliedContent = m_files.files[strPath];

    const fs::path copy = fs::temp_directory_path() / "kv-wizard-test-apply.svc";
    // Binary mode keeps the CRLF line ends as they are. The stream is a temporary, so it is
    // flushed and closed at the end of this statement, before the copy is read.
    std::ofstream(copy, std::ios::binary) << appliedContent;
    // A box of its own: the tests count the messages in the fixture's box and expect only the
    // wizard's there.
    CFakeMessageBox messages;
    // A second manager over the shared fake; the changes land in m_scm, where StartTypeOf reads
    // them.
    CServiceManager manager(m_scm, messages);
    configfile::ApplyConfigurationFile(manager, copy.string(), messages);
    fs::remove(copy);
  }

  std::string appliedPath;
  std::string appliedContent;
  bool heldOpenWhileApplied = false;
  bool lockedAgainstWriters = false;
  bool otherWriterRefused = false;

 private:
  CFakeAnswerFileApi& m_files;
  CFakeServiceControl& m_scm;
};

class WizardTest : public ::testing::Test {
 protected:
  void Install(const std::string& name, DWORD startType = SERVICE_DEMAND_START,
               const std::string& displayName = "") {
    // Without a display name the service shows its key name.
    FakeService service;
    service.name = name;
    service.displayName = displayName.empty() ? name : displayName;
    service.startType = startType;
    scm.AddService(service);
  }
  // The service must have been installed, since the result of Find is used unchecked.
  DWORD StartTypeOf(const std::string& name) { return scm.Find(name)->startType; }

  CFakeAnswerFileApi files;
  CFakeServiceControl scm;
  CFakeMessageBox messages;
  // Takes references to files and scm, so it has to be declared after them.
  ApplyingHost host{files, scm};
};

TEST(WizardSystemMarker, ComesFromTheMinorVersionAlone) {
  // The major version plays no part: 5.0, 6.0 and 10.0 all give "@". Minor version 3 has no
  // marker.
  const struct {
    DWORD major, minor;
    const char* marker;
  } cases[] = {{5, 0, "@"}, {5, 1, "#"}, {5, 2, "$"}, {6, 0, "@"},
               {6, 1, "#"}, {6, 2, "$"}, {6, 3, ""},  {10, 0, "@"}};
  for (const auto& c : cases) {
    CFakeVersionQuery version;
    version.Info.dwMajorVersion = c.major;
    version.Info.dwMinorVersion = c.minor;
    EXPECT_EQ(QuerySystemMarker(version), c.marker) << c.major << "." << c.minor;
  }
}

TEST(WizardSystemMarker, FallsBackToTheBasicRecordAndThenToNoMarker) {
  CFakeVersionQuery version;
  version.Info.dwMinorVersion = 2;
  version.answersExtended = false;
  EXPECT_EQ(QuerySystemMarker(version), "$");
  // One refused query for the extended record and one answered for the basic one.
  EXPECT_EQ(version.calls, 2);

  version.answersBasic = false;
  EXPECT_EQ(QuerySystemMarker(version), "");
}

TEST_F(WizardTest, AsksTheQuestionsOfItsSystemInOrderAndFinishesAfterTheLast) {
  // The empty marker asks everything from 212 to 228, which is 228 - 212 + 1 = 17 questions. The
  // other markers leave some out, and two of them end at 227.
  const struct {
    const char* marker;
    size_t count;
    UINT last;
  } cases[] = {{"@", 10, 228}, {"#", 16, 227}, {"$", 14, 227}, {"", 17, 228}};
  for (const auto& c : cases) {
    COptimizeWizard wizard(files, c.marker);
    ASSERT_TRUE(wizard.Begin(messages));
    // Begin already stands on the first question, so it is noted before the loop, which sees only
    // those Next leads to.
    Ids asked{wizard.Question()};
    while (wizard.Next(kWizardChoiceYes)) asked.push_back(wizard.Question());
    EXPECT_EQ(asked, WizardQuestionIds(c.marker)) << c.marker;
    EXPECT_EQ(asked.size(), c.count) << c.marker;
    EXPECT_EQ(asked.front(), 212u) << c.marker;
    EXPECT_EQ(asked.back(), c.last) << c.marker;
    // Next on the last question recorded its answer too.
    const std::string lastService = wizard.QuestionRecord().ServiceNames().back();
    // A question can cover several services and the last of them is written last, so its line
    // closes the file.
    EXPECT_EQ(Lines(files.files[wizard.AnswerPath()]).back(), lastService + "&自动") << c.marker;
    // The loop shares one in-memory folder, so each wizard takes its file away before the next
    // begins.
    wizard.Exit();
  }
  EXPECT_EQ(WizardQuestionIds("@"), (Ids{212, 214, 216, 218, 220, 223, 224, 225, 227, 228}));
}

TEST_F(WizardTest, PreviousStaysOnTheFirstQuestionAndSkipsQuestionsOfOtherSystems) {
  COptimizeWizard wizard(files, "@");
  ASSERT_TRUE(wizard.Begin(messages));
  // Returns false at the first question and leaves the position unchanged.
  EXPECT_FALSE(wizard.Previous());
  EXPECT_EQ(wizard.Question(), 212u);

  wizard.Next(kWizardChoiceYes);
  wizard.Next(kWizardChoiceYes);
  // Two steps lead from 212 over 214 to 216; 213 and 215 are not asked under "@".
  ASSERT_EQ(wizard.Question(), 216u);
  EXPECT_TRUE(wizard.Previous());
  EXPECT_EQ(wizard.Question(), 214u);
  // The same step back under "#" ends on 215, which that system does ask.
  EXPECT_EQ(PreviousWizardQuestion(216, "#"), 215u);
  // 0 stands for "no further question".
  EXPECT_EQ(NextWizardQuestion(227, "#"), 0u);
}

TEST_F(WizardTest, AnswerFileStartsFromProfileFourAndAppendsEachAnswer) {
  COptimizeWizard wizard(files, "@");
  ASSERT_TRUE(wizard.Begin(messages));
  std::vector<std::string> lines = Lines(files.files[wizard.AnswerPath()]);
  // Begin alone writes one line for each of the 93 known services, before any question is
  // answered.
  ASSERT_EQ(lines.size(), 93u);
  EXPECT_EQ(lines.front(), "Alerter&已禁用");
  // The lines follow the ids, which count from 102 here: 112 is at index 10, and AppMgmt with 104
  // at index 2.
  EXPECT_EQ(lines[112 - 102], "Dhcp&自动");
  EXPECT_EQ(lines[104 - 102], "AppMgmt&手动");
  EXPECT_EQ(lines.back(), "wscsvc&已禁用");

  // Yes on 212, "最近将配置" on 214, then "否" on 216, 218, 220 and 223.
  wizard.Next(kWizardChoiceYes);
  wizard.Next(kWizardChoiceLater);
  for (int i = 0; i < 4; ++i) wizard.Next(kWizardChoiceNo);
  lines = Lines(files.files[wizard.AnswerPath()]);
  // The answers are appended behind the 93 starting lines, which stay as they were. Dhcp therefore
  // appears twice, first as automatic from the profile and then as disabled from the answer.
  const std::vector<std::string> answers(lines.begin() + 93, lines.end());
  // One line per service of each question, all with the same answer: 212 gives one, 214 and 216
  // two each, 218 and 220 one each, and 223 six, 13 in all.
  const std::vector<std::string> expected = {
      "Spooler&自动",       "dmserver&手动",     "dmadmin&手动",      "SCardSvr&已禁用",
      "SCardDrv&已禁用",    "Schedule&已禁用",   "UPS&已禁用",        "ALG&已禁用",
      "Dhcp&已禁用",        "Dnscache&已禁用",   "PolicyAgent&已禁用", "SharedAccess&已禁用",
      "LmHosts&已禁用"};
  EXPECT_EQ(answers, expected);
}

TEST_F(WizardTest, AnswerFileIsNewUniqueAndLockedInTheUsersTemporaryFolder) {
  // A file of the first name tried is someone else's: it is neither
  // written nor deleted, and the wizard takes the next name.
  const std::string taken = files.tempPath + "kvwizard-00001234-00005000.svc";
  files.files[taken] = "planted";

  {
    // The block ends without Finish or Exit, so the clean-up is left to the wizard's destructor.
    COptimizeWizard wizard(files, "#");
    ASSERT_TRUE(wizard.Begin(messages));
    const std::string path = wizard.AnswerPath();
    // The second number of the name goes up by one, from 00005000 to 00005001, once the first name
    // turns out to be taken.
    EXPECT_EQ(path, files.tempPath + "kvwizard-00001234-00005001.svc");
    const CFakeAnswerFileApi::OpenFile* open = files.HandleOn(path);
    ASSERT_NE(open, nullptr);
    // Compared for equality, so any further sharing bit would fail as well.
    EXPECT_EQ(open->share, static_cast<DWORD>(FILE_SHARE_READ));
    // Others may read it but not write or delete it.
    HANDLE reader = files.CreateFileA(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    // The reader has to share writing, because the wizard's own handle has the file open for
    // writing.
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    // Closed first, so that the refusals below are due to the wizard's handle alone.
    files.CloseHandle(reader);
    EXPECT_EQ(files.CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_FALSE(files.DeleteFileA(path.c_str()));
    // The wizard left by Escape: the object goes and takes the file along.
  }
  // Only the file that was there before is left.
  EXPECT_EQ(files.files.size(), 1u);
  EXPECT_EQ(files.files[taken], "planted");
  EXPECT_EQ(files.OpenHandleCount(), 0u);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(WizardTest, WithoutAnAnswerFileTheUserIsToldAndNothingIsTouched) {
  const struct {
    const char* what;
    // An empty path makes the fake's folder query give nothing. In the second row the folder is
    // there but creating a file in it fails.
    std::string tempPath;
    DWORD createError;
  } cases[] = {{"no temporary folder", "", 0},
               {"folder not writable", files.tempPath, ERROR_ACCESS_DENIED}};
  for (const auto& c : cases) {
    CFakeAnswerFileApi failing;
    failing.tempPath = c.tempPath;
    failing.createError = c.createError;
    CFakeMessageBox shown;
    COptimizeWizard wizard(failing, "#");
    // Begin shows the message itself, through the box it is given.
    EXPECT_FALSE(wizard.Begin(shown)) << c.what;
    ASSERT_EQ(shown.shown.size(), 1u) << c.what;
    EXPECT_EQ(shown.shown[0].text, kAnswerFileCreateFailed);
    EXPECT_EQ(shown.shown[0].caption, "提示");
    // Exit has to be harmless after a failed Begin.
    wizard.Exit();
    EXPECT_TRUE(failing.files.empty()) << c.what;
    // Not even an attempt at deleting: a name the wizard could not create is not its own to
    // remove.
    EXPECT_TRUE(failing.deleted.empty()) << c.what;
  }
}

TEST_F(WizardTest, FinishBacksUpAppliesTheSameLockedFileAndDeletesIt) {
  // Installed as automatic, so that the disabled and manual results below can only come from the
  // apply. For Spooler, where automatic is expected, the check is that the withdrawn "否" left no
  // trace.
  for (const char* name : {"Alerter", "ClipSrv", "Spooler", "ALG", "Dhcp", "LmHosts", "Fax"}) {
    Install(name, SERVICE_AUTO_START);
  }
  Install("NotKnown", SERVICE_AUTO_START);
  messages.answer = IDYES;

  COptimizeWizard wizard(files, "@");
  ASSERT_TRUE(wizard.Begin(messages));
  const std::string path = wizard.AnswerPath();
  // "否" on 212, then back and "是": the later answer decides.
  wizard.Next(kWizardChoiceNo);
  wizard.Previous();
  wizard.Next(kWizardChoiceYes);
  while (wizard.Question() != 223) wizard.Next(kWizardChoiceYes);
  // 223 covers six network services, of which ALG, Dhcp and LmHosts are installed here.
  wizard.Next(kWizardChoiceNo);
  // Answers 224, 225, 227 and 228 with the choice for manual; the last of them covers Fax.
  while (wizard.Next(kWizardChoiceLater)) {
  }
  wizard.Finish(host, messages);

  // The backup has to come before the apply, or it would save the new start types.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"export", "file " + path}));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "建议您在使用此配置前，备份您的当前服务配置！");
  EXPECT_EQ(messages.shown[0].type, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
  EXPECT_EQ(host.appliedPath, path);
  EXPECT_TRUE(host.heldOpenWhileApplied);
  EXPECT_TRUE(host.lockedAgainstWriters);
  EXPECT_TRUE(host.otherWriterRefused);

  EXPECT_EQ(StartTypeOf("Alerter"), static_cast<DWORD>(SERVICE_DISABLED));  // profile 4
  EXPECT_EQ(StartTypeOf("ClipSrv"), static_cast<DWORD>(SERVICE_DISABLED));
  EXPECT_EQ(StartTypeOf("Spooler"), static_cast<DWORD>(SERVICE_AUTO_START));
  EXPECT_EQ(StartTypeOf("ALG"), static_cast<DWORD>(SERVICE_DISABLED));
  EXPECT_EQ(StartTypeOf("Dhcp"), static_cast<DWORD>(SERVICE_DISABLED));
  EXPECT_EQ(StartTypeOf("LmHosts"), static_cast<DWORD>(SERVICE_DISABLED));
  EXPECT_EQ(StartTypeOf("Fax"), static_cast<DWORD>(SERVICE_DEMAND_START));  // 228
  // The answer file names known services only, so this one keeps its start type.
  EXPECT_EQ(StartTypeOf("NotKnown"), static_cast<DWORD>(SERVICE_AUTO_START));

  EXPECT_FALSE(files.Exists(path));
  // Exactly one deletion, of the wizard's own file.
  EXPECT_EQ(files.deleted, std::vector<std::string>{path});
  EXPECT_EQ(files.OpenHandleCount(), 0u);
}

TEST_F(WizardTest, FinishWithoutBackupAndExitApplyAsTheyShould) {
  {
    COptimizeWizard wizard(files, "$");
    ASSERT_TRUE(wizard.Begin(messages));
    // Answers the backup question that Finish asks, so it has to be set before that call.
    messages.answer = IDNO;
    while (wizard.Next(kWizardChoiceYes)) {
    }
    const std::string path = wizard.AnswerPath();
    wizard.Finish(host, messages);
    EXPECT_EQ(host.calls, std::vector<std::string>{"file " + path});
  }
  // Clears the first wizard's call so that the check for an empty list below speaks for the second
  // one alone.
  host.calls.clear();
  {
    COptimizeWizard wizard(files, "$");
    ASSERT_TRUE(wizard.Begin(messages));
    const std::string path = wizard.AnswerPath();
    // Even with an answer recorded, Exit must apply nothing.
    wizard.Next(kWizardChoiceNo);
    wizard.Exit();
    EXPECT_TRUE(host.calls.empty());
    EXPECT_FALSE(files.Exists(path));
  }
  EXPECT_TRUE(files.files.empty());
  EXPECT_EQ(files.OpenHandleCount(), 0u);
}

TEST_F(WizardTest, AnAnswerFileCutShortIsNotApplied) {
  COptimizeWizard wizard(files, "#");
  ASSERT_TRUE(wizard.Begin(messages));
  // Set after Begin, so the 93 starting lines still fit. The next answer begins with "Spooler&",
  // which takes 8 of the 10 bytes, and the rest of the line no longer fits.
  files.writeRoom = 10;  // the disk fills up in the middle of the next answer
  wizard.Next(kWizardChoiceYes);
  // Would lead to an export if the backup question were asked; the empty call list shows that
  // neither backup nor apply takes place.
  messages.answer = IDYES;
  wizard.Finish(host, messages);
  EXPECT_TRUE(host.calls.empty());
  // The write failure is the only message, so it replaces the backup question.
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, kAnswerFileWriteFailed);
  EXPECT_TRUE(files.files.empty());
}

TEST_F(WizardTest, QuestionShowsDisplayNamesAndTheKeyNamesOfMissingServices) {
  Install("ALG", SERVICE_DEMAND_START, "Application Layer Gateway Service");
  Install("Dnscache", SERVICE_AUTO_START, "DNS Client");
  // Its display name equals its key name, so the expected text is the same for both. The point is
  // that a service that refuses to be opened is still listed.
  Install("PolicyAgent");
  scm.Find("PolicyAgent")->deniesAccess = true;
  WizardQuestionRecord question;
  ASSERT_TRUE(WizardQuestionRecord::Load(223, question));
  CServiceManager manager(scm, messages);
  WizardQuestionTexts texts = DescribeWizardQuestion(question, manager);
  EXPECT_EQ(texts.question, "您是否连接到了网络（局域网或Internet）？");
  // The names keep the question's order, joined by commas without spaces. Dhcp, SharedAccess and
  // LmHosts are not installed and appear under their key names.
  EXPECT_EQ(texts.services,
            "Application Layer Gateway Service,Dhcp,DNS Client,PolicyAgent,SharedAccess,LmHosts");
  EXPECT_EQ(scm.OpenHandleCount(), 1u);
}

}  // namespace
