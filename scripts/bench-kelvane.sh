#!/usr/bin/env bash
# Kelvane's figures under Wine, each beside its reference in the same run:
# the refresh tick (16, 100 and 300 services) beside the per-row calls it
# replaced; start to first paint with 16 and with 300 services beside an
# empty dialog; the input delay while the list refreshes (300 services)
# beside an empty dialog and beside a window refreshing row by row as
# Kelvane did before; and the idle CPU time of the program and of the
# service manager's process (100 services) beside that window.
#
# Run by scripts/bench.sh inside its display, with its prefix made and
# BENCH_PREFIX, BENCH_DIR, KELVANE and EMPTY_DIALOG exported.
set -uo pipefail
prefix=$(cd "$BENCH_PREFIX" && pwd)
run() { scripts/winerun --prefix "$prefix" --timeout 1200 "$@"; }
window_bench() { run "$BENCH_DIR/kv_window_bench.exe" "$@" | tr -d '\r'; }
number() { sed -n "s/.*$1 \([0-9.]*\).*/\1/p" <<<"$2" | head -n1; }
# ratio LABEL A B LIMIT: A / B beside its target.
ratio() {
  awk -v label="$1" -v a="$2" -v b="$3" -v limit="$4" 'BEGIN {
    if (b <= 0) { printf "%s: no reference figure\n", label; exit }
    r = a / b; printf "%s: %.3fx  (target: at most %sx)  %s\n", label, r, limit, r <= limit ? "MET" : "MISSED" }'
}

first_paint() {
  local kelvane empty
  kelvane=$(run "$BENCH_DIR/first_paint.exe" "$KELVANE" "#32770" 10 | tail -1 | tr -d '\r')
  empty=$(run "$BENCH_DIR/first_paint.exe" "$EMPTY_DIALOG" "#32770" 10 | tail -1 | tr -d '\r')
  echo "Kelvane.exe: ${kelvane%%(target*}"
  echo "empty dialog: ${empty%%(target*}"
  ratio "Kelvane / empty dialog, $1 services" "$(number median "$kelvane")" "$(number median "$empty")" 1.3
}

# CPU milliseconds (user and system, from the host's /proc: Wine keeps no
# times of other processes) of this prefix's processes whose command line
# matches the pattern.
prefix_cpu_ms() {
  local total=0 pid fields
  for pid in $(pgrep -f -- "$1"); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$prefix" || continue
    fields=$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null) || continue
    total=$((total + $(awk '{ print $12 + $13 }' <<<"$fields")))
  done
  echo $((total * 1000 / $(getconf CLK_TCK)))
}

# idle_cpu SECONDS PATTERN PROGRAM [ARGUMENTS...]: CPU per minute of the
# program's process and of services.exe while the program is left alone.
idle_cpu() {
  local seconds=$1 pattern=$2 line p0 m0 t0 p1 m1 t1 out manager='^C:.windows.system32.services\.exe'
  shift 2
  exec {out}< <(run "$BENCH_DIR/kv_window_bench.exe" hold "$seconds" "$@")
  # Passes on the lines before the one named (to stderr), up to it.
  until_line() {
    local line
    while read -r -u "$out" line; do
      line=${line%$'\r'}
      [ "$line" = "$1" ] && return 0
      echo "  $line" >&2
    done
  }
  until_line ready
  p0=$(prefix_cpu_ms "$pattern") m0=$(prefix_cpu_ms "$manager") t0=$(date +%s%N)
  until_line "done"
  p1=$(prefix_cpu_ms "$pattern") m1=$(prefix_cpu_ms "$manager") t1=$(date +%s%N)
  exec {out}<&-
  awk -v p=$((p1 - p0)) -v m=$((m1 - m0)) -v ns=$((t1 - t0)) 'BEGIN {
    min = ns / 6e10; printf "cpu per minute: program %.0f ms, service manager %.0f ms, together %.0f ms\n", p / min, m / min, (p + m) / min }'
}

per_row=("$(cd "$BENCH_DIR" && pwd)/kv_window_bench.exe")
per_row=("Z:${per_row[0]//\//\\}" per-row-window)
kelvane_pattern='^"?[A-Z]:.*\\Kelvane\.exe'
per_row_pattern='^"?[A-Z]:.*\\kv_window_bench\.exe"? per-row-window'
status=0

window_bench remove >/dev/null
echo "-- start to first paint of Kelvane.exe, then of an empty dialog program, with Wine's own services (target: at most 1.3x)"
first_paint "$(window_bench services 0 | sed -n 's/ .*//p')"

echo "-- service list refresh and ticked start-type change against the real service control manager"
run "$BENCH_DIR/kv_servicelist_bench.exe" 6 || status=1

echo "-- idle CPU per minute with 100 services: Kelvane.exe, then a window refreshing row by row as Kelvane did before (target: at most 0.1x)"
window_bench services 100
kelvane=$(idle_cpu 30 "$kelvane_pattern" "$KELVANE")
per=$(idle_cpu 30 "$per_row_pattern" "${per_row[@]}")
echo "Kelvane.exe: $kelvane"
echo "row by row: $per"
ratio "Kelvane / row by row, 100 services" "$(number together "$kelvane")" "$(number together "$per")" 0.1

echo "-- with 300 services"
window_bench services 300
first_paint 300
echo "-- input delay while the list refreshes, 300 services: WM_NULL round trips every 20 ms from another process (target: p99 at most 3x the empty dialog's)"
kelvane=$(window_bench input-delay 30 "$KELVANE" | tail -1)
empty=$(window_bench input-delay 30 "$EMPTY_DIALOG" | tail -1)
per=$(window_bench input-delay 30 "${per_row[@]}" | tail -1)
echo "Kelvane.exe: $kelvane"
echo "empty dialog: $empty"
echo "row by row: $per"
ratio "Kelvane / empty dialog, p99" "$(number p99 "$kelvane")" "$(number p99 "$empty")" 3
window_bench remove >/dev/null
exit $status
