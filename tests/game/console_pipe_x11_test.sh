#!/usr/bin/env bash
# The real game with its standard output and error on a pipe that stays open and is never read (a
# launcher that reads its child's output only at the end), in an X window under a virtual X server:
#   console_pipe_x11_test.sh <lanternworks> <gamecheck> <data folder>
# full:   the pipe is full before the game starts;
# filled: the pipe is filled once the game's window is up.
# Either way the window opens, the room's chest (cheat_sample_room) is found with a real click, and a
# TERM ends the game with status 0 (by its own exit, or on a busy machine by the host's deadline:
# either saves); the next start has the find, and the log file has the click, the quit and, once,
# the count of the lines the console did not take.
# Exits 77 (skipped) when xvfb-run, xauth or xdotool is missing.
set -euo pipefail
[ -n "${KS50_TRACE:-}" ] && set -x
GAME="$1"
HOST="$2"
DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/../host/host_common.sh"
. "$HERE/../host/x11_common.sh"
. "$HERE/game_common.sh"
X11_SCREEN=1024x768 x11_enter "$@"
game_setup "$DATA"
export ALSOFT_DRIVERS=null
real_program_leaks_unchecked
GAME_ARGS=(--fixed-step --raster-read-only)
# The game's own output goes to the pipe under test: a sanitizer's report goes to a file instead,
# and a failure tells it with the game's status.
for options in ASAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
  export "$options=${!options:+${!options}:}log_path=$HOST_TMP/sanitizer"
done
eval "host_$(declare -f fail)"
fail() {
  local status=0 report
  if [ -n "${PID:-}" ] && ! kill -0 "$PID" 2>/dev/null; then
    wait "$PID" 2>/dev/null || status=$?
    echo "the game ended with status $status" >&2
  fi
  for report in "$HOST_TMP"/sanitizer.*; do
    [ -f "$report" ] && { echo "--- $report ---"; tail -n 60 "$report"; } >&2
  done
  host_fail "$@"
}

# fill FIFO: writes into the pipe until it takes no more: pages, then bytes into the last page's room.
fill() {
  dd if=/dev/zero of="$1" bs=4096 count=4096 oflag=nonblock 2>/dev/null || true
  dd if=/dev/zero of="$1" bs=1 count=4096 oflag=nonblock 2>/dev/null || true
}

for case in full filled; do
  export HOME="$HOST_TMP/home_$case"
  mkdir -p "$HOME"
  user="$HOME/.local/share/Application Support/org.lanternworks.game/user"
  fifo="$HOST_TMP/$case.pipe"
  mkfifo "$fifo"
  # The script holds the pipe open to read and never reads it.
  exec 3<>"$fifo"
  [ "$case" = full ] && fill "$fifo"
  x11_env
  # With the quit signals at their defaults, as a terminal's foreground job has them.
  env --default-signal=HUP,INT,TERM,PIPE "$GAME" cheat_sample_room >"$fifo" 2>&1 &
  PID=$!
  ERR="$user/logfile.txt"
  LOG=""
  poll "$case: no window named 'Lantern Works'" look_while_running "$PID" \
    "$case: the game ended before its window opened" titled
  [ "$case" = filled ] && fill "$fifo"
  # The chest lies at (280, 540); clicks before the room has come in find nothing.
  found() {
    look_while_running "$PID" "$case: the game ended before the chest was found" \
      grep -qs '^Clicked on room_pr_chest$' "$ERR" && return 0
    timeout "$(hang_guard_seconds)" xdotool mousemove --window "$XID" 280 540 click 1 >/dev/null 2>&1 || true
    return 1
  }
  poll "$case: the chest's click" found
  kill -TERM "$PID"
  x11_wait_end "$case" TERM
  grep -q 'A quit signal came' "$ERR" || fail "$case: the signal is not logged"
  [ "$(grep -c '^Standard output and error left out' "$ERR")" = 1 ] || fail "$case: the lines left out are not counted once"
  exec 3>&-

  # Offscreen, the next start reads back what the exit saved.
  SDL_VIDEODRIVER=offscreen run_game "${case}_after" --updates=3600 \
    "--lua=20:print('chest ' .. GetLOState('sample_room_chest_1'))" --inject-close=30 --click=50:412:464
  expect_exit 0 "${case}_after"
  in_order "${case}_after" '^mainloop started$' '^chest 3$' '^shutdown$'
done
echo "ok: a console nobody reads"
