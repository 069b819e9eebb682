# A stored password edited by hand into something that is not hexadecimal
# text: its error is shown once in the window's message box, and the window
# still opens, with an empty password field and its options set.
source "$(dirname "$0")/lib.sh"

reset_settings
seed IP REG_SZ 10.0.0.1
seed Flag REG_SZ 1
seed Password REG_SZ "not hex"
seed UserRouteTable REG_SZ 1
start_dialnest

box=$(probe message 60 | tr -d '\r') || fail "no message box"
[ "$box" = "caption=错误提示
text=Error: not a Hex String" ] || fail "message box: $box"
wait_window
expect_field ip 10.0.0.1
expect_field remember 1
expect_field routes 1
expect_field connect 1
# The ticked box stored the empty field over the unreadable text.
expect_value Flag "REG_SZ 1"
expect_value Password "REG_SZ "
if probe message 1 >/dev/null; then fail "a second message box"; fi
echo "PASS"
