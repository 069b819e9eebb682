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
#include <string>

// Lines longer than this (without their line break) are skipped unread: a
// service name has at most 256 characters.
constexpr std::size_t kMaxConfigurationLineLength = 4096;

// Writes the start type of every Win32 service to path. Open and query
// failures of single services go to report and leave the service out. A
// target that cannot be written is found before the services are
// enumerated. An existing file is replaced only by a complete new one: the
// lines go to a new file of a name no file beside it has, which then takes
// its place. False, with the old file as it was, when the file cannot be
// written or put in place.
bool WriteConfigurationFile(CServiceManager& manager, const std::string& path,
                            const ServiceErrorReporter& report);

// The export command's work once the user has chosen path: writes the file
// and tells the user whether it was saved.
void ExportConfigurationFile(CServiceManager& manager, const std::string& path,
                             const ServiceErrorReporter& report, IMessageBoxApi& messages);

// Sets the start types a file names, one line at a time in file order, as a
// text-mode read gives the lines: each ends at its line feed (a CR before it
// dropped), and the first Ctrl-Z (0x1A) ends the file. Lines holding a NUL
// byte or longer than kMaxConfigurationLineLength, lines whose word is not
// exactly "自动", "手动" or "已禁用", and lines whose service cannot be
// opened are skipped; failed changes are ignored; none of this shows a
// message. A file that cannot be opened gives the file error message and
// false.
bool ApplyConfigurationFile(CServiceManager& manager, const std::string& path,
                            IMessageBoxApi& messages);
// The same, each line's service and outcome going to observer.
bool ApplyConfigurationFile(CServiceManager& manager, const std::string& path,
                            IMessageBoxApi& messages, IStartTypeObserver& observer,
                            const StartTypeApplyOptions& options = {});
