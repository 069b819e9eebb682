#!/usr/bin/env bash
# Builds every benchmark and prints its figures beside its target, in one
# run: natively with Google Benchmark, then the Windows programs under Wine
# (the 64-bit build of the same sources where this host cannot run 32-bit
# code). Figures only: nothing here passes or fails on a target.
#
#   scripts/bench.sh               build and run
#   scripts/bench.sh --build-only  build every benchmark, run nothing (the test command does this)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build_only=0
[ "${1:-}" = --build-only ] && build_only=1

win_targets=(kv_service_bench kv_servicelist_bench kv_window_bench handover_bench kv_fleet_bench first_paint paint_floor kv_shipped
  dn_dialup_bench empty_dialog rassim dnprobe)
if [ $build_only = 1 ]; then
  echo "== benchmarks: build only (natively, and for 32-bit Windows)"
  cmake -S bench -B build/bench-native -DCMAKE_BUILD_TYPE=Release >/dev/null
  quiet() { local log; log=$(mktemp); "$@" >"$log" 2>&1 || { cat "$log"; rm -f "$log"; return 1; }; rm -f "$log"; }
  quiet cmake --build build/bench-native -j8 --target native_bench
  cmake -S bench -B build/bench-windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
  quiet cmake --build build/bench-windows -j8 --target "${win_targets[@]}"
  echo "benchmarks built"
  exit 0
fi

echo "== native (Google Benchmark, release build)"
cmake -S bench -B build/bench-native -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench-native -j8 --target native_bench >/dev/null
build/bench-native/native_bench --benchmark_counters_tabular=true
echo "targets: hand-over median at most 1 ms, p99 at most 2 ms, lost 0, with the new lock (the old one beside it; reference: a 1 ms poll); service pass at most 1.1x the raw calls; profile at most 1000 ms"
echo "targets: RefreshRows_300 manager_calls_per_tick 1 (the per-row refresh before made 1200) and list_writes_per_unchanged_tick 0; StartTypes_100Ticked ratio at most 1.1"
echo "targets: Fleet50Machines_Parallel8 ratio (to one machine at a time) at most 0.2"

if scripts/can-run-win32; then
  wb=bench-windows toolchain=cmake/mingw-i686.cmake arch=win32
else
  echo "== this host cannot execute 32-bit code: the Wine figures come from the 64-bit build of the same sources"
  wb=bench-wine64 toolchain=cmake/mingw-x86_64.cmake arch=win64
fi
cmake -S bench -B "build/$wb" -DCMAKE_TOOLCHAIN_FILE="$root/$toolchain" -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build "build/$wb" -j8 --target "${win_targets[@]}" >/dev/null
# The deliverable's size is that of the 32-bit program.
cmake -S bench -B build/bench-windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build build/bench-windows -j8 --target kv_shipped >/dev/null

# The tray figures compare with Dialnest as it was before its statistics
# stopped asking for a missing performance object every second: that commit's
# program, built once with the same toolchain, beside the same simulated RAS.
tray_reference=34a1963
before=build/bench-before-$arch
if [ ! -f "$before/Dialnest.exe" ]; then
  echo "== building the tray reference (Dialnest.exe of commit $tray_reference) into $before"
  rm -rf "$before" && mkdir -p "$before/src"
  git -C "$root" archive "$tray_reference" | tar -x -C "$before/src"
  cmake -S "$before/src" -B "$before/build" -DCMAKE_TOOLCHAIN_FILE="$root/$before/src/$toolchain" \
    -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
  cmake --build "$before/build" -j8 --target Dialnest >/dev/null
  cp "$before/build/Dialnest.exe" "$before/"
fi
cp "build/$wb/rasapi32.dll" "$before/"

winpath() { local p; p=$(cd "$(dirname "$1")" && pwd)/$(basename "$1"); echo "Z:${p//\//\\}"; }
export BENCH_PREFIX=build/$wb/wineprefix BENCH_DIR=build/$wb BENCH_ARCH=$arch TRAY_BEFORE=$before
export DIALNEST=$(winpath "build/$wb/Dialnest.exe") FLOOR=$(winpath "build/$wb/paint_floor.exe")
export KELVANE=$(winpath "build/$wb/Kelvane.exe") EMPTY_DIALOG=$(winpath "build/$wb/empty_dialog.exe")
echo "== under Wine ($wb), one warm wineserver for every program"
# shellcheck disable=SC2016
scripts/with-display bash -c '
  run() { scripts/winerun --prefix "$BENCH_PREFIX" --timeout 600 "$@"; }
  scripts/winerun --prefix "$BENCH_PREFIX" --arch "$BENCH_ARCH" --init
  echo "-- RAS notification to OnAsyncEvent (target: posted-message median at most 1 ms, beside the 1 ms timer)"
  run "$BENCH_DIR/dn_dialup_bench.exe" 2000
  echo "-- the hand-over with the shipped lock beside the old one, 10000 notifications each (target: median at most 1 ms, p99 at most 2 ms, none lost)"
  run "$BENCH_DIR/handover_bench.exe" 10000
  echo "-- start to first paint of Dialnest.exe (target: at most 150 ms)"
  run "$BENCH_DIR/first_paint.exe" "$DIALNEST" TFormsForm 10 | tail -1
  echo "-- the same for an empty window program: the floor Wine itself sets on this machine"
  run "$BENCH_DIR/first_paint.exe" "$FLOOR" PaintFloor 10 | tail -1
  # Kelvane: refresh tick, first paint, input delay and idle CPU, each beside its reference.
  bash scripts/bench-kelvane.sh
  echo "-- 50 machines at /parallel 8 beside one at a time, on the Win32 threads (target: at most 0.2x)"
  run "$BENCH_DIR/kv_fleet_bench.exe" 2
  echo "-- Dialnest connected in the tray for 60 s, the reference then today (target: CPU per minute and wake-ups per second at most 0.3x the reference)"
  bench/wine/TrayIdle.sh "$PWD/$BENCH_PREFIX" "$PWD/$BENCH_DIR/e2e/dnprobe.exe" 60 \
    "reference=$PWD/$TRAY_BEFORE/Dialnest.exe" "today=$PWD/$BENCH_DIR/Dialnest.exe"
  echo "-- service layer against the real service control manager"
  run "$BENCH_DIR/kv_service_bench.exe" 50
  rc=$?
  scripts/winerun --prefix "$BENCH_PREFIX" --kill
  exit $rc
'
size32=$(stat -c %s build/bench-windows/Dialnest.exe)
size64=$(stat -c %s "build/$wb/Dialnest.exe")
printf -- "-- size of Dialnest.exe: %d bytes (32-bit deliverable; %d bytes as 64-bit code)  (target: at most 1048576)  %s\n" \
  "$size32" "$size64" "$([ "$size32" -le 1048576 ] && echo MET || echo MISSED)"
