// The export and import commands around the file dialogs: what the save and
// open dialogs ask, and what follows the user's choice.
#pragma once

#include <string>

#include "common/WinTypes.h"
#include "knowledge/ConfigurationHost.h"
#include "framework/MessageBoxApi.h"
#include "service/ServiceFailures.h"
#include "service/ServiceManager.h"

#ifndef _WIN32
#define OFN_HIDEREADONLY 0x00000004
#endif

// One filter, description and pattern separated by "|".
extern const char kSvcFilter[];         // "服务配置文件(*.svc)|*.svc|"
extern const char kSvcDefaultExt[];     // "svc"
extern const char kSvcDefaultName[];    // "config.svc"
extern const char kImportDialogTitle[]; // "请选择正确的服务配置文件"
extern const char kExportDialogTitle[]; // "保存当前服务配置到文件"
// OFN_HIDEREADONLY and no overwrite prompt.
constexpr DWORD kSvcDialogFlags = OFN_HIDEREADONLY;

// A filter of "|"-separated parts as the common dialogs take it: each part
// ended by a NUL, and one more NUL after the last.
std::string CommonDialogFilter(const std::string& strFilter);

struct FileDialogRequest {
  bool bSave;
  std::string strTitle;
  std::string strFilter;  // the common dialogs' form
  std::string strDefaultExt;
  std::string strFileName;
  DWORD dwFlags;
};
FileDialogRequest ExportDialogRequest();
FileDialogRequest ImportDialogRequest();

// The common file dialogs. False when the user cancels.
class IFileDialogs {
 public:
  virtual ~IFileDialogs() = default;
  virtual bool Choose(const FileDialogRequest& request, std::string& strPath) = 0;
};

#ifdef _WIN32
// GetSaveFileNameA and GetOpenFileNameA of comdlg32, owned by hOwner.
class CSystemFileDialogs final : public IFileDialogs {
 public:
  explicit CSystemFileDialogs(HWND hOwner = nullptr) : m_hOwner(hOwner) {}
  bool Choose(const FileDialogRequest& request, std::string& strPath) override;

 private:
  HWND m_hOwner;
};
#endif

namespace configfile {

// "导出配置": the save dialog, then the file with its success or failure
// message. A cancelled dialog does nothing.
void ExportConfiguration(IFileDialogs& dialogs, CServiceManager& manager,
                         const ServiceErrorReporter& report, IMessageBoxApi& messages);
// "导入配置": the open dialog, then the chosen file applied by the main
// window. A cancelled dialog does nothing.
void ImportConfiguration(IFileDialogs& dialogs, IConfigurationHost& host);

}  // namespace configfile
