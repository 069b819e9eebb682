# Kelvane's four tools opened from its window against Wine's real service
# manager: the start types exported through the save dialog, changed, and
# imported back through the open dialog; one profile of the quick
# configuration applied to throw-away services named like known ones; the
# startup items and the wizard opened and closed. Screenshots of the save
# and open dialogs, the quick configuration, the startup items and the wizard
# when there is a display.
source "$(dirname "$0")/kvlib.sh"

# Throw-away services of our own names, and ones named like known services
# that Wine does not have.
own="KelvaneToolA KelvaneToolB KelvaneToolC"
known="ClipSrv NetDDE TlntSvr"
config='C:\kelvane-tools.svc'
config_file=$prefix/drive_c/kelvane-tools.svc
cleanup() {
  stop_kelvane
  for n in $own $known; do probe delete-service "$n" >/dev/null 2>&1 || true; done
  rm -f "$config_file"
}
for n in $own $known; do probe delete-service "$n" >/dev/null 2>&1 || true; done
rm -f "$config_file"
trap cleanup EXIT
probe create-service KelvaneToolA 2 "Kelvane 工具 A" || fail "cannot create the throw-away services"
probe create-service KelvaneToolB 3 "Kelvane 工具 B" || fail "cannot create the throw-away services"
probe create-service KelvaneToolC 4 "Kelvane 工具 C" || fail "cannot create the throw-away services"
for n in $known; do probe create-service "$n" 3 "Kelvane $n" || fail "$n exists in this prefix"; done

start_kelvane
trap cleanup EXIT

# start_types: the start types of our own services, in order.
start_types() { for n in $own; do probe start-type-of "$n"; done | tr '\n' ' '; }
[ "$(start_types)" = "2 3 4 " ] || fail "the services start as [$(start_types)]"

# Export through the save dialog of IDC_EXPORT.
probe command IDC_EXPORT
probe wait-dialog-with FILE_NAME_FIELD 20 || fail "no save dialog"
shoot kelvane-export-dialog
probe type-file-name "$config" || fail "the save dialog went away"
probe wait-dialog 20 || fail "no message after the export"
probe dialog-text | grep -q "服务配置文件保存成功!" || fail "the export says [$(probe dialog-text)]"
probe close-dialog
[ -f "$config_file" ] || fail "no file was written"
LC_ALL=C grep -q $'^KelvaneToolA&\xd7\xd4\xb6\xaf\r$' "$config_file" || fail "KelvaneToolA is not saved as automatic"
LC_ALL=C grep -q $'^KelvaneToolC&\xd2\xd1\xbd\xfb\xd3\xc3\r$' "$config_file" || fail "KelvaneToolC is not saved as disabled"

# Changed from outside, then imported through the open dialog of ID_IMPORT_CONFIG.
probe start-type KelvaneToolA 4
probe start-type KelvaneToolB 2
probe start-type KelvaneToolC 3
[ "$(start_types)" = "4 2 3 " ] || fail "the changes did not take: [$(start_types)]"
probe command ID_IMPORT_CONFIG
probe wait-dialog-with FILE_NAME_FIELD 20 || fail "no open dialog"
shoot kelvane-import-dialog
probe type-file-name "$config" || fail "the open dialog went away"
for _ in $(seq 100); do
  [ "$(start_types)" = "2 3 4 " ] && break
  sleep 0.1
done
[ "$(start_types)" = "2 3 4 " ] || fail "the import left [$(start_types)]"
probe wait-row KelvaneToolA 3 自动 5000 >/dev/null || fail "the list does not show the imported start type"

# Profile 4 of the quick configuration (ID_QUICK_CONFIG), no backup.
probe command ID_QUICK_CONFIG
probe wait-dialog-with IDC_QUICKCONFIG_CANCEL 20 || fail "no quick configuration dialog"
probe check-in IDC_QUICKCONFIG_CANCEL IDC_PROFILE_FIRST+3
shoot kelvane-quickconfig
probe press-in IDC_QUICKCONFIG_CANCEL IDOK
probe wait-dialog 20 || fail "no backup question"
probe dialog-text | grep -q "注意:建议您在使用此配置前" || fail "the question reads [$(probe dialog-text)]"
probe press-dialog IDNO
# ClipSrv, NetDDE and TlntSvr are disabled under profile 4.
for n in $known; do
  for _ in $(seq 100); do
    [ "$(probe start-type-of "$n")" = 4 ] && break
    sleep 0.1
  done
  [ "$(probe start-type-of "$n")" = 4 ] || fail "$n is $(probe start-type-of "$n") after profile 4"
done
[ "$(start_types)" = "2 3 4 " ] || fail "the profile changed services it does not know: [$(start_types)]"

# The startup items (ID_STARTUP_ITEMS) and the wizard (IDC_WIZARD) open over the window and close.
probe command ID_STARTUP_ITEMS
probe wait-dialog-with IDC_STARTUP_EXIT 20 || fail "no startup-items dialog"
shoot kelvane-startup-items
probe press-in IDC_STARTUP_EXIT IDC_STARTUP_EXIT
probe command IDC_WIZARD
probe wait-dialog-with IDC_WIZARD_EXIT 20 || fail "no wizard"
probe text-in IDC_WIZARD_QUESTION | grep -q "您" || fail "the wizard shows no question: [$(probe text-in IDC_WIZARD_QUESTION)]"
shoot kelvane-wizard
probe press-in IDC_WIZARD_EXIT IDC_WIZARD_EXIT
for _ in $(seq 50); do
  probe dialog-text >/dev/null || break
  sleep 0.1
done
probe dialog-text >/dev/null && fail "a dialog is still open: [$(probe dialog-text)]"

probe command IDC_CLOSE
expect_exit
echo "PASS"
