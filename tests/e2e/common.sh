# Shared by every end-to-end script: failing, and ending the program under
# test (its process is $app_pid, its name $app_name).

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# stop_app CLOSE...: runs CLOSE, the program's own way out, waits up to 20 s
# for the program to end, and kills it when it does not.
stop_app() {
  [ -n "$app_pid" ] || return 0
  if kill -0 "$app_pid" 2>/dev/null; then
    "$@" >/dev/null 2>&1 || true
    for _ in $(seq 100); do
      kill -0 "$app_pid" 2>/dev/null || break
      sleep 0.2
    done
    kill "$app_pid" 2>/dev/null || true
  fi
  wait "$app_pid" 2>/dev/null || true
  app_pid=
}

# expect_exit: the program ended by itself within 20 s.
expect_exit() {
  for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || { wait "$app_pid" 2>/dev/null || true; app_pid=; return 0; }
    sleep 0.2
  done
  fail "$app_name did not end"
}
