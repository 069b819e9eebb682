# Connect to an IP address with the demo account of the simulated RAS: every
# state shows in the status bar, the window hides in the notification area in
# the connected state, and the traffic texts count up each second. Disconnect
# hangs up, deletes the entry from the phone book and ends with "断开完成".
source "$(dirname "$0")/lib.sh"

reset_settings
sim_reset
sim_dword StepDelay 100
start_dialnest
wait_window
screenshot dialnest_idle

watch_start 连接完成
connect_demo 127.0.0.1
watch_end
[ "$seen" = "$dial_states" ] || fail "status texts: $(echo "$seen" | tr '\n' '|')"
[ "$(entry_phone)" = 127.0.0.1 ] || fail "entry phone number [$(entry_phone)]"

probe wait-visible 0 20 || fail "the connected window did not hide"
if [ -n "${DISPLAY:-}" ]; then probe tray-icon 1 20 || fail "no notification icon"; fi
expect_field connect 0
expect_field disconnect 1

# The traffic: kilobytes that grow from one second to the next.
traffic() { echo "$(status_of in) $(status_of out)"; }
for _ in $(seq 100); do [[ $(status_of in) == "[IN]:"* ]] && break; sleep 0.1; done
first=$(traffic)
[[ $first =~ ^\[IN\]:[0-9]+\ K\ \[OUT\][0-9]+\ K$ ]] || fail "traffic texts [$first]"
changed=
for _ in $(seq 50); do
  sleep 0.1
  [ "$(traffic)" != "$first" ] && { changed=1; break; }
done
[ -n "$changed" ] || fail "the traffic texts did not change: [$first]"

# Ctrl+Q shows the connected window for the screenshot.
probe hotkey
probe wait-visible 1 20 || fail "Ctrl+Q did not bring the window back"
screenshot dialnest_connected

probe click disconnect
expect_status 断开完成
expect_field connect 1
expect_field disconnect 0
[ "$(entry_phone)" = missing ] || fail "the entry is still in the phone book"
expect_journal "dial 1;hangup 1;gone 1;delete Dialnest;"
echo "PASS"
