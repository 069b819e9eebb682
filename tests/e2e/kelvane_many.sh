# Kelvane with 200 services more than Wine's own: the window answers while
# it fills its list and while it refreshes it, the list holds them all, and
# a service re-typed from outside shows its new start type within 2 s.
source "$(dirname "$0")/kvlib.sh"

prefix_name=KvMany
count=200
cleanup() { stop_kelvane; probe delete-services "$prefix_name" "$count" >/dev/null 2>&1 || true; }
trap cleanup EXIT
probe delete-services "$prefix_name" "$count" >/dev/null 2>&1 || true
probe create-services "$prefix_name" "$count" 3 || fail "cannot create the throw-away services"

"$root/scripts/winerun" --prefix "$prefix" --timeout 180 "$kelvane" >/dev/null 2>&1 &
app_pid=$!
probe wait-shown 60 || fail "the Kelvane window did not open"
# The first seconds: the list is read while the window is already shown.
result=$(probe answers-for 4 1000) || fail "the window did not answer while it filled its list: $result"
echo "while filling: $result"
probe wait-window 60 || fail "the list of all services was not filled"
result=$(probe check-list) || fail "$result"
echo "$result"
result=$(probe answers-for 4 1000) || fail "the window did not answer while it refreshed its list: $result"
echo "while refreshing: $result"

svc=${prefix_name}117
row=$(probe row "$svc")
[ "$(cut -f5 <<<"$row")" = 手动 ] || fail "row of $svc: [$row]"
# Re-typed from outside, and timed from the change.
ms=$(probe retype-and-wait "$svc" 4 已禁用 2000) || fail "the row of $svc did not read 已禁用 within 2 s: $ms"
echo "the row read 已禁用 ${ms} ms after the change"
ms=$(probe retype-and-wait "$svc" 2 自动 2000) || fail "the row of $svc did not read 自动 within 2 s: $ms"
echo "the row read 自动 ${ms} ms after the change"
echo "PASS"
