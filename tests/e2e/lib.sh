# Shared by the Dialnest end-to-end scripts. Each script is run by ctest as
#   bash SCRIPT SOURCE-DIR BUILD-DIR DIALNEST-EXE DNPROBE-EXE
# and drives the real program in the build's own Wine prefix.
set -euo pipefail

root=$1
build=$2
dialnest=$3
dnprobe=$4
prefix=$build/wineprefix
key='HKLM\SOFTWARE\Mirvok\Dialnest'
app_pid=

WM_LBUTTONDBLCLK=0x0203
WM_RBUTTONUP=0x0205

# The stored form of "secret" under the default key, made with another DES
# implementation.
secret_hex=71FE9F6BCA81F9D6

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

win() { "$root/scripts/winerun" --prefix "$prefix" --timeout 60 "$@"; }
probe() { "$root/scripts/winerun" --prefix "$prefix" --timeout 60 "$dnprobe" "$@"; }

reset_settings() { win reg delete "$key" /f >/dev/null 2>&1 || true; }

# seed NAME TYPE DATA
seed() { win reg add "$key" /v "$1" /t "$2" /d "$3" /f >/dev/null 2>&1 || fail "cannot store $1"; }

# value NAME: "TYPE DATA" of the stored value (UTF-8), or "missing".
value() {
  local line
  line=$(win reg query "$key" /v "$1" 2>/dev/null | iconv -f GBK -t UTF-8 | tr -d '\r' |
    grep -E "^ +$1 +REG_" || true)
  if [[ $line =~ ^\ +$1\ +(REG_[A-Z_]+)(\ +(.*))?$ ]]; then
    echo "${BASH_REMATCH[1]} ${BASH_REMATCH[3]}"
  else
    echo missing
  fi
}

# expect_value NAME "TYPE DATA": polls for up to 20 s.
expect_value() {
  local got
  for _ in $(seq 100); do
    got=$(value "$1")
    [ "$got" = "$2" ] && return 0
    sleep 0.2
  done
  fail "$1 is [$got], expected [$2]"
}

# expect_field NAME VALUE: a line of `dnprobe fields`.
expect_field() {
  local got
  got=$(probe fields | tr -d '\r' | sed -n "s/^$1=//p")
  [ "$got" = "$2" ] || fail "field $1 is [$got], expected [$2]"
}

start_dialnest() {
  "$root/scripts/winerun" --prefix "$prefix" --timeout 180 "$dialnest" >/dev/null 2>&1 &
  app_pid=$!
  trap stop_dialnest EXIT
}

wait_window() { probe wait-window 60 || fail "the Dialnest window did not open"; }

# Closes the window through its menu and waits for the program to end;
# kills it when it does not.
stop_dialnest() {
  [ -n "$app_pid" ] || return 0
  if kill -0 "$app_pid" 2>/dev/null; then
    probe command exit >/dev/null 2>&1 || true
    for _ in $(seq 100); do
      kill -0 "$app_pid" 2>/dev/null || break
      sleep 0.2
    done
    kill "$app_pid" 2>/dev/null || true
  fi
  wait "$app_pid" 2>/dev/null || true
  app_pid=
}

# expect_exit: the program ended by itself within 20 s.
expect_exit() {
  for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || { wait "$app_pid" 2>/dev/null || true; app_pid=; return 0; }
    sleep 0.2
  done
  fail "Dialnest did not end"
}

# screenshot NAME: the window, into the build's screenshots folder; skipped
# without a display.
screenshot() {
  if [ -z "${DISPLAY:-}" ]; then
    echo "no display: screenshot $1 skipped"
    return 0
  fi
  mkdir -p "$build/screenshots"
  "$root/scripts/screenshot" "$build/screenshots/$1.png" Dialnest
}
