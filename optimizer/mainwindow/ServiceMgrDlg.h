// The main dialog of Kelvane (dialog resource 102): category tree, service
// list, text panel, detail text and dependency tree under a strip of
// skinned command buttons. It reads its controls, hands them to the list
// logic (ServiceList.h, ServiceDetail.h) and writes the results back.
#pragma once

#include "framework/Controls.h"
#include "framework/MessageBoxApi.h"
#include "journal/HistoryView.h"
#include "knowledge/ConfigurationHost.h"
#include "knowledge/wizard/AnswerFileApi.h"
#include "knowledge/wizard/SystemVersion.h"
#include "mainwindow/ResponsiveServiceControl.h"
#include "mainwindow/ServiceErrorReporter.h"
#include "mainwindow/ServiceList.h"
#include "mainwindow/ServiceListCtrl.h"
#include "mainwindow/ServiceListReader.h"
#include "mainwindow/ServiceListThread.h"
#include "mainwindow/ServiceRows.h"
#include "mainwindow/ServiceSlot.h"
#include "service/ServiceControl.h"
#include "service/ServiceManager.h"
#include "skin/SkinButton.h"
#include "skin/SkinDialog.h"
#include "startup/RunRegistry.h"

#include <memory>
#include <string>

// Timers of the main dialog.
constexpr UINT_PTR kRefreshTimer = 1;   // every 500 ms: RefreshRows
constexpr UINT_PTR kFadeInTimer = 2;    // every 10 ms while the window opens
constexpr UINT_PTR kFadeOutTimer = 3;   // every 50 ms before it closes
constexpr UINT_PTR kFillPartTimer = 4;  // the next part of a fill being written
constexpr UINT kRefreshInterval = 500;
constexpr UINT kFadeInInterval = 10;
constexpr UINT kFadeOutInterval = 50;
// A part of a fill takes the window's thread this long at most (and one
// row more); the window's input is handled between the parts.
constexpr double kFillPartMilliseconds = 15;
// Posted by the first paint: the list of all services is filled then.
constexpr UINT kFillListMessage = WM_APP + 1;
// Posted by the list's reading thread when it has an answer.
constexpr UINT kListAnswerMessage = WM_APP + 2;
// Posted when the list's selection moved while work held the service slot:
// the detail pane follows once that work is done.
constexpr UINT kFollowSelectionMessage = WM_APP + 3;

// The screen width that selects the compact layout.
constexpr int kCompactScreenWidth = 800;

// SetLayeredWindowAttributes, as bound from User32.DLL at run time.
using SetLayeredWindowAttributesFunction = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

// Gives the boxes asked for without an owner to the thread's active window
// (a tool dialog over the main window, or the main window itself), so that
// a box a tool shows is modal to that tool.
class CActiveOwnerMessageBox : public IMessageBoxApi {
 public:
  CActiveOwnerMessageBox(IMessageBoxApi& messages, const HWND& hFallback)
      : m_messages(messages), m_hFallback(hFallback) {}
  int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) override;

 private:
  IMessageBoxApi& m_messages;
  const HWND& m_hFallback;
};

class CServiceMgrDlg : public CSkinDialog,
                       public IServiceWindow,
                       public IConfigurationHost,
                       public IChangeHistoryHost {
 public:
  CServiceMgrDlg(IServiceControl& system, IMessageBoxApi& messages, HWND hParent = nullptr);
  ~CServiceMgrDlg() override;

  // Before the window is created: the list is read on a thread of its own
  // through these seams (which that thread calls), with the services key
  // watched, and the window's thread only writes the rows. Without it the
  // list is read on the window's thread at once, every start type through
  // the window's manager (as the tests drive it).
  void ReadListOnOwnThread(IServiceControl& system, IRunRegistry& registry);

  // IServiceWindow
  void ReportServiceError(int nCode) override;
  void SetControlState(int nCode) override;
  void StopRefresh() override;
  void StartRefresh() override;

  // IConfigurationHost
  void ExportConfiguration() override;
  void ApplyProfile(int nProfile) override;
  void ApplyConfigurationFile(const std::string& strPath) override;

  // IChangeHistoryHost: the undo (apply mode 5) in the progress dialog.
  UndoResult UndoChangeSet(int number) override;

  // The import command: the open dialog, then the chosen file applied.
  void ImportConfiguration();

  void SetWindowAlpha(int nAlpha);
  void LayoutWindow();
  // The rows of category nCategory. The window fills the list of all
  // services itself after its first paint (or on a fade-in tick once it is
  // shown, where no paint comes). Read on the list's own thread, the rows
  // are emptied at once and written when the answer comes.
  void FillServiceList(int nCategory);
  // Timer 1: one refresh, or on the list's own thread the rows asked about
  // (their news are written when the answer comes).
  void RefreshRows();
  void ShowServiceDetail();
  // The pane with no service selected: the count line of the list in static
  // 1013, no detail text, no dependencies, nothing to start, pause or stop.
  void ClearServiceDetail();
  // Sets start types by m_nApplyMode and m_nApplyValue: 1 the ticked rows,
  // 2 the selected row, 3 profile m_nApplyValue (failed changes reported),
  // 4 the file m_strImportPath (nothing reported but a file that cannot be
  // opened), 5 the undo of change set m_nApplyValue. What is about to
  // change is written to the change journal first (RecordedApply.h).
  void ApplyStartTypes();
  const std::string& GetImportPath() const { return m_strImportPath; }

  // The list's own selected row, which every command acts on; -1 for none.
  int GetSelectedItem() const { return m_nSelectedItem; }
  IServiceRows& GetRows() { return m_list; }
  // Menu 149, whose pop-ups the buttons and a right click show.
  HMENU GetServiceMenu() const { return m_menu.GetSafeHmenu(); }
  // Where the layered-window call goes; tests record the fades with it.
  void SetLayeredWindowFunction(SetLayeredWindowAttributesFunction pfn) { m_pfnSetLayeredWindowAttributes = pfn; }

  int m_nAlpha = 0;
  int m_nApplyValue = 0;
  int m_nApplyMode = 0;

 protected:
  // The horizontal resolution that chooses the layout.
  virtual int GetHorizontalResolution();
  // Shows a pop-up of menu 149 at a point of the screen (left-aligned,
  // tracking the right button too); its command comes back as WM_COMMAND.
  virtual void TrackPopup(int nPopup, int x, int y);
  // Runs the progress dialog, which calls ApplyStartTypes once.
  virtual void RunProgressDialog();
  // The version query the wizard takes its questions' system from.
  virtual IVersionQuery& VersionQuery() { return m_versionQuery; }

  BOOL OnInitDialog() override;
  bool OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  bool OnCommand(WORD wId, WORD wCode, HWND hControl) override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;
  void OnTimer(UINT_PTR nId) override;
  bool OnPaint() override;
  bool OnLButtonDblClk(UINT nFlags, POINT point) override;
  bool OnSysCommand(UINT nId, LPARAM lParam) override;
  // Enter does nothing in this window; Escape still ends it (OnCancel).
  void OnOK() override {}
  void OnDestroy() override;

 private:
  void SetUpButtons();
  void SetUpImagesAndColumns();
  void BuildCategoryTree();
  void SetUpToolTips();
  // What the first paint does not show: the tips, and the list of all
  // services unless a category was filled already.
  void AfterFirstPaint();
  // Starts the thread that reads the list, once (with the first fill).
  void StartListThread();
  void ShowAboutBox();
  // Makes the list's selected row the selection, with its detail pane and
  // control state, when it moved.
  void FollowListSelection();
  void OnListRightClick();
  void OnListDoubleClick();
  void PopupUnderButton(int nPopup, int nButton);
  // Start (or continue), pause or stop the selected row, by the command id.
  void ControlSelectedRow(WORD wCommand);
  void DeleteSelectedRow();
  void ApplyToTickedRows(int nStartType, const char* pszNoRowText);
  void ApplyToSelectedRow(int nStartType);
  void OnCategoryClick();
  void OnCategoryKeyDown(WORD wKey);
  void RunQuickConfiguration();
  void RunOptimizeWizard();
  void RunStartupItems();
  void RunChangeHistory();
  // The owner of a file dialog: the dialog the user is in.
  HWND FileDialogOwner() const;
  // Writes a fill into the rows, and its count line.
  void WriteFill(const ListFill& fill);
  // The next part of the fill m_pFillWriter writes; the last one draws the
  // list and writes the count line.
  void WriteFillPart();
  // Writes the answers of the list's thread into the rows, unless some work
  // holds the slot (the next refresh tick takes them then).
  void TakeListAnswers();
  // Clears the pane when a refresh dropped the row selected before it.
  void FollowDroppedSelection(int nSelectedBefore);

  COwnedMessageBox m_messages;
  // The boxes of the tool dialogs and their file dialogs.
  CActiveOwnerMessageBox m_toolMessages;
  CSystemAnswerFileApi m_answerFiles;
  CSystemVersionQuery m_versionQuery;
  // The manager's calls that wait on a service's program leave the window answering.
  CResponsiveServiceControl m_responsiveSystem;
  CServiceManager m_serviceManager;
  CServiceSlot m_slot;
  // Reads the list on the window's thread, unless m_pListThread does.
  CServiceListReader m_listReader;
  IServiceControl* m_pListSystem = nullptr;
  IRunRegistry* m_pListRegistry = nullptr;
  std::unique_ptr<CServiceListThread> m_pListThread;
  bool m_bListThreadTried = false;
  // Every fill takes a new ticket; answers to older ones are dropped.
  unsigned m_nListTicket = 0;
  // The answer of the last fill was written.
  bool m_bListReady = false;
  // The answer of the last fill while it is written a part at a time.
  std::unique_ptr<CFillWriter> m_pFillWriter;
  // The slot's uses when the last refresh was asked for: news read before
  // some work took the slot are dropped, and every key looked at next time.
  unsigned m_nSlotUsesAsked = 0;
  bool m_bLookAtEveryKey = false;
  CServiceErrorReporter m_reporter;
  std::string m_strImportPath;
  // What started the change m_nApplyMode asks for, as the journal names it.
  std::string m_strApplySource;
  CSystemJournalFiles m_journalFiles;
  CChangeJournal m_journal{m_journalFiles};
  UndoResult m_undoResult;
  bool m_bWizardOpen = false;
  CServiceListCtrl m_list;
  // Controls 1044, 1023, 1008, 1006, 1005, 1042, 1043, 1022, 1021, 1020,
  // 1001, 1002, 1000, 1011, 1010, 1009, 1007.
  CSkinButton m_buttons[17];
  CTreeCtrl m_dependencyTree;
  CTreeCtrl m_categoryTree;
  // Static 1013 and 1017 of the layout, as scrollable read-only texts.
  CTextPane m_panelText;
  CTextPane m_detailText;
  SetLayeredWindowAttributesFunction m_pfnSetLayeredWindowAttributes = nullptr;
  HMODULE m_hUser32 = nullptr;
  CToolTipCtrl m_toolTip;
  CMenu m_menu;
  CImageList m_smallIcons;
  HICON m_hIcon = nullptr;
  // Follows the list's own selection (FollowListSelection).
  int m_nSelectedItem = -1;
  // The count line of the last fill, shown while no row is selected.
  std::string m_strCountLine;
  bool m_bFollowPosted = false;
  // Set by the first fill, which follows the first paint.
  bool m_bListFilled = false;
  bool m_bFillPosted = false;
};
