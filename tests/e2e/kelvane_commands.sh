# Kelvane acting on throw-away services of our own in Wine's real service
# manager: start, pause, continue and stop one from the window and watch its
# row follow; re-type three ticked services through the progress dialog; the
# driver warning of the category tree; delete one after its question and see
# it gone from the manager and the list. Screenshots of pop-up 1 at a right
# click, the driver warning and the delete question when there is a display.
source "$(dirname "$0")/kvlib.sh"

names="KelvaneCmdA KelvaneCmdB KelvaneCmdC"
cleanup() {
  stop_kelvane
  for n in $names; do probe delete-service "$n" >/dev/null 2>&1 || true; done
}
for n in $names; do probe delete-service "$n" >/dev/null 2>&1 || true; done
trap cleanup EXIT
probe create-service KelvaneCmdA 3 "Kelvane 命令 A" || fail "cannot create the throw-away services"
probe create-service KelvaneCmdB 3 "Kelvane 命令 B" || fail "cannot create the throw-away services"
probe create-service KelvaneCmdC 3 "Kelvane 命令 C" || fail "cannot create the throw-away services"

start_kelvane
trap cleanup EXIT
index() { probe row "$1" | cut -f1; }

# Start, pause, continue and stop from the buttons; the refresh shows what
# the manager reports.
probe click-row "$(index KelvaneCmdA)"
expect_text IDC_DETAIL_TEXT "KelvaneCmdA"
probe command IDC_START
probe wait-row KelvaneCmdA 2 已启动 5000 >/dev/null || fail "KelvaneCmdA did not start"
probe command IDC_PAUSE
probe wait-row KelvaneCmdA 2 已暂停 5000 >/dev/null || fail "KelvaneCmdA did not pause"
probe command IDC_START
probe wait-row KelvaneCmdA 2 已启动 5000 >/dev/null || fail "KelvaneCmdA did not continue"
probe command IDC_STOP
probe wait-row KelvaneCmdA 2 "" 5000 >/dev/null || fail "KelvaneCmdA did not stop"

# Three ticked rows re-typed by the start-type button, in the progress dialog.
for n in $names; do probe tick-row "$(index $n)" 1; done
probe command IDC_TYPE_DISABLED
for n in $names; do
  probe wait-row "$n" 3 已禁用 5000 >/dev/null || fail "$n was not re-typed"
  [ "$(probe start-type-of "$n")" = 4 ] || fail "the manager has $n as $(probe start-type-of "$n")"
  [ "$(probe ticked "$(index $n)")" = 0 ] || fail "$n is still ticked"
done

# Pop-up 1 at a right click. The row is selected before the pop-up opens, so
# the pop-up itself is waited for, and Escape goes to it alone: pressed on the
# window before the pop-up is open, Escape would close Kelvane.
probe right-click-row "$(index KelvaneCmdB)"
expect_text IDC_DETAIL_TEXT "KelvaneCmdB"
probe wait-popup 20 || fail "no pop-up menu at the right click"
shoot kelvane-popup
probe close-popup 20 || fail "the pop-up menu did not close"

# A click on the drivers' label warns first, then lists the drivers.
probe click-tree-label "Windows驱动服务"
wait_dialog_text "警告:如果您不是资深人士"
shoot kelvane-driver-warning
probe press-dialog IDOK
expect_text IDC_PANEL_TEXT "全部驱动服务"
probe click-tree-label "Windows系统服务"
expect_text IDC_PANEL_TEXT "全部系统服务"

# Delete after the question.
probe click-row "$(index KelvaneCmdC)"
expect_text IDC_DETAIL_TEXT "KelvaneCmdC"
probe command ID_DELETE_SERVICE
wait_dialog_text "警告:删除此服务"
shoot kelvane-delete-question
probe press-dialog IDYES
wait_dialog_text "删除成功!"
probe press-dialog IDOK
[ "$(probe start-type-of KelvaneCmdC)" = missing ] || fail "KelvaneCmdC is still in the manager"
[ "$(probe row KelvaneCmdC)" = missing ] || fail "KelvaneCmdC is still listed"

probe command IDC_CLOSE
expect_exit
echo "PASS"
