# Shared by the Dialnest end-to-end scripts. Each script is run by ctest as
#   bash SCRIPT SOURCE-DIR BUILD-DIR DIALNEST-EXE DNPROBE-EXE
# and drives the real program in the build's own Wine prefix.
set -euo pipefail
# What the scripts read from the tools (reg output turned into UTF-8, the
# probe's lines) they read in the C locale; winerun runs Wine itself in
# zh_CN.UTF-8.
export LC_ALL=C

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

app_name=Dialnest
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

win() { "$root/scripts/winerun" --prefix "$prefix" --timeout 60 "$@"; }
probe() { "$root/scripts/winerun" --prefix "$prefix" --timeout 60 "$dnprobe" "$@"; }
# The prefix is laid out for the program under test (win32 for the 32-bit
# build), before any program named without a file (reg) runs in it.
"$root/scripts/winerun" --prefix "$prefix" --init "$dialnest" || fail "cannot make the Wine prefix $prefix"

reset_settings() { win reg delete "$key" /f >/dev/null 2>&1 || true; }

# reg_add ARGS...: `reg add` in the prefix, tried up to three times (on a
# loaded machine one call in a full run failed once and passed when run
# again); the last attempt's output is shown when all fail.
reg_add() {
  local try out
  for try in 1 2 3; do
    out=$(win reg add "$@" /f 2>&1) && return 0
  done
  echo "$out" >&2
  return 1
}

# seed NAME TYPE DATA
seed() { reg_add "$key" /v "$1" /t "$2" /d "$3" || fail "cannot store $1"; }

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

# expect_field NAME VALUE: a line of `dnprobe fields`; polls for up to 10 s.
expect_field() {
  local got
  for _ in $(seq 50); do
    got=$(probe fields | tr -d '\r' | sed -n "s/^$1=//p")
    [ "$got" = "$2" ] && return 0
    sleep 0.2
  done
  fail "field $1 is [$got], expected [$2]"
}

start_dialnest() {
  "$root/scripts/winerun" --prefix "$prefix" --timeout 180 "$dialnest" >/dev/null 2>&1 &
  app_pid=$!
  trap stop_dialnest EXIT
}

wait_window() { probe wait-window 60 || fail "the Dialnest window did not open"; }

# Closes the window through its menu and waits for the program to end;
# kills it when it does not.
stop_dialnest() { stop_app probe command exit; }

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

# The simulated RAS: taken in place of Wine's by every program the script
# starts; its settings and phone book under HKCU.
export WINEDLLOVERRIDES='rasapi32=n,b;mscoree,mshtml='
sim_key='HKCU\Software\DialnestSim'
demo_user=demo
demo_password=dialnest-demo

# sim_reset: the demo account on 127.0.0.1 and localhost, an empty journal,
# no entry; then sim_dword NAME VALUE for each setting a script changes.
sim_reset() {
  win reg delete "$sim_key" /f >/dev/null 2>&1 || true
  reg_add "$sim_key\\Accounts" /v "$demo_user" /d "$demo_password" ||
    fail "cannot store the demo account"
  reg_add "$sim_key" /v Journal /d "" || fail "cannot start the journal"
}
sim_dword() { reg_add "$sim_key" /v "$1" /t REG_DWORD /d "$2" || fail "cannot set $1"; }

# sim_value SUBKEY NAME: the data of a value of the simulated service, or
# "missing".
sim_value() {
  local line
  line=$(win reg query "$sim_key$1" /v "$2" 2>/dev/null | iconv -f GBK -t UTF-8 | tr -d '\r' |
    grep -E "^ +$2 +REG_" || true)
  if [[ $line =~ ^\ +$2\ +REG_[A-Z_]+(\ +(.*))?$ ]]; then echo "${BASH_REMATCH[2]}"; else echo missing; fi
}
journal() { sim_value "" Journal; }
# expect_journal TEXT: polls for up to 20 s.
expect_journal() {
  local got
  for _ in $(seq 100); do
    got=$(journal)
    [ "$got" = "$1" ] && return 0
    sleep 0.2
  done
  fail "journal is [$got], expected [$1]"
}
entry_phone() { sim_value '\PhoneBook\Dialnest' PhoneNumber; }

# status_of NAME: statr, in or out.
status_of() { probe status | tr -d '\r' | sed -n "s/^$1=//p"; }
# expect_status TEXT: polls for up to 20 s.
expect_status() {
  local got
  for _ in $(seq 100); do
    got=$(status_of statr)
    [ "$got" = "$1" ] && return 0
    sleep 0.2
  done
  fail "status is [$got], expected [$1]"
}

# watch_start TEXT...: records the status texts in the background until one
# of TEXTs or a message box shows; returns once recording has begun.
# watch_end: waits for the recording and leaves it in $seen, one text a line.
watch_file=
watch_pid=
watch_start() {
  local ready
  ready=$(dirname "$dnprobe")/dnhook.ready
  rm -f "$ready"
  watch_file=$(mktemp)
  probe watch-status 50 "$@" >"$watch_file" &
  watch_pid=$!
  for _ in $(seq 300); do
    [ -e "$ready" ] && return 0
    kill -0 "$watch_pid" 2>/dev/null || break
    sleep 0.05
  done
  fail "the status recorder did not start"
}
seen=
watch_end() {
  wait "$watch_pid" || fail "the awaited status text did not come: $(tr -d '\r' <"$watch_file" | tr '\n' '|')"
  seen=$(tr -d '\r' <"$watch_file")
  rm -f "$watch_file"
}

# The status texts of a dial from the first state to the connected one.
dial_states='打开端口
端口完成
连接硬件
硬件完成
所有硬件完成
状态识别
状态: 通报
状态识别完成
状态: 连接中...
设定完成
连接完成'

# connect_demo ADDRESS: the demo account in the fields, connect pressed.
connect_demo() {
  probe set-text ip "$1"
  probe set-text user "$demo_user"
  probe set-text password "$demo_password"
  probe click connect
}

# screenshot_screen NAME: the whole screen (the window with its message box).
screenshot_screen() {
  if [ -z "${DISPLAY:-}" ]; then
    echo "no display: screenshot $1 skipped"
    return 0
  fi
  mkdir -p "$build/screenshots"
  "$root/scripts/screenshot" "$build/screenshots/$1.png"
}
