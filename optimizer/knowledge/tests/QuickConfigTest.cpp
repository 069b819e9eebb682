// The quick configuration's profiles over the knowledge base, and the flow
// of its "应用" button.
#include "knowledge/quickconfig/QuickConfig.h"

#include "knowledge/testing/RecordingHost.h"
#include "framework/testing/FakeMessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The table index is what ties everything together here: entry i must carry number i + 1, choice
// id 1028 + i and marker i. For i = 4 that is profile 5 behind choice 1032, so reordering the
// table breaks the test.
TEST(QuickConfig, ProfilesAreTheFiveChoicesOfTheDialogInOrder) {
  for (int i = 0; i < kQuickProfileCount; ++i) {
    const QuickProfile& profile = kQuickProfiles[i];
    EXPECT_EQ(profile.nProfile, i + 1);
    EXPECT_EQ(profile.nChoiceId, 1028u + static_cast<UINT>(i));
    EXPECT_EQ(profile.cMarker, ProfileMarker[i]);
    // Compared by address: the lookup has to return the table's own entry.
    EXPECT_EQ(QuickProfileOfChoice(profile.nChoiceId), &profile);
  }
  EXPECT_STREQ(kQuickProfiles[4].pszName, "发烧配置");
  EXPECT_STREQ(kQuickProfiles[4].pszExplanation,
               "系统资源匮乏用户推荐，禁用大部分服务，请谨慎使用此配置。");
  // rfind with position 0 looks at the very start only, so this is a "begins with" check.
  EXPECT_EQ(std::string(kQuickConfigNote).rfind("    注意:以上配置", 0), 0u);
  // 1033 is one past the last choice id, 1028 + 4.
  EXPECT_EQ(QuickProfileOfChoice(1033), nullptr);
  EXPECT_EQ(QuickProfileOfChoice(0), nullptr);
}

TEST(QuickConfig, CountsWhatEachProfileDoesToTheKnownServices) {
  const struct {
    int profile;
    int automatic, manual, disabled;
  } cases[] = {{1, 37, 54, 2}, {5, 9, 4, 80}};
  for (const auto& c : cases) {
    ProfileCounts counts = CountProfileStartTypes(c.profile);
    EXPECT_EQ(counts.nAutomatic, c.automatic) << c.profile;
    EXPECT_EQ(counts.nManual, c.manual) << c.profile;
    EXPECT_EQ(counts.nDisabled, c.disabled) << c.profile;
  }
  // Profiles 2 to 4 are checked by their sum alone. For the others it agrees with the table above:
  // 37 + 54 + 2 = 93 and 9 + 4 + 80 = 93.
  for (int profile = 1; profile <= 5; ++profile) {
    ProfileCounts counts = CountProfileStartTypes(profile);
    EXPECT_EQ(counts.nAutomatic + counts.nManual + counts.nDisabled, 93) << profile;
  }
  // "20%" in RSVP's description does not stand in for its code.
  auto rsvp = FindServiceAdvice("RSVP");
  ASSERT_TRUE(rsvp.has_value());
  EXPECT_EQ(ProfileStartType(*rsvp, 4), static_cast<DWORD>(KB_START_DISABLED));
}

TEST(QuickConfig, ApplyAsksForAChoiceThenOffersTheBackupAndApplies) {
  // With nothing checked the dialog stays open and only the prompt appears. IDYES exports before
  // the profile is applied; IDNO skips the export but still applies and closes.
  const struct {
    UINT checked;
    int answer;
    bool closes;
    std::vector<std::string> calls;
    std::vector<std::string> shown;
  } cases[] = {
      {0, IDYES, false, {}, {"请选择配置!"}},
      {1032, IDYES, true, {"export", "profile 5"}, {kQuickConfigBackupQuestion}},
      {1028, IDNO, true, {"profile 1"}, {kQuickConfigBackupQuestion}},
  };
  for (const auto& c : cases) {
    CRecordingHost host;
    CFakeMessageBox messages;
    messages.answer = c.answer;
    EXPECT_EQ(ApplyQuickConfiguration(c.checked, host, messages), c.closes) << c.checked;
    EXPECT_EQ(host.calls, c.calls) << c.checked;
    std::vector<std::string> shown;
    for (const ShownMessage& message : messages.shown) {
      shown.push_back(message.text);
      EXPECT_EQ(message.caption, "提示");
      // The type is a bit mask, so only the icon bit is tested and the buttons are left open.
      EXPECT_NE(message.type & MB_ICONEXCLAMATION, 0u);
    }
    EXPECT_EQ(shown, c.shown) << c.checked;
  }
}

}  // namespace
