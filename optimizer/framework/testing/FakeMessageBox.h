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
  // The texts of the boxes shown, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const ShownMessage& box : shown) texts.push_back(box.text);
    return texts;
  }

  std::vector<ShownMessage> shown;
  int answer = IDOK;
};
