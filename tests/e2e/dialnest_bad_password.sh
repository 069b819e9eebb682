# A stored password edited by hand into something that is not hexadecimal
# text: the window opens with an empty password field and its options set,
# says so once in Chinese, and the stored value is kept through the start
# and every change of focus.
source "$(dirname "$0")/lib.sh"

reset_settings
seed IP REG_SZ 10.0.0.1
seed Flag REG_SZ 1
seed Password REG_SZ "not hex"
seed UserRouteTable REG_SZ 1
start_dialnest
wait_window

box=$(probe message 60 | tr -d '\r') || fail "no message box"
[ "$box" = "caption=错误提示
text=保存的密码无法读取，请重新输入密码。注册表中的原值未作改动。" ] || fail "message box: $box"
expect_field ip 10.0.0.1
expect_field remember 1
expect_field routes 1
expect_field connect 1
probe leave password ip
probe leave ip user
probe leave user password
probe leave password ip
[ "$(value Password)" = "REG_SZ not hex" ] || fail "Password is [$(value Password)]"
[ "$(value Flag)" = "REG_SZ 1" ] || fail "Flag is [$(value Flag)]"
[ "$(value IP)" = "REG_SZ 10.0.0.1" ] || fail "IP is [$(value IP)]"
if probe message 1 >/dev/null; then fail "a second message box"; fi
echo "PASS"
