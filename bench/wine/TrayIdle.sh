#!/usr/bin/env bash
# Dialnest connected and hidden in the notification area, doing nothing: its
# process's CPU time per minute and wake-ups per second (context switches of
# all its threads, voluntary and not), with the per-thread split, and the
# CPU time of the prefix's wineserver. Each program dials the simulated RAS
# (rasapi32.dll beside it) with a demo account of its own.
#
#   TrayIdle.sh PREFIX DNPROBE SECONDS LABEL=PROGRAM...
#
# The programs are measured one after the other, in the order given, in the
# same prefix with one warm wineserver; with two, the second's figures are
# also given as ratios to the first's, beside the target (at most 0.3x).
# Figures only: nothing passes or fails.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
prefix=$1 dnprobe=$2 seconds=$3
shift 3
export WINEDLLOVERRIDES='rasapi32=n,b;mscoree,mshtml='
win() { "$root/scripts/winerun" --prefix "$prefix" --timeout 60 "$@"; }
probe() { win "$dnprobe" "$@"; }
hz=$(getconf CLK_TCK)

# The Linux process of this prefix whose name matches the pattern $1 (Wine
# names a process after its program file; the kernel keeps 15 characters).
pid_of() {
  local pid
  for pid in $(pgrep -x "$1" || true); do
    if tr '\0' '\n' </proc/"$pid"/environ 2>/dev/null | grep -qx "WINEPREFIX=$prefix"; then
      echo "$pid"
      return 0
    fi
  done
  echo "TrayIdle: no process $1 in $prefix" >&2
  return 1
}
# CPU ticks (user + system) of a process.
ticks() { awk '{ print $14 + $15 }' /proc/"$1"/stat; }
# Context switches of each thread: "TID NAME COUNT" lines.
switches() {
  local task
  for task in /proc/"$1"/task/*; do
    awk -v t="${task##*/}" -v n="$(tr -d '\n' <"$task"/comm | tr ' ' _)" \
      '/^(non)?voluntary_ctxt_switches/ { c += $2 } END { print t, n, c }' "$task"/status
  done
}

win reg add 'HKCU\Software\DialnestSim\Accounts' /v bench /d bench-pass /f >/dev/null
win reg add 'HKCU\Software\DialnestSim' /v Servers /d 127.0.0.1 /f >/dev/null
win reg delete 'HKLM\SOFTWARE\Mirvok\Dialnest' /f >/dev/null 2>&1 || true

cpus=()
wakes=()
for pair in "$@"; do
  label=${pair%%=*} program=${pair#*=}
  "$root/scripts/winerun" --prefix "$prefix" --timeout $((seconds + 120)) "$program" >/dev/null 2>&1 &
  runner=$!
  probe wait-window 60
  probe set-text ip 127.0.0.1
  probe set-text user bench
  probe set-text password bench-pass
  probe click connect
  probe wait-visible 0 60
  # The connected steps and the first traffic ticks settle.
  sleep 3
  name=$(basename "$program")
  pid=$(pid_of "${name:0:15}")
  server=$(pid_of 'wineserver(64)?')
  cpu0=$(ticks "$pid") srv0=$(ticks "$server")
  declare -A before=()
  while read -r tid name count; do before[$tid]=$count; done < <(switches "$pid")
  sleep "$seconds"
  cpu1=$(ticks "$pid") srv1=$(ticks "$server")
  total=0 split=""
  while read -r tid name count; do
    delta=$((count - ${before[$tid]:-0}))
    total=$((total + delta))
    split+=" $name/$tid:$(awk -v d="$delta" -v s="$seconds" 'BEGIN { printf "%.1f", d / s }')"
  done < <(switches "$pid")
  awk -v l="$label" -v c=$((cpu1 - cpu0)) -v w=$((srv1 - srv0)) -v t="$total" -v s="$seconds" -v hz="$hz" -v sp="$split" \
    'BEGIN { printf "%s: CPU %.2f s/min, wake-ups %.1f /s, wineserver CPU %.2f s/min (wake-ups by thread:%s)\n",
             l, c / hz * 60 / s, t / s, w / hz * 60 / s, sp }'
  cpus+=($((cpu1 - cpu0)))
  wakes+=("$total")
  probe command exit
  wait "$runner" || true
  unset before
done
if [ ${#cpus[@]} -eq 2 ]; then
  awk -v c0="${cpus[0]}" -v c1="${cpus[1]}" -v w0="${wakes[0]}" -v w1="${wakes[1]}" 'BEGIN {
    rc = c0 ? c1 / c0 : 0; rw = w0 ? w1 / w0 : 0
    printf "ratio: CPU %.2fx, wake-ups %.2fx  (target: at most 0.3x each)  %s\n", rc, rw,
           rc <= 0.3 && rw <= 0.3 ? "MET" : "MISSED" }'
fi
