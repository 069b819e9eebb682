// The profiles' walk and the apply step, against the in-memory manager.
#include "knowledge/StartTypeApply.h"

#include "framework/testing/FakeMessageBox.h"
#include "service/testing/FakeServiceControl.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The services that were opened, and the code of each that was not.
class CRecorder : public IStartTypeObserver {
 public:
  void OnOutcome(const StartTypeOutcome& outcome) override {
    // Only a failure at the open counts as not opened. A service that opened but refused the
    // change, as Messenger does below, goes to set together with the successes.
    if (outcome.kind == StartTypeOutcomeKind::kNotInstalled ||
        (outcome.kind == StartTypeOutcomeKind::kFailed && outcome.failedStep == StartTypeStep::kOpen)) {
      notOpened[outcome.serviceName] = outcome;
    } else {
      // The order of the walk is kept, which the tests rely on when they look at front() or at an
      // index.
      set.push_back(outcome);
    }
  }

  std::vector<StartTypeOutcome> set;
  std::map<std::string, StartTypeOutcome> notOpened;
};

// Every service of the knowledge base installed, at an odd start type.
void InstallKnowledgeBase(CFakeServiceControl& scm, DWORD startType) {
  // Both ends of the id range belong to it, hence the <=.
  for (UINT nId = IDS_FIRST_SERVICE_ADVICE; nId <= IDS_LAST_SERVICE_ADVICE; ++nId) {
    ServiceAdviceRecord record;
    // A failed ASSERT returns from this helper only, not from the test that called it, and needs
    // the helper to return void.
    ASSERT_TRUE(ServiceAdviceRecord::Load(nId, record));
    FakeService service;
    service.name = record.ServiceName();
    service.startType = startType;
    scm.AddService(service);
  }
}

// The calls that would alter the manager or a service; the dry run must leave the count of each at
// zero.
const char* const kChangingCalls[] = {"LockServiceDatabase", "ChangeServiceConfigA",
                                      "UnlockServiceDatabase", "StartServiceA",
                                      "ControlService", "DeleteService"};

TEST(ApplyProfileCodesTest, EachProfileSetsItsCodesOnEveryKnownService) {
  const struct {
    int profile;
    int automatic, manual, disabled;
  } cases[] = {{1, 37, 54, 2}, {5, 9, 4, 80}};
  for (const auto& c : cases) {
    SCOPED_TRACE("profile " + std::to_string(c.profile));
    CFakeServiceControl scm;
    // Boot start is a value neither tested profile assigns: their automatic, manual and disabled
    // counts already add up to 93. A service the walk missed would therefore keep it and show up
    // in the counts.
    InstallKnowledgeBase(scm, SERVICE_BOOT_START);
    CFakeMessageBox boxes;
    CServiceManager manager(scm, boxes);
    CRecorder recorder;

    // No options are passed, so the defaults apply and the old start types are not read.
    apply::ApplyProfile(manager, c.profile, recorder);

    // Counted from the manager's own state and not from the reported outcomes, so a change that
    // was reported but never made would be noticed.
    std::map<DWORD, int> counts;
    for (UINT nId = IDS_FIRST_SERVICE_ADVICE; nId <= IDS_LAST_SERVICE_ADVICE; ++nId) {
      ServiceAdviceRecord record;
      ServiceAdviceRecord::Load(nId, record);
      const DWORD startType = scm.Find(record.ServiceName())->startType;
      EXPECT_EQ(ProfileStartType(record, c.profile), startType) << record.ServiceName();
      ++counts[startType];
    }
    EXPECT_EQ(c.automatic, counts[SERVICE_AUTO_START]);
    EXPECT_EQ(c.manual, counts[SERVICE_DEMAND_START]);
    EXPECT_EQ(c.disabled, counts[SERVICE_DISABLED]);
    // ASSERT, because front() on an empty vector below would be undefined.
    ASSERT_EQ(93u, recorder.set.size());
    EXPECT_EQ("Alerter", recorder.set.front().serviceName);
    EXPECT_EQ(kStartTypeNotRead, recorder.set.front().oldStartType);
    EXPECT_EQ(0, scm.CallCount("QueryServiceConfigA")) << "the window's walk reads nothing";
    EXPECT_TRUE(boxes.shown.empty());
    // The manager object is still alive at this point. One open handle in all means that the
    // handles of the 93 services did not pile up during the walk.
    EXPECT_EQ(1u, scm.OpenHandleCount());
  }
}

class ApplyProfileTest : public ::testing::Test {
 protected:
  CFakeServiceControl scm;
  CFakeMessageBox boxes;
  // Members are constructed in the order they are declared, so scm and boxes have to stay above
  // the manager that is built from them.
  CServiceManager manager{scm, boxes};
  CRecorder recorder;
  StartTypeApplyOptions options;
};

// Services not installed are skipped, refused ones fail at the open; a
// failed change is reported for that service and the walk goes on;
// services outside the knowledge base are not touched. The window's
// observer hands on failed changes only.
TEST_F(ApplyProfileTest, SkipsWhatCannotBeOpenedAndReportsFailedChanges) {
  // These keep the fake's default start type, which the expectations below show to be manual.
  for (const char* name : {"Alerter", "Messenger", "Themes", "NotKnown"}) {
    FakeService service;
    service.name = name;
    scm.AddService(service);
  }
  scm.Find("Messenger")->markedForDelete = true;
  // The name is set through what AddService returns, so it reaches the stored service, and the
  // Find on the next line depends on that.
  scm.AddService(FakeService{}).name = "RpcSs";
  scm.Find("RpcSs")->deniesAccess = true;
  // Without this the outcomes would carry kStartTypeNotRead in place of the old start type.
  options.readOldStartTypes = true;

  apply::ApplyProfile(manager, 5, recorder, options);

  ASSERT_EQ(3u, recorder.set.size());
  EXPECT_EQ("Alerter", recorder.set[0].serviceName);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DEMAND_START), recorder.set[0].oldStartType);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DISABLED), recorder.set[0].newStartType);
  EXPECT_EQ(StartTypeOutcomeKind::kApplied, recorder.set[0].kind);
  EXPECT_EQ("Messenger", recorder.set[1].serviceName);
  EXPECT_EQ(StartTypeOutcomeKind::kFailed, recorder.set[1].kind);
  EXPECT_EQ(StartTypeStep::kChange, recorder.set[1].failedStep);
  EXPECT_EQ(ERROR_SERVICE_MARKED_FOR_DELETE, recorder.set[1].code);
  EXPECT_EQ("Themes", recorder.set[2].serviceName);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), scm.Find("Themes")->startType);
  EXPECT_EQ(StartTypeOutcomeKind::kFailed, recorder.notOpened["RpcSs"].kind);
  EXPECT_EQ(ERROR_ACCESS_DENIED, recorder.notOpened["RpcSs"].code);
  EXPECT_EQ(StartTypeOutcomeKind::kNotInstalled, recorder.notOpened["Browser"].kind);
  EXPECT_EQ(ERROR_SERVICE_DOES_NOT_EXIST, recorder.notOpened["Browser"].code);
  // All 93 known services are accounted for: 3 were opened, and the other 90 are RpcSs, which
  // refused, and 89 that are not installed.
  EXPECT_EQ(90u, recorder.notOpened.size());
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DEMAND_START), scm.Find("NotKnown")->startType);

  // The window's observer hands exactly the failed change on (Messenger
  // is gone by now: deleted once its handle was closed).
  std::vector<int> reported;
  CReportFailedChanges window([&reported](int code) { reported.push_back(code); });
  // Fails a single change. RpcSs still refuses its open during this second walk, yet the list
  // below holds one code only, so failures at the open are not handed on.
  scm.FailNext("ChangeServiceConfigA", ERROR_SERVICE_DATABASE_LOCKED);
  apply::ApplyProfile(manager, 5, window);
  EXPECT_EQ(std::vector<int>{ERROR_SERVICE_DATABASE_LOCKED}, reported);
  EXPECT_TRUE(boxes.shown.empty());
  // The failed change must not leave the service database locked.
  EXPECT_FALSE(scm.DatabaseLocked());
  EXPECT_EQ(1u, scm.OpenHandleCount());
}

TEST_F(ApplyProfileTest, DryRunReadsAndChangesNothing) {
  InstallKnowledgeBase(scm, SERVICE_DEMAND_START);
  // readOldStartTypes stays unset, and the old start types are still expected below: a dry run
  // reads them by itself.
  options.dryRun = true;

  apply::ApplyProfile(manager, 5, recorder, options);

  // Profile 5 makes 4 services manual, so with everything installed as manual 4 outcomes are
  // kUnchanged and the other 89 are kApplied, although nothing is written.
  ASSERT_EQ(93u, recorder.set.size());
  for (const StartTypeOutcome& outcome : recorder.set) {
    EXPECT_EQ(static_cast<DWORD>(SERVICE_DEMAND_START), outcome.oldStartType);
    // What already is manual would not change.
    EXPECT_EQ(outcome.newStartType == SERVICE_DEMAND_START ? StartTypeOutcomeKind::kUnchanged
                                                           : StartTypeOutcomeKind::kApplied,
              outcome.kind)
        << outcome.serviceName;
    EXPECT_EQ(static_cast<DWORD>(SERVICE_DEMAND_START), scm.Find(outcome.serviceName)->startType);
  }
  // The new start type is worked out and reported even though it is not set.
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DISABLED), recorder.set.front().newStartType);
  for (const char* call : kChangingCalls) EXPECT_EQ(0, scm.CallCount(call)) << call;
}

}  // namespace
