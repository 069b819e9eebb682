#!/usr/bin/env bash
# scripts/check-exports and the DLL checks of scripts/check-binaries, against
# small DLLs built here: one exported with its stdcall decoration as the hook
# DLL once was (and as every DLL built without a .def and --kill-at is), one
# built the way add_windows_dll builds, a 64-bit one, and a .def naming a
# function the DLL lacks.
set -euo pipefail
export LC_ALL=C
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat >hook.c <<'C'
#include <windows.h>
#ifdef EXPORTED
__declspec(dllexport)
#endif
LRESULT CALLBACK HookProc(int Code, WPARAM WParam, LPARAM LParam) { return CallNextHookEx(0, Code, WParam, LParam); }
C
printf '; the name callers look up\nLIBRARY hook.dll\nEXPORTS\n  HookProc\n' >hook.def
printf 'LIBRARY hook.dll\nEXPORTS\n  HookProc\n  HookOther\n' >more.def
i686-w64-mingw32-gcc-posix -DEXPORTED -shared -o decorated.dll hook.c -luser32
i686-w64-mingw32-gcc-posix -shared -o plain.dll hook.c hook.def -Wl,--kill-at -Wl,--enable-stdcall-fixup -luser32
x86_64-w64-mingw32-gcc-posix -shared -o wide.dll hook.c hook.def -luser32

fail=0
# DLL  DEF  expected status  text the report must hold
while IFS='|' read -r dll def want text; do
  [ -n "$dll" ] || continue
  got=0
  out=$("$scripts/check-exports" "$dll" "$def" 2>&1) || got=$?
  if [ "$got" != "$want" ] || ! grep -qF "$text" <<<"$out"; then
    echo "check-exports $dll $def: status $got, expected $want with [$text]; said: $out" >&2
    fail=1
  fi
done <<'CASES'
decorated.dll|hook.def|1|decorated.dll: exports HookProc@12 (stdcall decoration) where callers look up HookProc
plain.dll|hook.def|0|plain.dll: exports the 1 name(s) of hook.def, undecorated
plain.dll|more.def|1|plain.dll: does not export HookOther
decorated.dll|none.def|1|no none.def
wide.dll|hook.def|1|wide.dll: not a 32-bit DLL
CASES

# check-binaries: a recorded DLL is checked against its .def; a DLL without a
# record and a 64-bit DLL in the build fail.
mkdir -p build/dll-exports build/e2e
cp decorated.dll build/e2e/hook.dll
printf '%s\n%s\n' "$work/build/e2e/hook.dll" "$work/hook.def" >build/dll-exports/hook.txt
binaries() {
  local got=0 out
  out=$("$scripts/check-binaries" build 2>&1) || got=$?
  if [ "$got" != "$1" ] || ! grep -qF "$2" <<<"$out"; then
    echo "check-binaries ($3): status $got, expected $1 with [$2]; said: $out" >&2
    fail=1
  fi
}
binaries 1 "hook.dll: exports HookProc@12 (stdcall decoration) where callers look up HookProc" "decorated hook"
cp plain.dll build/e2e/hook.dll
binaries 0 "hook.dll: exports the 1 name(s) of hook.def, undecorated" "plain hook"
cp plain.dll build/stray.dll
binaries 1 "stray.dll: not built with add_windows_dll" "DLL without a record"
rm build/stray.dll
cp wide.dll build/wide.dll
printf '%s\n%s\n' "$work/build/wide.dll" "$work/hook.def" >build/dll-exports/wide.txt
binaries 1 "wide.dll: not 32-bit code" "64-bit DLL"

[ $fail = 0 ] && echo "check-exports: a decorated export that callers look up plainly fails the check"
exit $fail
