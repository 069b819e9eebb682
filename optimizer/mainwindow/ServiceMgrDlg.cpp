// The main dialog: construction, the list's fill and refresh, the detail
// pane, notifications, timers and paint. Its commands are in
// ServiceMgrCommands.cpp, its layout in ServiceMgrLayout.cpp.
#include "mainwindow/ServiceMgrDlg.h"

#include "mainwindow/MainWindowTexts.h"
#include "mainwindow/ServiceDetail.h"
#include "mainwindow/ServiceList.h"
#include "mainwindow/ServiceMgrLayout.h"
#include "resource.h"

#include <windowsx.h>

#include <utility>

namespace {

// A message that the tool tips see before the window handles it.
bool IsMouseMessage(UINT uMsg) { return uMsg >= WM_MOUSEFIRST && uMsg <= WM_MOUSELAST; }

}  // namespace


int CActiveOwnerMessageBox::MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  if (!hWnd) hWnd = ::GetActiveWindow();
  return m_messages.MessageBoxA(hWnd ? hWnd : m_hFallback, lpText, lpCaption, uType);
}

CServiceMgrDlg::CServiceMgrDlg(IServiceControl& system, IMessageBoxApi& messages, HWND hParent)
    : CSkinDialog(IDD_SERVICEMGR_DIALOG, hParent),
      m_messages(messages, m_hWnd),
      m_toolMessages(messages, m_hWnd),
      m_responsiveSystem(system, m_hWnd),
      m_serviceManager(m_responsiveSystem, m_messages),
      m_slot(m_serviceManager),
      m_listReader(m_serviceManager, nullptr),
      m_reporter(
          m_messages, [this] { return m_serviceManager.HasManager(); }, [this] { StopRefresh(); },
          [] { ::PostQuitMessage(0); }) {
  m_menu.LoadMenu(IDR_SERVICE_MENU);
  m_menu.EnableMenuItem(ID_START_SERVICE, MF_DISABLED | MF_GRAYED);
  m_menu.EnableMenuItem(ID_PAUSE_SERVICE, MF_DISABLED | MF_GRAYED);
  m_menu.EnableMenuItem(ID_STOP_SERVICE, MF_DISABLED | MF_GRAYED);
  m_hIcon = ::LoadIconA(GetResourceInstance(), MAKEINTRESOURCEA(IDR_MAINFRAME));
  m_hUser32 = ::LoadLibraryA("User32.DLL");
  m_pfnSetLayeredWindowAttributes = nullptr;
  m_nAlpha = 0;
  if (m_hUser32) {
    // Cast through the generic function type: the address is typed by its name.
    m_pfnSetLayeredWindowAttributes = reinterpret_cast<SetLayeredWindowAttributesFunction>(
        reinterpret_cast<void (*)()>(::GetProcAddress(m_hUser32, "SetLayeredWindowAttributes")));
  }
  m_nSelectedItem = -1;
}

CServiceMgrDlg::~CServiceMgrDlg() {
  if (m_hUser32) ::FreeLibrary(m_hUser32);
}

void CServiceMgrDlg::ReportServiceError(int nCode) { m_reporter.ReportServiceError(nCode); }

void CServiceMgrDlg::SetControlState(int nCode) {
  std::optional<CommandEnabling> enabling = CommandsEnabledBy(nCode);
  if (!enabling) return;
  auto apply = [this](int nButton, UINT nMenuItem, bool bOn) {
    ::EnableWindow(GetDlgItem(nButton), bOn ? TRUE : FALSE);
    m_menu.EnableMenuItem(nMenuItem, bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED));
  };
  apply(IDC_START, ID_START_SERVICE, enabling->start);
  apply(IDC_PAUSE, ID_PAUSE_SERVICE, enabling->pause);
  apply(IDC_STOP, ID_STOP_SERVICE, enabling->stop);
}

void CServiceMgrDlg::StopRefresh() { KillTimer(kRefreshTimer); }

void CServiceMgrDlg::StartRefresh() {
  if (!m_reporter.QuitRequested()) SetTimer(kRefreshTimer, kRefreshInterval);
}

void CServiceMgrDlg::SetWindowAlpha(int nAlpha) {
  if (m_pfnSetLayeredWindowAttributes) {
    m_pfnSetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(nAlpha & 0xFF), LWA_ALPHA);
  }
}

int CServiceMgrDlg::GetHorizontalResolution() {
  HDC hDC = ::GetDC(m_hWnd);
  int nWidth = ::GetDeviceCaps(hDC, HORZRES);
  ::ReleaseDC(m_hWnd, hDC);
  return nWidth;
}

BOOL CServiceMgrDlg::OnInitDialog() {
  // Loads the frame bitmap and the title icon.
  CSkinDialog::OnInitDialog();
  SetExStyle(GetExStyle() ^ WS_EX_LAYERED);
  ModifyStyle(WS_CAPTION, WS_MINIMIZEBOX, SWP_FRAMECHANGED);
  Send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  Send(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
  SetUpButtons();
  m_panelText.AttachDlgItem(m_hWnd, IDC_PANEL_TEXT);
  m_detailText.AttachDlgItem(m_hWnd, IDC_DETAIL_TEXT);
  m_categoryTree.AttachDlgItem(m_hWnd, IDC_CATEGORY_TREE);
  m_dependencyTree.AttachDlgItem(m_hWnd, IDC_DEPENDENCY_TREE);
  m_list.AttachDlgList(m_hWnd, IDC_SERVICE_LIST);
  SetUpImagesAndColumns();
  BuildCategoryTree();
  LayoutWindow();
  // The list of all services is filled, and the tips are set up, once the
  // window has been shown and painted, still fully transparent: after its
  // first paint, or on a fade-in tick once it is shown, whichever comes
  // first (AfterFirstPaint). The reading thread starts with that first fill:
  // its opening calls to the manager would compete with the first paint.
  StartRefresh();
  SetTimer(kFadeInTimer, kFadeInInterval);
  // The keyboard starts in the list, not on a button that Enter would press.
  ::SetFocus(m_list.GetSafeHwnd());
  return FALSE;
}


void CServiceMgrDlg::AfterFirstPaint() {
  if (!m_toolTip.GetSafeHwnd()) SetUpToolTips();
  if (!m_bListFilled) FillServiceList(kCategoryAllServices);
}


void CServiceMgrDlg::ReadListOnOwnThread(IServiceControl& system, IRunRegistry& registry) {
  m_pListSystem = &system;
  m_pListRegistry = &registry;
}

void CServiceMgrDlg::StartListThread() {
  if (m_bListThreadTried || !m_pListSystem || !m_pListRegistry) return;
  m_bListThreadTried = true;
  m_pListThread =
      std::make_unique<CServiceListThread>(*m_pListSystem, *m_pListRegistry, m_hWnd, kListAnswerMessage);
  // Without a thread the list is read on the window's thread.
  if (!m_pListThread->Start()) m_pListThread.reset();
}

void CServiceMgrDlg::FillServiceList(int nCategory) {
  StartListThread();
  m_bListFilled = true;
  if (!IsServiceCategory(nCategory)) return;
  ++m_nListTicket;
  if (m_pListThread) {
    m_bListReady = false;
    m_pFillWriter.reset();
    KillTimer(kFillPartTimer);
    m_list.DeleteAll();
    m_list.SetRedraw(true);
    // The rows are gone: none of them is selected, and the count line
    // comes with the answer.
    m_strCountLine.clear();
    m_nSelectedItem = -1;
    ClearServiceDetail();
    m_pListThread->RequestFill(nCategory, m_nListTicket);
    return;
  }
  CServiceSlotGuard guard(m_slot);
  WriteFill(m_listReader.ReadFill(nCategory));
}

void CServiceMgrDlg::WriteFill(const ListFill& fill) {
  // A list drawn after each of some hundred inserts keeps the window's
  // thread busy for seconds: it is drawn once, when all rows are in.
  m_list.SetRedraw(false);
  std::string strCountLine;
  ApplyFill(fill, m_slot, m_list, *this, &strCountLine);
  m_list.SetRedraw(true);
  m_list.Invalidate();
  // The rows are new: none of them is selected.
  m_strCountLine = strCountLine;
  m_nSelectedItem = -1;
  ClearServiceDetail();
}

void CServiceMgrDlg::WriteFillPart() {
  if (!m_pFillWriter || m_slot.IsBusy()) return;
  LARGE_INTEGER frequency, start;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&start);
  auto withinPart = [&] {
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 <
           kFillPartMilliseconds * static_cast<double>(frequency.QuadPart);
  };
  // Drawn once, when all rows are in.
  m_list.SetRedraw(false);
  std::string strCountLine;
  if (!m_pFillWriter->Write(m_slot, m_list, *this, withinPart, &strCountLine)) return;
  KillTimer(kFillPartTimer);
  m_pFillWriter.reset();
  m_list.SetRedraw(true);
  m_list.Invalidate();
  m_strCountLine = strCountLine;
  // A row selected between two parts keeps its pane.
  if (m_nSelectedItem == -1) ClearServiceDetail();
  m_bListReady = true;
}

void CServiceMgrDlg::RefreshRows() {
  // Nothing is listed before the first fill.
  if (!m_bListFilled) return;
  if (!m_pListThread) {
    const int nSelected = m_nSelectedItem;
    servicelist::RefreshRows(m_listReader, m_slot, m_list, *this, m_nSelectedItem);
    FollowDroppedSelection(nSelected);
    return;
  }
  if (m_slot.IsBusy()) return;
  TakeListAnswers();
  if (!m_bListReady || !m_pListThread->IsIdle()) return;
  if (m_pListThread->RequestRefresh(ListRows(m_list), m_bLookAtEveryKey, m_nListTicket)) {
    m_bLookAtEveryKey = false;
    m_nSlotUsesAsked = m_slot.Uses();
  }
}

void CServiceMgrDlg::FollowDroppedSelection(int nSelectedBefore) {
  // The selected service was deleted by another program: its row is gone,
  // and the pane describes no service any more.
  if (nSelectedBefore != -1 && m_nSelectedItem == -1) ClearServiceDetail();
}

void CServiceMgrDlg::TakeListAnswers() {
  if (m_slot.IsBusy() || m_reporter.QuitRequested()) return;
  for (ServiceListAnswer& answer : m_pListThread->TakeAnswers()) {
    if (answer.nTicket != m_nListTicket) continue;
    if (answer.bFill) {
      m_pFillWriter = std::make_unique<CFillWriter>(std::move(answer.fill));
      SetTimer(kFillPartTimer, USER_TIMER_MINIMUM);
      WriteFillPart();
      continue;
    }
    const int nSelected = m_nSelectedItem;
    if (m_slot.Uses() != m_nSlotUsesAsked ||
        !ApplyRefresh(answer.news, m_slot, m_list, *this, m_nSelectedItem)) {
      m_bLookAtEveryKey = true;
    }
    FollowDroppedSelection(nSelected);
  }
}

void CServiceMgrDlg::ClearServiceDetail() {
  m_panelText.SetText(m_strCountLine);
  m_detailText.SetText("");
  SetControlState(kControlNone);
  m_dependencyTree.DeleteAllItems();
}

void CServiceMgrDlg::FollowListSelection() {
  const int nRow = m_list.GetFirstSelected();
  if (nRow == m_nSelectedItem) return;
  if (m_slot.IsBusy()) {
    // Work on a service is on the stack (a row of it was just removed); the
    // pane follows when the work is done.
    if (!m_bFollowPosted) {
      m_bFollowPosted = true;
      PostMessage(kFollowSelectionMessage);
    }
    return;
  }
  m_nSelectedItem = nRow;
  if (m_nSelectedItem != -1) {
    ShowServiceDetail();
  } else {
    ClearServiceDetail();
  }
}

void CServiceMgrDlg::ShowServiceDetail() {
  m_detailText.SetText("");
  const ServiceDetail detail =
      servicelist::ShowServiceDetail(m_nSelectedItem, m_slot, m_list, *this);
  m_panelText.SetText(detail.panelText);
  m_detailText.SetText(detail.detailText);
  m_dependencyTree.DeleteAllItems();
  HTREEITEM hDependents = m_dependencyTree.InsertItem(kDependentsRoot, kGroupImage, kRootImage, TVI_ROOT, TVI_LAST, 0);
  for (const std::string& strName : detail.dependents) {
    m_dependencyTree.InsertItem(strName, kGroupImage, kRootImage, hDependents, TVI_LAST, 0);
  }
  m_dependencyTree.Expand(hDependents);
  HTREEITEM hDependsOn = m_dependencyTree.InsertItem(kDependsOnRoot, kGroupImage, kRootImage, TVI_ROOT, TVI_FIRST, 0);
  for (const std::string& strName : detail.dependsOn) {
    m_dependencyTree.InsertItem(strName, kGroupImage, kRootImage, hDependsOn, TVI_LAST, 0);
  }
  m_dependencyTree.Expand(hDependsOn);
  m_menu.EnableMenuItem(ID_DELETE_SERVICE, detail.deleteAllowed ? MF_ENABLED : (MF_DISABLED | MF_GRAYED));
}

bool CServiceMgrDlg::OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (m_toolTip.GetSafeHwnd() && IsMouseMessage(uMsg)) {
    MSG msg = {m_hWnd, uMsg, wParam, lParam, static_cast<DWORD>(::GetMessageTime()), {}};
    DWORD dwPos = ::GetMessagePos();
    msg.pt = {GET_X_LPARAM(dwPos), GET_Y_LPARAM(dwPos)};
    m_toolTip.RelayEvent(msg);
  }
  switch (uMsg) {
    case WM_NCPAINT:
      result = 0;
      return true;
    case kFillListMessage:
      AfterFirstPaint();
      result = 0;
      return true;
    case kListAnswerMessage:
      if (m_pListThread) TakeListAnswers();
      result = 0;
      return true;
    case kFollowSelectionMessage:
      // Work still holding the slot (a wait handled messages) follows the
      // selection itself when it is done.
      m_bFollowPosted = false;
      if (!m_slot.IsBusy()) FollowListSelection();
      result = 0;
      return true;
    case WM_QUERYDRAGICON:
      result = reinterpret_cast<LRESULT>(m_hIcon);
      return true;
  }
  return false;
}


bool CServiceMgrDlg::OnNotify(const NMHDR& header, LRESULT& /*result*/) {
  if (header.idFrom == IDC_SERVICE_LIST) {
    switch (header.code) {
      case LVN_ITEMCHANGED: {
        // Whatever moved the highlight (a click, the arrows, End, Home, the
        // page keys, type-ahead), the selection is the list's own.
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if ((change.uChanged & LVIF_STATE) && ((change.uOldState ^ change.uNewState) & LVIS_SELECTED)) {
          FollowListSelection();
        }
        return true;
      }
      case NM_CLICK:
        FollowListSelection();
        return true;
      case NM_RCLICK:
        OnListRightClick();
        return true;
      case NM_DBLCLK:
        OnListDoubleClick();
        return true;
      case LVN_COLUMNCLICK:
        m_list.SortByDisplayName();
        // The selected row keeps its service and moves with it.
        m_nSelectedItem = m_list.GetFirstSelected();
        return true;
    }
  } else if (header.idFrom == IDC_CATEGORY_TREE) {
    switch (header.code) {
      case NM_CLICK:
        OnCategoryClick();
        return true;
      case TVN_KEYDOWN:
        OnCategoryKeyDown(reinterpret_cast<const NMTVKEYDOWN&>(header).wVKey);
        return true;
    }
  }
  return false;
}


// Toggles the tick of the row; the detail pane stays as it was.
void CServiceMgrDlg::OnListDoubleClick() {
  FollowListSelection();
  if (m_nSelectedItem != -1) m_list.SetTicked(m_nSelectedItem, !m_list.IsTicked(m_nSelectedItem));
}

void CServiceMgrDlg::OnCategoryClick() {
  // No row stays highlighted, and the pane describes none.
  m_list.SetItemState(-1, 0, LVIS_SELECTED);
  m_nSelectedItem = -1;
  ClearServiceDetail();
  // Where the click happened, in the tree's own client coordinates: the
  // cursor may have moved on by the time the notification is handled.
  const DWORD dwPos = ::GetMessagePos();
  POINT point = {GET_X_LPARAM(dwPos), GET_Y_LPARAM(dwPos)};
  ::ScreenToClient(m_categoryTree.GetSafeHwnd(), &point);
  UINT nFlags = 0;
  HTREEITEM hItem = m_categoryTree.HitTest(point, &nFlags);
  if (hItem == nullptr || (nFlags & TVHT_ONITEMLABEL) == 0) return;
  const int nCategory = static_cast<int>(m_categoryTree.GetItemData(hItem));
  if (nCategory >= kCategoryAllDrivers) {
    m_messages.MessageBoxA(m_hWnd, kDriverWarning, kWarningCaption, MB_OK | MB_ICONEXCLAMATION);
  }
  FillServiceList(nCategory);
}

void CServiceMgrDlg::OnCategoryKeyDown(WORD wKey) {
  if (wKey != VK_DOWN && wKey != VK_UP) return;
  HTREEITEM hCaret = m_categoryTree.GetSelectedItem();
  if (hCaret == nullptr) return;
  HTREEITEM hItem =
      wKey == VK_DOWN ? m_categoryTree.GetNextVisibleItem(hCaret) : m_categoryTree.GetPrevVisibleItem(hCaret);
  if (hItem) FillServiceList(static_cast<int>(m_categoryTree.GetItemData(hItem)));
}

void CServiceMgrDlg::OnTimer(UINT_PTR nId) {
  if (nId == kRefreshTimer) {
    RefreshRows();
  } else if (nId == kFillPartTimer) {
    WriteFillPart();
  } else if (nId == kFadeInTimer) {
    // The first tick can come before the modal loop has shown the window:
    // the list is filled once the window is on the screen.
    if (IsWindowVisible()) AfterFirstPaint();
    if (m_nAlpha >= 255) {
      m_nAlpha = 255;
      KillTimer(kFadeInTimer);
    }
    SetWindowAlpha(m_nAlpha);
    m_nAlpha += 50;
  } else {
    if (static_cast<unsigned>(m_nAlpha) < 10) {
      KillTimer(kFadeOutTimer);
      Send(WM_CLOSE);
    }
    SetWindowAlpha(m_nAlpha);
    m_nAlpha -= 50;
  }
}

bool CServiceMgrDlg::OnPaint() {
  if (!IsIconic()) {
    const bool bPainted = CSkinDialog::OnPaint();
    if (!m_bListFilled && !m_bFillPosted) {
      m_bFillPosted = true;
      PostMessage(kFillListMessage);
    }
    return bPainted;
  }
  PAINTSTRUCT ps;
  HDC hDC = ::BeginPaint(m_hWnd, &ps);
  Send(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(hDC));
  RECT rc = GetClientRect();
  const int x = (rc.right - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (rc.bottom - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
  ::DrawIcon(hDC, x, y, m_hIcon);
  ::EndPaint(m_hWnd, &ps);
  return true;
}

bool CServiceMgrDlg::OnLButtonDblClk(UINT /*nFlags*/, POINT point) {
  if (InTitleBand(point)) LayoutWindow();
  return false;
}


void CServiceMgrDlg::OnDestroy() {
  KillTimer(kRefreshTimer);
  KillTimer(kFillPartTimer);
  m_pListThread.reset();
  CSkinDialog::OnDestroy();
}
