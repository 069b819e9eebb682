# Kelvane.exe run from a shell under Wine, against the real service control
# manager, with throw-away services; the change journal of the prefix is
# read back and one of its files opened to others:
#   bash kelvane_cli.sh SOURCE-DIR BUILD-DIR KELVANE-EXE HELPER-EXE THROWAWAY-EXE
# Every run must end by itself: a window or a message box would wait for a
# person and the run would be killed by its time limit.
set -euo pipefail

root=$1
build=$2
kelvane=$3
helper=$4
throwaway=$5
prefix=$build/wineprefix
work=$prefix/drive_c/kvcli
wwork='C:\kvcli'

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
win() { "$root/scripts/winerun" --prefix "$prefix" --timeout 60 "$@"; }
# kv ARGS...: Kelvane's exit code; its console output in $work/out.txt (UTF-8).
kv() {
  local rc=0
  win "$work/Kelvane.exe" "$@" >"$work/out.gbk" 2>/dev/null </dev/null || rc=$?
  iconv -f GBK -t UTF-8 "$work/out.gbk" | tr -d '\r' >"$work/out.txt"
  return $rc
}
expect_code() {
  local want=$1 rc=0
  shift
  kv "$@" || rc=$?
  [ "$rc" = "$want" ] || { cat "$work/out.txt" >&2; fail "Kelvane $* ended with $rc, expected $want"; }
}
type_of() { win "$helper" type "$1" | tr -d '\r'; }
expect_type() {
  local got
  got=$(type_of "$1")
  [ "$got" = "$2" ] || fail "$1 has start type [$got], expected [$2]"
}
utf8() { iconv -f GBK -t UTF-8 "$1" | tr -d '\r'; }

rm -rf "$work"
mkdir -p "$work"
cp "$kelvane" "$work/Kelvane.exe"
cp "$throwaway" "$work/kv_throwaway_service.exe"

# Throw-away services, two of them named like knowledge-base services the
# prefix does not have (profile 5 disables Alerter and sets Themes to
# automatic).
a=KvCliAuto$$ m=KvCliManual$$ d=KvCliOff$$
services=("$a" "$m" "$d" Alerter Themes)
cleanup() {
  # The profile changed the prefix's own services too: put them back.
  if [ -f "$work/backup.svc" ]; then kv /import "$wwork\\backup.svc" || true; fi
  for s in "${services[@]}"; do win "$helper" delete "$s" >/dev/null 2>&1 || true; done
}
trap cleanup EXIT
for s in Alerter Themes; do
  if type_of "$s" >/dev/null 2>&1; then fail "the prefix has a service $s of its own"; fi
done
win "$helper" create "$a" 2 "$wwork\\kv_throwaway_service.exe" || fail "cannot create $a"
win "$helper" create "$m" 3 "$wwork\\kv_throwaway_service.exe" || fail "cannot create $m"
win "$helper" create "$d" 4 "$wwork\\kv_throwaway_service.exe" || fail "cannot create $d"
win "$helper" create Alerter 2 "$wwork\\kv_throwaway_service.exe" || fail "cannot create Alerter"
win "$helper" create Themes 4 "$wwork\\kv_throwaway_service.exe" || fail "cannot create Themes"

# Usage and bad arguments.
expect_code 0 /?
grep -q '^用法: Kelvane.exe' "$work/out.txt" || fail "no usage text"
expect_code 2 /profile 9
grep -q '^用法: Kelvane.exe' "$work/out.txt" || fail "bad arguments give no usage text"
expect_code 2 /import "$wwork\\absent.svc"
grep -q '文件错误！请选择正确的配置文件！' "$work/out.txt" || fail "no file error"

# Export, re-type, import restores.
expect_code 0 /export "$wwork\\base.svc"
grep -q '服务配置文件保存成功!' "$work/out.txt" || fail "export said nothing"
utf8 "$work/base.svc" | grep -qx "$a&自动" || fail "export lacks $a"
utf8 "$work/base.svc" | grep -qx "$m&手动" || fail "export lacks $m"
utf8 "$work/base.svc" | grep -qx "$d&已禁用" || fail "export lacks $d"
# The lines of our services, as the export wrote them (the prefix's own
# driver hosts are marked for deletion and refuse every change).
LC_ALL=C grep "^KvCli.*$$" "$work/base.svc" >"$work/mine.svc"
[ "$(wc -l <"$work/mine.svc")" = 3 ] || fail "three lines expected in the export"
win "$helper" set "$a" 4
win "$helper" set "$m" 2
win "$helper" set "$d" 3

expect_code 0 /import "$wwork\\mine.svc" /dry-run /report "$wwork\\dry.txt"
expect_type "$a" 4
utf8 "$work/dry.txt" | grep -qx "$a	已禁用	自动" || fail "dry run report lacks $a"

expect_code 0 /import "$wwork\\mine.svc" /report "$wwork\\report.txt"
expect_type "$a" 2
expect_type "$m" 3
expect_type "$d" 4
utf8 "$work/report.txt" | grep -qx "$m	自动	手动" || fail "report lacks $m"

# Imported again: every service is already at its start type, so none is
# set again, and a dry run counts no change.
expect_code 0 /import "$wwork\\mine.svc" /dry-run
grep -q '^试运行: 0 个服务将被设置, 未改变 3 个, ' "$work/out.txt" || fail "dry run counted unchanged services"
expect_code 0 /import "$wwork\\mine.svc" /report "$wwork\\again.txt"
grep -q '^已设置 0 个服务, 未改变 3 个, 跳过 0 个' "$work/out.txt" || fail "unchanged services not counted"
utf8 "$work/again.txt" | grep -qx "$m	手动	未改变" || fail "report lacks $m unchanged"
# The whole export imported back changes nothing and fails nowhere (the
# prefix's own driver hosts, marked for deletion, refuse any change).
expect_code 0 /import "$wwork\\base.svc"
grep -q ', 失败 0 个。$' "$work/out.txt" || fail "the round trip failed somewhere"

# /report naming the input or the backup, however written, is refused
# before anything is opened; no file is changed.
cp "$work/base.svc" "$work/base.copy"
expect_code 2 /import "$wwork\\base.svc" /report "$wwork\\BASE.SVC"
grep -q '指定了同一个文件' "$work/out.txt" || fail "a report naming the input was not refused"
cmp -s "$work/base.svc" "$work/base.copy" || fail "the input was changed"
printf 'an earlier report\r\n' >"$work/old.txt"
cp "$work/old.txt" "$work/old.copy"
mkdir -p "$work/sub"
expect_code 2 /profile 5 /backup "$wwork\\old.txt" /report "$wwork\\sub\\..\\old.txt"
cmp -s "$work/old.txt" "$work/old.copy" || fail "the backup was changed"
expect_type Alerter 2
# An input that cannot be read, or names no start type, ends before the
# report is opened.
expect_code 2 /import "$wwork\\absent.svc" /report "$wwork\\old.txt"
cmp -s "$work/old.txt" "$work/old.copy" || fail "the report was opened before the input was read"
: >"$work/empty.svc"
printf '\xff\xfeA\0&\0\xea\x81\xa8\x52\r\0\n\0' >"$work/utf16.svc"
printf 'Alerter&\xd2\xd1\xbd\xfb\xd3\xc3\rThemes&\xd7\xd4\xb6\xaf\r' >"$work/cr.svc"
for f in empty utf16 cr; do
  expect_code 2 /import "$wwork\\$f.svc" /report "$wwork\\old.txt"
  grep -q '^文件中没有指定启动类型的行, 没有更改任何服务: ' "$work/out.txt" || fail "$f.svc: no such message"
  cmp -s "$work/old.txt" "$work/old.copy" || fail "$f.svc: the report was opened"
done
# A file of services this machine does not have: nothing applied, and the
# summary says why.
printf 'KvCliGone%s&\xd7\xd4\xb6\xaf\r\nKvCliGone%s&x\r\n' $$ $$ >"$work/gone.svc"
expect_code 0 /import "$wwork\\gone.svc" /report "$wwork\\old.txt"
grep -q '^已设置 0 个服务, 未改变 0 个, 跳过 2 个 (未安装 1 个, 启动类型无法识别 1 行, 无法读取 0 行), 失败 0 个。$' \
  "$work/out.txt" || fail "the summary does not count the skipped lines"
# The report took the earlier one's place, and no file was left beside it.
utf8 "$work/old.txt" | grep -qx "KvCliGone$$		跳过 第 2 行: 启动类型无法识别" || fail "the report was not put in place"
if ls "$work" | grep -qi '^kvs.*\.tmp$'; then fail "a temporary file was left"; fi

# Other machines. Wine's service manager takes every machine name as this
# machine, so "localhost" and this machine's own name are two machines that
# both reach the prefix's manager (and no call leaves this machine).
host=$(win cmd /c 'echo %COMPUTERNAME%' </dev/null | tr -d '\r')
[ -n "$host" ] || fail "no computer name"
expect_code 0 /export "$wwork\\one.svc" /computer "\\\\$host"
utf8 "$work/one.svc" | grep -qx "$a&自动" || fail "/computer export lacks $a"
printf '# the lab\r\nlocalhost\r\n\r\n\\\\%s  # by the window\r\nLOCALHOST\r\n' "$host" >"$work/lab.txt"
mkdir -p "$work/exports" "$work/reports"
expect_code 0 /export "$wwork\\exports" /computers "$wwork\\lab.txt"
for machine in localhost "$host"; do
  utf8 "$work/exports/$machine.svc" | grep -qx "$d&已禁用" || fail "no export of $machine"
done
# Re-type the throw-away services on both, then put them back on both.
iconv -f UTF-8 -t GBK <<<"$a&已禁用
$m&自动
$d&手动" | sed 's/$/\r/' >"$work/flip.svc"
expect_code 0 /import "$wwork\\flip.svc" /computers "$wwork\\lab.txt" /parallel 2
expect_type "$a" 4
expect_type "$m" 2
expect_type "$d" 3
# One at a time, so that the second finds them put back by the first.
expect_code 0 /import "$wwork\\mine.svc" /computers "$wwork\\lab.txt" /parallel 1 /report "$wwork\\reports" /timeout 30
expect_type "$a" 2
expect_type "$m" 3
expect_type "$d" 4
grep -qx '==== localhost ====' "$work/out.txt" || fail "no block for localhost"
grep -qx "==== $host ====" "$work/out.txt" || fail "no block for $host"
[ "$(grep -c '^==== ' "$work/out.txt")" = 2 ] || fail "a machine listed twice got two blocks"
grep -q '^计算机 *结果 *设置 *未变 *跳过 *失败 *秒$' "$work/out.txt" || { cat "$work/out.txt" >&2; fail "no summary heading"; }
grep -Eq '^localhost +成功 +3 +0 +0 +0 +[0-9]+\.[0-9]$' "$work/out.txt" || fail "no summary row for localhost"
grep -Eq "^$host +成功 +0 +3 +0 +0 +[0-9]+\.[0-9]$" "$work/out.txt" || fail "no summary row for $host"
utf8 "$work/reports/localhost.txt" | grep -qx "$a	已禁用	自动" || fail "no report for localhost"
utf8 "$work/reports/$host.txt" | grep -qx "$a	自动	未改变" || fail "no report for $host"
# Each machine's set names it in this machine's journal. The newest of
# localhost is the import just made there (the other machine changed
# nothing); it is not the other machine's to undo, and taken back on
# localhost the throw-away services are as the flip left them.
expect_code 0 /history /computer LOCALHOST
newest=$(head -n1 "$work/out.txt")
[ "$(cut -f3 <<<"$newest")" = localhost ] && [ "$(cut -f4 <<<"$newest")" = "命令行 /import $wwork\\mine.svc" ] ||
  fail "the newest set of localhost reads [$newest]"
expect_code 2 /undo "$(cut -f1 <<<"$newest")" /computer "$host"
grep -q "是计算机 localhost 的更改, 不是 $host 的" "$work/out.txt" || fail "the undo on $host said [$(cat "$work/out.txt")]"
expect_type "$a" 2
expect_code 0 /undo /computer localhost
expect_type "$a" 4
expect_type "$m" 2
expect_type "$d" 3
expect_code 0 /history
[ "$(head -n1 "$work/out.txt" | cut -f3)" = localhost ] || fail "the undo's set does not name localhost"
expect_code 0 /import "$wwork\\mine.svc"
expect_type "$a" 2

# Profile 5 with a backup: the export is written first, then the profile
# applied.
expect_code 0 /profile 5 /backup "$wwork\\backup.svc"
utf8 "$work/backup.svc" | grep -qx "Alerter&自动" || fail "backup lacks Alerter as it was"
utf8 "$work/backup.svc" | grep -qx "Themes&已禁用" || fail "backup lacks Themes as it was"
expect_type Alerter 4
expect_type Themes 2
grep -q '^已设置 ' "$work/out.txt" || fail "profile said nothing"

# The profile is the newest change set; /undo puts every start type back:
# an export after it is the backup taken before the profile.
expect_code 0 /history
newest=$(head -n1 "$work/out.txt")
number=$(cut -f1 <<<"$newest")
[ "$(cut -f3 <<<"$newest")" = 本机 ] && [ "$(cut -f4 <<<"$newest")" = "命令行 /profile 5" ] || fail "the newest change set reads [$newest]"
grep -q "已更改 [1-9]" <<<"$newest" || fail "the profile's set records no change: [$newest]"
expect_code 0 /undo /dry-run
grep -q "^试运行: .* 个服务将被恢复" "$work/out.txt" || fail "the dry run said [$(cat "$work/out.txt")]"
expect_type Alerter 4
expect_code 0 /undo
grep -q "^已撤销更改 $number: " "$work/out.txt" || fail "the undo said [$(cat "$work/out.txt")]"
expect_type Alerter 2
expect_type Themes 4
expect_code 0 /export "$wwork\\after-undo.svc"
diff <(utf8 "$work/backup.svc" | sort) <(utf8 "$work/after-undo.svc" | sort) >&2 ||
  fail "the start types after the undo differ from those before the profile"
expect_code 0 /history
[ "$(head -n1 "$work/out.txt" | cut -f4)" = "命令行 撤销更改 $number" ] || fail "the undo is not listed: [$(head -n1 "$work/out.txt")]"

# A set whose file others may write is refused and never applied.
journal=$prefix/drive_c/ProgramData/Kelvane
set_file=$journal/$(printf '%06d' "$number").svc
[ -f "$set_file" ] || fail "no file $set_file"
chmod o+w "$set_file"
expect_code 0 /history
grep -q "^$number	更改记录 $number 的权限不正确(S-1-1-0 可以访问), 已拒绝。" "$work/out.txt" ||
  fail "the opened set is not refused: [$(cat "$work/out.txt")]"
expect_code 2 /undo "$number"
grep -q "已拒绝" "$work/out.txt" || fail "the undo of the opened set said [$(cat "$work/out.txt")]"
expect_type Alerter 2
chmod o-w "$set_file"

# A script of cmd waits for the program with start /wait and reads its code.
rc=0
win cmd /c "start /wait $wwork\\Kelvane.exe /profile 0" >/dev/null 2>&1 </dev/null || rc=$?
[ "$rc" = 2 ] || fail "cmd read $rc for bad arguments"

echo "kelvane command line: all checks passed"
