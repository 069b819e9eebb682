// Message boxes for tests: each one is recorded and answered at once.
#pragma once

#include "framework/MessageBoxApi.h"

#include <string>
#include <vector>

struct ShownMessage {
  std::string text;
  std::string caption;
  UINT type;
};

class CFakeMessageBox : public IMessageBoxApi {
 public:
  int MessageBoxA(HWND, LPCSTR lpText, LPCSTR lpCaption, UINT uType) override {
    shown.push_back({lpText ? lpText : "", lpCaption ? lpCaption : "", uType});
    return answer;
  }

  std::vector<ShownMessage> shown;
  int answer = IDOK;
};
