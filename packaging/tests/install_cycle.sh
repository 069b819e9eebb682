# The installer's round under Wine, in a fresh prefix of this test's own:
#   bash install_cycle.sh SOURCE-DIR WORK-DIR STAGE-DIR SETUP-EXE INSTPROBE-EXE ARCH VERSION
# silent install (files, all-users Start-menu shortcuts, uninstall entry),
# both programs started through their shortcuts from the installed folder,
# a second install over the first, silent uninstall that keeps Dialnest's
# settings, and an uninstall asked to remove them.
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

inst_win='C:\Program Files\Dialnest Kelvane'
inst="$prefix/drive_c/Program Files/Dialnest Kelvane"
menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Dialnest 与 Kelvane"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\DialnestKelvane'
settings_key='HKLM\SOFTWARE\Mirvok\Dialnest'
files=(Dialnest.exe Kelvane.exe README.txt LICENSE.txt RouteTable.tab)
links=("Dialnest VPN 拨号客户端.lnk" "Kelvane 系统服务优化工具.lnk" "卸载 Dialnest 与 Kelvane.lnk")
link_targets=(Dialnest.exe Kelvane.exe uninstall.exe)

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
  win "$setup" /S || fail "the installer ended with code $?"
}

expect_installed() {
  local f i size=0
  for f in "${files[@]}"; do
    [ -f "$inst/$f" ] || fail "$f is not installed"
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

# expect_starts LINK PROGRAM: the shortcut starts the installed program and
# its window shows; the program is then ended.
expect_starts() {
  local out
  win start /unix "$menu/$1" >/dev/null 2>&1 || fail "the shortcut $1 did not start"
  out=$(win "$instprobe" window "$inst_win\\$2" 60 --end | iconv -f GBK -t UTF-8 | tr -d '\r') ||
    fail "no window of the installed $2"
  echo "$out" | sed "s/^/  $2: /"
}

# expect_gone: the uninstaller, which goes on from a copy of itself in the
# temporary folder, has removed the files, the shortcuts and the entry.
expect_gone() {
  for _ in $(seq 300); do
    [ ! -e "$inst" ] && ! has_key "$uninstall_key" && [ ! -e "$menu" ] && return 0
    sleep 0.2
  done
  [ ! -e "$inst" ] || fail "left behind in the program folder: $(ls "$inst" | tr '\n' ' ')"
  [ ! -e "$menu" ] || fail "left behind in the Start menu: $(ls "$menu" | tr '\n' ' ')"
  fail "the uninstall entry is still there"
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

echo "== a second install over the first keeps the user's route list"
printf '10.1.0.0,255.255.0.0\r\n' >>"$inst/RouteTable.tab"
edited=$(cat "$inst/RouteTable.tab")
install_silently
expect_installed
[ "$(cat "$inst/RouteTable.tab")" = "$edited" ] || fail "the second install replaced the user's route list"

echo "== silent uninstall keeps the settings"
win "$inst/uninstall.exe" /S || fail "the uninstaller ended with code $?"
expect_gone
[ "$(reg_data "$settings_key" UserName)" = 张三 ] || fail "the uninstaller removed Dialnest's settings"

echo "== uninstall with /REMOVESETTINGS removes them"
install_silently
expect_installed
win "$inst/uninstall.exe" /S /REMOVESETTINGS || fail "the uninstaller ended with code $?"
expect_gone
! has_key "$settings_key" || fail "Dialnest's settings are still there after /REMOVESETTINGS"
! has_key 'HKLM\SOFTWARE\Mirvok' || fail "the empty Mirvok key is still there"

# A prefix is several hundred megabytes: kept only when the round failed.
"$root/scripts/winerun" --prefix "$prefix" --kill
trap - EXIT
rm -rf "$prefix" "$prefix.lock"
echo "PASS"
