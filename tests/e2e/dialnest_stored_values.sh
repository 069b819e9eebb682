# Stored values of other forms than the program writes, end to end: "Flag"
# the number 1 and "Password" a binary value holding the stored form with CR
# LF after it. The box is ticked and the password is the demo account's (the
# restored fields dial it), and nothing is written back at start, when the
# fields are left or at connect: every value stays byte for byte. (A
# "Password" that is no stored form at all: dialnest_bad_password.sh.)
source "$(dirname "$0")/lib.sh"

# The stored form of the demo password, as the program itself writes it.
reset_settings
start_dialnest
wait_window
probe set-text password "$demo_password"
probe click remember
expect_value Flag "REG_SZ 1"
cipher=$(value Password | sed -n 's/^REG_SZ //p')
[[ $cipher =~ ^[0-9A-F]{32}$ ]] || fail "stored form [$cipher]"
probe command exit
expect_exit

# leave_all: focus through every field, as a user's Tab would.
leave_all() {
  probe leave password ip
  probe leave ip user
  probe leave user password
  probe leave password ip
}
# same_values: every value as seeded.
same_values() {
  [ "$(value Flag)" = "$1" ] || fail "Flag is [$(value Flag)], was [$1]"
  [ "$(value Password)" = "$2" ] || fail "Password is [$(value Password)], was [$2]"
  [ "$(value IP)" = "REG_SZ 127.0.0.1" ] || fail "IP is [$(value IP)]"
  [ "$(value UserName)" = "REG_SZ $demo_user" ] || fail "UserName is [$(value UserName)]"
}

sim_reset
reset_settings
seed IP REG_SZ 127.0.0.1
seed UserName REG_SZ "$demo_user"
seed Flag REG_DWORD 1
seed Password REG_BINARY "$(printf '%s\r\n' "$cipher" | od -An -tx1 | tr -d ' \n')"
flag=$(value Flag)
password=$(value Password)
start_dialnest
wait_window
expect_field remember 1
same_values "$flag" "$password"
leave_all
same_values "$flag" "$password"
watch_start 连接完成
probe click connect
watch_end
same_values "$flag" "$password"
probe command exit
expect_exit

echo "PASS"
