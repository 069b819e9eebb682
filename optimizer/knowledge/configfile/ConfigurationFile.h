// ".svc" configuration files: one line per Win32 service, its key name,
// "&" and a start-type word, in code page 936 with CR LF line ends. The
// export writes the current start types; applying a file sets the start
// types it names. The file dialogs and the progress dialog around them
// belong to the main window.
#pragma once

#include "framework/MessageBoxApi.h"
#include "knowledge/StartTypeApply.h"
#include "service/ServiceFailures.h"
#include "service/ServiceManager.h"

#include <cstddef>
#include <functional>
#include <string>

// Lines longer than this (without their line break) are skipped unread: a
// service name has at most 256 characters.
constexpr std::size_t kMaxConfigurationLineLength = 4096;

// Writes the start type of every Win32 service to path. Open and query
// failures of single services go to report and leave the service out. A
// target that cannot be written is found before the services are
// enumerated. An existing file is replaced only by a complete new one: the
// lines go to a new file of a name no file beside it has, which then takes
// its place. False, with the old file as it was and the system's code in
// *error when one is asked for, when the file cannot be written or put in
// place.
bool WriteConfigurationFile(CServiceManager& manager, const std::string& path,
                            const ServiceErrorReporter& report, int* error = nullptr);

// "服务配置文件保存失败!" followed by the file and the reason, when known.
std::string ExportFailureText(const std::string& path, const std::string& reason);

// The export command's work once the user has chosen path: writes the file
// and tells the user whether it was saved (and, when not, why).
void ExportConfigurationFile(CServiceManager& manager, const std::string& path,
                             const ServiceErrorReporter& report, IMessageBoxApi& messages);

// One line of a file as the reader takes it: a line ends at its line feed
// (a CR before it dropped), and the first Ctrl-Z (0x1A) ends the file.
struct ConfigurationLine {
  enum Kind {
    kBlank,       // nothing on it
    kUnreadable,  // a NUL byte, longer than kMaxConfigurationLineLength, no "&", or no name
    kUnknownWord, // the word after the first "&" is not exactly "自动", "手动" or "已禁用"
    kStartType,
  };
  Kind kind = kBlank;
  std::string serviceName;  // the text before the first "&"
  DWORD startType = 0;      // kStartType: the word's start type
};
// usable is false for a line holding a NUL byte or one too long to read.
ConfigurationLine ParseConfigurationLine(const std::string& text, bool usable);

// Hands every line of the file at path to visit, in file order with its
// number (from 1), until visit answers false. 0 when the file was read to
// its end (or visit stopped), otherwise the system's code of the failed
// open or read; *opened says whether the open succeeded.
int ReadConfigurationLines(const std::string& path,
                           const std::function<bool(int line, const ConfigurationLine&)>& visit,
                           bool* opened = nullptr);

namespace configfile {

// Sets the start types a file names, one line at a time in file order.
// Lines that name no start type, and lines whose service cannot be opened,
// are skipped; failed changes are ignored; none of this shows a message. A
// file that cannot be opened gives the file error message and false.
bool ApplyConfigurationFile(CServiceManager& manager, const std::string& path,
                            IMessageBoxApi& messages);
// The same, without any message: each line's outcome (blank lines have
// none) goes to observer. 0, or the system's code when the file cannot be
// opened or read.
int ApplyConfigurationFile(CServiceManager& manager, const std::string& path,
                           IStartTypeObserver& observer, const StartTypeApplyOptions& options = {});

}  // namespace configfile
