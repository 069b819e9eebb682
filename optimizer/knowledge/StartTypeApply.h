// Start types set on many services in one go: the preset profiles and the
// ".svc" files. Each service is opened, changed and closed again, and what
// became of it goes to an observer; a dry run reads the services and
// changes none. The main window passes an observer that hands failures to
// its ReportServiceError; the command line writes every result to its
// report.
#pragma once

#include "knowledge/KnowledgeBase.h"
#include "service/ServiceManager.h"

#include <string>

// The old start type of a service whose configuration was not read.
constexpr DWORD kStartTypeNotRead = 0xFFFFFFFF;

struct StartTypeResult {
  std::string serviceName;
  DWORD oldStartType = kStartTypeNotRead;
  DWORD newStartType = 0;
  // 0 when the start type was set (in a dry run: when it would be set),
  // otherwise the code SetStartType gave.
  int code = 0;
};

class IStartTypeObserver {
 public:
  virtual ~IStartTypeObserver() = default;
  // A service that was opened and given (or, in a dry run, would be given)
  // a start type.
  virtual void OnStartTypeSet(const StartTypeResult& result) { (void)result; }
  // A service that could not be opened (not installed, or access refused):
  // it is left as it is.
  virtual void OnServiceSkipped(const std::string& serviceName, int code) {
    (void)serviceName;
    (void)code;
  }
};

struct StartTypeApplyOptions {
  // Read each service's start type before changing it (the open then also
  // asks for SERVICE_QUERY_CONFIG).
  bool readOldStartTypes = false;
  // Open each service for reading only, read its start type and change
  // nothing.
  bool dryRun = false;
};

// One service: OpenServiceByName with SERVICE_CHANGE_CONFIG, SetStartType,
// CloseService; the result goes to observer.
void ApplyServiceStartType(CServiceManager& manager, const std::string& serviceName,
                           DWORD startType, const StartTypeApplyOptions& options,
                           IStartTypeObserver& observer);

// Profile nProfile (1-5) over the knowledge-base records 102-194 in id
// order: each named service gets the profile's start type; services that
// are not installed are skipped, services not in the knowledge base are
// left alone.
void ApplyProfile(CServiceManager& manager, int nProfile, IStartTypeObserver& observer,
                  const StartTypeApplyOptions& options = {},
                  const CKnowledgeSource& source = ProgramKnowledge());
