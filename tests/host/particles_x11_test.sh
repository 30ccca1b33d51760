#!/usr/bin/env bash
# The engine host runs the sample fountain of sparks in a real X window under
# a virtual X server:
#   particles_x11_test.sh <enginehost> <data folder> <screenshot.ppm>
# The screenshot is kept for a look by eye. Exits 77 (skipped) when xvfb-run,
# xauth or xdotool is missing.
set -euo pipefail
HOST="$1"
DATA="$2"
SHOT="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/host_common.sh"
. "$HERE/x11_common.sh"
x11_enter "$@"
host_setup
x11_env
cp -r "$DATA/particles" "$KS50_RESOURCES/assets/"

rm -f "$SHOT"
run_host particles --particles=particles/fountain.lua --ticks=15 --screenshot="$SHOT"
expect_exit 0 "particles"
[ -s "$SHOT" ] || fail "particles: no screenshot was written"
grep -q '^particles failed' "$LOG" && fail "particles: the description did not load"
live="$(awk '$1 == "particles" { print $2 }' "$LOG")"
[ "${live:-0}" -gt 300 ] || fail "particles: only ${live:-0} sparks after two seconds"

# Gold sparks rise from the spout; the glow adds up to near white where they crowd.
gold="$(count_pixels 312 450 712 710 'r > 200 && g > 150 && b < 200')"
[ "$gold" -gt 3000 ] || fail "particles: only $gold gold pixels above the spout"
# Older sparks, orange to red, spread over the top and fall back on either side.
red="$(count_pixels 200 250 824 760 'r > 120 && g < 110 && b < 80')"
[ "$red" -gt 3000 ] || fail "particles: only $red red pixels of older sparks"
# Far from the fountain the night sky stays as it was filled (10, 13, 26).
sky="$(count_pixels 0 0 200 200 'r == 10 && g == 13 && b == 26')"
[ "$sky" -eq 40000 ] || fail "particles: the corner is not the sky ($sky of 40000 pixels)"
expect_last_line "shutdown" "particles"
echo "screenshot: $SHOT"
