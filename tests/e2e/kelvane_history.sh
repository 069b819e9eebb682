# The change history of Kelvane's window against Wine's real service
# manager: two throw-away services re-typed by a start-type button appear as
# the newest set of 更改记录 (opened from 系统工具), with their types before
# and after; its undo, asked and answered Yes, gives both their types back
# and is listed itself. The journal's folder lets nobody in but SYSTEM, the
# Administrators group and the administrator running the program.
# Screenshots of the history before and after the undo when there is a
# display.
source "$(dirname "$0")/kvlib.sh"

names="KelvaneHistA KelvaneHistB"
cleanup() {
  stop_kelvane
  for n in $names; do probe delete-service "$n" >/dev/null 2>&1 || true; done
}
for n in $names; do probe delete-service "$n" >/dev/null 2>&1 || true; done
trap cleanup EXIT
probe create-service KelvaneHistA 2 "Kelvane 记录 A" || fail "cannot create the throw-away services"
probe create-service KelvaneHistB 3 "Kelvane 记录 B" || fail "cannot create the throw-away services"

start_kelvane
trap cleanup EXIT
index() { probe row "$1" | cut -f1; }
types() { for n in $names; do probe start-type-of "$n"; done | tr '\n' ' '; }
# wait_types WANTED: the manager has the services at these types within 10 s.
wait_types() {
  for _ in $(seq 100); do
    [ "$(types)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the services are [$(types)], expected [$1]"
}
[ "$(types)" = "2 3 " ] || fail "the services start as [$(types)]"

# Both ticked and disabled by IDC_TYPE_DISABLED, in the progress dialog.
probe click-row "$(index KelvaneHistA)"
for n in $names; do probe tick-row "$(index $n)" 1; done
probe command IDC_TYPE_DISABLED
wait_types "4 4 "

# 更改记录... (ID_CHANGE_HISTORY) lists the change as its newest set, selected.
probe command ID_CHANGE_HISTORY
probe wait-dialog-with IDC_HISTORY_SETS 20 || fail "no history dialog"
sets=$(probe rows-in IDC_HISTORY_SETS IDC_HISTORY_SETS 4)
newest=$(head -n1 <<<"$sets")
number=$(cut -f1 <<<"$newest")
[ "$(cut -f3- <<<"$newest")" = "$(printf '启动类型按钮: 已禁用\t2')" ] || fail "the newest set reads [$newest]"
services=$(probe rows-in IDC_HISTORY_SETS IDC_HISTORY_SERVICES 3)
[ "$services" = "$(printf 'KelvaneHistA\t自动 → 已禁用\t已更改\nKelvaneHistB\t手动 → 已禁用\t已更改')" ] ||
  fail "the set's services read [$services]"
shoot kelvane-history

# 撤销此次更改: the question, Yes, the report; both services come back.
probe press-in IDC_HISTORY_SETS IDC_HISTORY_UNDO
probe wait-dialog-with IDYES 20 || fail "no question before the undo"
probe dialog-text | grep -q "确实要撤销更改 $number" || fail "the question reads [$(probe dialog-text)]"
probe press-in IDYES IDYES
wait_types "2 3 "
for _ in $(seq 100); do
  probe dialog-text | grep -q "已撤销更改 $number" && break
  sleep 0.1
done
probe dialog-text | grep -q "已撤销更改 $number: 2 个服务" || fail "the report reads [$(probe dialog-text)]"
probe close-dialog
for _ in $(seq 100); do
  newest=$(probe rows-in IDC_HISTORY_SETS IDC_HISTORY_SETS 4 | head -n1)
  [ "$(cut -f3 <<<"$newest")" = "更改记录 撤销更改 $number" ] && break
  sleep 0.1
done
[ "$(cut -f3 <<<"$newest")" = "更改记录 撤销更改 $number" ] || fail "the undo is not listed: [$newest]"
services=$(probe rows-in IDC_HISTORY_SETS IDC_HISTORY_SERVICES 3)
[ "$services" = "$(printf 'KelvaneHistA\t已禁用 → 自动\t已更改\nKelvaneHistB\t已禁用 → 手动\t已更改')" ] ||
  fail "the undo's services read [$services]"
shoot kelvane-history-undone
probe press-in IDC_HISTORY_SETS IDC_HISTORY_CLOSE

# The journal's folder: read back by a program of its own.
rights=$(probe rights 'C:\ProgramData\Kelvane') || fail "others may open the journal: $(tr '\n' '|' <<<"$rights")"
user=$(sed -n 's/^user //p' <<<"$rights")
while read -r kind sid _; do
  case "$kind" in
    owner|allow)
      [ "$sid" = S-1-5-18 ] || [ "$sid" = S-1-5-32-544 ] || [ "$sid" = "$user" ] ||
        fail "the journal's folder lets $sid in: $(tr '\n' '|' <<<"$rights")" ;;
  esac
done <<<"$rights"
echo "journal folder: $(tr '\n' '|' <<<"$rights")"
mode=$(stat -c %a "$prefix/drive_c/ProgramData/Kelvane")
[ "${mode: -1}" = 0 ] || fail "the journal's folder is open to every user of the host: mode $mode"

probe command IDC_CLOSE
expect_exit
echo "PASS"
