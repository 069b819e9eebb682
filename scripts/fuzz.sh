#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz) and runs each one over its seed
# corpus and past findings, in parallel, failing on any finding.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET]     short run, 5 s by default
#   FUZZ_RUNS=1000000 scripts/fuzz.sh        a fixed number of inputs instead
#   FUZZ_TARGETS="fuzz_des_hex" ...          only these targets
#
# New inputs a run finds interesting go to build/fuzz/corpus/<target>/, not
# to the committed seeds. A crashing input is left in build/fuzz/findings/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
seconds=${1:-5}
all="fuzz_des_hex fuzz_ip_text fuzz_perf_walk fuzz_svc_apply fuzz_kb_record fuzz_address_check fuzz_route_table fuzz_run_entry fuzz_wizard_answers fuzz_change_set"
targets=${FUZZ_TARGETS:-$all}

cmake --preset fuzz >/dev/null
# shellcheck disable=SC2086
cmake --build --preset fuzz --target $targets >/dev/null

out=build/fuzz/fuzz-runs
mkdir -p "$out" build/fuzz/findings
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

if [ -n "${FUZZ_RUNS:-}" ]; then
  limit=(-runs="$FUZZ_RUNS")
else
  limit=(-max_total_time="$seconds")
fi

pids=()
for t in $targets; do
  work=build/fuzz/corpus/$t
  mkdir -p "$work"
  dirs=("$work" "fuzz/corpus/$t")
  [ -d "fuzz/regressions/$t" ] && dirs+=("fuzz/regressions/$t")
  build/fuzz/fuzz/$t "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/findings/$t-" "${dirs[@]}" >"$out/$t.log" 2>&1 &
  pids+=("$!")
done

status=0
i=0
for t in $targets; do
  if wait "${pids[$i]}"; then
    runs=$(LC_ALL=C sed -n 's/^stat::number_of_executed_units: *//p' "$out/$t.log" | tail -1)
    echo "fuzz: $t passed, ${runs:-?} inputs"
  else
    echo "fuzz: $t FAILED, log $out/$t.log" >&2
    LC_ALL=C grep -E 'ERROR|check failed|runtime error|Test unit written' "$out/$t.log" | head -5 >&2 || true
    status=1
  fi
  i=$((i + 1))
done
exit $status
