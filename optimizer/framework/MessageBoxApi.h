// Message boxes of every window, the service layer and the configuration files. The
// Windows build shows them with MessageBoxA (SystemMessageBox.h); tests see
// them through testing/FakeMessageBox.h.
#pragma once

#include "common/WinTypes.h"

#include <string>

#ifndef _WIN32
#define MB_OK 0x00000000u
#define MB_YESNO 0x00000004u
#define MB_ICONEXCLAMATION 0x00000030u
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7
#endif

class IMessageBoxApi {
 public:
  virtual ~IMessageBoxApi() = default;
  virtual int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) = 0;
};

// Kelvane's notices: caption "提示" and the exclamation icon, either a note
// the user closes or a question answered yes or no. Without hOwner the box
// goes to whatever owner messages gives it (COwnedMessageBox below).
constexpr char kNoticeCaption[] = "提示";
constexpr UINT kNoticeStyle = MB_OK | MB_ICONEXCLAMATION;
constexpr UINT kNoticeQuestionStyle = MB_YESNO | MB_ICONEXCLAMATION;

inline void ShowNotice(IMessageBoxApi& messages, const std::string& text, HWND hOwner = nullptr) {
  messages.MessageBoxA(hOwner, text.c_str(), kNoticeCaption, kNoticeStyle);
}

// True when the user answered yes.
inline bool AskNotice(IMessageBoxApi& messages, const std::string& text, HWND hOwner = nullptr) {
  return messages.MessageBoxA(hOwner, text.c_str(), kNoticeCaption, kNoticeQuestionStyle) == IDYES;
}

// The caption of the messages that carry the program's name.
constexpr char kProgramName[] = "Kelvane";

// Gives the boxes asked for without an owner to a window of the caller's,
// so that they are modal to it; the window may be created later.
class COwnedMessageBox : public IMessageBoxApi {
 public:
  COwnedMessageBox(IMessageBoxApi& messages, const HWND& hOwner) : m_messages(messages), m_hOwner(hOwner) {}
  int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) override {
    return m_messages.MessageBoxA(hWnd ? hWnd : m_hOwner, lpText, lpCaption, uType);
  }

 private:
  IMessageBoxApi& m_messages;
  const HWND& m_hOwner;
};
