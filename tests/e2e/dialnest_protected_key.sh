# Once "记住密码" is ticked, the settings key lets only SYSTEM and the
# Administrators group in (read back by a program of its own), its older
# values are kept, and the next start still restores the password: the
# restored fields dial the demo account.
source "$(dirname "$0")/lib.sh"
keyrights=$(dirname "$dnprobe")/dnkeyrights.exe

reset_settings
sim_reset
# An installation of an earlier version: the key with the rights it inherits.
seed IP REG_SZ 127.0.0.1
seed UserName REG_SZ "$demo_user"
start_dialnest
wait_window
probe set-text password "$demo_password"
probe click remember
expect_value Flag "REG_SZ 1"
rights=$(win "$keyrights" | tr -d '\r') || fail "others may open the settings key: $(echo "$rights" | tr '\n' '|')"
echo "$rights" | grep -qx "protected=1" || fail "the key takes inherited entries: $(echo "$rights" | tr '\n' '|')"
expect_value IP "REG_SZ 127.0.0.1"
expect_value UserName "REG_SZ $demo_user"
probe command exit
expect_exit

start_dialnest
wait_window
expect_field remember 1
expect_field user "$demo_user"
probe click connect
expect_status 连接完成
echo "PASS"
