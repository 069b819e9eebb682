// The main window's side of the configuration tools for tests: each request
// is recorded as a line ("export", "profile 5", "file <path>").
#pragma once

#include "knowledge/ConfigurationHost.h"

#include <string>
#include <vector>

class CRecordingHost : public IConfigurationHost {
 public:
  void ExportConfiguration() override { calls.push_back("export"); }
  void ApplyProfile(int nProfile) override { calls.push_back("profile " + std::to_string(nProfile)); }
  void ApplyConfigurationFile(const std::string& strPath) override {
    calls.push_back("file " + strPath);
  }
  std::vector<std::string> calls;
};
