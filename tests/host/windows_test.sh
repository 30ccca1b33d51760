#!/usr/bin/env bash
# The window system on the real host, in an X window under a virtual X server:
# a screen, two overlapping coloured windows and a modal window built in code,
# clicked with xdotool, and the drawn frame checked pixel by pixel:
#   windows_test.sh <enginehost>
# Exits 77 (skipped) when xvfb-run, xauth or xdotool is missing.
set -euo pipefail
[ -n "${KS50_TRACE:-}" ] && set -x
HOST="$1"
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/host_common.sh"
. "$HERE/x11_common.sh"
x11_enter "$@"
host_setup

SHOT="$HOST_TMP/windows.ppm"
x11_start_host windows --windows --quit-key=81 --seconds=60 --screenshot="$SHOT"
x11_window
wait_for '^windows ready$' 0 "windows"
wait_for '^screenshot ' 0 "screenshot"

# Drawn bottom up: the screen, red, green over red, the modal window over
# green, its button over all.
pixel_is 50 50 "26 26 26" "the screen"
pixel_is 800 300 "26 26 26" "the screen"
pixel_is 150 150 "255 0 0" "the red window"
pixel_is 400 300 "0 255 0" "green over red"
pixel_is 650 500 "0 0 255" "the modal window over green"
pixel_is 900 700 "0 0 255" "the modal window"
pixel_is 600 460 "255 255 0" "the button"

xdo windowfocus --sync "$XID"
# click X Y EXPECTED WHAT: a left click at (X, Y) in the window logs EXPECTED.
click() {
  local from
  from=$(lines)
  xdo mousemove --window "$XID" "$1" "$2" click 1
  wait_for "^$3\$" "$from" "$4"
  [ "$(awk -v from="$from" 'NR > from && /^click /' "$LOG" | wc -l)" -eq 1 ] ||
    fail "$4: more than one window took the click"
}
# The modal window takes every click, even outside itself.
click 400 300 "click dialog -160 -120" "click under the modal window"
click 600 460 "click close 20 20" "click on the button"
wait_for '^destroyed dialog$' 0 "the modal window closing"
# Now the screen's windows get them: the topmost one under the point.
click 400 300 "click green 100 50" "click on the overlap"
click 150 150 "click red 50 50" "click on red alone"

x11_quit
# Teardown: the windows are destroyed after the game's shutdown, and the
# window manager is gone before the platform's tasks are.
tail -n 4 "$LOG" | tr '\n' ';' | grep -qx 'shutdown;destroyed green;destroyed red;tasks cleared after the windows;' ||
  fail "teardown: the run ends with \"$(tail -n 4 "$LOG" | tr '\n' ';')\""
echo "ok: x11 windows"
