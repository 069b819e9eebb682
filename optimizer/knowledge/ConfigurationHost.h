// What the quick configuration, the optimization wizard and the import ask
// of the main window: its backup export and its apply routine, which runs
// inside the progress dialog.
#pragma once

#include <string>

class IConfigurationHost {
 public:
  virtual ~IConfigurationHost() = default;
  // The export command: the save dialog, then the file and its message.
  virtual void ExportConfiguration() = 0;
  // Applies profile 1-5 (apply mode 3, value nProfile) in the progress dialog.
  virtual void ApplyProfile(int nProfile) = 0;
  // Applies the ".svc" file at strPath (apply mode 4, value 0) in the
  // progress dialog.
  virtual void ApplyConfigurationFile(const std::string& strPath) = 0;
};
