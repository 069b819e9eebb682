/*
 * Maps service manager codes to their Chinese display words and back, without any state of its
 * own. The way back is narrower than the way out: StartTypeName tells five start types apart,
 * StartTypeFromName knows two words, so the words for boot, system and unknown all come back as
 * disabled.
 */
#include "service/ServiceTexts.h"

#include "service/ServiceControl.h"

const char* StateName(DWORD currentState) {
  switch (currentState) {
    case SERVICE_START_PENDING: return "正在启动";
    case SERVICE_STOP_PENDING: return "正在停止";
    case SERVICE_RUNNING: return "已启动";
    case SERVICE_PAUSED: return "已暂停";
    default: return "";
  }
}

const char* StartTypeName(DWORD startType) {
  switch (startType) {
    case SERVICE_BOOT_START: return "引导加载";
    case SERVICE_SYSTEM_START: return "系统加载";
    case SERVICE_AUTO_START: return "自动";
    case SERVICE_DEMAND_START: return "手动";
    case SERVICE_DISABLED: return "已禁用";
    default: return "未知";
  }
}

int StartTypeIcon(DWORD startType) {
  switch (startType) {
    case SERVICE_AUTO_START: return 0;
    case SERVICE_DEMAND_START: return 1;
    default: return 2;
  }
}

DWORD StartTypeFromName(const std::string& word) {
  if (word == "自动") return SERVICE_AUTO_START;
  if (word == "手动") return SERVICE_DEMAND_START;
  return SERVICE_DISABLED;
}

const char* LogonTypeName(const std::string& accountName) {
  if (accountName.find("LocalSystem") != std::string::npos) return "本地系统";
  if (accountName.find("LocalService") != std::string::npos) return "本地服务";
  if (accountName.find("NetworkService") != std::string::npos) return "网络服务";
  return "未知类型";
}

std::string LoweredName(const std::string& name) {
  std::string lowered = name;
  for (std::size_t i = 0; i < lowered.size(); ++i) {
    const auto c = static_cast<unsigned char>(lowered[i]);
    // A lead byte steps over its trail byte: 0x81 0x41 stays as it is, while a lone 0x41 becomes
    // 0x61. A lead byte at the very end just ends the loop.
    if (c >= 0x81 && c <= 0xFE) {
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      lowered[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lowered;
}
