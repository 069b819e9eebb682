// The progress dialog (dialog 175): shown while start types are set in
// bulk. 200 ms after it opens it runs its work once, on the window's
// thread, and closes.
#pragma once

#include "skin/SkinDialog.h"

#include <functional>

class CProgressDlg : public CSkinDialog {
 public:
  explicit CProgressDlg(std::function<void()> work);

 protected:
  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR nId) override;

 private:
  std::function<void()> m_work;
};
