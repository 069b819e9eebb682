// The base of every dialog of the optimizer: one static dialog procedure
// stores the object at WM_INITDIALOG and dispatches the messages to the
// handlers below; nothing a handler throws gets back into the system.
#pragma once

#include "framework/Window.h"

class CDialog : public CWindow {
 public:
  explicit CDialog(UINT nIdTemplate, HWND hParent = nullptr) : m_nIdTemplate(nIdTemplate), m_hParent(hParent) {}
  ~CDialog() override;

  // Runs the dialog modally from its template; the result is what EndDialog
  // was given, or -1 when the dialog could not be created.
  INT_PTR DoModal();
  // Creates the dialog modeless and visible as its template says; false on failure.
  bool Create();
  // Ends a modal dialog; a modeless one is destroyed.
  void EndDialog(INT_PTR nResult);
  UINT GetTemplateId() const { return m_nIdTemplate; }

 protected:
  // TRUE lets the system give the focus to the first control.
  virtual BOOL OnInitDialog() { return TRUE; }
  // Every message first, before the handlers below; true when handled, with
  // the message's result in result.
  virtual bool OnMessage(UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT& /*result*/) {
    return false;
  }
  // IDOK and IDCANCEL end the dialog unless handled here.
  virtual bool OnCommand(WORD /*wId*/, WORD /*wCode*/, HWND /*hControl*/) { return false; }
  virtual bool OnNotify(const NMHDR& /*header*/, LRESULT& /*result*/) { return false; }
  virtual void OnTimer(UINT_PTR /*nId*/) {}
  virtual bool OnPaint() { return false; }
  virtual bool OnEraseBkgnd(HDC /*hDC*/) { return false; }
  // A brush for a WM_CTLCOLOR* request, or nullptr for the system's choice.
  virtual HBRUSH OnCtlColor(HDC /*hDC*/, HWND /*hControl*/, UINT /*uMsg*/) { return nullptr; }
  virtual bool OnLButtonDown(UINT /*nFlags*/, POINT /*point*/) { return false; }
  virtual bool OnLButtonDblClk(UINT /*nFlags*/, POINT /*point*/) { return false; }
  virtual bool OnSysCommand(UINT /*nId*/, LPARAM /*lParam*/) { return false; }
  virtual void OnSize(UINT /*nType*/, int /*cx*/, int /*cy*/) {}
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  virtual void OnDestroy() {}
  // A handler threw; the message counts as handled.
  virtual void OnFailure() {}

 private:
  static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  bool Dispatch(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result);

  UINT m_nIdTemplate;
  HWND m_hParent;
  bool m_bModal = false;
};
