/*
 * Offers five ready-made service configurations and applies the one the user picked. A table ties
 * each profile number to its choice id and texts; the choice is looked up there and its number
 * handed to the host, which does the export and the change. Separately, the advice records are
 * tallied to show how many services a profile would set to each start type.
 */
#include "knowledge/quickconfig/QuickConfig.h"

const QuickProfile kQuickProfiles[kQuickProfileCount] = {
    {1, 1028, '@', "默认配置", "系统默认配置，若系统出现问题建议使用此配置。"},
    {2, 1029, '#', "安全配置",
     "禁用一些一般用户用不到的服务，该配置为既优化(但不是最优化)又安全配置。"},
    {3, 1030, '$', "网络配置", "网络用户配置，比如局域网内，其他网络用户也适用。"},
    {4, 1031, '%', "游戏配置", "网络游戏用户配置，连接到了网络(游戏对战平台或局域网)。"},
    {5, 1032, '^', "发烧配置", "系统资源匮乏用户推荐，禁用大部分服务，请谨慎使用此配置。"},
};

const char kQuickConfigTitle[] = "快速配置";
const char kQuickConfigNote[] =
    "    注意:以上配置根据一般用户制定，我们不能保证此配置适合每一个用户。"
    "如果您在使用过程中系统出现问题(例如:进入桌面变得缓慢等)，请恢复默认配置后，"
    "在优化向导中或手动制定适合自己系统的服务配置。";
const char kQuickConfigNoChoice[] = "请选择配置!";
const char kQuickConfigBackupQuestion[] =
    "注意:建议您在使用此配置前，备份您的当前服务配置,以便系统出现问题后可恢复到当前状态!";

const QuickProfile* QuickProfileOfChoice(UINT nChoiceId) {
  for (const QuickProfile& profile : kQuickProfiles) {
    if (profile.nChoiceId == nChoiceId) return &profile;
  }
  return nullptr;
}

// Ids without a record are skipped, so the three counts can add up to less than the id range.
ProfileCounts CountProfileStartTypes(int nProfile, const CKnowledgeSource& source) {
  ProfileCounts counts;
  for (UINT nId = IDS_FIRST_SERVICE_ADVICE; nId <= IDS_LAST_SERVICE_ADVICE; ++nId) {
    ServiceAdviceRecord record;
    if (!ServiceAdviceRecord::Load(nId, record, source)) continue;
    switch (ProfileStartType(record, nProfile)) {
      case KB_START_AUTOMATIC: ++counts.nAutomatic; break;
      case KB_START_MANUAL: ++counts.nManual; break;
      default: ++counts.nDisabled; break;
    }
  }
  return counts;
}

bool ApplyQuickConfiguration(UINT nCheckedChoice, IConfigurationHost& host,
                             IMessageBoxApi& messages) {
  const QuickProfile* profile = QuickProfileOfChoice(nCheckedChoice);
  if (!profile) {
    ShowNotice(messages, kQuickConfigNoChoice);
    return false;
  }
  // The backup comes first because applying changes what it would save. Declining it does not
  // cancel the profile.
  if (AskNotice(messages, kQuickConfigBackupQuestion)) host.ExportConfiguration();
  host.ApplyProfile(profile->nProfile);
  return true;
}
