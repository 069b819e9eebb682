# On a screen 800 pixels wide Kelvane takes its compact 800 x 570 layout.
# Runs on an Xvfb screen of its own, with a Wine prefix of its own (one
# wineserver serves one display).
if ! command -v Xvfb >/dev/null; then
  echo "no Xvfb: skipped"
  exit 0
fi
prefix=$2/wineprefix-800
source "$(dirname "$0")/kvlib.sh"

for n in $(seq 150 199); do
  [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || break
done
Xvfb :$n -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
finish() {
  stop_kelvane
  "$root/scripts/winerun" --prefix "$prefix" --kill
  kill $xvfb_pid 2>/dev/null || true
}
trap finish EXIT
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.05; done
export DISPLAY=:$n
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
