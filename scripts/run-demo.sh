#!/usr/bin/env bash
# Builds the programs and starts Dialnest and Kelvane under Wine, in a prefix
# of the demo's own (build/demo/wineprefix). Dialnest dials the project's
# simulated Remote Access Service, which knows one demo account:
#
#   server 127.0.0.1 (or localhost), account demo, password dialnest-demo
#
# With a display the programs are left running for you; end them with their
# menus, or all at once with
#   scripts/winerun --prefix build/demo/wineprefix --kill
# Without a display they run under Xvfb: the script dials the demo account,
# saves screenshots in build/demo/, and closes the programs.
set -euo pipefail
# What the script reads from the tools it reads in the C locale; winerun runs
# Wine itself in zh_CN.UTF-8.
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
demo=$root/build/demo
prefix=$demo/wineprefix
sim_key='HKCU\Software\DialnestSim'
demo_user=demo
demo_password=dialnest-demo

if [ -z "${DISPLAY:-}" ] && [ -z "${RUN_DEMO_HEADLESS:-}" ]; then
  RUN_DEMO_HEADLESS=1 exec "$here/with-display" "$0" "$@"
fi

cd "$root"
# The 32-bit programs are the deliverables; a host that cannot run 32-bit
# code runs the same sources built as 64-bit Windows code.
cmake --preset windows >/dev/null
cmake --build --preset windows
build=$root/build/windows
arch=win32
if ! "$here/can-run-win32"; then
  arch=win64
  echo "run-demo: this host cannot run 32-bit programs; running the wine64 build"
  cmake --preset wine64 >/dev/null
  cmake --build --preset wine64 --target kv_shipped rassim dnprobe kvprobe
  build=$root/build/wine64
fi
# Every program and DLL the demo starts in its prefix is of the prefix's
# layout: a win32 prefix runs 32-bit code only, and Wine passes over a
# simulated rasapi32.dll of the other machine for its own.
if [ "$arch" = win32 ]; then machine='^PE32 .* Intel 80386'; else machine='^PE32\+ .* x86-64'; fi
for file in Dialnest.exe Kelvane.exe rasapi32.dll e2e/dnprobe.exe e2e/kvprobe.exe; do
  [ -f "$build/$file" ] || { echo "run-demo: $build/$file was not built" >&2; exit 1; }
  file -b "$build/$file" | grep -Eq "$machine" ||
    { echo "run-demo: $build/$file is not the code of a $arch prefix: $(file -b "$build/$file")" >&2; exit 1; }
done

mkdir -p "$demo"
# Every program of the demo takes the simulated RAS beside Dialnest.exe.
export WINEDLLOVERRIDES='rasapi32=n,b;mscoree,mshtml='
win() { "$here/winerun" --prefix "$prefix" --timeout 60 "$@"; }
"$here/winerun" --prefix "$prefix" --arch "$arch" --init
probe() { win "$build/e2e/dnprobe.exe" "$@"; }

# The simulated service: the demo account, answering at 127.0.0.1 and
# localhost; no entry left from an earlier run.
win reg delete "$sim_key" /f >/dev/null 2>&1 || true
win reg add "$sim_key\\Accounts" /v "$demo_user" /d "$demo_password" /f >/dev/null
win reg add "$sim_key" /v Servers /d "127.0.0.1;localhost" /f >/dev/null

"$here/winerun" --prefix "$prefix" --timeout 86400 "$build/Kelvane.exe" >/dev/null 2>&1 &
kelvane_pid=$!
win "$build/e2e/kvprobe.exe" wait-window 60 || { echo "run-demo: the Kelvane window did not open" >&2; exit 1; }
if [ -n "${RUN_DEMO_HEADLESS:-}" ]; then
  # Kelvane is taken alone: Dialnest stays on top of it and would cover a part.
  win "$build/e2e/kvprobe.exe" check-list
  "$here/screenshot" "$demo/kelvane.png" Kelvane >/dev/null
fi
"$here/winerun" --prefix "$prefix" --timeout 86400 "$build/Dialnest.exe" >/dev/null 2>&1 &
dialnest_pid=$!
probe wait-window 60 || { echo "run-demo: the Dialnest window did not open" >&2; exit 1; }

if [ -z "${RUN_DEMO_HEADLESS:-}" ]; then
  cat <<EOF
Dialnest and Kelvane are running under Wine (prefix $prefix).
Kelvane lists the services of the prefix's service manager; click a row for
its detail, or a category of the tree on the left.
In Dialnest, type the server 127.0.0.1, the account $demo_user and the password
$demo_password, and press "连  接". Ctrl+Q or a double-click on the notification
icon brings the connected window back; "断  开" hangs up.
End both programs with:  scripts/winerun --prefix build/demo/wineprefix --kill
EOF
  exit 0
fi

finish() {
  probe command exit >/dev/null 2>&1 || true
  for _ in $(seq 100); do kill -0 "$dialnest_pid" 2>/dev/null || break; sleep 0.2; done
  "$here/winerun" --prefix "$prefix" --kill
  wait "$dialnest_pid" "$kelvane_pid" 2>/dev/null || true
}
trap finish EXIT

"$here/screenshot" "$demo/dialnest-idle.png" Dialnest >/dev/null
probe set-text ip 127.0.0.1
probe set-text user "$demo_user"
probe set-text password "$demo_password"
probe click connect
# Connected, the window hides in the notification area; Ctrl+Q shows it
# again with the traffic counting.
probe wait-visible 0 60 || { echo "run-demo: the dial did not connect" >&2; exit 1; }
# The traffic counts a few kilobytes.
for _ in $(seq 100); do
  [[ $(probe status | tr -d '\r' | sed -n 's/^in=//p') =~ ^\[IN\]:[1-9][0-9]*\ K$ ]] && break
  sleep 0.1
done
probe hotkey
probe wait-visible 1 20 || { echo "run-demo: the connected window did not come back" >&2; exit 1; }
"$here/screenshot" "$demo/dialnest-connected.png" Dialnest >/dev/null
"$here/screenshot" "$demo/screen.png" >/dev/null
probe status | tr -d '\r'
echo "Screenshots: $demo/kelvane.png $demo/dialnest-idle.png $demo/dialnest-connected.png $demo/screen.png"
