#include "mainwindow/ServiceMgrDlg.h"

#include "journal/HistoryDlg.h"
#include "knowledge/StartTypeApply.h"
#include "knowledge/configfile/ConfigFileDialogs.h"
#include "knowledge/configfile/ConfigurationFile.h"
#include "knowledge/quickconfig/QuickConfigDlg.h"
#include "knowledge/wizard/OptimizeWizardDlg.h"
#include "mainwindow/AboutDlg.h"
#include "mainwindow/ServiceDetail.h"
#include "mainwindow/ServiceList.h"
#include "mainwindow/ServiceOperations.h"
#include "mainwindow/ProgressDlg.h"
#include "mainwindow/RecordedApply.h"
#include "resource.h"
#include "skin/SkinColors.h"
#include "startup/RunRegistry.h"
#include "startup/StartupDlg.h"

#include <windowsx.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Ids of the buttons, in the order of CServiceMgrDlg::m_buttons.
constexpr int kButtonIds[17] = {IDC_MENU_STRIP, IDC_TYPE_STRIP,   IDC_STOP,         IDC_PAUSE,  IDC_START,
                                IDC_IMPORT,     IDC_EXPORT,       IDC_TYPE_DISABLED, IDC_TYPE_MANUAL,
                                IDC_TYPE_AUTO,  IDC_ABOUT,        IDC_MINIMIZE,     IDC_CLOSE,  IDC_HELP_MENU,
                                IDC_WIZARD,     IDC_CONFIGURE,    IDC_SYSTEM_TOOLS};

// A button's bitmap set: normal, hover, pressed, focused, disabled, stretch, caption shift.
struct ButtonSkin {
  int nId;
  UINT nNormal, nHover, nPressed, nFocused, nDisabled;
  bool bStretch;
  bool bCaptionShift;
};

constexpr ButtonSkin kButtonSkins[] = {
    {IDC_CLOSE, IDB_CLOSE_NORMAL, IDB_CLOSE_HOVER, IDB_CLOSE_PRESSED, IDB_CLOSE_NORMAL, 0, false, true},
    {IDC_ABOUT, IDB_ABOUT_NORMAL, IDB_ABOUT_HOVER, IDB_ABOUT_PRESSED, IDB_ABOUT_NORMAL, 0, false, true},
    {IDC_MINIMIZE, IDB_MINIMIZE_NORMAL, IDB_MINIMIZE_HOVER, IDB_MINIMIZE_PRESSED, IDB_MINIMIZE_NORMAL, 0, false,
     true},
    {IDC_EXPORT, IDB_EXPORT_NORMAL, IDB_EXPORT_HOVER, IDB_EXPORT_NORMAL, IDB_EXPORT_NORMAL, 0, true, true},
    {IDC_IMPORT, IDB_IMPORT_NORMAL, IDB_IMPORT_HOVER, IDB_IMPORT_NORMAL, IDB_IMPORT_NORMAL, 0, true, true},
    {IDC_TYPE_AUTO, IDB_TYPE_NORMAL, IDB_TYPE_HOVER, IDB_TYPE_PRESSED, IDB_TYPE_NORMAL, 0, true, true},
    {IDC_TYPE_MANUAL, IDB_TYPE_NORMAL, IDB_TYPE_HOVER, IDB_TYPE_PRESSED, IDB_TYPE_NORMAL, 0, true, true},
    {IDC_TYPE_DISABLED, IDB_TYPE_NORMAL, IDB_TYPE_HOVER, IDB_TYPE_PRESSED, IDB_TYPE_NORMAL, 0, true, true},
    {IDC_TYPE_STRIP, 0, 0, 0, 0, IDB_TYPE_NORMAL, true, true},
    {IDC_START, IDB_START_NORMAL, IDB_START_HOVER, IDB_START_NORMAL, IDB_START_NORMAL, IDB_START_DISABLED, true,
     false},
    {IDC_STOP, IDB_STOP_NORMAL, IDB_STOP_HOVER, IDB_STOP_NORMAL, IDB_STOP_NORMAL, IDB_STOP_DISABLED, true, false},
    {IDC_PAUSE, IDB_PAUSE_NORMAL, IDB_PAUSE_HOVER, IDB_PAUSE_NORMAL, IDB_PAUSE_NORMAL, IDB_PAUSE_DISABLED, true,
     false},
    {IDC_SYSTEM_TOOLS, IDB_MENU_NORMAL, IDB_MENU_HOVER, IDB_MENU_PRESSED, IDB_MENU_NORMAL, 0, true, false},
    {IDC_CONFIGURE, IDB_MENU_NORMAL, IDB_MENU_HOVER, IDB_MENU_PRESSED, IDB_MENU_NORMAL, 0, true, false},
    {IDC_WIZARD, IDB_MENU_NORMAL, IDB_MENU_HOVER, IDB_MENU_PRESSED, IDB_MENU_NORMAL, 0, true, false},
    {IDC_HELP_MENU, IDB_MENU_NORMAL, IDB_MENU_HOVER, IDB_MENU_PRESSED, IDB_MENU_NORMAL, 0, true, false},
    {IDC_MENU_STRIP, IDB_MENU_NORMAL, IDB_MENU_HOVER, IDB_MENU_PRESSED, IDB_MENU_NORMAL, IDB_MENU_NORMAL, true,
     false},
};

// Images of the small-icon list, in the order they are added.
constexpr UINT kSmallIcons[] = {IDI_START_AUTO, IDI_START_MANUAL, IDI_START_OTHER, IDI_TREE_ROOT, IDI_TREE_GROUP};
constexpr int kRootImage = 3;
constexpr int kGroupImage = 4;

struct ColumnSpec {
  const char* pszHeading;
  int nWidth;
};
constexpr ColumnSpec kColumns[kServiceColumnCount] = {
    {"服务显示名称", 250}, {"服务名", 150}, {"状态", 60}, {"启动类型", 65}, {"启动组", 120}, {"登录类型", 65},
};
constexpr int kCompactServiceNameWidth = 78;

// Places of controls: id, x, y, width, height in pixels. Id -1 is the frame
// around the text panel.
struct Place {
  int nId;
  int x, y, cx, cy;
};

// The places of the template, as they come out with its font (宋体 9
// points: a dialog unit is 1.5 pixels each way). They are set in pixels
// as well, so that the window looks the same where a stand-in font with
// other metrics takes the template font's place.
constexpr Place kTemplatePlaces[] = {
    {IDC_CONFIGURE, 14, 28, 66, 20},       {IDC_WIZARD, 81, 28, 66, 20},
    {IDC_SYSTEM_TOOLS, 148, 28, 66, 20},   {IDC_HELP_MENU, 216, 28, 51, 20},
    {IDC_IMPORT, 279, 28, 20, 20},         {IDC_EXPORT, 302, 28, 20, 20},
    {IDC_TYPE_AUTO, 14, 48, 45, 20},       {IDC_TYPE_MANUAL, 60, 48, 45, 20},
    {IDC_TYPE_DISABLED, 106, 48, 51, 20},  {IDC_START, 170, 48, 20, 20},
    {IDC_PAUSE, 192, 48, 20, 20},          {IDC_STOP, 214, 48, 20, 20},
    {IDC_MENU_STRIP, 9, 28, 640, 20},      {IDC_TYPE_STRIP, 9, 48, 580, 20},
    {IDC_CATEGORY_TREE, 12, 78, 170, 455}, {IDC_SERVICE_LIST, 184, 78, 520, 455},
    {-1, 708, 72, 160, 463},               {IDC_LIST_FRAME, 9, 69, 864, 470},
    {IDC_PANEL_PICTURE, 712, 83, 120, 20}, {IDC_PANEL_TEXT, 712, 107, 152, 424},
    {IDC_DETAIL_FRAME, 9, 545, 864, 125},  {IDC_DETAIL_PICTURE, 12, 554, 20, 110},
    {IDC_DETAIL_TEXT_FRAME, 35, 550, 440, 114}, {IDC_DETAIL_TEXT, 42, 558, 426, 100},
    {IDC_DEPENDENCY_PICTURE, 478, 554, 20, 110}, {IDC_DEPENDENCY_TREE, 500, 554, 366, 110},
};

constexpr Place kNormalTitleButtons[] = {
    {IDC_CLOSE, 860, 5, 16, 16}, {IDC_ABOUT, 842, 5, 16, 16}, {IDC_MINIMIZE, 824, 5, 16, 16}};

// The compact layout for a screen 800 pixels wide. The lower frame starts
// below the list frame's bottom line (461) rather than across it, and the
// frame of the detail text inside it, so that no two frame lines overlap;
// the controls keep their places.
constexpr Place kCompactPlaces[] = {
    {IDC_CLOSE, 776, 5, 16, 16},           {IDC_ABOUT, 758, 5, 16, 16},
    {IDC_MINIMIZE, 740, 5, 16, 16},        {IDC_CATEGORY_TREE, 12, 78, 160, 380},
    {IDC_SERVICE_LIST, 172, 78, 464, 380}, {-1, 637, 72, 150, 385},
    {IDC_LIST_FRAME, 9, 69, 781, 392},     {IDC_PANEL_TEXT, 641, 107, 145, 343},
    {IDC_PANEL_PICTURE, 641, 83, 120, 20}, {IDC_DETAIL_FRAME, 9, 463, 781, 99},
    {IDC_DETAIL_PICTURE, 12, 466, 20, 94}, {IDC_DETAIL_TEXT, 42, 470, 380, 84},
    {IDC_DETAIL_TEXT_FRAME, 35, 466, 403, 90}, {IDC_DEPENDENCY_PICTURE, 440, 466, 20, 94},
    {IDC_DEPENDENCY_TREE, 462, 466, 322, 94},
};

// The labels beside the detail text and the dependency tree: one character
// a line, centred in the label's height.
struct VerticalLabel {
  int nId;
  const char* pszCharacters[4];
};
constexpr VerticalLabel kVerticalLabels[] = {
    {IDC_DETAIL_PICTURE, {"详", "细", "信", "息"}},
    {IDC_DEPENDENCY_PICTURE, {"依", "赖", "关", "系"}},
};
constexpr int kCompactMenuStripWidth = 568;
constexpr int kCompactTypeStripWidth = 520;

struct CategoryItem {
  const char* pszText;
  int nValue;
};
struct CategoryGroup {
  const char* pszText;
  const CategoryItem* pItems;
  int nItems;
};
constexpr CategoryItem kServiceStates[] = {{"已启动", 1001}, {"已暂停", 1002}, {"已停止", 1003}};
constexpr CategoryItem kServiceStartTypes[] = {{"自动", 1004}, {"手动", 1005}, {"已禁用", 1006}};
constexpr CategoryItem kServiceLogons[] = {{"本地系统", 1007}, {"本地服务", 1008}, {"网络服务", 1009}};
constexpr CategoryItem kDriverStates[] = {{"已启动", 1011}, {"已暂停", 1012}, {"已停止", 1013}};
constexpr CategoryItem kDriverStartTypes[] = {
    {"自动", 1014}, {"手动", 1015}, {"已禁用", 1016}, {"系统加载", 1017}, {"引导加载", 1018}};
constexpr CategoryGroup kServiceGroups[] = {
    {"运行状态", kServiceStates, 3}, {"启动类型", kServiceStartTypes, 3}, {"登录类型", kServiceLogons, 3}};
constexpr CategoryGroup kDriverGroups[] = {{"运行状态", kDriverStates, 3}, {"启动类型", kDriverStartTypes, 5}};
struct CategoryRoot {
  const char* pszText;
  int nValue;
  const CategoryGroup* pGroups;
  int nGroups;
};
constexpr CategoryRoot kCategoryRoots[] = {
    {"Windows系统服务", 1000, kServiceGroups, 3},
    {"Windows驱动服务", 1010, kDriverGroups, 2},
};

struct ToolTipSpec {
  int nId;
  const char* pszText;
};
constexpr ToolTipSpec kToolTips[] = {
    {IDC_IMPORT, "导入服务配置"}, {IDC_EXPORT, "导出服务配置"}, {IDC_START, "启动服务"},
    {IDC_PAUSE, "暂停服务"},      {IDC_STOP, "停止服务"},
};

// The label's characters one a line, after as many blank lines as centre
// them in a label nLines lines high.
std::string VerticalLabelText(const VerticalLabel& label, int nLines) {
  const int nCharacters = static_cast<int>(std::size(label.pszCharacters));
  std::string strText(static_cast<size_t>(std::max(0, (nLines - nCharacters) / 2)), '\n');
  for (int i = 0; i < nCharacters; ++i) {
    if (i > 0) strText += '\n';
    strText += label.pszCharacters[i];
  }
  return strText;
}

// Moves the controls of hDlg to their places.
template <size_t N>
void PlaceControls(HWND hDlg, const Place (&places)[N]) {
  // While the window is hidden nothing is drawn at either place: the window
  // is drawn whole once shown.
  const UINT nFlags = SWP_NOZORDER | SWP_NOACTIVATE | (::IsWindowVisible(hDlg) ? 0 : SWP_NOREDRAW);
  for (const Place& place : places) {
    HWND hControl = nullptr;
    if (place.nId == -1) {
      // The first control with id -1.
      for (HWND h = ::GetWindow(hDlg, GW_CHILD); h && !hControl; h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(h) == -1 || ::GetDlgCtrlID(h) == 0xFFFF) hControl = h;
      }
    } else {
      hControl = ::GetDlgItem(hDlg, place.nId);
    }
    if (hControl) ::SetWindowPos(hControl, nullptr, place.x, place.y, place.cx, place.cy, nFlags);
  }
}

constexpr char kDriverWarning[] =
    "警告:如果您不是资深人士,请不要随意操作驱动服务,否则会造成系统严重错误!一切后果由用户自己承担!";
constexpr char kWarningCaption[] = "警告";

// Pop-ups of menu 149.
constexpr int kConfigurePopup = 0;
constexpr int kServicePopup = 1;
constexpr int kToolsPopup = 2;
constexpr int kHelpPopup = 3;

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

void CServiceMgrDlg::SetUpButtons() {
  for (int i = 0; i < 17; ++i) m_buttons[i].SubclassDlgItem(m_hWnd, kButtonIds[i]);
  for (const ButtonSkin& skin : kButtonSkins) {
    for (int i = 0; i < 17; ++i) {
      if (kButtonIds[i] != skin.nId) continue;
      m_buttons[i].SetBitmaps(skin.nNormal, skin.nHover, skin.nPressed, skin.nFocused, skin.nDisabled,
                              skin.bStretch, 0, skin.bCaptionShift);
    }
  }
}

void CServiceMgrDlg::SetUpImagesAndColumns() {
  // Sized for every image at once: each growth copies the images again.
  m_smallIcons.Create(16, 16, ILC_COLOR32 | ILC_MASK, static_cast<int>(std::size(kSmallIcons)), 2);
  for (UINT nIcon : kSmallIcons) {
    m_smallIcons.Add(static_cast<HICON>(
        ::LoadImageA(GetResourceInstance(), MAKEINTRESOURCEA(nIcon), IMAGE_ICON, 16, 16, LR_SHARED)));
  }
  m_list.SetStyle(m_list.GetStyle() | LVS_SHOWSELALWAYS);
  m_list.SetImageList(m_smallIcons.GetSafeHandle(), LVSIL_SMALL);
  m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  for (int nColumn = 0; nColumn < kServiceColumnCount; ++nColumn) {
    m_list.InsertColumn(nColumn, kColumns[nColumn].pszHeading, LVCFMT_LEFT, kColumns[nColumn].nWidth);
  }
  m_categoryTree.SetImageList(m_smallIcons.GetSafeHandle(), TVSIL_NORMAL);
  m_dependencyTree.SetBkColor(kPanelColor);
  m_dependencyTree.SetTextColor(kPanelTextColor);
  const DWORD dwTreeStyle = m_categoryTree.GetStyle() | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;
  m_categoryTree.SetStyle(dwTreeStyle);
  m_dependencyTree.SetStyle(dwTreeStyle);
}

void CServiceMgrDlg::BuildCategoryTree() {
  for (const CategoryRoot& root : kCategoryRoots) {
    HTREEITEM hRoot = m_categoryTree.InsertItem(root.pszText, kRootImage, kRootImage, TVI_ROOT, TVI_LAST, root.nValue);
    for (int g = 0; g < root.nGroups; ++g) {
      const CategoryGroup& group = root.pGroups[g];
      HTREEITEM hGroup = m_categoryTree.InsertItem(group.pszText, kGroupImage, kRootImage, hRoot, TVI_LAST, root.nValue);
      for (int i = 0; i < group.nItems; ++i) {
        m_categoryTree.InsertItem(group.pItems[i].pszText, kGroupImage, kRootImage, hGroup, TVI_LAST,
                                  group.pItems[i].nValue);
      }
      m_categoryTree.Expand(hGroup);
    }
    m_categoryTree.Expand(hRoot);
  }
}

void CServiceMgrDlg::AfterFirstPaint() {
  if (!m_toolTip.GetSafeHwnd()) SetUpToolTips();
  if (!m_bListFilled) FillServiceList(kCategoryAllServices);
}

void CServiceMgrDlg::SetUpToolTips() {
  m_toolTip.Create(m_hWnd);
  m_toolTip.Activate(true);
  for (const ToolTipSpec& tip : kToolTips) m_toolTip.AddTool(GetDlgItem(tip.nId), tip.pszText);
}

void CServiceMgrDlg::LayoutWindow() {
  PlaceControls(m_hWnd, kTemplatePlaces);
  if (GetHorizontalResolution() == kCompactScreenWidth) {
    MoveWindow(0, 0, 800, 570);
    PlaceControls(m_hWnd, kCompactPlaces);
    for (auto [nId, nWidth] : {std::pair<int, int>{IDC_MENU_STRIP, kCompactMenuStripWidth},
                               std::pair<int, int>{IDC_TYPE_STRIP, kCompactTypeStripWidth}}) {
      CWindow strip;
      strip.AttachDlgItem(m_hWnd, nId);
      RECT rc = strip.GetPlacement();
      strip.MoveWindow(rc.left, rc.top, nWidth, rc.bottom - rc.top);
    }
    m_list.SetColumnWidth(kColServiceName, kCompactServiceNameWidth);
  } else {
    MoveWindow(0, 0, 883, 678);
    PlaceControls(m_hWnd, kNormalTitleButtons);
  }
  for (const VerticalLabel& label : kVerticalLabels) {
    CWindow control;
    control.AttachDlgItem(m_hWnd, label.nId);
    const int nLineHeight = TextLineHeight(control.GetSafeHwnd());
    const int nLines = nLineHeight > 0 ? control.GetClientRect().bottom / nLineHeight : 0;
    control.SetWindowText(VerticalLabelText(label, nLines));
  }
  Invalidate();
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

bool CServiceMgrDlg::OnCommand(WORD wId, WORD /*wCode*/, HWND /*hControl*/) {
  switch (wId) {
    case IDC_CONFIGURE:
      PopupUnderButton(kConfigurePopup, IDC_CONFIGURE);
      return true;
    case IDC_SYSTEM_TOOLS:
      PopupUnderButton(kToolsPopup, IDC_SYSTEM_TOOLS);
      return true;
    case IDC_HELP_MENU:
      PopupUnderButton(kHelpPopup, IDC_HELP_MENU);
      return true;
    case IDC_WIZARD:
      RunOptimizeWizard();
      return true;
    case ID_QUICK_CONFIG:
      RunQuickConfiguration();
      return true;
    case ID_IMPORT_CONFIG:
    case IDC_IMPORT:
      ImportConfiguration();
      return true;
    case ID_EXPORT_CONFIG:
    case IDC_EXPORT:
      ExportConfiguration();
      return true;
    case ID_STARTUP_ITEMS:
      RunStartupItems();
      return true;
    case ID_CHANGE_HISTORY:
      RunChangeHistory();
      return true;
    case IDC_ABOUT:
    case ID_APP_ABOUT:
      ShowAboutBox();
      return true;
    case IDC_START:
    case ID_START_SERVICE:
    case IDC_PAUSE:
    case ID_PAUSE_SERVICE:
    case IDC_STOP:
    case ID_STOP_SERVICE:
      ControlSelectedRow(wId);
      return true;
    case IDC_TYPE_AUTO:
      ApplyToTickedRows(SERVICE_AUTO_START, kTextSelectMatchingService);
      return true;
    case IDC_TYPE_MANUAL:
      ApplyToTickedRows(SERVICE_DEMAND_START, kTextSelectService);
      return true;
    case IDC_TYPE_DISABLED:
      ApplyToTickedRows(SERVICE_DISABLED, kTextSelectService);
      return true;
    case ID_TYPE_AUTO:
      ApplyToSelectedRow(SERVICE_AUTO_START);
      return true;
    case ID_TYPE_MANUAL:
      ApplyToSelectedRow(SERVICE_DEMAND_START);
      return true;
    case ID_TYPE_DISABLED:
      ApplyToSelectedRow(SERVICE_DISABLED);
      return true;
    case ID_DELETE_SERVICE:
      DeleteSelectedRow();
      return true;
    case IDC_MINIMIZE:
      Send(WM_SYSCOMMAND, SC_MINIMIZE);
      return true;
    case IDC_CLOSE:
      KillTimer(kRefreshTimer);
      m_nAlpha = 250;
      SetTimer(kFadeOutTimer, kFadeOutInterval);
      return true;
  }
  return false;
}

void CServiceMgrDlg::ControlSelectedRow(WORD wCommand) {
  FollowListSelection();
  int nOperation = kOperationStop;
  if (wCommand == IDC_START || wCommand == ID_START_SERVICE) {
    const bool bRow = m_nSelectedItem >= 0 && m_nSelectedItem < m_list.Count();
    nOperation = StartOperationFor(bRow ? m_list.Text(m_nSelectedItem, kColState) : std::string());
  } else if (wCommand == IDC_PAUSE || wCommand == ID_PAUSE_SERVICE) {
    nOperation = kOperationPause;
  }
  ControlSelectedService(nOperation, m_nSelectedItem, m_slot, m_list, *this, m_messages);
  // A failure may have removed the row of a service that no longer exists.
  FollowListSelection();
}

void CServiceMgrDlg::DeleteSelectedRow() {
  FollowListSelection();
  const int nRows = m_list.Count();
  DeleteSelectedService(m_nSelectedItem, m_slot, m_list, *this, m_messages, &m_journal);
  if (m_list.Count() < nRows) {
    // The service is gone, and with it the row the pane described.
    m_nSelectedItem = -1;
    ClearServiceDetail();
  }
}

void CServiceMgrDlg::ApplyToTickedRows(int nStartType, const char* pszNoRowText) {
  FollowListSelection();
  if (!RequireSelectedRow(m_nSelectedItem, m_list, m_messages, pszNoRowText)) return;
  m_nApplyValue = nStartType;
  m_nApplyMode = kApplyTickedRows;
  m_strApplySource = TickedRowsSource(nStartType);
  RunProgressDialog();
  FollowListSelection();
}

void CServiceMgrDlg::ApplyToSelectedRow(int nStartType) {
  FollowListSelection();
  if (!RequireSelectedRow(m_nSelectedItem, m_list, m_messages)) return;
  m_nApplyValue = nStartType;
  m_nApplyMode = kApplySelectedRow;
  m_strApplySource = SelectedRowSource(nStartType);
  ApplyStartTypes();
  FollowListSelection();
}

void CServiceMgrDlg::ApplyStartTypes() {
  ApplyRequest request;
  request.nMode = m_nApplyMode;
  request.nValue = m_nApplyValue;
  request.nSelectedItem = m_nSelectedItem;
  request.strPath = m_strImportPath;
  request.strSource = m_strApplySource;
  m_undoResult = ApplyStartTypesRecorded(request, m_slot, m_list, *this, m_toolMessages, m_journal);
}

void CServiceMgrDlg::ApplyProfile(int nProfile) {
  m_nApplyMode = kApplyProfile;
  m_nApplyValue = nProfile;
  m_strApplySource = ProfileSource(nProfile);
  RunProgressDialog();
}

void CServiceMgrDlg::ApplyConfigurationFile(const std::string& strPath) {
  m_strImportPath = strPath;
  m_nApplyValue = 0;
  m_nApplyMode = kApplyFile;
  // The wizard applies its answers as a file.
  m_strApplySource = m_bWizardOpen ? std::string(kWizardSource) : ImportSource(strPath);
  RunProgressDialog();
}

UndoResult CServiceMgrDlg::UndoChangeSet(int number) {
  m_nApplyMode = kApplyUndo;
  m_nApplyValue = number;
  m_undoResult = UndoResult();
  m_undoResult.error = "撤销未能进行, 没有更改任何服务。";
  RunProgressDialog();
  return m_undoResult;
}

HWND CServiceMgrDlg::FileDialogOwner() const {
  HWND hActive = ::GetActiveWindow();
  return hActive ? hActive : m_hWnd;
}

void CServiceMgrDlg::ExportConfiguration() {
  CSystemFileDialogs dialogs(FileDialogOwner());
  std::string strPath;
  if (!dialogs.Choose(ExportDialogRequest(), strPath)) return;
  // The refresh waits while services are opened, and while a failure of
  // one of them is on screen.
  CServiceSlotGuard guard(m_slot);
  ExportConfigurationFile(
      guard.Manager(), strPath, [this](int nCode) { ReportServiceError(nCode); }, m_toolMessages);
}

void CServiceMgrDlg::ImportConfiguration() {
  CSystemFileDialogs dialogs(FileDialogOwner());
  configfile::ImportConfiguration(dialogs, *this);
}

void CServiceMgrDlg::RunQuickConfiguration() {
  CQuickConfigDlg dlg(*this, m_toolMessages, m_hWnd);
  dlg.DoModal();
}

void CServiceMgrDlg::RunOptimizeWizard() {
  // The wizard reads the display names of its questions' services through
  // the slot while it is open, so the refresh waits until it is closed.
  CServiceSlotGuard guard(m_slot);
  COptimizeWizardDlg dlg(*this, m_toolMessages, guard.Manager(), m_answerFiles, VersionQuery(), m_hWnd);
  m_bWizardOpen = true;
  dlg.DoModal();
  m_bWizardOpen = false;
}

void CServiceMgrDlg::RunStartupItems() {
  CSystemRunRegistry registry;
  CStartupDlg dlg(registry, m_toolMessages, m_hWnd);
  dlg.DoModal();
}

void CServiceMgrDlg::RunChangeHistory() {
  CChangeHistoryDlg dlg(m_journal, *this, m_toolMessages, m_hWnd);
  dlg.DoModal();
}

void CServiceMgrDlg::RunProgressDialog() {
  CProgressDlg progress(*this);
  progress.DoModal();
}

void CServiceMgrDlg::PopupUnderButton(int nPopup, int nButton) {
  RECT rc = {};
  ::GetWindowRect(GetDlgItem(nButton), &rc);
  TrackPopup(nPopup, rc.left, rc.bottom);
}

void CServiceMgrDlg::TrackPopup(int nPopup, int x, int y) {
  ::TrackPopupMenu(m_menu.GetSubMenu(nPopup), TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, m_hWnd);
}

void CServiceMgrDlg::ShowAboutBox() {
  CAboutDlg dlg(m_hWnd);
  dlg.DoModal();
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

void CServiceMgrDlg::OnListRightClick() {
  FollowListSelection();
  POINT point = {};
  ::GetCursorPos(&point);
  TrackPopup(kServicePopup, point.x, point.y);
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

bool CServiceMgrDlg::OnSysCommand(UINT nId, LPARAM /*lParam*/) {
  if ((nId & 0xFFF0) != IDM_ABOUTBOX) return false;
  ShowAboutBox();
  return true;
}

void CServiceMgrDlg::OnDestroy() {
  KillTimer(kRefreshTimer);
  KillTimer(kFillPartTimer);
  m_pListThread.reset();
  CSkinDialog::OnDestroy();
}
