// ".svc" configuration files: one line per Win32 service, its key name,
// "&" and a start-type word, in code page 936 with CR LF line ends. The
// export writes the current start types; applying a file sets the start
// types it names. The file dialogs and the progress dialog around them
// belong to the main window.
#pragma once

#include "framework/MessageBoxApi.h"
#include "service/ServiceFailures.h"
#include "service/ServiceManager.h"

#include <string>

// Writes the start type of every Win32 service to path. Open and query
// failures of single services go to report and leave the service out. An
// existing file is replaced only by a complete new one: the lines go to a
// file beside it, which then takes its place. False, with the old file as
// it was, when the file cannot be written or put in place.
bool WriteConfigurationFile(CServiceManager& manager, const std::string& path,
                            const ServiceErrorReporter& report);

// The export command's work once the user has chosen path: writes the file
// and tells the user whether it was saved.
void ExportConfigurationFile(CServiceManager& manager, const std::string& path,
                             const ServiceErrorReporter& report, IMessageBoxApi& messages);

// Sets the start types a file names, line by line in file order. Lines
// whose service cannot be opened or whose word is not exactly "自动",
// "手动" or "已禁用" are skipped, and failed changes are ignored, all
// without a message. A file that cannot be opened gives the file error
// message and false.
bool ApplyConfigurationFile(CServiceManager& manager, const std::string& path,
                            IMessageBoxApi& messages);
