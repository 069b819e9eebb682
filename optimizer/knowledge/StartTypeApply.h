// Start types set on many services in one go: the preset profiles and the
// ".svc" files. Each service is opened, changed and closed again, and what
// became of it (one outcome per service, or per line of a file) goes to an
// observer; a dry run reads the services and changes none. The main window
// passes an observer that hands failed changes to its ReportServiceError;
// the command line counts every outcome and writes it to its report.
#pragma once

#include "knowledge/KnowledgeBase.h"
#include "service/ServiceFailures.h"
#include "service/ServiceManager.h"

#include <map>
#include <string>
#include <utility>

// The old start type of a service whose configuration was not read.
constexpr DWORD kStartTypeNotRead = 0xFFFFFFFF;

enum class StartTypeOutcomeKind {
  kApplied,         // set (in a dry run: would be set)
  kUnchanged,       // already at the wanted start type, so not set again
  kNotInstalled,    // the open answered ERROR_SERVICE_DOES_NOT_EXIST
  kUnknownWord,     // a file's line whose word is not one of the three
  kUnreadableLine,  // a file's line that names no service: no "&", no name, a NUL byte, too long
  kFailed,          // the open or the change failed with code
};

// The call that failed, for kFailed.
enum class StartTypeStep { kOpen, kChange };

struct StartTypeOutcome {
  StartTypeOutcomeKind kind = StartTypeOutcomeKind::kApplied;
  std::string serviceName;  // as the profile or the file names it; empty for an unreadable line
  DWORD oldStartType = kStartTypeNotRead;
  DWORD newStartType = kStartTypeNotRead;
  int code = 0;  // kNotInstalled and kFailed: the system's code
  StartTypeStep failedStep = StartTypeStep::kOpen;
  int line = 0;  // a file's line number, from 1; 0 for a profile
};

// The outcomes of one run, counted.
struct StartTypeTally {
  int applied = 0;
  int unchanged = 0;
  int notInstalled = 0;
  int unknownWord = 0;
  int unreadableLine = 0;
  int failed = 0;

  void Add(const StartTypeOutcome& outcome);
  int Skipped() const { return notInstalled + unknownWord + unreadableLine; }
  // Services (or lines) that named one of the three start types.
  int NamedStartTypes() const { return applied + unchanged + notInstalled + failed; }
};

class IStartTypeObserver {
 public:
  virtual ~IStartTypeObserver() = default;
  virtual void OnOutcome(const StartTypeOutcome& outcome) { (void)outcome; }
  // Asked before each service or line: false ends the walk there.
  virtual bool KeepGoing() const { return true; }
};

// What the main window's profile walk does with the outcomes: each failed
// change goes to its ReportServiceError; services that cannot be opened
// (not installed, or access refused) say nothing.
class CReportFailedChanges : public IStartTypeObserver {
 public:
  explicit CReportFailedChanges(ServiceErrorReporter report) : m_report(std::move(report)) {}
  void OnOutcome(const StartTypeOutcome& outcome) override {
    if (outcome.kind == StartTypeOutcomeKind::kFailed &&
        outcome.failedStep == StartTypeStep::kChange) {
      m_report(outcome.code);
    }
  }

 private:
  ServiceErrorReporter m_report;
};

struct StartTypeApplyOptions {
  // Read each service's start type before changing it (the open then also
  // asks for SERVICE_QUERY_CONFIG).
  bool readOldStartTypes = false;
  // With readOldStartTypes: a service already at the wanted start type is
  // not set again and comes out kUnchanged.
  bool skipUnchanged = false;
  // Open each service for reading only, read its start type and change
  // nothing; what would not change comes out kUnchanged.
  bool dryRun = false;
};

// One run's walk over services: each service opened with
// SERVICE_CHANGE_CONFIG (reading only in a dry run), set, and closed. A dry
// run remembers what it would have set, so a later line for the same
// service compares with that.
class CStartTypeApplier {
 public:
  CStartTypeApplier(CServiceManager& manager, const StartTypeApplyOptions& options)
      : m_manager(manager), m_options(options) {}
  StartTypeOutcome Apply(const std::string& serviceName, DWORD startType);

 private:
  CServiceManager& m_manager;
  StartTypeApplyOptions m_options;
  std::map<std::string, DWORD> m_dryRunTypes;  // by LoweredName
};

// Profile nProfile (1-5) over the knowledge-base records 102-194 in id
// order: each named service gets the profile's start type; services that
// are not installed are skipped, services not in the knowledge base are
// left alone.
namespace apply {
void ApplyProfile(CServiceManager& manager, int nProfile, IStartTypeObserver& observer,
                  const StartTypeApplyOptions& options = {},
                  const CKnowledgeSource& source = ProgramKnowledge());
}  // namespace apply
