# Connect and close pressed inside the wait of a slow hang-up leave no line
# up: the simulated RAS's journal shows every dial hung up.
# 1. Close during a dial, connect during the close's wait: the program ends
#    without dialling again.
# 2. Connect during a slow dial, connect again during that hang-up's wait: one
#    new dial, and the disconnect hangs it up.
# 3. Connect during a slow dial, close during that hang-up's wait: the close
#    follows the new dial and hangs it up.
source "$(dirname "$0")/lib.sh"

# wait_journal TEXT: the journal holds TEXT (up to 20 s).
wait_journal() {
  for _ in $(seq 100); do
    [[ $(journal) == *"$1"* ]] && return 0
    sleep 0.2
  done
  fail "journal [$(journal)] does not hold [$1]"
}

# slow_dial: Dialnest started on a fresh journal, a slow dial under way (its
# hang-up takes 6 s).
slow_dial() {
  sim_reset
  sim_dword StepDelay 400
  sim_dword HangUpDelay 6000
  start_dialnest
  wait_window
  watch_start 连接硬件
  connect_demo 127.0.0.1
  watch_end
}

reset_settings
slow_dial
probe command exit
wait_journal "hangup 1;"
probe command menu-connect
expect_exit
expect_journal "dial 1;hangup 1;gone 1;delete Dialnest;"

slow_dial
probe command menu-connect
wait_journal "hangup 1;"
probe command menu-connect
watch_start 连接完成
watch_end
expect_journal "dial 1;hangup 1;gone 1;dial 2;"
probe command menu-disconnect
expect_status 断开完成
expect_journal "dial 1;hangup 1;gone 1;dial 2;hangup 2;gone 2;delete Dialnest;"
probe command exit
expect_exit

slow_dial
probe command menu-connect
wait_journal "hangup 1;"
probe command exit
expect_exit
expect_journal "dial 1;hangup 1;gone 1;dial 2;hangup 2;gone 2;delete Dialnest;"
echo "PASS"
