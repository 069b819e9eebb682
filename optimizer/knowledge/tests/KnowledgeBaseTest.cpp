/*
 * Checks the knowledge base at three levels: the stored record texts, the parsing of service and
 * question records, and the start types read from the code tails. Real records are loaded by id
 * through LoadService and LoadQuestion, while hand-written ones cover malformed input the table
 * does not offer. On Windows a last test compares the string table resource with the built-in
 * table. The tests share no state and may run in any order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "knowledge/KnowledgeBase.h"

namespace {

using Names = std::vector<std::string>;

// Changes only 'A' to 'Z', so the result does not depend on the locale.
std::string Lowered(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// Uses EXPECT because ASSERT needs a function returning void. After a failed load the test goes on
// with whatever the record holds.
ServiceAdviceRecord LoadService(UINT nId) {
  ServiceAdviceRecord record;
  EXPECT_TRUE(ServiceAdviceRecord::Load(nId, record)) << nId;
  return record;
}

WizardQuestionRecord LoadQuestion(UINT nId) {
  WizardQuestionRecord record;
  EXPECT_TRUE(WizardQuestionRecord::Load(nId, record)) << nId;
  return record;
}

// Walks the three id ranges and then probes one id below the first and one above the last, so a
// record added outside them at either end is noticed.
TEST(KnowledgeBase, HoldsEveryRecordUnderItsIdAndNothingAround) {
  std::set<std::string> names;
  for (UINT nId = IDS_FIRST_SERVICE_ADVICE; nId <= IDS_LAST_SERVICE_ADVICE; ++nId) {
    ServiceAdviceRecord record = LoadService(nId);
    EXPECT_FALSE(record.ServiceName().empty()) << nId;
    EXPECT_NE(record.AdviceText().find("\n\n★建议"), std::string::npos) << nId;
    // Lookup ignores ASCII case, so two names differing only in case would hide one another; the
    // set therefore holds lowered names.
    names.insert(Lowered(record.ServiceName()));
  }
  EXPECT_EQ(names.size(), 93u) << "service names must be distinct";

  for (UINT nId = IDS_FIRST_KNOWLEDGE_PLACEHOLDER; nId <= IDS_LAST_KNOWLEDGE_PLACEHOLDER; ++nId) {
    std::string strText;
    ASSERT_TRUE(ProgramKnowledge().LoadRecord(nId, strText)) << nId;
    EXPECT_EQ(strText, "Wait") << nId;
  }
  for (UINT nId = IDS_FIRST_WIZARD_QUESTION; nId <= IDS_LAST_WIZARD_QUESTION; ++nId) {
    WizardQuestionRecord record = LoadQuestion(nId);
    // rfind with position 0 matches only at the start, so this also proves that the system markers
    // before the question were removed.
    EXPECT_EQ(record.QuestionText().rfind("您", 0), 0u) << nId;
    EXPECT_FALSE(record.ServiceNames().empty()) << nId;
  }

  std::string strText;
  EXPECT_FALSE(ProgramKnowledge().LoadRecord(IDS_FIRST_SERVICE_ADVICE - 1, strText));
  EXPECT_FALSE(ProgramKnowledge().LoadRecord(IDS_LAST_WIZARD_QUESTION + 1, strText));
}

// Compares raw records, before any parsing. The samples cover a plain tail, a trailing protection
// mark (145), an advice that begins with a blank (192) and a question with all three system
// markers (212).
TEST(KnowledgeBase, QuotedRecordsAreStoredByteForByte) {
  const struct {
    UINT nId;
    const char* pszRecord;
  } cases[] = {
      {102, "Alerter&一般家用计算机根本不需要传送或接收计算机系统管理来的警示(Administrative Alerts)，除非你的计算机用在局域网络上。\n\n★建议： 已禁用@2#3$3%3^3"},
      {103, "ALG&如果你不使用因特网联机共享 (ICS) 提供多台计算机的因特网存取和因特网联机防火墙 (ICF) 软件你可以关掉。\n\n★建议:已禁用@2#2$1%3^3"},
      {117, "Eventlog&允许事件信息显示在事件监视器之上。\n\n★建议： 自动@1#1$1%1^1"},
      {145, "RpcSs&一些装置都依存它，别去动它。\n\n★建议： 自动@1#1$1%1^1|"},
      {192, "TrkSvr& \n\n★建议：已禁用@2#2$2%3^3"},
      {212, "@#$您是否安装了打印设备？&Spooler"},
  };
  for (const auto& c : cases) {
    std::string strText;
    ASSERT_TRUE(ProgramKnowledge().LoadRecord(c.nId, strText)) << c.nId;
    EXPECT_EQ(strText, c.pszRecord) << c.nId;
  }
  // The texts are code page 936: "您" is C4 FA.
  EXPECT_EQ(LoadQuestion(212).QuestionText().substr(0, 2), "\xC4\xFA");
}

// The whole name must match: a trailing blank, a mere prefix and the empty name find nothing. The
// name that comes back is spelled as in the record, not as in the query.
TEST(KnowledgeBase, FindsServicesIgnoringAsciiCase) {
  std::optional<ServiceAdviceRecord> rpc = FindServiceAdvice("RPCSS");
  ASSERT_TRUE(rpc.has_value());
  EXPECT_EQ(rpc->ServiceName(), "RpcSs");
  EXPECT_EQ(rpc->AdviceText(), "一些装置都依存它，别去动它。\n\n★建议： 自动");
  EXPECT_TRUE(rpc->IsProtected());

  const struct {
    const char* pszName;
    const char* pszFound;  // null: no record
    bool bProtected;
  } cases[] = {
      {"rpcss", "RpcSs", true},
      {"LanmanWorkstation", "lanmanworkstation", true},
      {"alerter", "Alerter", false},
      {"vmware nat service", "VMware NAT Service", false},
      {"ATI SMART", "ATI Smart", false},
      {"RpcSs ", nullptr, false},
      {"Rpc", nullptr, false},
      {"", nullptr, false},
      {"NoSuchService", nullptr, false},
  };
  for (const auto& c : cases) {
    std::optional<ServiceAdviceRecord> found = FindServiceAdvice(c.pszName);
    // ASSERT stops the test on a wrong presence, so the code below never reads an empty optional;
    // rows that expect no record are skipped next.
    ASSERT_EQ(found.has_value(), c.pszFound != nullptr) << c.pszName;
    if (!found) continue;
    EXPECT_EQ(found->ServiceName(), c.pszFound);
    EXPECT_EQ(found->IsProtected(), c.bProtected) << c.pszName;
  }
}

// Uses records whose tail is easy to misread.
TEST(KnowledgeBase, ReadsProfileCodesFromTheTail) {
  ServiceAdviceRecord rsvp = LoadService(141);
  ASSERT_EQ(rsvp.ServiceName(), "RSVP");
  // The advice itself contains "%", which is also the marker of profile 4. A search from the front
  // would stop at "20%" and read the wrong code; this line makes sure the record still poses that
  // trap.
  ASSERT_NE(rsvp.AdviceText().find("20%"), std::string::npos);
  EXPECT_EQ(ProfileStartType(rsvp, 4), KB_START_DISABLED);
  EXPECT_EQ(ProfileStartType(rsvp, 1), KB_START_MANUAL);

  // 112 advises manual while its first four profiles give automatic.
  ServiceAdviceRecord dhcp = LoadService(112);
  EXPECT_EQ(ProfileStartType(dhcp, 1), KB_START_AUTOMATIC);
  EXPECT_EQ(ProfileStartType(dhcp, 5), KB_START_DISABLED);

  // The protection mark shifts the tail by one.
  ServiceAdviceRecord workstation = LoadService(179);
  EXPECT_EQ(ProfileStartType(workstation, 4), KB_START_AUTOMATIC);
  EXPECT_EQ(ProfileStartType(workstation, 5), KB_START_DISABLED);
}

// Counts the start types a profile gives over all service records. Each row adds up to the 93
// records: 37 + 54 + 2 for profile 1 and 9 + 4 + 80 for profile 5. Editing the code of a record
// for one of these profiles shifts the counts.
TEST(KnowledgeBase, ProfilesSetTheStartTypesOfTheirTable) {
  const struct {
    int nProfile;
    int nAutomatic, nManual, nDisabled;
  } cases[] = {
      {1, 37, 54, 2},
      {5, 9, 4, 80},
  };
  for (const auto& c : cases) {
    // Indexed by the start type itself, 2 automatic, 3 manual and 4 disabled, hence five slots
    // with the first two expected to stay unused.
    int counts[5] = {};
    for (UINT nId = IDS_FIRST_SERVICE_ADVICE; nId <= IDS_LAST_SERVICE_ADVICE; ++nId) {
      ++counts[ProfileStartType(LoadService(nId), c.nProfile)];
    }
    EXPECT_EQ(counts[KB_START_AUTOMATIC], c.nAutomatic) << c.nProfile;
    EXPECT_EQ(counts[KB_START_MANUAL], c.nManual) << c.nProfile;
    EXPECT_EQ(counts[KB_START_DISABLED], c.nDisabled) << c.nProfile;
  }
}

// The markers @ # $ % ^ belong to profiles 1 to 5, and code 1 gives type 2, code 2 type 3. So
// "@1#2$3%1^2" reads as 2, 3, 4, 2, 3. In the "C" row profile 4 must take "%2" from the tail and
// give 3; the "%1" in the text would give 2.
TEST(KnowledgeBase, RecordPartsOfHandWrittenRecords) {
  const struct {
    const char* pszRecord;
    const char* pszName;
    const char* pszAdvice;
    bool bProtected;
    DWORD types[5];
  } cases[] = {
      {"A&x@1#2$3%1^2", "A", "x", false, {2, 3, 4, 2, 3}},
      {"A&x@1#2$3%1^2|", "A", "x", true, {2, 3, 4, 2, 3}},
      // Only "1" and "2" name a start type; anything else disables.
      {"B&@9#0$ %1^2", "B", "", false, {4, 4, 4, 2, 3}},
      // The first "&" separates, markers in the text do not count.
      {"C&a&b%1@2#2$2%2^1", "C", "a&b%1", false, {3, 3, 3, 3, 2}},
      // Too short for a code tail.
      {"D&@1#1", "D", "", false, {4, 4, 4, 4, 4}},
      {"", "", "", false, {4, 4, 4, 4, 4}},
  };
  for (const auto& c : cases) {
    ServiceAdviceRecord record(c.pszRecord);
    EXPECT_EQ(record.ServiceName(), c.pszName) << c.pszRecord;
    EXPECT_EQ(record.AdviceText(), c.pszAdvice) << c.pszRecord;
    EXPECT_EQ(record.IsProtected(), c.bProtected) << c.pszRecord;
    for (int nProfile = 1; nProfile <= 5; ++nProfile) {
      EXPECT_EQ(ProfileStartType(record, nProfile), c.types[nProfile - 1]) << c.pszRecord << " " << nProfile;
    }
    // Profiles outside 1 to 5 give disabled for every record, just as a missing tail does.
    EXPECT_EQ(ProfileStartType(record, 0), KB_START_DISABLED);
    EXPECT_EQ(ProfileStartType(record, 6), KB_START_DISABLED);
  }
}

// Service names must come back in the order of the record. The second half checks which questions
// each system marker selects.
TEST(KnowledgeBase, QuestionsGiveTextServicesAndSystems) {
  WizardQuestionRecord network = LoadQuestion(223);
  EXPECT_EQ(network.QuestionText(), "您是否连接到了网络（局域网或Internet）？");
  EXPECT_EQ(network.ServiceNames(),
            (Names{"ALG", "Dhcp", "Dnscache", "PolicyAgent", "SharedAccess", "LmHosts"}));
  EXPECT_EQ(LoadQuestion(214).ServiceNames(), (Names{"dmserver", "dmadmin"}));
  EXPECT_EQ(LoadQuestion(228).QuestionText(), "您是否安装了传真设备？");

  const struct {
    const char* pszMarker;
    std::vector<UINT> ids;
  } cases[] = {
      {"@", {212, 214, 216, 218, 220, 223, 224, 225, 227, 228}},
      {"#", {212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227}},
      {"$", {212, 213, 214, 215, 216, 218, 219, 220, 221, 222, 223, 224, 225, 227}},
      {"", {212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228}},
  };
  // Record 212 starts with "@#$" and so is in all three lists, while 228 is only in the one for
  // "@". The empty marker filters nothing and selects all 17 questions.
  for (const auto& c : cases) {
    std::vector<UINT> applying;
    for (UINT nId = IDS_FIRST_WIZARD_QUESTION; nId <= IDS_LAST_WIZARD_QUESTION; ++nId) {
      if (LoadQuestion(nId).AppliesTo(c.pszMarker)) applying.push_back(nId);
    }
    EXPECT_EQ(applying, c.ids) << "marker \"" << c.pszMarker << "\"";
  }
}

// ASCII characters before the question text are dropped, here "#x", and so are empty entries
// between or after commas: "A,,B," gives A and B. Without "&" the record has a question but no
// services; with nothing before "&" the services are still read.
TEST(KnowledgeBase, HandWrittenQuestions) {
  WizardQuestionRecord odd("#x您问&A,,B,");
  EXPECT_EQ(odd.QuestionText(), "您问");
  EXPECT_EQ(odd.ServiceNames(), (Names{"A", "B"}));
  EXPECT_TRUE(WizardQuestionRecord("&A").ServiceNames() == Names{"A"});
  EXPECT_TRUE(WizardQuestionRecord("@您问").ServiceNames().empty());
  EXPECT_EQ(WizardQuestionRecord("@您问").QuestionText(), "您问");
}

#ifdef _WIN32
// The program reads its string table; the host build and these tests read the
// generated table. Both come from knowledge.txt and must not drift apart.
TEST(KnowledgeBase, StringTableResourceEqualsBuiltInTable) {
  CResourceKnowledge resource(GetModuleHandleA(nullptr));
  CBuiltInKnowledge builtIn;
  int nCompared = 0;
  // The range starts before the first record and ends after the last, so a record present in only
  // one of the tables is found there too.
  for (UINT nId = 90; nId <= 240; ++nId) {
    std::string strResource, strBuiltIn;
    bool bResource = resource.LoadRecord(nId, strResource);
    bool bBuiltIn = builtIn.LoadRecord(nId, strBuiltIn);
    ASSERT_EQ(bResource, bBuiltIn) << nId;
    EXPECT_EQ(strResource, strBuiltIn) << nId;
    // Counting the records found keeps the test from passing when both tables are empty.
    nCompared += bResource ? 1 : 0;
  }
  // 93 service records, 17 placeholders and 17 questions.
  EXPECT_EQ(nCompared, 93 + 17 + 17);
  EXPECT_EQ(GetACP(), 936u) << "the comparison only means something under code page 936";
}
#endif

}  // namespace
