// The main dialog's layout by name: how many skinned buttons it has, the
// pop-ups of its menu, and the screen width of the compact layout. The
// tables themselves (the template's places and the compact ones, the
// buttons' skins, the columns, the category tree, the tips) are in
// ServiceMgrLayout.cpp with the code that applies them.
#pragma once

// The skinned buttons of the dialog: the two strips, the command buttons
// and the three title buttons.
constexpr int kMainButtonCount = 17;

// Pop-ups of the service menu (IDR_SERVICE_MENU), in its order: the
// buttons above the list show the first, third and fourth, a right click
// in the list the second.
enum ServiceMenuPopup : int {
  kConfigurePopup = 0,
  kServicePopup = 1,
  kToolsPopup = 2,
  kHelpPopup = 3,
};

// Images of the small-icon list the trees show: a root, and a group or item.
constexpr int kRootImage = 3;
constexpr int kGroupImage = 4;

// The screen width that selects the compact layout.
constexpr int kCompactScreenWidth = 800;
