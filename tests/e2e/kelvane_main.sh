# Kelvane as a user starts it: its list holds exactly the services Wine's
# manager enumerates, in byte order of display name, with the count line; a
# throw-away service re-typed from outside changes its row at the next
# refresh; a clicked row shows its detail; the About dialog opens and closes;
# the close button fades the window out and ends the program.
source "$(dirname "$0")/kvlib.sh"

svc=KelvaneE2E
probe delete-service "$svc" >/dev/null 2>&1 || true
trap 'stop_kelvane; probe delete-service "$svc" >/dev/null 2>&1 || true' EXIT
probe create-service "$svc" 3 "Kelvane 端到端测试服务" || fail "cannot create the throw-away service"

start_kelvane
trap 'stop_kelvane; probe delete-service "$svc" >/dev/null 2>&1 || true' EXIT
result=$(probe check-list) || fail "$result"
echo "$result"
row=$(probe row "$svc")
[ "$(cut -f5 <<<"$row")" = 手动 ] || fail "row of $svc: [$row]"

# Re-typed from outside: the 500 ms refresh rewrites the row.
probe start-type "$svc" 4 || fail "cannot re-type $svc"
ms=$(probe wait-row "$svc" 3 已禁用 3000) || fail "$ms"
echo "the row read 已禁用 ${ms} ms after the change"
probe start-type "$svc" 2
ms=$(probe wait-row "$svc" 3 自动 3000) || fail "$ms"
echo "the row read 自动 ${ms} ms after the change"

# A click on the row shows its detail.
index=$(probe row "$svc" | cut -f1)
probe click-row "$index" || fail "cannot click row $index"
expect_text IDC_DETAIL_TEXT "kv_throwaway_service.exe"
expect_text IDC_DETAIL_TEXT "★安全等级:未知"
expect_text IDC_PANEL_TEXT "★服务描述:"
shoot kelvane-main Kelvane

probe command IDC_ABOUT
probe wait-dialog 20 || fail "the About dialog did not open"
shoot kelvane-about
probe close-dialog || fail "cannot close the About dialog"

probe command IDC_CLOSE
expect_exit
echo "PASS"
