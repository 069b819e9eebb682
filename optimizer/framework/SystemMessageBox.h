// Message boxes shown with MessageBoxA (Windows builds only). Boxes asked
// for without an owner are owned by the window given here, if any.
#pragma once

#include "framework/MessageBoxApi.h"

class CSystemMessageBox : public IMessageBoxApi {
 public:
  explicit CSystemMessageBox(HWND hOwner = nullptr) : m_hOwner(hOwner) {}
  void SetOwner(HWND hOwner) { m_hOwner = hOwner; }
  int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) override {
    return ::MessageBoxA(hWnd ? hWnd : m_hOwner, lpText, lpCaption, uType);
  }

 private:
  HWND m_hOwner;
};
