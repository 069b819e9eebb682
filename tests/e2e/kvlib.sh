# Shared by the Kelvane end-to-end scripts. Each script is run by ctest as
#   bash SCRIPT SOURCE-DIR BUILD-DIR KELVANE-EXE KVPROBE-EXE
# and drives the real program in the build's own Wine prefix (or one given
# in $prefix before this file is read).
set -euo pipefail

root=$1
build=$2
kelvane=$3
kvprobe=$4
prefix=${prefix:-$build/wineprefix}
app_pid=
app_name=Kelvane
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

probe() { "$root/scripts/winerun" --prefix "$prefix" --timeout 60 "$kvprobe" "$@" | tr -d '\r'; }

start_kelvane() {
  "$root/scripts/winerun" --prefix "$prefix" --timeout 180 "$kelvane" >/dev/null 2>&1 &
  app_pid=$!
  trap stop_kelvane EXIT
  probe wait-window 60 || fail "the Kelvane window did not open"
}

# Closes the window with its close button (the fade-out ends it), after
# any dialog of its own; kills it when it does not end.
close_kelvane() {
  probe close-dialog || true
  probe command IDC_CLOSE
}
stop_kelvane() { stop_app close_kelvane; }

# expect_text ID PATTERN: the control's text matches the grep pattern within 10 s.
expect_text() {
  local got
  for _ in $(seq 50); do
    got=$(probe text "$1")
    grep -q -- "$2" <<<"$got" && return 0
    sleep 0.2
  done
  fail "control $1 reads [$got], expected [$2]"
}

# wait_dialog_text PATTERN: a dialog of Kelvane shows with that text.
wait_dialog_text() {
  probe wait-dialog 20 || fail "no dialog for [$1]"
  local text
  text=$(probe dialog-text)
  grep -q -- "$1" <<<"$text" || fail "dialog reads [$text], expected [$1]"
}

# shoot NAME [TITLE]: a screenshot into the build's screenshots folder, of
# the window with that title or of the whole screen; skipped without a display.
shoot() {
  if [ -z "${DISPLAY:-}" ]; then
    echo "no display: screenshot $1 skipped"
    return 0
  fi
  mkdir -p "$build/screenshots"
  "$root/scripts/screenshot" "$build/screenshots/$1.png" ${2:+"$2"}
}
