# On a screen 800 pixels wide Kelvane takes its compact 800 x 570 layout.
# Runs on an Xvfb screen of its own, with a Wine prefix of its own (one
# wineserver serves one display).
if ! command -v Xvfb >/dev/null; then
  echo "no Xvfb: skipped"
  exit 0
fi
# An Xvfb screen of its own, of that size.
if [ -z "${KV_COMPACT_SCREEN:-}" ]; then
  exec "$1/scripts/with-display" --screen 800x600x24 env KV_COMPACT_SCREEN=1 bash "$0" "$@"
fi
prefix=$2/wineprefix-800
source "$(dirname "$0")/kvlib.sh"

finish() {
  stop_kelvane
  "$root/scripts/winerun" --prefix "$prefix" --kill
}
trap finish EXIT
# Laid out for the program under test (win32 for the 32-bit build).
"$root/scripts/winerun" --prefix "$prefix" --init "$kelvane"

start_kelvane
trap finish EXIT
[ "$(probe window-rect)" = "0 0 800 570" ] || fail "window at [$(probe window-rect)]"
result=$(probe check-list) || fail "$result"
probe key 40
expect_text 1017 "★文件路径:"
shoot kelvane-compact
probe command 1000
expect_exit
echo "PASS"
