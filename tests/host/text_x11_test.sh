#!/usr/bin/env bash
# The engine host shows the tagged text paragraph and the debug overlay in a
# real X window under a virtual X server:
#   text_x11_test.sh <enginehost> <screenshot.ppm>
# The screenshot is kept for a look by eye. Exits 77 (skipped) when xvfb-run,
# xauth or xdotool is missing.
set -euo pipefail
HOST="$1"
SHOT="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/host_common.sh"
. "$HERE/x11_common.sh"
x11_enter "$@"
host_setup
x11_env

rm -f "$SHOT"
run_host text --text --ticks=15 --screenshot="$SHOT"
expect_exit 0 "text"
[ -s "$SHOT" ] || fail "text: no screenshot was written"

# The white panel at (100, 150), 440 x 250, holds dark text, the pink line and
# the outline colours; its lower right corner stays white.
dark="$(count_pixels 100 150 540 400 'r < 90 && g < 90 && b < 120')"
[ "$dark" -gt 2000 ] || fail "text: only $dark dark text pixels on the panel"
pink="$(count_pixels 100 150 540 400 'r > 200 && g < 190 && b < 220 && r - g > 40')"
[ "$pink" -gt 100 ] || fail "text: the half-clear rose line is missing ($pink pixels)"
gold="$(count_pixels 100 150 540 400 'r > 200 && g > 150 && b < 120')"
[ "$gold" -gt 100 ] || fail "text: the wide outline is missing ($gold pixels)"
white="$(count_pixels 480 360 530 390 'r > 250 && g > 250 && b > 250')"
[ "$white" -eq 1500 ] || fail "text: the panel's empty corner is not white ($white of 1500 pixels)"
# The debug overlay's red text in its box at the top left corner.
red="$(count_pixels 0 0 320 64 'r > 150 && g < 80 && b < 80')"
[ "$red" -gt 100 ] || fail "text: the overlay's text is missing ($red red pixels)"
expect_last_line "shutdown" "text"
echo "screenshot: $SHOT"
