# Connect to a name the machine resolves itself: the resolving texts come
# first, the entry gets the address, and closing while connected hangs up and
# deletes the entry without asking anything.
source "$(dirname "$0")/lib.sh"

reset_settings
sim_reset
start_dialnest
wait_window

watch_start 连接完成
connect_demo localhost
watch_end
expected="正在进行 [localhost] 域名转换
域名解析完成
$dial_states"
[ "$seen" = "$expected" ] || fail "status texts: $(echo "$seen" | tr '\n' '|')"
[ "$(entry_phone)" = 127.0.0.1 ] || fail "entry phone number [$(entry_phone)]"
probe wait-visible 0 20 || fail "the connected window did not hide"

probe command exit
expect_exit
if probe message 1 >/dev/null 2>&1; then fail "closing asked something"; fi
[ "$(entry_phone)" = missing ] || fail "the entry is still in the phone book"
expect_journal "dial 1;hangup 1;gone 1;delete Dialnest;"
echo "PASS"
