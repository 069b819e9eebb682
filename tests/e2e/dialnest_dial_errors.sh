# Errors of a dial, told in the user's words after the system's text has
# shown in the status bar: a wrong password (691), a server that does not
# answer (678), an error outside the table; the window is idle after each.
source "$(dirname "$0")/lib.sh"

reset_settings
sim_reset
start_dialnest
wait_window

# dial_error ADDRESS PASSWORD SYSTEM-TEXT MESSAGE [SCREENSHOT]
dial_error() {
  watch_start 连接完成
  probe set-text ip "$1"
  probe set-text user "$demo_user"
  probe set-text password "$2"
  probe click connect
  local box
  watch_end
  [ "$(echo "$seen" | tail -n1)" = "$3" ] || fail "status texts: $(echo "$seen" | tr '\n' '|')"
  [ -z "${5:-}" ] || screenshot_screen "$5"
  box=$(probe message 30 | tr -d '\r') || fail "no message box for $4"
  [ "$box" = "caption=错误提示
text=$4" ] || fail "message box: $box"
  expect_status "$3"
  expect_field connect 1
  expect_field disconnect 0
  expect_field visible 1
}

dial_error 127.0.0.1 wrong-password "用户名或密码无效，服务器拒绝了访问。" "用户名或密码错误" dialnest_error_691
dial_error 127.0.0.9 "$demo_password" "远程计算机没有应答。" "指定的服务器不存在或没有打开VPN服务"
sim_dword NotifyError 734
dial_error 127.0.0.1 "$demo_password" "PPP 链路控制协议被终止。" "发生错误，错误号:734"
echo "PASS"
