# What leaving the fields and clicking the options stores.
source "$(dirname "$0")/lib.sh"

reset_settings
seed IP REG_SZ 10.0.0.1
start_dialnest
wait_window

# A typed password is stored only while "记住密码" is ticked.
probe type password secret
probe leave password ip
expect_value Password "REG_SZ "
probe click remember
expect_field remember 1
expect_value Flag "REG_SZ 1"
expect_value Password "REG_SZ $secret_hex"
probe leave password ip
expect_value Password "REG_SZ $secret_hex"

# Unticking forgets it at once.
probe click remember
expect_field remember 0
expect_value Flag "REG_SZ 0"
expect_value Password "REG_SZ "

# An emptied address field keeps the stored address; a new one replaces it.
probe set-text ip ""
probe leave ip user
probe set-text user 李四
probe leave user ip
expect_value UserName "REG_SZ 李四"
expect_value IP "REG_SZ 10.0.0.1"
probe set-text ip vpn.example.net
probe leave ip user
expect_value IP "REG_SZ vpn.example.net"

probe click routes
expect_value UserRouteTable "REG_SZ 1"
probe click routes
expect_value UserRouteTable "REG_SZ 0"
echo "PASS"
