#!/usr/bin/env bash
# The loader winerun picks, for every kind of program, in prefixes of both
# layouts and for a prefix still to be made. Starts no Wine: the prefixes are
# directories holding only the first line of a system.reg.
set -euo pipefail
winerun=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/winerun
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# pe FILE MACHINE: the headers of a PE file for that machine, as far as
# winerun reads them.
pe() {
  { printf 'MZ'; head -c 58 /dev/zero; printf '\100\0\0\0'; printf 'PE\0\0'; printf "$2"; } >"$1"
}
pe "$work/i386.exe" '\114\001'
pe "$work/amd64.exe" '\144\206'
printf 'MZ not a PE file' >"$work/plain.exe"

for a in win32 win64; do
  mkdir -p "$work/$a"
  printf 'WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=%s\n' "$a" >"$work/$a/system.reg"
  touch "$work/$a/.ready"
done

w32=/usr/lib/wine/wine w64=/usr/lib/wine/wine64 refused=refused
# prefix  options  program  expected loader
cases="
win32  -           reg                  $w32
win32  -           cmd                  $w32
win32  -           wineboot             $w32
win32  -           $work/i386.exe       $w32
win32  -           $work/plain.exe      $w32
win32  -           $work/amd64.exe      $refused
win64  -           reg                  $w64
win64  -           cmd                  $w64
win64  -           $work/i386.exe       $w32
win64  -           $work/amd64.exe      $w64
win64  --arch=win32 reg                 $w32
new    --arch=win32 reg                 $w32
new    --arch=win32 $work/amd64.exe     $refused
new    --arch=win64 reg                 $w64
new    -           $work/i386.exe       $w32
new    -           $work/amd64.exe      $w64
new    -           reg                  $w64
"
fail=0
while read -r prefix opt program want; do
  [ -n "$prefix" ] || continue
  args=(--prefix "$work/$prefix")
  [ "$opt" = - ] || args+=(--arch "${opt#--arch=}")
  got=$("$winerun" "${args[@]}" --which "$program" 2>/dev/null) || got=refused
  if [ "$got" != "$want" ]; then
    echo "winerun-loader: prefix $prefix $opt $program: got $got, expected $want" >&2
    fail=1
  fi
done <<<"$cases"
# Asking never changes a prefix.
[ -f "$work/win64/.ready" ] || { echo "winerun-loader: --which touched the prefix" >&2; fail=1; }
[ ! -e "$work/new" ] || { echo "winerun-loader: --which made a prefix" >&2; fail=1; }
[ $fail = 0 ] && echo "winerun-loader: every program in a win32 prefix takes the 32-bit loader"
exit $fail
