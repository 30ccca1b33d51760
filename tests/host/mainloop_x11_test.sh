#!/usr/bin/env bash
# A main loop (the fixture's, over the sample data's dialog images) on the
# real host, in an X window under a virtual X server: the window script opens
# its dialog, a screenshot shows it, and an xdotool click on its button closes it:
#   mainloop_x11_test.sh <enginehost> <data folder> <screenshot.ppm>
# Exits 77 (skipped) when xvfb-run, xauth or xdotool is missing.
set -euo pipefail
[ -n "${KS50_TRACE:-}" ] && set -x
HOST="$1"
DATA="$2"
SHOT="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/host_common.sh"
. "$HERE/x11_common.sh"
x11_enter "$@"
host_setup
cp -r "$HERE/fixtures/mainloop/scripts" "$DATA/dialog" "$KS50_RESOURCES/assets/"

rm -f "$SHOT"
x11_start_host mainloop --mainloop --quit-key=81 --seconds=60 --screenshot="$SHOT"
x11_window
wait_for '^mainloop started$' 0 "the main loop"
wait_for '^screenshot ' 0 "screenshot"

read -r bx by < <(at ok)
read -r gx gy < <(at greeting)
pixel_is 340 420 "64 76 102" "the dialog's panel inside its frame"
pixel_is $((bx - 50)) "$by" "232 220 190" "the dialog's button"
white="$(count_pixels 332 $((gy - 20)) 692 $((gy + 20)) 'r > 200 && g > 200 && b > 200')"
[ "$white" -gt 100 ] || fail "screenshot: the greeting shows only $white white pixels"

xdo windowfocus --sync "$XID"
from=$(lines)
xdo mousemove --window "$XID" "$bx" "$by" click 1
wait_for '^dialog closed 1$' "$from" "clicking the dialog's button"

x11_quit
expect_last_line "shutdown" "mainloop"
echo "screenshot: $SHOT"
echo "ok: x11 main loop"
