/*
 * Runs the export and import commands from file choice to follow-up. Both requests come from one
 * helper and differ only in direction and title, so filter, default name and flags stay the same
 * for saving and opening. A chosen path goes on to the file writer for an export and to the host
 * for an import; a false answer from the dialog ends the command before either is reached.
 */
#include "knowledge/configfile/ConfigFileDialogs.h"

#include "knowledge/configfile/ConfigurationFile.h"

#include <vector>

#ifdef _WIN32
#include "common/LateBound.h"

#include <commdlg.h>
#endif

const char kSvcFilter[] = "服务配置文件(*.svc)|*.svc|";
const char kSvcDefaultExt[] = "svc";
const char kSvcDefaultName[] = "config.svc";
const char kImportDialogTitle[] = "请选择正确的服务配置文件";
const char kExportDialogTitle[] = "保存当前服务配置到文件";

// "a|b|" becomes a, NUL, b, NUL, NUL: the closing bar already ends the last part, so just the
// list's final NUL is added. Without that bar both are added, and an empty filter gives two NULs.
std::string CommonDialogFilter(const std::string& strFilter) {
  std::string strResult = strFilter;
  for (char& c : strResult) {
    if (c == '|') c = '\0';
  }
  if (strResult.empty() || strResult.back() != '\0') strResult += '\0';
  strResult += '\0';
  return strResult;
}

namespace {

FileDialogRequest SvcDialogRequest(bool bSave, const char* pszTitle) {
  return {bSave, pszTitle, CommonDialogFilter(kSvcFilter), kSvcDefaultExt, kSvcDefaultName,
          kSvcDialogFlags};
}

}  // namespace

FileDialogRequest ExportDialogRequest() { return SvcDialogRequest(true, kExportDialogTitle); }

FileDialogRequest ImportDialogRequest() { return SvcDialogRequest(false, kImportDialogTitle); }

void configfile::ExportConfiguration(IFileDialogs& dialogs, CServiceManager& manager,
                                     const ServiceErrorReporter& report, IMessageBoxApi& messages) {
  std::string strPath;
  if (!dialogs.Choose(ExportDialogRequest(), strPath)) return;
  ExportConfigurationFile(manager, strPath, report, messages);
}

void configfile::ImportConfiguration(IFileDialogs& dialogs, IConfigurationHost& host) {
  std::string strPath;
  if (!dialogs.Choose(ImportDialogRequest(), strPath)) return;
  host.ApplyConfigurationFile(strPath);
}

#ifdef _WIN32
bool CSystemFileDialogs::Choose(const FileDialogRequest& request, std::string& strPath) {
  // Room for a long path; the default name is the starting text.
  std::vector<char> file(32768, '\0');
  // std::string::copy writes no terminator; the zero-filled buffer supplies it, and the last byte
  // is held back for that.
  request.strFileName.copy(file.data(), file.size() - 1);
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = m_hOwner;
  ofn.lpstrFilter = request.strFilter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrTitle = request.strTitle.c_str();
  ofn.lpstrDefExt = request.strDefaultExt.c_str();
  ofn.Flags = request.dwFlags | OFN_EXPLORER;
  using FileNameFunction = BOOL(WINAPI*)(LPOPENFILENAMEA);
  static HMODULE hComdlg = nullptr;
  const FileNameFunction pfnChoose = LateBound<FileNameFunction>(
      hComdlg, "comdlg32.dll", request.bSave ? "GetSaveFileNameA" : "GetOpenFileNameA");
  // A function that could not be found is answered like a cancelled dialog: false, with strPath
  // untouched.
  if (!pfnChoose || !pfnChoose(&ofn)) return false;
  strPath = file.data();
  return true;
}
#endif
