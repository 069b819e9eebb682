#include "service/ServiceFailures.h"

#include "service/ServiceControl.h"

#include <cstdio>

namespace {

struct FailureRow {
  int code;
  const char* message;
  bool fatal;
  // Our wording for a fatal row when only one service failed; a row that is
  // not fatal keeps its message.
  const char* oneServiceMessage;
};

constexpr FailureRow kFailureTable[] = {
    {ERROR_ACCESS_DENIED, "本次操作无访问权限!", false, nullptr},
    {ERROR_INVALID_HANDLE, "服务句柄无效!程序将退出!", true, "服务句柄无效,本次操作失败!"},
    {ERROR_INVALID_PARAMETER, "服务控制参数不正确,本次操作失败!", false, nullptr},
    {ERROR_INVALID_NAME, "服务名错误!程序将退出!", true, "服务名错误,本次操作失败!"},
    {ERROR_DEPENDENT_SERVICES_RUNNING, "其他服务需要此服务，本次操作失败!", false, nullptr},
    {ERROR_INVALID_SERVICE_CONTROL, "此项服务停用无效,本次操作失败!", false, nullptr},
    {ERROR_SERVICE_REQUEST_TIMEOUT, "服务请求超时,本次操作失败!", false, nullptr},
    {ERROR_SERVICE_ALREADY_RUNNING, "服务已经运行,本次操作失败!", false, nullptr},
    {ERROR_SERVICE_DISABLED, "此服务已被禁用或与其相关的设备没有启动,本次操作失败!", false, nullptr},
    {ERROR_SERVICE_DOES_NOT_EXIST, "服务不存在!程序将退出!", true, "服务不存在,本次操作失败!"},
    {ERROR_SERVICE_CANNOT_ACCEPT_CTRL, "服务拒绝控制,本次操作失败!", false, nullptr},
    {ERROR_SERVICE_NOT_ACTIVE, "此服务没有启动,本次操作失败!", false, nullptr},
    {ERROR_SERVICE_DEPENDENCY_FAIL, "依赖服务没有启动,请先启动依赖服务,本次操作失败!", false, nullptr},
    {ERROR_SERVICE_DEPENDENCY_DELETED, "依赖服务不存在,本次操作失败!", false, nullptr},
    {ERROR_SHUTDOWN_IN_PROGRESS, "服务正在关闭,本次操作失败!", false, nullptr},
};

// Every other code. Its own wording carries the code, the only thing the
// user can look up.
constexpr FailureRow kOtherCode = {0, "未知操作错误,程序将退出!", true, "未知操作错误(代码%d),本次操作失败!"};

const FailureRow& RowOf(int code) {
  for (const FailureRow& row : kFailureTable) {
    if (row.code == code) return row;
  }
  return kOtherCode;
}

}  // namespace

ServiceFailure LookupServiceFailure(int code) {
  const FailureRow& row = RowOf(code);
  return {row.message, row.fatal};
}

std::string OneServiceFailureMessage(int code) {
  const FailureRow& row = RowOf(code);
  if (!row.oneServiceMessage) return row.message;
  char szText[128];
  std::snprintf(szText, sizeof szText, row.oneServiceMessage, code);
  return szText;
}
