# Minimising hides the window in the notification area; Ctrl+Q brings it
# back and keeps the icon; a double-click on the icon brings it back and
# removes the icon. The icon itself is looked for only with a display (the
# notification area needs one).
source "$(dirname "$0")/lib.sh"

icon() {
  [ -n "${DISPLAY:-}" ] || return 0
  probe tray-icon "$1" 20 || fail "notification icon expected $1"
}

reset_settings
start_dialnest
wait_window

probe minimize
probe wait-visible 0 20 || fail "minimise did not hide the window"
icon 1

probe hotkey
probe wait-visible 1 20 || fail "Ctrl+Q did not bring the window back"
icon 1

probe minimize
probe wait-visible 0 20 || fail "the second minimise did not hide the window"
icon 1
probe tray $WM_RBUTTONUP
probe tray $WM_LBUTTONDBLCLK
probe wait-visible 1 20 || fail "double-clicking the icon did not bring the window back"
icon 0
echo "PASS"
