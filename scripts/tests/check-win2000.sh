#!/usr/bin/env bash
# The Windows 2000 checks of scripts/check-binaries, against tiny programs
# built here: one importing only what Windows 2000 exports, one importing
# GetTickCount64 (Vista), one marked for subsystem 6.0 and one whose
# manifest declares two namespaces on one element; as a shipped program
# and as the installer's payload (its copies of the programs and its
# uninstaller). Then the table itself: a line of a later system, or one
# that claims a Vista function for Windows 2000, fails.
set -euo pipefail
export LC_ALL=C
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat >plain.c <<'C'
#include <windows.h>
int WINAPI WinMain(HINSTANCE i, HINSTANCE p, LPSTR c, int s) { return (int)GetTickCount(); }
C
cat >tick.c <<'C'
#include <windows.h>
int WINAPI WinMain(HINSTANCE i, HINSTANCE p, LPSTR c, int s) { return (int)GetTickCount64(); }
C
cat >twons.manifest <<'XML'
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" xmlns:asmv3="urn:schemas-microsoft-com:asm.v3" manifestVersion="1.0">
  <asmv3:trustInfo><asmv3:security/></asmv3:trustInfo>
</assembly>
XML
printf '1 24 "twons.manifest"\n' >twons.rc
cc() { i686-w64-mingw32-gcc-win32 -mwindows -Os -s "$@"; }
cc -o plain.exe plain.c
cc -D_WIN32_WINNT=0x0600 -o tick.exe tick.c
cc -Wl,--major-subsystem-version,6 -Wl,--minor-subsystem-version,0 -o sub6.exe plain.c
i686-w64-mingw32-windres twons.rc -O coff -o twons.o
cc -o twons.exe plain.c twons.o

fail=0
# check-binaries on a build folder holding PROGRAM as WHERE: expected status
# and a text the report must hold.
binaries() {
  local program=$1 where=$2 want=$3 text=$4 got=0 out
  rm -rf build && mkdir -p build/dist/stage build/packaging
  cp "$program" "build/$where"
  out=$(WIN2000_IMPORTS=${TABLE:-} "$scripts/check-binaries" build 2>&1) || got=$?
  if [ "$got" != "$want" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "check-binaries with $program as $where: status $got, expected $want with [$text]; said: $out" >&2
    fail=1
  fi
}
while IFS='|' read -r program where want text; do
  [ -n "$program" ] || continue
  binaries "$program" "$where" "$want" "$text"
done <<'CASES'
plain.exe|Dialnest.exe|0|Dialnest.exe: loads on Windows 2000: subsystem 4.0
tick.exe|Dialnest.exe|1|Dialnest.exe: imports 1 function(s) win2000-imports.txt does not list: kernel32.dll!GetTickCount64
tick.exe|dist/stage/Kelvane.exe|1|stage/Kelvane.exe: imports 1 function(s) win2000-imports.txt does not list: kernel32.dll!GetTickCount64
tick.exe|packaging/uninstall.exe|1|uninstall.exe: imports 1 function(s) win2000-imports.txt does not list: kernel32.dll!GetTickCount64
tick.exe|Kelvane.exe|1|A function first in XP, Vista or later can never be added
sub6.exe|Kelvane.exe|1|Kelvane.exe: subsystem version 6.0: Windows 2000 (5.0) refuses to start it
twons.exe|Dialnest.exe|1|its manifest's <assembly> declares 2 namespaces
CASES

# The table: GetTickCount64 listed as from Vista, and listed as from 2000.
for claim in "Vista sdk|is from Vista: a function newer than Windows 2000 can never be listed" \
             "2000 sdk|GetTickCount64: the headers declare it only for a Windows later than 2000"; do
  { cat "$scripts/win2000-imports.txt"; echo "kernel32.dll GetTickCount64 ${claim%%|*}"; } >table.txt
  TABLE=$work/table.txt binaries tick.exe Dialnest.exe 1 "${claim#*|}"
done

[ $fail = 0 ] && echo "check-win2000: a program importing GetTickCount64 fails the check, and the table cannot list it"
exit $fail
