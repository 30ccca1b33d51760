#!/usr/bin/env bash
# The menu dialogs in the game under a virtual X server, on a throw-away copy
# of the sample data and a fresh user folder:
#   menu_dialogs_x11_test.sh <gamecheck> <data folder> <wmclose>
# 1. The default profile is made and its progress saved once, which logs its
#    score.
# 2. From the main menu, xdotool opens Options (centred: its top-left corner at
#    (262, 204)), clicks the mute box and drags the music slider's knob to the
#    left; the window manager's close and the really-exit window's Yes
#    (centred at (412, 464)) end the game.
# 3. Opened again, the options show the box checked and the knob where it was
#    dropped: the preferences kept them.
# 4. Scores shows the profile's name in the first row, on its light
#    background, and nothing in the second.
# Exits 77 (skipped) when xvfb-run, xauth, xdotool or wmclose is missing.
set -euo pipefail
[ -n "${KS50_TRACE:-}" ] && set -x
HOST="$1"
DATA="$2"
WMCLOSE="${3:-}"
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/../host/host_common.sh"
. "$HERE/../host/x11_common.sh"
. "$HERE/game_common.sh"
if [ -z "$WMCLOSE" ] || [ ! -x "$WMCLOSE" ]; then
  echo "SKIP: wmclose was not built (no X11 headers)"
  exit 77
fi
x11_enter "$@"
game_setup "$DATA"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
x11_env

# played NAME ARGS...: the check program runs to the end and exits 0.
played() {
  run_game "$@"
  [ "$STATUS" -eq 0 ] || fail "$1: the game ended with status $STATUS"
}

# Options' widgets on the screen: the mute box (24 x 24) and the music rail's middle row.
MUTE_X=562
MUTE_Y=281
RAIL_Y=425

# 1. The new-profile dialog's Cancel makes the default profile; a close
# request while paused saves its progress.
played profile --updates=1200 "--lua=1:NewProfileDialogCancel()" --focus-gain=3 --focus-loss=6 --inject-close=9
ls "$HOME/.local/share/Application Support/"*/user/score.dat >/dev/null 2>&1 || fail "profile: no score was logged"

# 2. Real input. The game reports the sounds it asks for (--hud): the
# options have opened once "dialog_in" was asked for, and take input once the
# dialogue layer is shown.
LOG="$HOST_TMP/options.out"
ERR="$HOST_TMP/options.err"
"$HOST" --hud --updates=4800 >"$LOG" 2>"$ERR" &
PID=$!
wait_for '^window ' 0 "window"
read -r _ XID _ < <(grep -m1 '^window ' "$LOG")
options_opened() {
  look_while_running "$PID" "options: the game ended early" grep -q '^sound dialog_in' "$LOG" && return 0
  xdo mousemove --window "$XID" 512 384 click 1
  sleep 0.25
  return 1
}
poll "options: the menu's Options button opened nothing" options_opened
# It takes input once it has come in in full, however slowly the game runs.
wait_for '^dialogue shown' 0 "options: the dialog's fade"
xdo mousemove --window "$XID" $((MUTE_X + 12)) $((MUTE_Y + 12)) click 1
# The short sleeps below only space the input, so that each event comes in a
# frame of its own; nothing here ends the check on the clock: step 3 reads the
# result back from the saved preferences.
# The profile's music stands at 0.81: its knob's centre near x = 685.
xdo mousemove --window "$XID" 685 "$RAIL_Y"
sleep 0.2
xdo mousedown 1
for x in 665 645 625 605 585 565; do
  xdo mousemove --window "$XID" "$x" "$RAIL_Y"
  sleep 0.05
done
xdo mouseup 1
sleep 0.5
x11_close_with_yes "$WMCLOSE"

# 3. and 4.: screenshots by frames, the menu's buttons clicked by posted events.
SHOT="$HOST_TMP/options.ppm"
played reopened --updates=3600 --click=40:512:384 --screenshot="$SHOT" --screenshot-draw=100 --inject-close=110 \
  --click=130:412:464
[ -s "$SHOT" ] || fail "reopened: no screenshot"
green="$(count_pixels "$MUTE_X" "$MUTE_Y" $((MUTE_X + 24)) $((MUTE_Y + 24)) 'g > r + 40 && g > b + 40')"
[ "$green" -gt 5 ] || fail "reopened: the mute box is not checked ($green green pixels)"
knob() { count_pixels "$1" "$RAIL_Y" "$2" $((RAIL_Y + 1)) 'r > 170 && g > 140 && b > 60 && b < 120'; }
[ "$(knob 545 590)" -gt 0 ] || fail "reopened: the music knob is not where it was dropped"
[ "$(knob 670 700)" -eq 0 ] || fail "reopened: the music knob is still at its old place"

SHOT="$HOST_TMP/scores.ppm"
played scores --updates=3600 --click=40:512:444 --screenshot="$SHOT" --screenshot-draw=100 --inject-close=110 \
  --click=130:412:464
[ -s "$SHOT" ] || fail "scores: no screenshot"
# The table's top-left corner is at (252, 194); its rows start 72 below it,
# 30 high; the name column spans 90 to 290.
row() { count_pixels 342 $((266 + $1 * 30)) 542 $((296 + $1 * 30)) 'r < 60 && g < 60 && b < 60'; }
[ "$(row 0)" -gt 10 ] || fail "scores: the first row shows no name"
[ "$(row 1)" -eq 0 ] || fail "scores: the second row is not empty"
pixel_is 280 281 "200 190 160" "the first row's background"
pixel_is 280 311 "170 160 130" "the second row's background"
echo "ok: menu dialogs in the game"
