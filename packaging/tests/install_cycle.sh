# The installer's round under Wine, in a fresh prefix of this test's own:
#   bash install_cycle.sh SOURCE-DIR WORK-DIR STAGE-DIR SETUP-EXE INSTPROBE-EXE ARCH VERSION
# silent install (files, all-users Start-menu shortcuts, uninstall entry);
# both programs started through their shortcuts; uninstall and install while
# a program runs (silent: code 3 and nothing changed; interactive: asked to
# close it, retry or cancel); a second install over the first; a silent
# uninstall that keeps Dialnest's settings and an edited route list, and one
# asked to remove them; an install in a folder of the user's choice that a
# second install upgrades in place.
set -euo pipefail

root=$1
work=$2
stage=$3
setup=$4
instprobe=$5
arch=$6
version=$7

if [ "$arch" = win64 ]; then
  echo "NOTE: this host cannot run 32-bit code, so this runs the 64-bit installer made from the"
  echo "      same script with the wine64 build's programs. The shipped 32-bit installer was built"
  echo "      and checked statically (PE32, package_contents of the windows build) but not run."
fi

prefix=$work/install-prefix
# No desktop menus of the host from the shortcuts the installer makes.
export WINEDLLOVERRIDES='mscoree,mshtml,winemenubuilder.exe='

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
win() { "$root/scripts/winerun" --prefix "$prefix" --timeout 120 "$@"; }

"$root/scripts/winerun" --prefix "$prefix" --kill
rm -rf "$prefix"
"$root/scripts/winerun" --prefix "$prefix" --arch "$arch" --init
trap '"$root/scripts/winerun" --prefix "$prefix" --kill' EXIT

default_win='C:\Program Files\Dialnest Kelvane'
menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Dialnest 与 Kelvane"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\DialnestKelvane'
settings_key='HKLM\SOFTWARE\Mirvok\Dialnest'
files=(Dialnest.exe Kelvane.exe README.txt LICENSE.txt RouteTable.tab)
links=("Dialnest VPN 拨号客户端.lnk" "Kelvane 系统服务优化工具.lnk" "卸载 Dialnest 与 Kelvane.lnk")
link_targets=(Dialnest.exe Kelvane.exe uninstall.exe)
programs_running=3

# in_folder WINDOWS-PATH: the folder the checks below look at.
in_folder() {
  inst_win=$1
  inst="$prefix/drive_c/$(echo "${1#C:\\}" | tr '\\' /)"
}
in_folder "$default_win"

has_key() { win reg query "$1" >/dev/null 2>&1; }

# reg_data KEY NAME: the value's data (UTF-8), or "missing".
reg_data() {
  local line
  line=$(win reg query "$1" /v "$2" 2>/dev/null | iconv -f GBK -t UTF-8 | tr -d '\r' |
    grep -E "^ +$2 +REG_" || true)
  if [[ $line =~ ^\ +$2\ +REG_[A-Z_]+\ +(.*)$ ]]; then echo "${BASH_REMATCH[1]}"; else echo missing; fi
}

expect_data() {
  local got
  got=$(reg_data "$uninstall_key" "$1")
  [ "$got" = "$2" ] || fail "uninstall entry $1 is [$got], expected [$2]"
}

install_silently() {
  win "$setup" /S "$@" || fail "the installer ended with code $?"
}

expect_installed() {
  local f i size=0
  for f in "${files[@]}"; do
    [ -f "$inst/$f" ] || fail "$f is not installed in $inst_win"
    size=$((size + $(stat -c %s "$inst/$f")))
  done
  for f in Dialnest.exe Kelvane.exe README.txt LICENSE.txt; do
    cmp -s "$stage/$f" "$inst/$f" || fail "the installed $f differs from the shipped one"
  done
  [ -f "$inst/uninstall.exe" ] || fail "no uninstaller"
  size=$((size + $(stat -c %s "$inst/uninstall.exe")))
  for i in "${!links[@]}"; do
    [ -f "$menu/${links[$i]}" ] || fail "no shortcut ${links[$i]} in the all-users Start menu"
    grep -aqF "$inst_win\\${link_targets[$i]}" "$menu/${links[$i]}" ||
      fail "${links[$i]} does not lead to the installed ${link_targets[$i]}"
  done
  expect_data DisplayName "Dialnest 与 Kelvane"
  expect_data DisplayVersion "$version"
  expect_data Publisher Mirvok
  expect_data DisplayIcon "$inst_win\\Dialnest.exe,0"
  expect_data InstallLocation "$inst_win"
  expect_data UninstallString "\"$inst_win\\uninstall.exe\""
  expect_data QuietUninstallString "\"$inst_win\\uninstall.exe\" /S"
  local kb
  kb=$(reg_data "$uninstall_key" EstimatedSize)
  [[ $kb =~ ^0x[0-9a-f]+$ ]] || fail "EstimatedSize is [$kb], not a number"
  kb=$((kb))
  [ $((kb - size / 1024)) -ge -1 ] && [ $((kb - size / 1024)) -le 1 ] ||
    fail "EstimatedSize is $kb KB for $size bytes of files"
}

# start_program LINK PROGRAM: the shortcut starts the installed program, whose
# window shows; it is left running.
start_program() {
  local out
  win start /unix "$menu/$1" >/dev/null 2>&1 || fail "the shortcut $1 did not start"
  out=$(win "$instprobe" window "$inst_win\\$2" 60 "${@:3}" | iconv -f GBK -t UTF-8 | tr -d '\r') ||
    fail "no window of the installed $2"
  echo "$out" | sed "s/^/  $2: /"
}

# expect_starts LINK PROGRAM: as start_program, and the program is then ended.
expect_starts() { start_program "$1" "$2" --end; }

end_program() {
  win "$instprobe" window "$inst_win\\$1" 10 --end >/dev/null || fail "$1 was no longer running"
}

# What an uninstall or install may change: the folder's files, the shortcuts,
# the uninstall entry and the settings.
installed_state() {
  (cd "$inst" 2>/dev/null && sha1sum -- *)
  ls "$menu" 2>/dev/null
  win reg query "$uninstall_key" 2>/dev/null | tr -d '\r'
  win reg query "$settings_key" 2>/dev/null | tr -d '\r'
}

# expect_refused WHO PROGRAM COMMAND...: COMMAND, run while PROGRAM runs,
# ends with the code for a running program and changes nothing.
expect_refused() {
  local who=$1 program=$2 code=0 before
  shift 2
  before=$(installed_state)
  win "$@" || code=$?
  [ "$code" = "$programs_running" ] || fail "the $who ended with code $code while $program ran"
  [ "$(installed_state)" = "$before" ] || fail "the $who changed the installation while $program ran"
}

# uninstall_interactively: starts uninstall.exe without /S in the
# background; wait_uninstaller then waits for it and sets uninstall_code to
# its exit code.
uninstall_interactively() {
  (
    code=0
    win "$inst/uninstall.exe" || code=$?
    echo "$code" >"$work/uninstall-code"
  ) &
  uninstaller=$!
}
wait_uninstaller() {
  wait "$uninstaller"
  uninstall_code=$(cat "$work/uninstall-code")
}

# expect_removed [KEPT-FILE...]: the uninstall has removed the files (all
# but KEPT-FILE, which stay in the folder then), the shortcuts and the entry.
# uninstall.exe and the folder go just after the uninstaller has ended.
expect_removed() {
  local want got
  want=$(printf '%s\n' "$@" | sort)
  for _ in $(seq 300); do
    got=$(ls "$inst" 2>/dev/null | sort || true)
    [ "$got" = "$want" ] && ! has_key "$uninstall_key" && [ ! -e "$menu" ] && break
    sleep 0.2
  done
  [ "$got" = "$want" ] || fail "left in the program folder: [$(echo $got)], expected [$(echo $want)]"
  [ ! -e "$menu" ] || fail "left behind in the Start menu: $(ls "$menu" | tr '\n' ' ')"
  ! has_key "$uninstall_key" || fail "the uninstall entry is still there"
  if [ $# = 0 ]; then [ ! -e "$inst" ] || fail "the empty program folder is still there"; fi
}

echo "== silent install"
install_silently
expect_installed
cmp -s "$stage/RouteTable.tab" "$inst/RouteTable.tab" || fail "the installed RouteTable.tab differs from the shipped one"
# What Dialnest would have remembered of its user.
win reg add "$settings_key" /v UserName /d 张三 /f >/dev/null 2>&1 || fail "cannot store a setting"

echo "== the installed programs start from their shortcuts"
expect_starts "${links[0]}" Dialnest.exe
expect_starts "${links[1]}" Kelvane.exe

echo "== a silent uninstall while Dialnest runs ends with code $programs_running and removes nothing"
start_program "${links[0]}" Dialnest.exe
expect_refused uninstaller Dialnest "$inst/uninstall.exe" /S
end_program Dialnest.exe
expect_starts "${links[0]}" Dialnest.exe

echo "== a silent install while Kelvane runs ends with code $programs_running and replaces nothing"
start_program "${links[1]}" Kelvane.exe
printf 'changed\r\n' >>"$inst/README.txt"
expect_refused installer Kelvane "$setup" /S
end_program Kelvane.exe

echo "== an uninstall while Dialnest runs asks to close it: retry, then cancel"
start_program "${links[0]}" Dialnest.exe
before=$(installed_state)
uninstall_interactively
box=$(win "$instprobe" dialog 60 4 4 | iconv -f GBK -t UTF-8 | tr -d '\r') || fail "no question while Dialnest ran"
echo "$box" | sed 's/^/  /'
[[ $box == *"Dialnest 正在运行"* ]] || fail "the question does not name Dialnest"
# Still running: asked again; cancel gives up.
win "$instprobe" dialog 60 4 2 >/dev/null || fail "not asked again after retry while Dialnest still ran"
wait_uninstaller
[ "$uninstall_code" = "$programs_running" ] || fail "the cancelled uninstaller ended with code $uninstall_code"
[ "$(installed_state)" = "$before" ] || fail "the cancelled uninstaller changed the installation"

echo "== ... and once Dialnest is closed, retry goes on to the uninstaller's pages"
uninstall_interactively
win "$instprobe" dialog 60 4 0 >/dev/null || fail "no question while Dialnest ran"
end_program Dialnest.exe
win "$instprobe" dialog 60 4 4 >/dev/null || fail "the question went away by itself"
page=$(win "$instprobe" dialog 60 3 2 | iconv -f GBK -t UTF-8 | tr -d '\r') || fail "no uninstaller page after retry"
echo "$page" | sed 's/^/  /'
[[ $page == *"卸载"* ]] || fail "the page after retry is not the uninstaller's"
wait_uninstaller
[ "$uninstall_code" = 1 ] || fail "the uninstaller cancelled on its page ended with code $uninstall_code, not 1"
[ "$(installed_state)" = "$before" ] || fail "the uninstaller cancelled on its page changed the installation"

echo "== a second install over the first keeps the user's route list"
printf '10.1.0.0,255.255.0.0\r\n' >>"$inst/RouteTable.tab"
edited=$(cat "$inst/RouteTable.tab")
install_silently
expect_installed
[ "$(cat "$inst/RouteTable.tab")" = "$edited" ] || fail "the second install replaced the user's route list"

echo "== a silent uninstall keeps the settings and the edited route list"
win "$inst/uninstall.exe" /S || fail "the uninstaller ended with code $?"
expect_removed RouteTable.tab
[ "$(cat "$inst/RouteTable.tab")" = "$edited" ] || fail "the uninstaller changed the user's route list"
[ "$(reg_data "$settings_key" UserName)" = 张三 ] || fail "the uninstaller removed Dialnest's settings"

echo "== installed again, the route list is still the user's; /REMOVESETTINGS removes both"
install_silently
expect_installed
[ "$(cat "$inst/RouteTable.tab")" = "$edited" ] || fail "the install replaced the kept route list"
win "$inst/uninstall.exe" /S /REMOVESETTINGS || fail "the uninstaller ended with code $?"
expect_removed
! has_key "$settings_key" || fail "Dialnest's settings are still there after /REMOVESETTINGS"
! has_key 'HKLM\SOFTWARE\Mirvok' || fail "the empty Mirvok key is still there"

echo "== an install in a folder of the user's choice is upgraded in place"
in_folder 'C:\Tools\DK'
install_silently "/D=$inst_win"
expect_installed
# As an older release would have left it.
win reg add "$uninstall_key" /v DisplayVersion /d 0.9.0 /f >/dev/null 2>&1 || fail "cannot age the entry"
printf 'old\r\n' >"$inst/Kelvane.exe"
install_silently
expect_installed
[ ! -e "$prefix/drive_c/Program Files/Dialnest Kelvane" ] || fail "the second install made another copy under Program Files"
win "$inst/uninstall.exe" /S || fail "the uninstaller ended with code $?"
# The shipped route list goes with the programs, and the folder with it.
expect_removed

# A prefix is several hundred megabytes: kept only when the round failed.
"$root/scripts/winerun" --prefix "$prefix" --kill
trap - EXIT
rm -rf "$prefix" "$prefix.lock"
echo "PASS"
