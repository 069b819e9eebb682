// The wizard's answer file as the wizard writes and applies it. The input
// plays a wizard run: the first byte picks the system, the second may make
// the disk fill up, and every further byte is a button: "下一步" with one of
// the three choices, or "上一步". At the end the file is applied to an
// in-memory service control manager that knows every service of the
// knowledge base; each must end where its last answer (or profile 4) says.
#include "knowledge/configfile/ConfigurationFile.h"
#include "knowledge/testing/FakeAnswerFileApi.h"
#include "knowledge/wizard/OptimizeWizard.h"
#include "framework/testing/FakeMessageBox.h"
#include "service/testing/FakeServiceControl.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

namespace {

std::string FilePath() {
  const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(dir) + "/fuzz_wizard_answers." + std::to_string(getpid()) + ".svc";
}

DWORD ChoiceStartType(WizardChoice choice) {
  return choice == kWizardChoiceYes ? SERVICE_AUTO_START
         : choice == kWizardChoiceLater ? SERVICE_DEMAND_START
                                        : SERVICE_DISABLED;
}

class ApplyingHost : public IConfigurationHost {
 public:
  ApplyingHost(CFakeAnswerFileApi& files, CFakeServiceControl& scm) : m_files(files), m_scm(scm) {}
  void ExportConfiguration() override {}
  void ApplyProfile(int) override {}
  void ApplyConfigurationFile(const std::string& strPath) override {
    FUZZ_CHECK(m_files.HandleOn(strPath) != nullptr);
    static const std::string path = FilePath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    const std::string& content = m_files.files[strPath];
    FUZZ_CHECK(std::fwrite(content.data(), 1, content.size(), file) == content.size());
    std::fclose(file);
    CFakeMessageBox messages;
    CServiceManager manager(m_scm, messages);
    FUZZ_CHECK(configfile::ApplyConfigurationFile(manager, path, messages));
    FUZZ_CHECK(messages.shown.empty());
    applied = true;
  }
  bool applied = false;

 private:
  CFakeAnswerFileApi& m_files;
  CFakeServiceControl& m_scm;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const char* const kMarkers[] = {"@", "#", "$", ""};
  const std::string marker = kMarkers[data[0] % 4];

  CFakeServiceControl scm;
  std::map<std::string, DWORD> expected;
  for (UINT nId = IDS_FIRST_SERVICE_ADVICE; nId <= IDS_LAST_SERVICE_ADVICE; ++nId) {
    ServiceAdviceRecord record;
    FUZZ_CHECK(ServiceAdviceRecord::Load(nId, record));
    FakeService service;
    service.name = record.ServiceName();
    service.startType = SERVICE_BOOT_START;  // no line of any file sets this
    scm.AddService(service);
    expected[service.name] = ProfileStartType(record, 4);
  }

  CFakeAnswerFileApi files;
  if (data[1] < 32) files.writeRoom = data[1] * 211;
  CFakeMessageBox messages;
  messages.answer = IDNO;
  ApplyingHost host(files, scm);
  bool finished = false;
  {
    COptimizeWizard wizard(files, marker);
    FUZZ_CHECK(wizard.Begin(messages));
    for (size_t i = 2; i < size && !finished; ++i) {
      FUZZ_CHECK(wizard.QuestionRecord().AppliesTo(marker));
      if (data[i] % 4 == 3) {
        const UINT before = wizard.Question();
        FUZZ_CHECK(wizard.Previous() == (before != IDS_FIRST_WIZARD_QUESTION));
        continue;
      }
      const WizardChoice choice = data[i] % 4 == 0   ? kWizardChoiceYes
                                  : data[i] % 4 == 1 ? kWizardChoiceNo
                                                     : kWizardChoiceLater;
      for (const std::string& name : wizard.QuestionRecord().ServiceNames()) {
        expected[name] = ChoiceStartType(choice);
      }
      finished = !wizard.Next(choice);
    }
    if (finished) wizard.Finish(host, messages);
  }
  // Whatever happened, the answer file is gone and nothing is left open.
  FUZZ_CHECK(files.files.empty());
  FUZZ_CHECK(files.OpenHandleCount() == 0);
  FUZZ_CHECK(scm.OpenHandleCount() == 0);

  bool cutShort = false;
  for (const ShownMessage& message : messages.shown) {
    cutShort = cutShort || message.text == kAnswerFileWriteFailed;
  }
  FUZZ_CHECK(!cutShort || files.writeRoom >= 0);
  FUZZ_CHECK(host.applied == (finished && !cutShort));
  for (const auto& entry : expected) {
    const DWORD startType = scm.Find(entry.first)->startType;
    FUZZ_CHECK(startType == (host.applied ? entry.second : SERVICE_BOOT_START));
  }
  return 0;
}
