# Connect pressed again during a slow dial: the first dial is hung up and its
# end waited for before the second dial starts, which then connects.
source "$(dirname "$0")/lib.sh"

reset_settings
sim_reset
sim_dword StepDelay 400
sim_dword HangUpDelay 500
start_dialnest
wait_window

watch_start 连接硬件
connect_demo 127.0.0.1
watch_end
watch_start 连接完成
probe click connect
watch_end
[ "$(echo "$seen" | tail -n1)" = 连接完成 ] || fail "status texts: $(echo "$seen" | tr '\n' '|')"
expect_journal "dial 1;hangup 1;gone 1;dial 2;"
probe wait-visible 0 20 || fail "the connected window did not hide"
expect_field disconnect 1
echo "PASS"
