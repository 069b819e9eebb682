# A hang-up the RAS never reports complete is waited for about 10 seconds,
# then the program goes on: with the simulated RAS holding the line for ten
# minutes, and with Wine's own RAS (whose hang-up never reports the line
# gone), closing ends the program within the bound.
source "$(dirname "$0")/lib.sh"

# closes_within SECONDS: the exit command ends the program in time.
closes_within() {
  local start=$SECONDS
  probe command exit
  expect_exit
  (( SECONDS - start <= $1 )) || fail "closing took $((SECONDS - start)) s"
  echo "closed in $((SECONDS - start)) s"
}

reset_settings
sim_reset
sim_dword StepDelay 20
sim_dword HangUpDelay 600000
start_dialnest
wait_window
watch_start 连接完成
connect_demo 127.0.0.1
watch_end
closes_within 18
expect_journal "dial 1;hangup 1;delete Dialnest;"

# Wine's own rasapi32: its dial fails at once and its hang-up never ends.
WINEDLLOVERRIDES='rasapi32=b;mscoree,mshtml=' start_dialnest
wait_window
connect_demo 127.0.0.1
# Its entry call may be refused: that box is answered.
probe message 3 >/dev/null || true
closes_within 18
echo "PASS"
