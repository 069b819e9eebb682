# Kelvane acts on the row the user sees highlighted, goes on after a
# service's failure, and Enter does not close it, against Wine's real
# service manager and throw-away services of our own: End in the list, then
# Start, starts the last row and not the row clicked before; a service whose
# program file is missing fails to start with one message and the window
# stays; Enter in the list leaves the window open; a stop whose handler
# hangs leaves the window answering until the manager gives up, then tells
# the timeout once. A screenshot of the failed start when there is a display.
source "$(dirname "$0")/kvlib.sh"

names="KelvaneKeyFirst KelvaneKeyLast KelvaneKeyMissing KelvaneKeyHang"
cleanup() {
  stop_kelvane
  for n in $names; do probe delete-service "$n" >/dev/null 2>&1 || true; done
}
for n in $names; do probe delete-service "$n" >/dev/null 2>&1 || true; done
trap cleanup EXIT
probe create-service KelvaneKeyFirst 3 "Kelvane 按键 首" || fail "cannot create the throw-away services"
# The display name sorts after every other: its first character is the last of GB2312.
probe create-service KelvaneKeyLast 3 "齄 Kelvane 按键 末行" || fail "cannot create the throw-away services"
probe create-service KelvaneKeyMissing 3 "Kelvane 按键 缺少程序" missing-program ||
  fail "cannot create the throw-away services"
probe create-service KelvaneKeyHang 3 "Kelvane 按键 停止挂起" hang-stop || fail "cannot create the throw-away services"

start_kelvane
trap cleanup EXIT
index() { probe row "$1" | cut -f1; }

# End moves the highlight to the last row, and Start acts on that row, not
# on the one clicked before. (The window takes the posted clicks, keys and
# commands in the order they were posted.)
first=$(index KelvaneKeyFirst)
probe click-row "$first"
probe wait-selected "$first" 10 || fail "the click did not select KelvaneKeyFirst"
last=$(index KelvaneKeyLast)
probe key 35
probe wait-selected "$last" 10 || fail "End did not highlight the last row"
expect_text IDC_DETAIL_TEXT "KelvaneKeyLast"
probe command IDC_START
probe wait-row KelvaneKeyLast 2 已启动 10000 >/dev/null || fail "Start did not start the highlighted row"
[ "$(probe row KelvaneKeyFirst | cut -f4)" = "" ] || fail "Start acted on the row clicked before: $(probe row KelvaneKeyFirst)"

# A start whose program file is missing: one message, and the window goes on.
probe click-row "$(index KelvaneKeyMissing)"
probe command IDC_START
wait_dialog_text "本次操作失败"
probe dialog-text | grep -q "程序将退出" && fail "the failed start ends the program: $(probe dialog-text)"
shoot kelvane-missing-program
probe press-dialog IDOK
# The next dialog is the one asked for after it, not a second message.
probe command IDC_ABOUT
wait_dialog_text "运行平台"
probe close-dialog
probe wait-window 5 || fail "the window did not stay after the failed start"

# Enter in the list leaves the window open: Home, posted after it, is
# handled after it.
probe key 13
probe key 36
probe wait-selected 0 10 || fail "Home after Enter did not reach the window"
kill -0 "$app_pid" 2>/dev/null || fail "Enter ended Kelvane"
probe wait-window 5 || fail "Enter closed the window"

# A stop whose handler hangs: the window answers while the manager waits,
# then tells the timeout once.
probe click-row "$(index KelvaneKeyHang)"
probe command IDC_START
probe wait-row KelvaneKeyHang 2 已启动 10000 >/dev/null || fail "KelvaneKeyHang did not start"
probe command IDC_STOP
slowest=0
answered=0
for _ in 1 2 3 4 5; do
  ms=$(probe answers 2000) || fail "the window did not answer during the stop: $ms"
  answered=$((answered + 1))
  [ "$ms" -gt "$slowest" ] && slowest=$ms
  probe wait-dialog 1 && break
done
echo "the window answered $answered times, within ${slowest} ms, while the stop waited"
wait_dialog_text "服务请求超时"
probe press-dialog IDOK
probe command IDC_ABOUT
wait_dialog_text "运行平台"
probe close-dialog

probe command IDC_CLOSE
expect_exit
echo "PASS"
