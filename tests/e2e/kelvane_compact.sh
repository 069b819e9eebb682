# On a screen 800 pixels wide Kelvane takes its compact 800 x 570 layout,
# where a long description, advice and verdict scroll within their texts.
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
  probe delete-service RSVP >/dev/null 2>&1 || true
  "$root/scripts/winerun" --prefix "$prefix" --kill
}
trap finish EXIT
# Laid out for the program under test (win32 for the 32-bit build).
"$root/scripts/winerun" --prefix "$prefix" --init "$kelvane"
# A service the knowledge base advises on, with a long description, whose
# command line draws the serious warning.
probe delete-service RSVP >/dev/null 2>&1 || true
probe create-service RSVP 3 "QoS RSVP" irjit || fail "cannot create the throw-away service"
long="为依赖服务质量的程序提供网络信号和本地流量控制,只在程序请求时才预留带宽。"
probe describe RSVP "$long$long$long$long$long$long" || fail "cannot describe RSVP"

start_kelvane
trap finish EXIT
[ "$(probe window-rect)" = "0 0 800 570" ] || fail "window at [$(probe window-rect)]"
result=$(probe check-list) || fail "$result"
probe key 40
expect_text IDC_DETAIL_TEXT "★文件路径:"
shoot kelvane-compact

# The long texts scroll: the advice and the verdict can be brought into view.
probe click-row "$(probe row RSVP | cut -f1)"
expect_text IDC_PANEL_TEXT "★建议"
expect_text IDC_DETAIL_TEXT "★安全等级:"
[ "$(probe scroll-bar IDC_PANEL_TEXT)" = 1 ] || fail "the long advice has no scroll bar"
shoot kelvane-compact-long-advice
probe scroll-end IDC_PANEL_TEXT
probe scroll-end IDC_DETAIL_TEXT
shoot kelvane-compact-long-advice-end
probe command IDC_CLOSE
expect_exit
echo "PASS"
