#!/usr/bin/env bash
# Every test: the host build with sanitizers, then the Windows builds under
# Wine (unit suites, bindings against Wine's real services, and the real
# programs end to end).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
export CTEST_OUTPUT_ON_FAILURE=1

echo "== native build and tests"
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native
scripts/fuzz.sh 3

echo "== Windows programs (32-bit)"
cmake --preset windows >/dev/null
cmake --build --preset windows
scripts/check-binaries build/windows
# The checks above and the runner's choice of loader, tested without Wine.
for t in scripts/tests/*.sh; do bash "$t"; done
# The benchmarks are built here so that they keep building; scripts/bench.sh runs them.
scripts/bench.sh --build-only
# The shipped zip and installer into build/dist, and what they hold.
scripts/package.sh
ctest --preset windows -R '^package_contents$'

if scripts/can-run-win32; then
  wb=windows
else
  echo "== this host cannot execute 32-bit code: the Windows tests run the 64-bit build of the same sources"
  echo "   (the shipped 32-bit installer is built and checked statically, not run; its 64-bit twin is)"
  wb=wine64
  cmake --preset wine64 >/dev/null
  cmake --build --preset wine64
fi

echo "== Windows tests under Wine ($wb)"
# The prefix is made before any test: end-to-end scripts name no program
# file, so they cannot tell which layout the build wants.
if [ "$wb" = windows ]; then arch=win32; else arch=win64; fi
scripts/winerun --prefix "build/$wb/wineprefix" --arch "$arch" --init
status=0
scripts/with-display bash -c "ctest --preset $wb; rc=\$?; scripts/winerun --prefix build/$wb/wineprefix --kill; exit \$rc" || status=$?
if [ "$wb" = windows ]; then
  echo "== Wine layers ran the shipped 32-bit programs (build/windows) in a win32 prefix"
else
  echo "== Wine layers ran the 64-bit build (build/wine64), NOT the shipped 32-bit programs: this host cannot run 32-bit code, so those were built and checked but NOT run"
fi
exit $status
