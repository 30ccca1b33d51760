#!/usr/bin/env bash
# One copy of the game per user folder, offscreen on a throw-away copy of the
# sample data:
#   second_copy_test.sh <lanternworks> <gamecheck> <data folder>
# 1. The real game runs; a second start on the same folder says so and ends
#    (status 3) before the engine starts, and the first copy's logfile.txt is
#    not truncated.
# 2. The first copy is killed (a crash): its lock file stays behind, and the
#    next start runs the game to its end all the same.
# 3. Whatever sits at instance.lock (a FIFO, a folder, a link to a file
#    elsewhere), a start reaches the menu, a second start ends with status 3,
#    and the file the link led to is untouched.
set -euo pipefail
[ -n "${KS50_TRACE:-}" ] && set -x
GAME="$1"
HOST="$2"
DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/../host/host_common.sh"
. "$HERE/game_common.sh"
game_setup "$DATA"
# An alert must not wait for a click on a desktop the check happens to run on.
unset DISPLAY WAYLAND_DISPLAY

"$GAME" >"$HOST_TMP/first.out" 2>"$HOST_TMP/first.err" &
FIRST=$!

user="$HOME/.local/share/Application Support/org.lanternworks.game/user"
first_log="$user/logfile.txt"
ERR="$HOST_TMP/first.err"
game_started "$FIRST" "$first_log" first
cp "$first_log" "$HOST_TMP/first_log_before"

guarded_run second "$GAME"
expect_exit 3 second
grep -q "is already running on the user folder $user\. This copy ends" "$ERR" ||
  fail "second: no message naming the running copy's folder"
! grep -q 'version' "$ERR" || fail "second: the engine started"
kill -0 "$FIRST" 2>/dev/null || fail "second: the first copy ended"
size="$(stat -c %s "$HOST_TMP/first_log_before")"
cmp -s -n "$size" "$HOST_TMP/first_log_before" "$first_log" || fail "second: the first copy's log was rewritten"
! grep -q 'already running' "$first_log" || fail "second: the second copy wrote into the first one's log"

kill -9 "$FIRST"
wait "$FIRST" 2>/dev/null || true
[ -e "$user/instance.lock" ] || fail "crash: the killed copy's lock file is gone; the next start would not meet one"
# Ended by frames: the really-exit window's Yes after a close request.
run_game after_crash --updates=3600 --inject-close=10 --click=30:412:464
expect_exit 0 after_crash
expect_last_line shutdown after_crash

outside="$HOST_TMP/outside.txt"
echo elsewhere >"$outside"
for odd in fifo folder link; do
  rm -rf "$user/instance.lock"
  case "$odd" in
    fifo) mkfifo "$user/instance.lock" ;;
    folder) mkdir "$user/instance.lock" ;;
    link) ln -s "$outside" "$user/instance.lock" ;;
  esac
  # Ended by the kill below; the budget only keeps a lost copy from running on.
  "$HOST" --updates=36000 >"$HOST_TMP/$odd.out" 2>"$HOST_TMP/$odd.err" &
  FIRST=$!
  LOG="$HOST_TMP/$odd.out"
  ERR="$HOST_TMP/$odd.err"
  poll "$odd: the menu" look_while_running "$FIRST" "$odd: the game ended before the menu" grep -q '^menu VER' "$LOG"
  guarded_run "${odd}_second" "$GAME"
  expect_exit 3 "$odd: second"
  kill -9 "$FIRST"
  wait "$FIRST" 2>/dev/null || true
done
[ "$(cat "$outside")" = elsewhere ] || fail "link: the file the lock's link led to changed"
echo "ok: one copy per user folder"
