#include "service/ServiceFailures.h"

#include "service/ServiceControl.h"

ServiceFailure LookupServiceFailure(int code) {
  switch (code) {
    case ERROR_ACCESS_DENIED: return {"本次操作无访问权限!", false};
    case ERROR_INVALID_HANDLE: return {"服务句柄无效!程序将退出!", true};
    case ERROR_INVALID_PARAMETER: return {"服务控制参数不正确,本次操作失败!", false};
    case ERROR_INVALID_NAME: return {"服务名错误!程序将退出!", true};
    case ERROR_DEPENDENT_SERVICES_RUNNING: return {"其他服务需要此服务，本次操作失败!", false};
    case ERROR_INVALID_SERVICE_CONTROL: return {"此项服务停用无效,本次操作失败!", false};
    case ERROR_SERVICE_REQUEST_TIMEOUT: return {"服务请求超时,本次操作失败!", false};
    case ERROR_SERVICE_ALREADY_RUNNING: return {"服务已经运行,本次操作失败!", false};
    case ERROR_SERVICE_DISABLED:
      return {"此服务已被禁用或与其相关的设备没有启动,本次操作失败!", false};
    case ERROR_SERVICE_DOES_NOT_EXIST: return {"服务不存在!程序将退出!", true};
    case ERROR_SERVICE_CANNOT_ACCEPT_CTRL: return {"服务拒绝控制,本次操作失败!", false};
    case ERROR_SERVICE_NOT_ACTIVE: return {"此服务没有启动,本次操作失败!", false};
    case ERROR_SERVICE_DEPENDENCY_FAIL:
      return {"依赖服务没有启动,请先启动依赖服务,本次操作失败!", false};
    case ERROR_SERVICE_DEPENDENCY_DELETED: return {"依赖服务不存在,本次操作失败!", false};
    case ERROR_SHUTDOWN_IN_PROGRESS: return {"服务正在关闭,本次操作失败!", false};
    default: return {"未知操作错误,程序将退出!", true};
  }
}
