# A line that drops while the window is hidden in the notification area: the
# window comes back with "已经断线" and the box "连接已经断线", and is idle.
source "$(dirname "$0")/lib.sh"

reset_settings
sim_reset
sim_dword DropAfter 1500
start_dialnest
wait_window

connect_demo 127.0.0.1
probe wait-visible 0 30 || fail "the connected window did not hide"
box=$(probe message 30 | tr -d '\r') || fail "no message box for the dropped line"
[ "$box" = "caption=错误提示
text=连接已经断线" ] || fail "message box: $box"
probe wait-visible 1 20 || fail "the window did not come back"
expect_status 已经断线
expect_field connect 1
expect_field disconnect 0
# The entry stays until the next disconnect or close.
[ "$(entry_phone)" = 127.0.0.1 ] || fail "entry phone number [$(entry_phone)]"
echo "PASS"
