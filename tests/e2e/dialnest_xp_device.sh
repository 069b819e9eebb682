# With the system reporting Windows XP, the VPN entry the client writes names
# the device "RAS VPN Line 0"; on the prefix's default system it names the
# later systems' adapter.
source "$(dirname "$0")/lib.sh"

wine_key='HKCU\Software\Wine'
restore_version() { win reg delete "$wine_key" /v Version /f >/dev/null 2>&1 || true; }
entry_device() { sim_value '\PhoneBook\Dialnest' DeviceName; }

# dial_and_read_device: one dial with the demo account; prints the entry's
# device name while the line is up, then disconnects.
dial_and_read_device() {
  start_dialnest
  trap 'stop_dialnest; restore_version' EXIT
  wait_window
  connect_demo 127.0.0.1
  probe wait-visible 0 30 || fail "the dial did not connect"
  device=$(entry_device)
  probe hotkey
  probe wait-visible 1 20 || fail "Ctrl+Q did not bring the window back"
  probe click disconnect
  expect_status 断开完成
  stop_dialnest
}

reset_settings
sim_reset
sim_dword StepDelay 10

dial_and_read_device
[ "$device" = "Microsoft VPN Adapter" ] || fail "device on the default system: [$device]"

reg_add "$wine_key" /v Version /d winxp64 || fail "cannot set the system version"
dial_and_read_device
[ "$device" = "RAS VPN Line 0" ] || fail "device on Windows XP: [$device]"
restore_version
echo "PASS"
