# Dialnest opens with its stored settings: address, a Chinese account name,
# the remembered password and the route option (stored here as REG_EXPAND_SZ,
# which the program reads like REG_SZ); nothing is written at start.
source "$(dirname "$0")/lib.sh"

reset_settings
seed IP REG_SZ 10.0.0.1
seed UserName REG_SZ 张三
seed Flag REG_EXPAND_SZ 1
seed Password REG_EXPAND_SZ $secret_hex
seed UserRouteTable REG_EXPAND_SZ 1

start_dialnest
wait_window
expect_field ip 10.0.0.1
expect_field user 张三
expect_field remember 1
expect_field routes 1
expect_field connect 1
expect_field disconnect 0
expect_value Flag "REG_EXPAND_SZ 1"
expect_value Password "REG_EXPAND_SZ $secret_hex"
expect_value UserRouteTable "REG_EXPAND_SZ 1"
expect_value IP "REG_SZ 10.0.0.1"
expect_value UserName "REG_SZ 张三"
screenshot dialnest-main

probe command exit
expect_exit
echo "PASS"
