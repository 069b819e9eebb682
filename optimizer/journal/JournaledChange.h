// A start-type change with its record: what a change path is about to do
// is collected first (a dry run of the same path reads each service's start
// type), written to the journal as one set, and only then made; the
// outcome of each service is written into the set once the change is done.
// A set that cannot be written stops the change before anything is changed.
//
//   CChangePlan plan;
//   ApplyProfile(manager, 5, plan, dryRun);     // the dry run reports into the plan
//   CJournaledChange change(journal, report);
//   if (!change.Begin(plan, source)) return;    // change.Error() says why
//   ApplyProfile(manager, 5, change);           // outcomes go on to report
//   change.Finish();
#pragma once

#include "journal/ChangeJournal.h"
#include "knowledge/StartTypeApply.h"
#include "service/ServiceManager.h"

#include <string>
#include <vector>

// The message that stops a change whose record cannot be written.
constexpr char kJournalStoppedText[] = "更改记录无法写入, 没有更改任何服务。";

// The services a change is about to set, from a dry run: each once, with
// the start type it has now and the last one the change gives it.
class CChangePlan : public IStartTypeObserver {
 public:
  // A dry run's outcome: what would be set is planned; what is already at
  // its type, not installed or refused is not about to change.
  void OnOutcome(const StartTypeOutcome& outcome) override;

  // A dry run of one service: opened for reading, its start type read.
  // A service that cannot be opened is left out.
  void Read(CServiceManager& manager, const std::string& serviceName, DWORD newStartType);
  // A service whose start type is already known.
  void Add(const std::string& serviceName, DWORD oldStartType, DWORD newStartType);

  const std::vector<ServiceChange>& Changes() const { return m_changes; }
  // The first service opened whose start type could not be read (or is none
  // of the five); empty when there is none. Its change could not be taken
  // back, so none of the plan may be made.
  const std::string& Unreadable() const { return m_strUnreadable; }

 private:
  std::vector<ServiceChange> m_changes;
  std::string m_strUnreadable;
};

// The message for a plan with an unreadable service.
std::string UnreadablePlanText(const CChangePlan& plan);

class CJournaledChange : public IStartTypeObserver {
 public:
  // Outcomes go on to next after they are recorded.
  CJournaledChange(CChangeJournal& journal, IStartTypeObserver& next);

  // Writes the plan as a new set started by source (undoes: the set it takes
  // back). A plan without services writes nothing and succeeds. False, with
  // Error(), when the plan has an unreadable service or the set cannot be
  // written: then nothing may be changed.
  bool Begin(const CChangePlan& plan, const std::string& source, int undoes = 0);

  void OnOutcome(const StartTypeOutcome& outcome) override;
  bool KeepGoing() const override { return m_next.KeepGoing(); }

  // Writes the outcomes into the set; a service the change never reached
  // counts as skipped. False, with Error(), when they cannot be written.
  bool Finish();

  // Whether a set was written; its number.
  bool Written() const { return m_set.number != 0; }
  const ChangeSet& Set() const { return m_set; }
  const std::string& Error() const { return m_strError; }

 private:
  ServiceChange* Find(const std::string& serviceName);

  CChangeJournal& m_journal;
  IStartTypeObserver& m_next;
  ChangeSet m_set;
  std::string m_strError;
};

// A deletion with its record: the service's configuration is written down
// as a set before the service is deleted, for reference (a deletion cannot
// be undone), and the outcome after. Without a journal nothing is recorded.
class CJournaledDeletion {
 public:
  explicit CJournaledDeletion(CChangeJournal* journal) : m_journal(journal) {}

  // Reads the configuration of the service open in manager and writes it.
  // False, with Error(), when it cannot be read or written: then the
  // service may not be deleted.
  bool Begin(CServiceManager& manager, const std::string& serviceName, const std::string& source);
  // The deletion's outcome: code 0 deleted, else failed with code.
  bool Finish(int code);
  const std::string& Error() const { return m_strError; }

 private:
  CChangeJournal* m_journal;
  ChangeSet m_set;
  std::string m_strError;
};

// Whether two service names are the same service (the manager compares
// names without regard to letter case).
bool SameServiceName(const std::string& a, const std::string& b);
