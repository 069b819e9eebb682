// The dialog framework and the skin, in-process: a real dialog made from a
// template, driven with messages and read back through the wrappers.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "FrameworkTestIds.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "skin/SkinButton.h"
#include "skin/SkinColors.h"
#include "skin/SkinDialog.h"

namespace {

// The list, tree and tool-tip classes.
const bool g_bControls = [] {
  // Runs during static initialization, before a test starts: a dialog template can only create
  // controls whose window classes are already registered.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
  return ::InitCommonControlsEx(&controls) != FALSE;
}();

// A dialog that writes down each handler call in events, so that a test can compare the whole
// sequence at once. The wrappers are bound in OnInitDialog and are of use only after Create or
// during DoModal.
class CTestDialog : public CSkinDialog {
 public:
  CTestDialog() : CSkinDialog(IDD_TEST) {}

  std::vector<std::string> events;
  bool bThrowOnCommand = false;
  // Set before DoModal: the dialog then closes itself without a user.
  bool bEndAtOnce = false;
  CButton button;
  CStatic label;
  CListCtrl list;
  CTreeCtrl tree;

 protected:
  BOOL OnInitDialog() override {
    CSkinDialog::OnInitDialog();
    // The dialog's object pointer is expected in DWLP_USER by now. If it is not, the odd entry
    // "init?" makes the comparisons of events fail and shows why.
    events.push_back(::GetWindowLongPtrA(m_hWnd, DWLP_USER) == reinterpret_cast<LONG_PTR>(this) ? "init" : "init?");
    button.AttachDlgItem(m_hWnd, IDC_TEST_BUTTON);
    label.AttachDlgItem(m_hWnd, IDC_TEST_STATIC);
    list.AttachDlgItem(m_hWnd, IDC_TEST_LIST);
    tree.AttachDlgItem(m_hWnd, IDC_TEST_TREE);
    // Posted rather than sent, so the command is handled from the message loop after OnInitDialog
    // has returned. IDOK alone in wParam means notification code 0.
    if (bEndAtOnce) PostMessage(WM_COMMAND, IDOK);
    return TRUE;
  }
  bool OnCommand(WORD wId, WORD, HWND) override {
    events.push_back("command " + std::to_string(wId));
    if (bThrowOnCommand) throw std::runtime_error("handler failed");
    // False leaves the command to the base class. The modal test relies on this: IDOK is recorded
    // here and still ends the dialog.
    return false;
  }
  void OnTimer(UINT_PTR nId) override { events.push_back("timer " + std::to_string(nId)); }
  void OnFailure() override { events.push_back("failure"); }
};

// Gives each test its own dialog, created without a modal loop; the tests drive it by sending
// messages directly.
class FrameworkTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running without a window.
  void SetUp() override { ASSERT_TRUE(dlg.Create()) << ::GetLastError(); }
  CTestDialog dlg;
};

TEST_F(FrameworkTest, DispatchesToTheObjectStoredAtInit) {
  HWND hWnd = dlg.GetSafeHwnd();
  ::SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(1234, 0), 0);
  ::SendMessageA(hWnd, WM_TIMER, 7, 0);
  // SendMessageA returns after the handler has run, so the list is complete here. "init" comes
  // first because SetUp has already created the dialog.
  EXPECT_EQ(dlg.events, (std::vector<std::string>{"init", "command 1234", "timer 7"}));
  EXPECT_EQ(dlg.label.GetWindowText(), "说明");
}

TEST_F(FrameworkTest, NothingThrownGetsBackIntoTheSystem) {
  dlg.bThrowOnCommand = true;
  ::SendMessageA(dlg.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(1, 0), 0);
  // Only the last entry is compared, since "init" and "command 1" were recorded before the handler
  // threw.
  EXPECT_EQ(dlg.events.back(), "failure");
  // The throwing handler did not end the dialog.
  EXPECT_TRUE(::IsWindow(dlg.GetSafeHwnd()));
}

// Uses TEST without the fixture, whose SetUp would already have created the window that DoModal is
// to make.
TEST(FrameworkModal, DoModalGivesWhatEndDialogWasGiven) {
  CTestDialog dlg;
  dlg.bEndAtOnce = true;
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // The object must let go of its handle once the modal dialog is gone.
  EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
  EXPECT_EQ(dlg.events, (std::vector<std::string>{"init", "command 1"}));
}

TEST_F(FrameworkTest, ListRowsColumnsTicksAndSort) {
  CListCtrl& list = dlg.list;
  // The tick boxes come from LVS_EX_CHECKBOXES, so the style is set before GetCheck and SetCheck
  // are tried.
  list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  EXPECT_EQ(list.InsertColumn(0, "名称", LVCFMT_LEFT, 80), 0);
  EXPECT_EQ(list.InsertColumn(1, "状态", LVCFMT_LEFT, 40), 1);
  EXPECT_EQ(list.GetColumnWidth(1), 40);
  list.SetColumnWidth(1, 78);
  EXPECT_EQ(list.GetColumnWidth(1), 78);
  const char* names[] = {"乙", "b", "B"};
  for (int i = 0; i < 3; ++i) {
    // The last two arguments are the image index and the item's data; both equal the row here, so
    // row 1 reads back data 1 below.
    EXPECT_EQ(list.InsertItem(i, names[i], i, i), i);
    list.SetItemText(i, 1, std::to_string(i));
  }
  EXPECT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(list.GetItemText(0, 0), "乙");
  EXPECT_EQ(list.GetItemText(2, 1), "2");
  EXPECT_EQ(list.GetItemData(1), 1);
  EXPECT_FALSE(list.GetCheck(1));
  list.SetCheck(1, true);
  EXPECT_TRUE(list.GetCheck(1));
  // Replaces text, image and data in one call; the three checks that follow read each of them
  // back.
  list.SetItem(1, "c", 2, 9);
  EXPECT_EQ(list.GetItemText(1, 0), "c");
  EXPECT_EQ(list.GetItemImage(1), 2);
  EXPECT_EQ(list.GetItemData(1), 9);
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(list.GetFirstSelected(), 2);
  list.DeleteItem(0);
  // Rows move up after a deletion: the former row 1, renamed to "c", is now row 0.
  EXPECT_EQ(list.GetItemText(0, 0), "c");
  list.DeleteAllItems();
  EXPECT_EQ(list.GetItemCount(), 0);
}

// A list that answers a text's length beyond the buffer it was given, as a
// list of another make may: the text read stays within the buffer.
LRESULT CALLBACK OverstatingList(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The test stores this property before it swaps the procedure, so even the first message to
  // arrive here finds the original.
  const auto pOriginal = reinterpret_cast<WNDPROC>(::GetPropA(hWnd, "KvOriginalProc"));
  LRESULT nResult = ::CallWindowProcA(pOriginal, hWnd, uMsg, wParam, lParam);
  // The real list has already filled the buffer correctly; only the returned length is false, and
  // only for this message.
  return uMsg == LVM_GETITEMTEXTA ? 100000 : nResult;
}

TEST_F(FrameworkTest, ListTextIsReadNoFurtherThanItsBuffer) {
  CListCtrl& list = dlg.list;
  list.InsertColumn(0, "名称", LVCFMT_LEFT, 80);
  list.InsertItem(0, std::string(3000, 'x'), 0, 0);
  list.InsertItem(1, "short", 0, 0);
  HWND hList = ::GetDlgItem(dlg.GetSafeHwnd(), IDC_TEST_LIST);
  ::SetPropA(hList, "KvOriginalProc", reinterpret_cast<HANDLE>(::GetWindowLongPtrA(hList, GWLP_WNDPROC)));
  ::SetWindowLongPtrA(hList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OverstatingList));

  // Of 3000 characters 1023 come back, as many as 1024 bytes hold beside the terminator. The
  // claimed length of 100000 must not count.
  EXPECT_EQ(list.GetItemText(0, 0), std::string(1023, 'x'));
  // A short text must end at its terminator, not at the end of the buffer.
  EXPECT_EQ(list.GetItemText(1, 0), "short");

  ::SetWindowLongPtrA(hList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(::GetPropA(hList, "KvOriginalProc")));
  ::RemovePropA(hList, "KvOriginalProc");
}

TEST_F(FrameworkTest, TreeItemsValuesAndVisibleOrder) {
  CTreeCtrl& tree = dlg.tree;
  HTREEITEM hRoot = tree.InsertItem("根", 0, 0, TVI_ROOT, TVI_LAST, 1000);
  HTREEITEM hChild = tree.InsertItem("子", 0, 0, hRoot, TVI_LAST, 1001);
  // Inserted last but with TVI_FIRST, so it goes ahead of hRoot and becomes the root item.
  HTREEITEM hFirst = tree.InsertItem("首", 0, 0, TVI_ROOT, TVI_FIRST, 7);
  EXPECT_EQ(tree.GetRootItem(), hFirst);
  EXPECT_EQ(tree.GetNextSiblingItem(hFirst), hRoot);
  EXPECT_EQ(tree.GetChildItem(hRoot), hChild);
  EXPECT_EQ(tree.GetItemText(hChild), "子");
  EXPECT_EQ(tree.GetItemData(hChild), 1001);
  // hRoot is still collapsed and is the last top-level item, so nothing visible follows it until
  // Expand shows its child.
  EXPECT_EQ(tree.GetNextVisibleItem(hRoot), nullptr);
  tree.Expand(hRoot);
  EXPECT_EQ(tree.GetNextVisibleItem(hRoot), hChild);
  EXPECT_EQ(tree.GetPrevVisibleItem(hChild), hRoot);
  // Counts items at every level: two at the top and one child.
  EXPECT_EQ(tree.GetCount(), 3);
  tree.DeleteAllItems();
  EXPECT_EQ(tree.GetCount(), 0);
}

TEST_F(FrameworkTest, MenuFromResourceAndItemStates) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_TEST_MENU));
  ASSERT_NE(menu.GetSubMenu(0), nullptr);
  // Items are found by command in nested pop-ups as well.
  menu.EnableMenuItem(ID_TEST_NESTED, MF_DISABLED | MF_GRAYED);
  // The state is masked because other flags may be set beside the two of interest.
  EXPECT_EQ(menu.GetMenuState(ID_TEST_NESTED) & (MF_DISABLED | MF_GRAYED), UINT(MF_DISABLED | MF_GRAYED));
  // MF_ENABLED is zero: enabling means that both the disabled and the grayed bit are cleared.
  menu.EnableMenuItem(ID_TEST_NESTED, MF_ENABLED);
  EXPECT_EQ(menu.GetMenuState(ID_TEST_NESTED) & (MF_DISABLED | MF_GRAYED), 0u);
}

TEST_F(FrameworkTest, ToolTipsHoldTheirTexts) {
  CToolTipCtrl tips;
  ASSERT_TRUE(tips.Create(dlg.GetSafeHwnd()));
  EXPECT_TRUE(tips.AddTool(dlg.button.GetSafeHwnd(), "启动服务"));
  EXPECT_EQ(tips.GetToolCount(), 1);
  // The text is looked up by the control's window, the same handle that AddTool was given.
  EXPECT_EQ(tips.GetToolText(dlg.button.GetSafeHwnd()), "启动服务");
}

TEST_F(FrameworkTest, StaticColoursComeWithTheDialogsOneBrush) {
  HWND hLabel = dlg.label.GetSafeHwnd();
  HDC hDC = ::GetDC(hLabel);
  // The handler answers in two ways: it sets the colours on the device context it is handed, and
  // it returns the background brush.
  auto brush1 = ::SendMessageA(dlg.GetSafeHwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hDC),
                               reinterpret_cast<LPARAM>(hLabel));
  EXPECT_EQ(::GetTextColor(hDC), kPanelTextColor);
  EXPECT_EQ(::GetBkColor(hDC), kPanelColor);
  auto brush2 = ::SendMessageA(dlg.GetSafeHwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hDC),
                               reinterpret_cast<LPARAM>(hLabel));
  ::ReleaseDC(hLabel, hDC);
  EXPECT_NE(brush1, 0);
  // The same handle twice shows that the brush is kept; a new one for each message would use up
  // GDI objects.
  EXPECT_EQ(brush1, brush2);
}

TEST(SkinDialog, TitleBandForDragging) {
  struct Case {
    // The edges of the band: x starts at 1, so 0 and -3 are outside, and y = 25 is the last row
    // inside, so 26 is outside.
    POINT point;
    bool bDrags;
  } cases[] = {{{1, 0}, true}, {{100, 25}, true}, {{100, 26}, false}, {{0, 10}, false}, {{-3, 10}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(CSkinDialog::InTitleBand(c.point), c.bDrags) << c.point.x << "," << c.point.y;
  }
}

TEST_F(FrameworkTest, AClickInTheTitleBandMovesTheWindow) {
  struct Case {
    int x, y;
    bool bMoves;
  } cases[] = {{10, 25, true}, {10, 26, false}, {0, 10, false}};
  for (const Case& c : cases) {
    ::SendMessageA(dlg.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
    MSG msg;
    // The message is taken off the queue without being dispatched. Dispatching it would start the
    // system's move loop, and leaving it there would spoil the next case.
    const bool bPosted = ::PeekMessageA(&msg, dlg.GetSafeHwnd(), WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE);
    EXPECT_EQ(bPosted, c.bMoves) << c.x << "," << c.y;
    if (bPosted) {
      // HTCAPTION makes the system treat the press as one on the title bar, which is what moves
      // the window.
      EXPECT_EQ(msg.wParam, WPARAM(HTCAPTION));
    }
  }
}

TEST_F(FrameworkTest, SkinnedButtonFollowsTheMouse) {
  CSkinButton button;
  ASSERT_TRUE(button.SubclassDlgItem(dlg.GetSafeHwnd(), IDC_TEST_BUTTON));
  // Every bit of the mask must be set; other style bits are not looked at.
  EXPECT_EQ(button.GetStyle() & 0x4B, 0x4Bu);
  ::SendMessageA(button.GetSafeHwnd(), WM_MOUSEHOVER, 0, 0);
  // Hovering is driven by sent messages alone, so the result does not depend on where the real
  // mouse is.
  EXPECT_TRUE(button.IsHover());
  ::SendMessageA(button.GetSafeHwnd(), WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(button.IsHover());
  EXPECT_FALSE(button.IsTracking());
  // The dialog hands the button its own drawing.
  DRAWITEMSTRUCT item = {};
  item.CtlType = ODT_BUTTON;
  item.hwndItem = button.GetSafeHwnd();
  item.hDC = ::GetDC(button.GetSafeHwnd());
  item.rcItem = {0, 0, 10, 10};
  // The message goes to the dialog, as the system sends it for an owner-drawn control; TRUE says
  // that it was handled.
  EXPECT_EQ(::SendMessageA(dlg.GetSafeHwnd(), WM_DRAWITEM, IDC_TEST_BUTTON, reinterpret_cast<LPARAM>(&item)), TRUE);
  ::ReleaseDC(button.GetSafeHwnd(), item.hDC);
}

TEST(SkinButton, BitmapForEveryItemState) {
  // Five different numbers, so the result tells which bitmap was chosen: 1 plain, 2 under the
  // mouse, 3 pressed, 4 focused, 5 disabled.
  const ButtonBitmaps bitmaps = {1, 2, 3, 4, 5};
  // Disabled outranks the rest. The pressed bitmap needs both focus and mouse: focused and
  // selected under the mouse gives 3, selected without focus gives 2. The focused bitmap appears
  // only away from the mouse.
  struct Case {
    UINT nState;
    bool bHover;
    UINT nBitmap;
    bool bFocusedDrawn;
  } cases[] = {
      {ODS_DISABLED, false, 5, false},
      {ODS_DISABLED | ODS_FOCUS, true, 5, false},
      {ODS_FOCUS | ODS_SELECTED, true, 3, false},
      {ODS_FOCUS, true, 2, false},
      // The space bar on a focused button away from the mouse keeps the focused bitmap.
      {ODS_FOCUS | ODS_SELECTED, false, 4, true},
      {ODS_FOCUS, false, 4, true},
      {0, true, 2, false},
      {ODS_SELECTED, true, 2, false},
      {0, false, 1, false},
  };
  for (const Case& c : cases) {
    // Starts as true so that the cases expecting false prove that the function writes it.
    bool bFocusedDrawn = true;
    EXPECT_EQ(ChooseButtonBitmap(bitmaps, c.nState, c.bHover, bFocusedDrawn), c.nBitmap) << c.nState << c.bHover;
    EXPECT_EQ(bFocusedDrawn, c.bFocusedDrawn) << c.nState << c.bHover;
  }
}

// Draws into a 24-bit memory bitmap filled with one colour and reads pixels back.
class CPixels {
 public:
  CPixels(int cx, int cy, COLORREF fill) {
    HDC hScreen = ::GetDC(nullptr);
    m_hDC = ::CreateCompatibleDC(hScreen);
    // Made from the screen's context: a new memory context holds a 1 x 1 monochrome bitmap, and a
    // bitmap compatible with that would have no colours.
    m_hBitmap = ::CreateCompatibleBitmap(hScreen, cx, cy);
    ::ReleaseDC(nullptr, hScreen);
    // Kept for the destructor, which must select it back because a bitmap still selected into a
    // context cannot be deleted.
    m_hOld = ::SelectObject(m_hDC, m_hBitmap);
    HBRUSH hBrush = ::CreateSolidBrush(fill);
    RECT rc = {0, 0, cx, cy};
    ::FillRect(m_hDC, &rc, hBrush);
    ::DeleteObject(hBrush);
  }
  ~CPixels() {
    ::SelectObject(m_hDC, m_hOld);
    ::DeleteObject(m_hBitmap);
    ::DeleteDC(m_hDC);
  }
  HDC DC() const { return m_hDC; }
  COLORREF At(int x, int y) const { return ::GetPixel(m_hDC, x, y); }

 private:
  HDC m_hDC;
  HBITMAP m_hBitmap;
  HGDIOBJ m_hOld;
};

TEST(SkinButton, TransparentKeyLeavesTheBackground) {
  // Bitmap 131 (71 x 22) has key-coloured corners.
  const COLORREF back = RGB(1, 2, 3);
  CPixels keyed(71, 22, back);
  DrawStateBitmap(keyed.DC(), 131, RECT{0, 0, 71, 22}, kTransparentKey, false);
  // The corner has the key colour, so it is skipped and the fill shows through, while the middle
  // of the bitmap is drawn.
  EXPECT_EQ(keyed.At(0, 0), back);
  EXPECT_NE(keyed.At(35, 11), back);
  CPixels opaque(71, 22, back);
  DrawStateBitmap(opaque.DC(), 131, RECT{0, 0, 71, 22}, 0, false);
  // With key 0 the same corner is painted as it is, in the key colour itself.
  EXPECT_EQ(opaque.At(0, 0), kTransparentKey);
  // The key must change only key-coloured pixels: the middle is the same either way.
  EXPECT_EQ(opaque.At(35, 11), keyed.At(35, 11));
  // Unscaled drawing is cut to the rectangle; a missing bitmap draws nothing.
  CPixels cut(71, 22, back);
  DrawStateBitmap(cut.DC(), 131, RECT{0, 0, 30, 10}, 0, false);
  // Pixel (35, 11) lies outside the 30 x 10 rectangle in both directions, so it keeps the fill
  // although the bitmap is larger.
  EXPECT_EQ(cut.At(35, 11), back);
  DrawStateBitmap(cut.DC(), 4242, RECT{0, 0, 71, 22}, 0, true);
  EXPECT_EQ(cut.At(35, 11), back);
}

}  // namespace
