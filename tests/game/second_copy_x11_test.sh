#!/usr/bin/env bash
# A second copy's message box on SDL's X11 driver on a 1024 x 768 screen,
# while the first copy runs offscreen on the same user folder:
#   second_copy_x11_test.sh <lanternworks> <data folder>
# The box (sized by SDL to its lines and centred) lies inside the screen, so
# its text and its button do, also for a folder whose path alone would be
# taller than the screen: one of long names, one of short names with spaces,
# and for one wider than the screen in East Asian wide characters; Return
# dismisses it and the copy ends with status 3. A TERM, HUP or INT to the
# copy while its box is up ends it with status 3, and a KILL ends it too: no
# process of it and no box is left. The X server going away while the box is
# up ends it with status 3 too.
# Exits 77 (skipped) when xvfb-run, xauth or xdotool is missing.
set -euo pipefail
[ -n "${KS50_TRACE:-}" ] && set -x
GAME="$1"
DATA="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/../host/host_common.sh"
. "$HERE/../host/x11_common.sh"
. "$HERE/game_common.sh"
X11_SCREEN=1024x768 x11_enter "$@"
game_setup "$DATA"
# Deep homes make the folder the message names longer than the screen is high: one folder a
# line (two of them are wider than a line), or lines of short words; the box shows it cut.
long="$HOST_TMP/home"
for ((i = 10; i < 100; i++)); do long+="/folder-${i}-of-the-player-of-this-game"; done
short="$HOST_TMP/home"
while [ "${#short}" -lt 3900 ]; do short+="/a b c"; done
# A name of 64 East Asian wide characters, each wider than a Latin letter in the box's font.
wide="$HOST_TMP/home/"
for ((i = 0; i < 64; i++)); do wide+=$'\xe6\xbc\xa2'; done
# The message box titles itself in UTF-8, which "search --name" does not match: each shown
# window's name is read instead. Sets BOX.
box_shown() {
  local window
  for window in $(xdotool search --onlyvisible --class '' 2>/dev/null || true); do
    if [ "$(xdotool getwindowname "$window" 2>/dev/null || true)" = 'Lantern Works' ]; then
      BOX="$window"
      return 0
    fi
  done
  return 1
}

for HOME in "$long" "$short" "$wide"; do
  export HOME
  mkdir -p "$HOME"
  SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null \
    "$GAME" >"$HOST_TMP/first.out" 2>"$HOST_TMP/first.err" &
  FIRST=$!
  ERR="$HOST_TMP/first.err"
  game_started "$FIRST" "$HOME/.local/share/Application Support/org.lanternworks.game/user/logfile.txt" first

  x11_env
  LOG="$HOST_TMP/second.out"
  ERR="$HOST_TMP/second.err"
  "$GAME" >"$LOG" 2>"$ERR" &
  PID=$!
  boxed() { look_while_running "$PID" "box: the second copy ended without showing its message" box_shown; }
  poll "box: no message box named 'Lantern Works'" boxed
  grep -qF "is already running on the user folder $HOME/" "$ERR" || fail "box: the second copy did not say why"

  read -r screen_w screen_h < <(xdo getdisplaygeometry)
  eval "$(xdo getwindowgeometry --shell "$BOX")"
  echo "screen ${screen_w}x${screen_h}, box ${WIDTH}x${HEIGHT} at ${X},${Y}"
  [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$screen_w" ] && [ $((Y + HEIGHT)) -le "$screen_h" ] ||
    fail "box: ${WIDTH}x${HEIGHT} at ${X},${Y} runs off the ${screen_w}x${screen_h} screen"

  xdo key --window "$BOX" Return
  x11_wait_end box "Return on its message" 3
  kill -0 "$FIRST" 2>/dev/null || fail "box: the first copy ended"
  kill -9 "$FIRST"
  wait "$FIRST" 2>/dev/null || true
done

# A quit signal to the second copy while its box is up ends it with status 3 and takes the box with
# it: no process of it is left, and no window. A KILL, which the copy cannot answer, takes the box too.
export HOME="$HOST_TMP/home/signals"
mkdir -p "$HOME"
SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null \
  "$GAME" >"$HOST_TMP/first.out" 2>"$HOST_TMP/first.err" &
FIRST=$!
ERR="$HOST_TMP/first.err"
game_started "$FIRST" "$HOME/.local/share/Application Support/org.lanternworks.game/user/logfile.txt" first
x11_env
descendants() {
  local child
  for child in $(pgrep -P "$1" || true); do
    echo "$child"
    descendants "$child"
  done
}
# A process that has ended but was not yet reaped (its parent gone) runs no more.
running() {
  local state
  state="$(ps -o stat= -p "$1" 2>/dev/null || true)"
  [ -n "$state" ] && [[ "$state" != Z* ]]
}
for signal in TERM HUP INT KILL; do
  LOG="$HOST_TMP/second_$signal.out"
  ERR="$HOST_TMP/second_$signal.err"
  # With the quit signals at their defaults, as a terminal's foreground job has them.
  env --default-signal=HUP,INT,TERM "$GAME" >"$LOG" 2>"$ERR" &
  PID=$!
  poll "$signal: no message box named 'Lantern Works'" boxed
  shown="$(descendants "$PID")"
  [ -n "$shown" ] || fail "$signal: no process of the second copy shows its box"
  kill -"$signal" "$PID"
  expected=3
  [ "$signal" = KILL ] && expected=137
  x11_wait_end "$signal" "its $signal" "$expected"
  gone() {
    local process
    for process in $shown; do
      running "$process" && return 1
    done
    ! box_shown
  }
  poll "$signal: the box, or a process that showed it, is left" gone
  if [ "$signal" != KILL ]; then
    grep -q 'A quit signal came while the alert was up' "$ERR" || fail "$signal: the box's end is not logged"
  fi
done
kill -0 "$FIRST" 2>/dev/null || fail "signals: the first copy ended"

# The X server the box is on goes away while the box is up (the session ends): the copy ends with
# status 3 all the same. An X server of its own, on a display number it picks itself.
# It takes a display while no other check's xvfb-run chooses one.
x11_start_lock
exec 9>"$HOST_TMP/display"
Xvfb -displayfd 9 $(x11_server_args) -screen 0 1024x768x24 >"$HOST_TMP/xvfb.log" 2>&1 8>&- &
XVFB=$!
exec 9>&-
# It is up once it answers a client; one that ended first failed the harness, not the game.
own_up() {
  [ -s "$HOST_TMP/display" ] && x11_answers ":$(head -n 1 "$HOST_TMP/display")" && return 0
  kill -0 "$XVFB" 2>/dev/null ||
    x11_lost "the X server of its own ended before it answered a client: $(cat "$HOST_TMP/xvfb.log")"
  return 1
}
poll "gone: the X server of its own did not answer a client" own_up
x11_start_unlock
SHARED_DISPLAY="$DISPLAY"
export DISPLAY=":$(head -n 1 "$HOST_TMP/display")"
X11_OWN="$DISPLAY"
LOG="$HOST_TMP/second_gone.out"
ERR="$HOST_TMP/second_gone.err"
"$GAME" >"$LOG" 2>"$ERR" &
PID=$!
poll "gone: no message box named 'Lantern Works'" boxed
X11_OWN=""
kill -TERM "$XVFB"
wait "$XVFB" 2>/dev/null || true
x11_wait_end gone "the end of its X server" 3
export DISPLAY="$SHARED_DISPLAY"
kill -0 "$FIRST" 2>/dev/null || fail "gone: the first copy ended"
echo "ok: the second copy's message lies inside the screen and goes with it"
