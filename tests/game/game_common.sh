# Shared by the game's check scripts. Source tests/host/host_common.sh first.

# run_game NAME ARGS...: runs the check program to the end; sets LOG, ERR and STATUS.
run_game() {
  local name="$1"
  shift
  LOG="$HOST_TMP/$name.out"
  ERR="$HOST_TMP/$name.err"
  set +e
  timeout "${KS50_RUN_LIMIT:-90}" "$HOST" "$@" >"$LOG" 2>"$ERR"
  STATUS=$?
  set -e
  if [ "$STATUS" -eq 124 ]; then fail "$name: the game did not end within ${KS50_RUN_LIMIT:-90} s"; fi
}
