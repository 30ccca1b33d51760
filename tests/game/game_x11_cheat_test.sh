#!/usr/bin/env bash
# The game's check program in an X window under a virtual X server, with
# real input from xdotool, on a throw-away copy of the sample data:
#   game_x11_cheat_test.sh <gamecheck> <data folder>
# shore: started on the scrolling shore (cheat_sample_shore), two frames 60 draws (about 1 s)
#        apart differ in the band of the far strip (the sea's layer moves); a click on the first
#        shell, lying still on the sand at (262, 630), picks it ("Clicked on"), and the sixth shell,
#        waiting off screen, comes into view.
# hall:  started on the hall (cheat_sample_hall), the developer keys "3" and "Q" log "Cheat 3"
#        and "Cheat Q"; in the close-up "sample_zoom", opened by Lua, a click on Skip moves its
#        mini-game to 5001, whose callback prints its line.
# Exits 77 (skipped) when xvfb-run, xauth or xdotool is missing.
set -euo pipefail
[ -n "${KS50_TRACE:-}" ] && set -x
HOST="$1"
DATA="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/../host/host_common.sh"
. "$HERE/../host/x11_common.sh"
. "$HERE/game_common.sh"
x11_enter "$@"
game_setup "$DATA"
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# wait_in FILE PATTERN WHAT: waits for a line of the file (the hang guard aside, until the
# game ends).
wait_in() { poll "$3: no line matching /$2/" look_while_running "$PID" "$3: the game ended early" grep -q "$2" "$1"; }
in_err() { wait_in "$ERR" "$@"; }
wait_long() { wait_in "$LOG" "$@"; }
# end_run WHAT: the game shuts down and ends with status 0.
end_run() {
  wait_long '^shutdown$' "$1"
  x11_wait_end "$1" "its shutdown"
}

# band FILE: the rows 110 to 289 of a binary PPM (the far strip's band).
band() {
  local header
  header="$(head -c 64 "$1" | head -n 3 | wc -c)"
  tail -c +"$((header + 110 * 1024 * 3 + 1))" "$1" | head -c "$((180 * 1024 * 3))"
}

# --- shore ---
A="$HOST_TMP/shore_a.ppm"
B="$HOST_TMP/shore_b.ppm"
# The run ends by frames: a close request, then the really-exit window's Yes at (412, 464).
x11_start_host shore --windowed --shot=60:"$A" --shot=120:"$B" \
  "--lua=500:print('shells ' .. GetLOState('sample_shore_shell1') .. ' ' .. GetLOState('sample_shore_shell6'))" \
  --inject-close=520 --click=550:412:464 --click=600:412:464 --click=650:412:464 cheat_sample_shore
x11_window
wait_long "^screenshot $B" "shore screenshots"
[ -s "$A" ] && [ -s "$B" ] || fail "shore: the screenshots were not written"
cmp -s <(band "$A") <(band "$B") && fail "shore: the layer band did not change in 60 draws"
xdo mousemove --window "$XID" 262 630
xdo click 1
in_err 'Clicked on shore_pr_shell1' "shore pick"
wait_long '^shells ' "shore states"
grep -q '^shells 3 1$' "$LOG" || fail "shore: expected the first shell picked (3) and the sixth in view (1): $(grep '^shells ' "$LOG")"
end_run shore

# --- hall ---
x11_start_host hall --windowed "--lua=200:EnterZoomin(1,'sample_zoom')" --inject-close=700 --click=730:412:464 \
  --click=780:412:464 --click=830:412:464 cheat_sample_hall
x11_window
xdo mousemove --window "$XID" 512 300
xdo key 3
in_err 'Cheat 3' "key 3"
xdo key q
in_err 'Cheat Q' "key Q"
wait_long '^exchanged sample_zoom ' "close-up"
# Skip is drawn below the close-up's bottom edge, right of its Close button.
skipped() {
  look_while_running "$PID" "hall: the game ended before Skip moved the mini-game to 5001" \
    grep -q '^sample_zoom_puzzle skipped$' "$LOG" && return 0
  xdo mousemove --window "$XID" 570 566
  xdo click 1
  sleep 0.25
  return 1
}
poll "hall: Skip did not move the mini-game to 5001" skipped
[ "$(grep -c '^sample_zoom_puzzle skipped$' "$LOG")" = 1 ] || fail "hall: the mini-game was skipped more than once"
end_run hall
echo "ok: x11 cheat keys, parallax shore and mini-game skip"
