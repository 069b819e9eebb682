// The main dialog's layout: its tables (the template's places and the compact
// ones, the buttons' skins, the columns, the category tree, the tips) and the
// code that applies them to the dialog's controls.
#include "mainwindow/ServiceMgrDlg.h"
#include "mainwindow/ServiceMgrLayout.h"

#include "mainwindow/MainWindowTexts.h"
#include "resource.h"
#include "skin/SkinColors.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Ids of the buttons, in the order of CServiceMgrDlg::m_buttons.
constexpr int kButtonIds[kMainButtonCount] = {IDC_MENU_STRIP, IDC_TYPE_STRIP,   IDC_STOP,         IDC_PAUSE,  IDC_START,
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

struct ColumnSpec {
  const char* pszHeading;
  int nWidth;
};
constexpr ColumnSpec kColumns[kServiceColumnCount] = {
    {kHeadingDisplayName, 250}, {kHeadingServiceName, 150}, {kHeadingState, 60},
    {kHeadingStartType, 65},    {kHeadingGroup, 120},       {kHeadingLogon, 65},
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
  const char* const (&pszCharacters)[4];
};
constexpr VerticalLabel kVerticalLabels[] = {
    {IDC_DETAIL_PICTURE, kDetailLabel},
    {IDC_DEPENDENCY_PICTURE, kDependencyLabel},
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
constexpr CategoryItem kServiceStates[] = {
    {kTreeRunning, kCategoryRunningServices}, {kTreePaused, kCategoryPausedServices},
    {kTreeStopped, kCategoryStoppedServices}};
constexpr CategoryItem kServiceStartTypes[] = {
    {kTreeAutomatic, kCategoryAutoServices}, {kTreeManual, kCategoryManualServices},
    {kTreeDisabled, kCategoryDisabledServices}};
constexpr CategoryItem kServiceLogons[] = {
    {kTreeLocalSystem, kCategoryLocalSystem}, {kTreeLocalService, kCategoryLocalService},
    {kTreeNetworkService, kCategoryNetworkService}};
constexpr CategoryItem kDriverStates[] = {
    {kTreeRunning, kCategoryRunningDrivers}, {kTreePaused, kCategoryPausedDrivers},
    {kTreeStopped, kCategoryStoppedDrivers}};
constexpr CategoryItem kDriverStartTypes[] = {
    {kTreeAutomatic, kCategoryAutoDrivers},         {kTreeManual, kCategoryManualDrivers},
    {kTreeDisabled, kCategoryDisabledDrivers},      {kTreeSystemStart, kCategorySystemStartDrivers},
    {kTreeBootStart, kCategoryBootStartDrivers}};
constexpr CategoryGroup kServiceGroups[] = {
    {kTreeStates, kServiceStates, 3}, {kTreeStartTypes, kServiceStartTypes, 3}, {kTreeLogons, kServiceLogons, 3}};
constexpr CategoryGroup kDriverGroups[] = {{kTreeStates, kDriverStates, 3}, {kTreeStartTypes, kDriverStartTypes, 5}};
struct CategoryRoot {
  const char* pszText;
  int nValue;
  const CategoryGroup* pGroups;
  int nGroups;
};
constexpr CategoryRoot kCategoryRoots[] = {
    {kTreeSystemServices, kCategoryAllServices, kServiceGroups, 3},
    {kTreeDrivers, kCategoryAllDrivers, kDriverGroups, 2},
};

struct ToolTipSpec {
  int nId;
  const char* pszText;
};
constexpr ToolTipSpec kToolTips[] = {
    {IDC_IMPORT, kTipImport}, {IDC_EXPORT, kTipExport}, {IDC_START, kTipStart},
    {IDC_PAUSE, kTipPause},   {IDC_STOP, kTipStop},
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

}  // namespace

void CServiceMgrDlg::SetUpButtons() {
  for (int i = 0; i < kMainButtonCount; ++i) m_buttons[i].SubclassDlgItem(m_hWnd, kButtonIds[i]);
  for (const ButtonSkin& skin : kButtonSkins) {
    for (int i = 0; i < kMainButtonCount; ++i) {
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

